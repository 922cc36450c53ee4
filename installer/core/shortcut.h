#pragma once
// Shortcuts to the program: desktop entries in the folders of the
// application menu and on the desktop.
//
// An entry "<link>.desktop" starts the program with its own folder as the
// working folder:
//   [Desktop Entry]
//   Type=Application
//   Name=<link>
//   Exec="<program>"        quoted as the desktop entry rules say
//   Path=<program's folder>
//   Terminal=false
// and is made executable (0755), which desktops want of launchers. In a
// sub-folder of a programs folder the entry's id is "<sub>-<link>.desktop";
// a menu file merged into the applications menu and a directory entry then
// make the sub-folder a sub-menu named after it.
//
// Every write is checked: a folder or a file that cannot be written fails the
// shortcut, so the caller can fall back to another folder.
#include "foundation/errors.h"
#include "platform/folders.h"

#include <string>

namespace kelbrin::install {

// A special folder or shortcut that could not be had; carries no text for
// the user (the caller decides what the user sees).
class EShellError : public Error {
public:
    EShellError() : Error(std::string()) {}
    using Error::Error;
};

// The folder of a special folder, ending in '/'. Throws EShellError when the
// folder cannot be resolved.
std::string GetSpecialFolderPath(const FolderService& folders, SpecialFolder id);

// Places "<linkName>.desktop" for the program `target` in the special folder,
// inside subFolder when one is given. Throws EShellError when any part of it
// cannot be written.
void PlaceShortcut(const FolderService& folders, const std::string& target, SpecialFolder id,
                   const std::string& subFolder, const std::string& linkName);

// The Exec value for a program path: the path in double quotes with '"', '`',
// '$' and '\' escaped by a backslash and '%' doubled, then the string escapes
// of the file format applied ("\" -> "\\", line breaks and tabs as \n \r \t).
std::string ExecValue(const std::string& program);
// A string value of the file format ("\" -> "\\", \n \r \t).
std::string EscapeString(const std::string& value);

// The text of the entry for the program.
std::string DesktopEntryText(const std::string& target, const std::string& linkName);
// The file names of a sub-menu's menu file and directory entry.
std::string MenuFileName(const std::string& subFolder);
std::string DirectoryEntryName(const std::string& subFolder);

} // namespace kelbrin::install
