#pragma once
// The special folders as a service: where the installer records the
// installation, where the program menu and the desktop are, and where the
// program keeps its data. Only the interface lives here, so that code
// without widgets (the installer's core) can be given one; the Linux
// backend, the service in use and the test fake are in platform/folders.h.
//
// Every folder ends in '/'.
#include <string>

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

} // namespace kelbrin
