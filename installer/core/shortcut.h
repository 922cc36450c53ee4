#pragma once
// Shortcuts to the program: desktop entries in the application menu and on
// the desktop, with the program's icon.
//
// An entry "<file>.desktop" starts its program with the program's folder as
// the working folder:
//   [Desktop Entry]
//   Type=Application
//   Name=<name>
//   Comment=<comment>              when given
//   Icon=<icon>                    when given
//   Exec="<program>"               quoted as the desktop entry rules say
//   Path=<program's folder>
//   Terminal=false
//   Categories=<categories>        when given
//   StartupWMClass=<window class>  when given (docks tie windows to it)
// and is made executable (0755), which desktops want of launchers.
//
// The menu entries lie directly in a programs folder, so that an entry's id
// is its file name (the id the program announces as its desktop file name).
// A sub-menu holds them: a menu file merged into the applications menu lists
// them, and a directory entry names the sub-menu and gives it the icon. The
// icon (SVG) goes into the hicolor theme of the same share folder
// (<share>/icons/hicolor/scalable/apps/<icon>.svg beside <share>/applications/).
//
// Every write is checked: a folder or a file that cannot be written fails the
// shortcut, so the caller can fall back to another folder.
#include "foundation/errors.h"
#include "foundation/folderservice.h"
#include "installer/core/installation.h"

#include <string>
#include <string_view>
#include <vector>

namespace kelbrin::install {

// A special folder or shortcut that could not be had; carries no text for
// the user (the caller decides what the user sees).
class EShellError : public Error {
public:
    EShellError() : Error(std::string()) { }
    using Error::Error;
};

struct LauncherEntry {
    std::string fileName; // "<fileName>.desktop"
    std::string name;
    std::string comment;    // "" for none
    std::string program;    // the program's full path
    std::string icon;       // an icon name of the theme, "" for none
    std::string categories; // "Office;Finance;", "" for none
    std::string wmClass;    // "" for none
};

// The icon of a sub-menu and its entries.
struct MenuIcon {
    std::string name; // without ".svg"
    std::string svg;  // the drawing
};

// The folder of a special folder, ending in '/'. Throws EShellError when the
// folder cannot be resolved.
std::string GetSpecialFolderPath(const FolderService& folders, SpecialFolder id);

// Puts the entries into a programs folder as the sub-menu subMenu, with the
// icon. Throws EShellError when any part of it cannot be written.
void PlaceMenu(const FolderService& folders, SpecialFolder id, const std::string& subMenu,
               const std::vector<LauncherEntry>& entries, const MenuIcon& icon);

// Removes what PlaceMenu put into a programs folder (also an entry of an
// earlier layout inside a sub-folder named after the sub-menu). Returns the
// files that exist and could not be removed.
std::vector<FileFailure> RemoveMenu(const FolderService& folders, SpecialFolder id, const std::string& subMenu,
                                    const std::vector<std::string>& fileNames, const std::string& iconName);

// Places one entry on the desktop and asks the desktop to trust it (see
// MarkTrusted). Throws EShellError when it cannot be written.
void PlaceShortcut(const FolderService& folders, const LauncherEntry& entry, SpecialFolder id);

// Whether the entry file at path starts `program`.
bool EntryStartsProgram(const std::string& path, const std::string& program);

// Marks a launcher on the desktop as trusted, so that the desktop starts it
// without asking: "gio set <path> metadata::trusted true", where gio exists.
// Failures are ignored (desktops without such metadata ask the user once).
void MarkTrusted(const std::string& path);

// The Exec value for a program path: the path in double quotes with '"', '`',
// '$' and '\' escaped by a backslash and '%' doubled, then the string escapes
// of the file format applied ("\" -> "\\", line breaks and tabs as \n \r \t).
std::string ExecValue(const std::string& program);
// A string value of the file format ("\" -> "\\", \n \r \t).
std::string EscapeString(const std::string& value);

// The text of an entry.
std::string DesktopEntryText(const LauncherEntry& entry);
// The file names of a sub-menu's menu file and directory entry.
std::string MenuFileName(const std::string& subMenu);
std::string DirectoryEntryName(const std::string& subMenu);
// The icon folder beside a programs folder ("<share>/applications/").
std::string IconFolder(const std::string& programsFolder);

} // namespace kelbrin::install
