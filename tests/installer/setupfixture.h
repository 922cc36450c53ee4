#pragma once
// A machine for the setup in a temporary folder: the home folder /home/u,
// the distribution folder /dist with the setup and its compressed files, the
// shared and the user's menu folders, and the mounts, one of them removable
// (/media/usb). The folder service and the removable test run over it, the
// message boxes are scripted, and the setup's own path is /dist/Setup.
#include "controls/buttons.h"
#include "controls/editex.h"
#include "guards.h"
#include "installer/core/szdd.h"
#include "installer/setupservices.h"
#include "installer/startdlg.h"
#include "platform/folders.h"
#include "platform/messages.h"
#include "tempdir.h"
#include "typetext.h"

#include <QApplication>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace kelbrin::test {

inline const std::string kNewProgram = std::string("\x7F" "ELF new program ", 17) + std::string(5000, 'p');
inline const std::string kNewCodeTable = "新しい銀行コード表 " + std::string(3000, 'b');

class SetupMachine {
public:
    SetupMachine()
        : folders_(root_.path(),
                   [home = std::string("/home/u")](const std::string& name) -> std::optional<std::string> {
                       if (name == "HOME")
                           return home;
                       return std::nullopt;
                   }),
          installed_(folders_), exe_(root_.path() + "/dist/Setup"),
          removable_([this](const std::string& path) {
              return setup::OnMount(path, LinuxRemovableMedia(root_.path()).removableMounts());
          })
    {
        namespace fs = std::filesystem;
        fs::create_directories(path("/dist"));
        writeBytes(path("/dist/Setup"), "setup");
        writeBytes(path("/dist/Tovane.ex_"), szdd::Compress(kNewProgram, 'e'));
        writeBytes(path("/dist/BankCode.da_"), szdd::Compress(kNewCodeTable, 't'));
        fs::create_directories(path("/home/u/Desktop"));
        // Mounts: / on a fixed disk, /media/usb on a removable one.
        fs::create_directories(path("/proc/self"));
        writeBytes(path("/proc/self/mountinfo"),
                   "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                   "40 22 8:16 / /media/usb rw,relatime shared:1 - vfat /dev/sdb rw\n");
        fs::create_directories(path("/sys/devices/virtual/block/sda/sda1"));
        writeBytes(path("/sys/devices/virtual/block/sda/removable"), "0\n");
        writeBytes(path("/sys/devices/virtual/block/sda/sda1/partition"), "1\n");
        fs::create_directories(path("/sys/devices/virtual/block/sdb"));
        writeBytes(path("/sys/devices/virtual/block/sdb/removable"), "1\n");
        fs::create_directories(path("/sys/dev/block"));
        fs::create_symlink("../../devices/virtual/block/sda/sda1", path("/sys/dev/block/8:1"));
        fs::create_symlink("../../devices/virtual/block/sdb", path("/sys/dev/block/8:16"));
        fs::create_directories(path("/media/usb"));
    }

    // A path on the machine.
    std::string path(const std::string& p) const { return root_.path() + p; }
    const std::string& root() const { return root_.path(); }

    // Records an earlier installation in win.ini, as the setup writes it.
    void recordInstallation(const std::string& dir)
    {
        std::filesystem::create_directories(path("/home/u/.config/Kelbrin"));
        writeBytes(path("/home/u/.config/Kelbrin/win.ini"), "[Tovane]\r\nInstallDir=" + dir + "\r\n");
    }

    ScriptedMessages messages;

private:
    TempDir root_;
    LinuxFolders folders_;
    LinuxFolders::Installed installed_;
    ExecutablePathGuard exe_;
    setup::RemovableTestOverride removable_;
};

inline QWidget* focused() { return QApplication::focusWidget(); }

// The directory dialog shown and active, as the setup shows it.
inline std::unique_ptr<TStartDlg> OpenStartDlg()
{
    auto dlg = std::make_unique<TStartDlg>();
    dlg->show();
    QApplication::setActiveWindow(dlg.get());
    EXPECT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
    return dlg;
}

// Types a new target into the edit the way a user does: click into it,
// select all, type (an empty text deletes it).
inline void TypeTarget(TStartDlg& dlg, const QString& text)
{
    QTest::mouseClick(dlg.InstallEdit, Qt::LeftButton);
    ASSERT_EQ(focused(), dlg.InstallEdit);
    QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(focused(), Qt::Key_Delete);
    else
        kelbrin::testing::typeText(focused(), text);
}

} // namespace kelbrin::test
