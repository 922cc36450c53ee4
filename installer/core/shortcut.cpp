#include "installer/core/shortcut.h"

#include "foundation/datafile.h"
#include "installer/core/fileops.h"

#include <sys/stat.h>

namespace kelbrin::install {

namespace {

std::string directoryPart(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Writes a file whole; any failure becomes EShellError.
void writeChecked(const std::string& path, const std::string& text, mode_t mode)
{
    try {
        ReplaceFileAtomically(path, text);
    } catch (const Error&) {
        throw EShellError();
    }
    if (::chmod(path.c_str(), mode) != 0)
        throw EShellError();
}

std::string xmlEscape(const std::string& s)
{
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string menuText(const std::string& subFolder, const std::string& entryId)
{
    return "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/menu-spec/menu-1.0.dtd\">\n"
           "<Menu>\n"
           "  <Name>Applications</Name>\n"
           "  <Menu>\n"
           "    <Name>" + xmlEscape(subFolder) + "</Name>\n"
           "    <Directory>" + xmlEscape(DirectoryEntryName(subFolder)) + "</Directory>\n"
           "    <Include>\n"
           "      <Filename>" + xmlEscape(entryId) + "</Filename>\n"
           "    </Include>\n"
           "  </Menu>\n"
           "</Menu>\n";
}

} // namespace

std::string EscapeString(const std::string& value)
{
    std::string out;
    for (char c : value) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: out += c;
        }
    }
    return out;
}

std::string ExecValue(const std::string& program)
{
    std::string quoted = "\"";
    for (char c : program) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    quoted += '"';
    return EscapeString(quoted);
}

std::string DesktopEntryText(const std::string& target, const std::string& linkName)
{
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=" + EscapeString(linkName) + "\n"
           "Exec=" + ExecValue(target) + "\n"
           "Path=" + EscapeString(directoryPart(target)) + "\n"
           "Terminal=false\n";
}

std::string MenuFileName(const std::string& subFolder) { return "kelbrin-" + subFolder + ".menu"; }

std::string DirectoryEntryName(const std::string& subFolder) { return "kelbrin-" + subFolder + ".directory"; }

std::string GetSpecialFolderPath(const FolderService& folders, SpecialFolder id)
{
    std::string path = folders.specialFolder(id);
    if (path.empty())
        throw EShellError();
    if (path.back() != '/')
        path += '/';
    return path;
}

void PlaceShortcut(const FolderService& folders, const std::string& target, SpecialFolder id,
                   const std::string& subFolder, const std::string& linkName)
{
    const std::string folder = GetSpecialFolderPath(folders, id);
    const bool menu = id != SpecialFolder::DesktopDirectory;
    // The menu folders are made when missing, as the desktop conventions ask
    // of a program that writes there; the desktop must be there already.
    if (menu)
        MakeDirectoryPath(folder);
    std::string dir = folder;
    if (!subFolder.empty()) {
        dir += subFolder;
        if (dir.back() != '/')
            dir += '/';
        ::mkdir(dir.c_str(), 0755);
    }
    if (!IsDirectory(dir))
        throw EShellError();
    writeChecked(dir + linkName + ".desktop", DesktopEntryText(target, linkName), 0755);

    if (menu && !subFolder.empty()) {
        const std::string entries = folders.menuDirectoryEntries(id);
        const std::string merged = folders.menuMergeDirectory(id);
        if (entries.empty() || merged.empty())
            throw EShellError();
        MakeDirectoryPath(entries);
        MakeDirectoryPath(merged);
        writeChecked(entries + DirectoryEntryName(subFolder),
                     "[Desktop Entry]\nType=Directory\nName=" + EscapeString(subFolder) + "\n", 0644);
        writeChecked(merged + MenuFileName(subFolder), menuText(subFolder, subFolder + "-" + linkName + ".desktop"),
                     0644);
    }
}

} // namespace kelbrin::install
