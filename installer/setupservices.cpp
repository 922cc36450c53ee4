#include "installer/setupservices.h"

#include "installer/core/fileops.h"
#include "platform/folders.h"

#include <QFile>
#include <unistd.h>

namespace kelbrin::setup {

namespace {

std::function<bool(const std::string&)>& removableTest()
{
    static std::function<bool(const std::string&)> test;
    return test;
}

} // namespace

QString ApplicationTitle() { return QStringLiteral("Kelbrinｲﾝｽﾄｰﾗ"); }

QString UninstallerTitle() { return QStringLiteral("Kelbrinｱﾝｲﾝｽﾄｰﾗ"); }

// The entries name no category: a menu that gathers entries by their
// categories (Office) would show Kelbrin there a second time, beside the
// sub-menu 口座振替 that names it by its file.
install::LauncherEntry ProgramEntry(const std::string& target)
{
    return {kLinkName, "Kelbrin",   "口座振替の請求データを作り、銀行の結果を読みます", target + kProgram, kIconName,
            "",        kWindowClass};
}

install::LauncherEntry UninstallerEntry(const std::string& target)
{
    return {kUninstallLinkName,
            "Kelbrinのアンインストール",
            "Kelbrinをこのコンピュータから取り除きます",
            target + kUninstaller,
            kIconName,
            "",
            ""};
}

install::MenuIcon KelbrinIcon()
{
    QFile file(QStringLiteral(":/kelbrin/kelbrin.svg"));
    file.open(QIODevice::ReadOnly);
    return {kIconName, file.readAll().toStdString()};
}

std::vector<std::string> MenuEntryNames() { return {kLinkName, kUninstallLinkName}; }

bool KelbrinRunsIn(const std::string& dir) { return !dir.empty() && PlatformInstanceLock::IsHeld(dir); }

OneSetupAtATime::OneSetupAtATime() : dir_(CurrentFolders().settingsDirectory())
{
    made_ = install::MakeDirectoryPathNoting(dir_);
    refused_ = lock_.tryLock(dir_) == FolderLock::Busy;
}

OneSetupAtATime::~OneSetupAtATime()
{
    if (refused_)
        return;
    // A setup that comes while this one ends finds the lock file gone and
    // takes a new one: this one changes nothing any more.
    ::unlink((dir_ + kLockFileName).c_str());
    ::rmdir(dir_.c_str());
    for (auto it = made_.rbegin(); it != made_.rend(); ++it)
        ::rmdir(it->c_str());
}

bool OnMount(const std::string& path, const std::vector<RemovableMount>& mounts)
{
    const std::string p = install::AbsolutePath(path);
    for (const RemovableMount& m : mounts) {
        const std::string mount = install::AbsolutePath(m.path);
        if (p == mount || mount == "/" || p.rfind(mount + "/", 0) == 0)
            return true;
    }
    return false;
}

bool IsOnRemovableMedium(const std::string& path)
{
    if (removableTest())
        return removableTest()(path);
    return OnMount(path, LinuxRemovableMedia().removableMounts());
}

RemovableTestOverride::RemovableTestOverride(std::function<bool(const std::string&)> test)
    : previous_(std::move(removableTest()))
{
    removableTest() = std::move(test);
}

RemovableTestOverride::~RemovableTestOverride() { removableTest() = std::move(previous_); }

} // namespace kelbrin::setup
