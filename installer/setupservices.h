#pragma once
// What the setup windows ask of the system beyond the folder service: whether
// a folder lies on a removable medium, the texts and names of the setup, and
// the records it keeps (win.ini and uninstall.ini in the settings folder).
#include "platform/removablemedia.h"

#include <QString>
#include <functional>
#include <string>
#include <vector>

namespace kelbrin::setup {

inline constexpr char kSection[] = "Tovane";
inline constexpr char kInstallDirKey[] = "InstallDir";
inline constexpr char kProgram[] = "Tovane";             // the program's file in the target
inline constexpr char kCompressedProgram[] = "Tovane.ex_";
inline constexpr char kCodeTable[] = "BankCode.dat";
inline constexpr char kCompressedCodeTable[] = "BankCode.da_";
inline constexpr char kUninstaller[] = "Uninst";         // named in the uninstall record only
inline constexpr char kMenuFolder[] = "口座振替";
inline constexpr char kLinkName[] = "Kelbrin";

QString ApplicationTitle(); // "Kelbrinｲﾝｽﾄｰﾗ"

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
