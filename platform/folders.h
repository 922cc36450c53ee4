#pragma once
// Special folders: where the installer records the installation, where the
// program menu and the desktop are.
//
// On Linux, following the XDG base-directory and desktop-menu conventions:
//   settings    ${XDG_CONFIG_HOME:-$HOME/.config}/Kelbrin/  (win.ini and
//               uninstall.ini of the installer live there)
//   CommonPrograms   /usr/local/share/applications/   (menu entries for all users)
//   Programs         ${XDG_DATA_HOME:-$HOME/.local/share}/applications/
//   DesktopDirectory XDG_DESKTOP_DIR of ${XDG_CONFIG_HOME}/user-dirs.dirs,
//                    $HOME/Desktop when it names none
// A sub-menu needs two more files beside a programs folder: a menu file
// merged into the applications menu (/etc/xdg/menus/applications-merged/ for
// all users, ${XDG_CONFIG_HOME}/menus/applications-merged/ for one) and a
// directory entry naming the sub-menu (/usr/local/share/desktop-directories/,
// ${XDG_DATA_HOME}/desktop-directories/).
//
// Every folder ends in '/'. The Linux backend takes a root path put before
// every path it gives or reads, and the environment as a function, so that a
// test can run it over a temporary tree.
#include <functional>
#include <optional>
#include <string>

namespace kelbrin {

// The folders the shell has names for (the numbers are the shell's own).
enum class SpecialFolder { Programs = 2, DesktopDirectory = 16, CommonPrograms = 23 };

class FolderService {
public:
    virtual ~FolderService() = default;
    // The user's home folder.
    virtual std::string homeDirectory() const = 0;
    // The folder of the installer's records (win.ini, uninstall.ini).
    virtual std::string settingsDirectory() const = 0;
    // A special folder; "" when it cannot be resolved.
    virtual std::string specialFolder(SpecialFolder id) const = 0;
    // Where the menu file and the directory entry of a sub-menu of a programs
    // folder go; "" for a folder that has no menu (the desktop).
    virtual std::string menuMergeDirectory(SpecialFolder id) const = 0;
    virtual std::string menuDirectoryEntries(SpecialFolder id) const = 0;
};

// The service in use (the platform's one unless another was installed).
FolderService& CurrentFolders();
// Installs a service; nullptr restores the platform's one. Returns the
// previous service (nullptr when it was the platform's one).
FolderService* InstallFolders(FolderService* service);

class LinuxFolders : public FolderService {
public:
    // The value of an environment variable, nothing when unset.
    using Environment = std::function<std::optional<std::string>(const std::string& name)>;

    // root: put before every path ("" for the real system). environment:
    // getenv unless given.
    explicit LinuxFolders(std::string root = {}, Environment environment = {});

    std::string homeDirectory() const override;
    std::string settingsDirectory() const override;
    std::string specialFolder(SpecialFolder id) const override;
    std::string menuMergeDirectory(SpecialFolder id) const override;
    std::string menuDirectoryEntries(SpecialFolder id) const override;

    // Installs itself while the returned guard lives (for tests).
    class Installed {
    public:
        explicit Installed(LinuxFolders& folders) : previous_(InstallFolders(&folders)) {}
        ~Installed() { InstallFolders(previous_); }
        Installed(const Installed&) = delete;
        Installed& operator=(const Installed&) = delete;

    private:
        FolderService* previous_;
    };

private:
    // Home, config and data folders as the system names them (without root).
    std::string home() const;
    std::string configHome() const;
    std::string dataHome() const;
    std::string desktop() const;

    std::string root_;
    Environment env_;
};

} // namespace kelbrin
