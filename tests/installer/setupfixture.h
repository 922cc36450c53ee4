#pragma once
// A machine for the setup in a temporary folder: the home folder /home/u,
// the distribution folder /dist with the setup, its compressed files and
// their manifest, the shared and the user's menu folders, and the mounts, one
// of them removable (/media/usb). The folder service and the removable test
// run over it, the message boxes are scripted, and the setup's own path is
// /dist/Setup. A LockHolder stands for a running Kelbrin (or setup).
#include "controls/buttons.h"
#include "controls/editex.h"
#include "guards.h"
#include "installer/core/manifest.h"
#include "installer/core/szdd.h"
#include "platform/instancelock.h"
#include "installer/setupservices.h"
#include "installer/startdlg.h"
#include "platform/folders.h"
#include "platform/messages.h"
#include "tempdir.h"
#include "typetext.h"

#include <QApplication>
#include <QTest>
#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kelbrin::test {

inline const std::string kNewProgram = std::string("\x7F"
                                                   "ELF new program ",
                                                   17) +
                                       std::string(5000, 'p');
inline const std::string kNewCodeTable = "新しい銀行コード表 " + std::string(3000, 'b');
inline const std::string kNewHolidays = "新しい休日データ " + std::string(2000, 'h');

class SetupMachine {
public:
    SetupMachine()
        : folders_(root_.path(),
                   [home = std::string("/home/u")](const std::string& name) -> std::optional<std::string> {
                       if (name == "HOME")
                           return home;
                       return std::nullopt;
                   }),
          installed_(folders_), exe_(root_.path() + "/dist/Setup"), removable_([this](const std::string& path) {
              return setup::OnMount(path, LinuxRemovableMedia(root_.path()).removableMounts());
          })
    {
        namespace fs = std::filesystem;
        fs::create_directories(path("/dist"));
        writeBytes(path("/dist/Setup"), "setup");
        writeBytes(path("/dist/Tovane.ex_"), szdd::Compress(kNewProgram, 'e'));
        writeBytes(path("/dist/BankCode.da_"), szdd::Compress(kNewCodeTable, 't'));
        writeBytes(path("/dist/Holiday.da_"), szdd::Compress(kNewHolidays, 't'));
        writeBytes(path("/dist/Kelbrin.sha256"),
                   install::ManifestText({install::DescribeExpanded("Tovane.ex_", kNewProgram),
                                          install::DescribeExpanded("BankCode.da_", kNewCodeTable),
                                          install::DescribeExpanded("Holiday.da_", kNewHolidays)}));
        fs::create_directories(path("/home/u/Desktop"));
        // Mounts: / on a fixed disk, /media/usb on a removable one.
        fs::create_directories(path("/proc/self"));
        writeBytes(path("/proc/self/mountinfo"), "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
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

    // Every file and folder under the machine's root with its bytes ("/" for
    // a folder), to tell that nothing changed.
    std::map<std::string, std::string> snapshot() const
    {
        std::map<std::string, std::string> all;
        for (const auto& e : std::filesystem::recursive_directory_iterator(root_.path())) {
            const std::string rel = e.path().string().substr(root_.path().size());
            all[rel] = e.is_directory() ? std::string("/") : readBytes(e.path().string());
        }
        return all;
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

// The texts of the boxes shown, in order.
inline QStringList texts(const ScriptedMessages& m)
{
    QStringList out;
    for (const auto& s : m.shown())
        out << s.text;
    return out;
}

inline std::string joined(const ScriptedMessages& m) { return texts(m).join(QLatin1Char('|')).toStdString(); }

// The names in a folder, sorted; none when it is not there.
inline std::vector<std::string> namesIn(const std::string& dir)
{
    std::vector<std::string> names;
    if (!std::filesystem::is_directory(dir))
        return names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Another process holding the lock of a folder the way a running Kelbrin
// holds its folder's (a write lock on Tovane.lck there), until it goes. The
// child makes only async-signal-safe calls.
class LockHolder {
public:
    explicit LockHolder(const std::string& folder)
    {
        const std::string path = folder + "/" + kLockFileName;
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(release_) != 0)
            throw std::runtime_error("pipe failed");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(release_[1]);
            const int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0666);
            struct flock fl { };
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            const char ok = fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &fl) == 0 ? '1' : '0';
            (void)::write(ready[1], &ok, 1);
            char c;
            (void)::read(release_[0], &c, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release_[0]);
        struct pollfd p {
            ready[0], POLLIN, 0
        };
        char ok = '0';
        if (::poll(&p, 1, 5000) == 1)
            (void)::read(ready[0], &ok, 1);
        ::close(ready[0]);
        if (ok != '1')
            ADD_FAILURE() << "the lock of " << folder << " could not be taken within 5 s";
    }
    ~LockHolder()
    {
        ::close(release_[1]);
        ::waitpid(pid_, nullptr, 0);
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

private:
    pid_t pid_ = -1;
    int release_[2] = {-1, -1};
};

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
