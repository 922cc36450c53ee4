#pragma once
// Special folders (the service is foundation/folderservice.h): the service in
// use, its Linux backend and the test fake.
//
// On Linux, following the XDG base-directory and desktop-menu conventions:
//   settings    ${XDG_CONFIG_HOME:-$HOME/.config}/Kelbrin/  (win.ini and
//               uninstall.ini of the installer live there)
//   CommonPrograms   /usr/local/share/applications/   (menu entries for all users)
//   Programs         ${XDG_DATA_HOME:-$HOME/.local/share}/applications/
//   DesktopDirectory XDG_DESKTOP_DIR of ${XDG_CONFIG_HOME}/user-dirs.dirs,
//                    $HOME/Desktop when it names none (as xdg-user-dir
//                    says); none when it names the home folder itself, which
//                    is how that file switches a folder off
// A sub-menu needs two more files beside a programs folder: a menu file
// merged into the applications menu (/etc/xdg/menus/applications-merged/ for
// all users, ${XDG_CONFIG_HOME}/menus/applications-merged/ for one) and a
// directory entry naming the sub-menu (/usr/local/share/desktop-directories/,
// ${XDG_DATA_HOME}/desktop-directories/).
//
// The data folder (DataFolderChoice): a program installed by the
// package manager lies in <prefix>/lib/kelbrin/ (and is started as
// <prefix>/bin/kelbrin), with its first tables in <prefix>/share/kelbrin/;
// its own folder is the system's and read-only. Its data go into
//   the office's folder, when Kelbrin/Kelbrin.ini names one: section [DATA],
//     key Folder=<absolute path>; looked for in ${XDG_CONFIG_HOME} (the
//     user's own), then in each folder of ${XDG_CONFIG_DIRS:-/etc/xdg}
//     (/etc/xdg/Kelbrin/Kelbrin.ini for every user); the first file that
//     has the key counts;
//   otherwise ${XDG_DATA_HOME:-$HOME/.local/share}/Kelbrin/.
// Any other program (installed by Setup, or run from the folder it was built
// in) keeps its data beside itself.
//
// Every folder ends in '/'. The Linux backend takes a root path put before
// every path it gives or reads, and the environment as a function, so that a
// test can run it over a temporary tree.
#include "foundation/folderservice.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kelbrin {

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
    DataFolderChoice dataFolder(const std::string& programFolder) const override;

    // Installs itself while the returned guard lives (for tests).
    class Installed {
    public:
        explicit Installed(LinuxFolders& folders) : previous_(InstallFolders(&folders)) { }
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
    // The folders the configuration is looked for in, the user's first.
    std::vector<std::string> configFolders() const;

    std::string root_;
    Environment env_;
};

// Test double: gives the folders it holds. Installs itself while it lives.
class FakeFolders : public FolderService {
public:
    FakeFolders();
    ~FakeFolders() override;
    FakeFolders(const FakeFolders&) = delete;
    FakeFolders& operator=(const FakeFolders&) = delete;

    std::string home = "/home/user/";
    std::string settings = "/home/user/.config/Kelbrin/";
    std::string programs, commonPrograms, desktop; // "" for none
    std::string mergeDirectory, directoryEntries;  // for every programs folder
    DataFolderChoice data;                         // whatever the program's folder
    mutable std::vector<std::string> askedForData; // the program folders asked about

    std::string homeDirectory() const override { return home; }
    std::string settingsDirectory() const override { return settings; }
    std::string specialFolder(SpecialFolder id) const override;
    std::string menuMergeDirectory(SpecialFolder id) const override;
    std::string menuDirectoryEntries(SpecialFolder id) const override;
    DataFolderChoice dataFolder(const std::string& programFolder) const override;

private:
    FolderService* previous_;
};

} // namespace kelbrin
