#pragma once
// Special folders: where the installer records the installation, where the
// program menu and the desktop are, and where the program keeps its data.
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
// The data folder (see DataFolderChoice below): a program installed by the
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
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kelbrin {

// The folders the shell has names for (the numbers are the shell's own).
enum class SpecialFolder { Programs = 2, DesktopDirectory = 16, CommonPrograms = 23 };

// Where the program keeps its data files, its settings and its lock.
struct DataFolderChoice {
    enum class Kind {
        BesideProgram, // the program's own folder
        UserFolder,    // the user's data folder, made at first start
        OfficeFolder,  // the folder a setting names (it must be there)
    };
    Kind kind = Kind::BesideProgram;
    std::string folder;  // ending in '/'; "" beside the program, and for a
                         // setting whose value is no absolute path
    std::string tables;  // the folder of the first tables to put where the
                         // data folder has none; "" beside the program
    std::string setting; // OfficeFolder: the file that names the folder
    std::string value;   // OfficeFolder: the value as written there
};

// The name of the office's setting file, its section and key.
inline constexpr const char* kDataFolderSettingFile = "Kelbrin.ini";
inline constexpr const char* kDataFolderSection = "DATA";
inline constexpr const char* kDataFolderKey = "Folder";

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
    // Where a program in programFolder (ending in '/') keeps its data.
    virtual DataFolderChoice dataFolder(const std::string& programFolder) const = 0;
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
    DataFolderChoice dataFolder(const std::string& programFolder) const override;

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
    std::string programs, commonPrograms, desktop;     // "" for none
    std::string mergeDirectory, directoryEntries;      // for every programs folder
    DataFolderChoice data;                             // whatever the program's folder
    mutable std::vector<std::string> askedForData;     // the program folders asked about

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
