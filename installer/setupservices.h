#pragma once
// What the setup windows ask of the system beyond the folder service: whether
// a folder lies on a removable medium, the texts and names of the setup, the
// records it keeps (win.ini and uninstall.ini in the settings folder), the
// launcher entries it makes and the lock that lets one setup run at a time.
#include "installer/core/shortcut.h"
#include "platform/instancelock.h"
#include "platform/removablemedia.h"

#include <QString>
#include <functional>
#include <string>
#include <vector>

namespace kelbrin::setup {

inline constexpr char kSection[] = "Tovane";
inline constexpr char kInstallDirKey[] = "InstallDir";
inline constexpr char kProgram[] = "Tovane"; // the program's file in the target
inline constexpr char kCompressedProgram[] = "Tovane.ex_";
inline constexpr char kCodeTable[] = "BankCode.dat";
inline constexpr char kCompressedCodeTable[] = "BankCode.da_";
inline constexpr char kHolidayTable[] = "Holiday.dat"; // the public holidays
inline constexpr char kCompressedHolidayTable[] = "Holiday.da_";
inline constexpr char kUninstaller[] = "Uninst"; // a copy of the setup, beside the program
inline constexpr char kMenuFolder[] = "口座振替";
inline constexpr char kLinkName[] = "Kelbrin"; // the entries' id, the program's desktop file name
inline constexpr char kUninstallLinkName[] = "Kelbrin-Uninst";
inline constexpr char kIconName[] = "kelbrin";
inline constexpr char kWindowClass[] = "Kelbrin"; // the program's application name

QString ApplicationTitle(); // "Kelbrinｲﾝｽﾄｰﾗ"
QString UninstallerTitle(); // "Kelbrinｱﾝｲﾝｽﾄｰﾗ"

// The launcher entries of an installation in target (ending in '/'), the
// icon they show, and the file names of the menu entries.
install::LauncherEntry ProgramEntry(const std::string& target);
install::LauncherEntry UninstallerEntry(const std::string& target);
install::MenuIcon KelbrinIcon();
std::vector<std::string> MenuEntryNames();

// Whether a Kelbrin program holds the lock of its folder (dir "" is none).
bool KelbrinRunsIn(const std::string& dir);

// One setup or uninstaller at a time: each holds the lock of the folder of
// the records while it runs (Tovane.lck there, the same kind of lock the
// program holds on its folder). The lock file goes when it ends, and so do
// the records folder and the folders made for it when they are empty.
class OneSetupAtATime {
public:
    OneSetupAtATime();
    ~OneSetupAtATime();
    OneSetupAtATime(const OneSetupAtATime&) = delete;
    OneSetupAtATime& operator=(const OneSetupAtATime&) = delete;

    // Another setup or uninstaller holds the lock.
    bool refused() const { return refused_; }

private:
    PlatformInstanceLock lock_;
    std::string dir_;
    std::vector<std::string> made_;
    bool refused_ = false;
};

// Whether path lies on one of the mounts (a mount's path or below it).
bool OnMount(const std::string& path, const std::vector<RemovableMount>& mounts);

// Whether a folder lies on a removable medium. By default the mounts of the
// system's removable media (LinuxRemovableMedia); tests put their own test
// in place while a RemovableTestOverride lives.
bool IsOnRemovableMedium(const std::string& path);

class RemovableTestOverride {
public:
    explicit RemovableTestOverride(std::function<bool(const std::string&)> test);
    ~RemovableTestOverride();
    RemovableTestOverride(const RemovableTestOverride&) = delete;
    RemovableTestOverride& operator=(const RemovableTestOverride&) = delete;

private:
    std::function<bool(const std::string&)> previous_;
};

} // namespace kelbrin::setup
