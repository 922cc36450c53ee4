/*
 * Writes, recognises and removes the desktop entries, menu files and icon through which a desktop
 * offers the program. PlaceMenu and PlaceShortcut get their folders from a FolderService, build
 * each file's text in memory and write it through writeChecked, which turns a failure into
 * EShellError. RemoveMenu rebuilds the same paths from the same names, so the naming helpers have
 * to stay in step between placing and removing. Removal collects failures and carries on, where
 * placing stops at the first one.
 */
#include "installer/core/shortcut.h"

#include "foundation/datafile.h"
#include "installer/core/fileops.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace kelbrin::install {

namespace {

std::string directoryPart(const std::string& path)
{
    const auto slash = path.rfind('/');
    // The slash stays on the result: "/opt/k/app" gives "/opt/k/". A path without a slash gives an
    // empty string.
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
    // The mode is set after the content is in place, so a failing chmod throws although the new
    // file already exists.
    if (::chmod(path.c_str(), mode) != 0)
        throw EShellError();
}

std::string xmlEscape(const std::string& s)
{
    // Apostrophes pass through unchanged, which is enough for element text, the only place
    // menuText puts the result; a single-quoted attribute would need more.
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string menuText(const std::string& subMenu, const std::vector<LauncherEntry>& entries)
{
    std::string text = "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
                       " \"http://www.freedesktop.org/standards/menu-spec/menu-1.0.dtd\">\n"
                       "<Menu>\n"
                       "  <Name>Applications</Name>\n"
                       "  <Menu>\n"
                       "    <Name>" +
                       xmlEscape(subMenu) +
                       "</Name>\n"
                       "    <Directory>" +
                       xmlEscape(DirectoryEntryName(subMenu)) +
                       "</Directory>\n"
                       "    <Include>\n";
    // These names must equal the file names PlaceMenu writes into the programs folder, or the
    // sub-menu would list entries that do not exist.
    for (const LauncherEntry& e : entries)
        text += "      <Filename>" + xmlEscape(e.fileName) + ".desktop</Filename>\n";
    return text + "    </Include>\n"
                  "  </Menu>\n"
                  "</Menu>\n";
}

// The folder of a special folder's sub-menu files; EShellError when it has none.
std::string required(const std::string& folder)
{
    if (folder.empty())
        throw EShellError();
    return folder;
}

void removeFile(const std::string& path, std::vector<FileFailure>& failures)
{
    // A file that is already gone counts as removed, so RemoveMenu can be run again or after a
    // partial PlaceMenu.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        failures.push_back({path, ErrorText(errno)});
}

} // namespace

std::string EscapeString(const std::string& value)
{
    // One pass over the input, so a backslash added by an escape is not escaped again.
    std::string out;
    for (char c : value) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string ExecValue(const std::string& program)
{
    std::string quoted = "\"";
    for (char c : program) {
        // Two layers of escaping meet here. For /opt/5%$x the loop gives "/opt/5%%\$x" inside the
        // quotes, and EscapeString then doubles the backslash to "/opt/5%%\\$x". A reader undoes
        // them in reverse, so EscapeString has to come last. The percent sign is doubled because a
        // single one starts a field code in Exec.
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    quoted += '"';
    return EscapeString(quoted);
}

std::string DesktopEntryText(const LauncherEntry& e)
{
    std::string text = "[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=" +
                       EscapeString(e.name) + "\n";
    if (!e.comment.empty())
        text += "Comment=" + EscapeString(e.comment) + "\n";
    if (!e.icon.empty())
        text += "Icon=" + EscapeString(e.icon) + "\n";
    text += "Exec=" + ExecValue(e.program) +
            "\n"
            "Path=" +
            EscapeString(directoryPart(e.program)) +
            "\n"
            "Terminal=false\n";
    if (!e.categories.empty())
        text += "Categories=" + EscapeString(e.categories) + "\n";
    if (!e.wmClass.empty())
        text += "StartupWMClass=" + EscapeString(e.wmClass) + "\n";
    return text;
}

std::string MenuFileName(const std::string& subMenu) { return "kelbrin-" + subMenu + ".menu"; }

std::string DirectoryEntryName(const std::string& subMenu) { return "kelbrin-" + subMenu + ".directory"; }

std::string IconFolder(const std::string& programsFolder)
{
    std::string share = programsFolder;
    // Trailing slashes have to go first, since directoryPart would otherwise return the same
    // folder. "/home/u/.local/share/applications/" becomes "/home/u/.local/share/", to which the
    // icon path is added.
    while (!share.empty() && share.back() == '/')
        share.pop_back();
    share = directoryPart(share);
    return share + "icons/hicolor/scalable/apps/";
}

std::string GetSpecialFolderPath(const FolderService& folders, SpecialFolder id)
{
    std::string path = folders.specialFolder(id);
    // Checked before back() is called, which is undefined on an empty string.
    if (path.empty())
        throw EShellError();
    if (path.back() != '/')
        path += '/';
    return path;
}

void PlaceMenu(const FolderService& folders, SpecialFolder id, const std::string& subMenu,
               const std::vector<LauncherEntry>& entries, const MenuIcon& icon)
{
    // All folders are resolved before anything is created, so a folder the service cannot name
    // throws with the disk untouched.
    const std::string folder = GetSpecialFolderPath(folders, id);
    const std::string entriesDir = required(folders.menuDirectoryEntries(id));
    const std::string mergedDir = required(folders.menuMergeDirectory(id));
    const std::string iconDir = IconFolder(folder);
    // The menu folders are made when missing, as the desktop conventions ask
    // of a program that writes there.
    for (const std::string& dir : {folder, entriesDir, mergedDir, iconDir}) {
        MakeDirectoryPath(dir);
        // The outcome is judged by whether the folder is there afterwards, so one that existed
        // before is as good as a new one.
        if (!IsDirectory(dir))
            throw EShellError();
    }
    // The menu file comes last because it makes the sub-menu appear and refers to the entries and
    // the directory entry written before it. A throw partway leaves the earlier files in place.
    writeChecked(iconDir + icon.name + ".svg", icon.svg, 0644);
    for (const LauncherEntry& e : entries)
        writeChecked(folder + e.fileName + ".desktop", DesktopEntryText(e), 0755);
    writeChecked(entriesDir + DirectoryEntryName(subMenu),
                 "[Desktop Entry]\nType=Directory\nName=" + EscapeString(subMenu) +
                     "\nIcon=" + EscapeString(icon.name) + "\n",
                 0644);
    // No slash is added here, so the folders from menuMergeDirectory and menuDirectoryEntries must
    // already end in one.
    writeChecked(mergedDir + MenuFileName(subMenu), menuText(subMenu, entries), 0644);
    // An entry of the earlier layout, in a sub-folder named after the sub-menu.
    std::vector<FileFailure> ignored;
    // Failures of this cleanup do not fail the placing. rmdir removes only an empty folder, so one
    // with other files in it stays.
    for (const LauncherEntry& e : entries)
        removeFile(folder + subMenu + "/" + e.fileName + ".desktop", ignored);
    ::rmdir((folder + subMenu).c_str());
}

std::vector<FileFailure> RemoveMenu(const FolderService& folders, SpecialFolder id, const std::string& subMenu,
                                    const std::vector<std::string>& fileNames, const std::string& iconName)
{
    std::vector<FileFailure> failures;
    // Asks the service directly, not through GetSpecialFolderPath, because an unresolved folder
    // means there is nothing to remove and must not throw.
    const std::string folder = folders.specialFolder(id);
    if (folder.empty())
        return failures;
    const std::string base = folder.back() == '/' ? folder : folder + "/";
    for (const std::string& name : fileNames) {
        removeFile(base + name + ".desktop", failures);
        removeFile(base + subMenu + "/" + name + ".desktop", failures);
    }
    ::rmdir((base + subMenu).c_str());
    // Either menu folder may be missing here and is then skipped, while PlaceMenu requires both.
    if (const std::string merged = folders.menuMergeDirectory(id); !merged.empty())
        removeFile(merged + MenuFileName(subMenu), failures);
    if (const std::string entries = folders.menuDirectoryEntries(id); !entries.empty())
        removeFile(entries + DirectoryEntryName(subMenu), failures);
    removeFile(IconFolder(base) + iconName + ".svg", failures);
    return failures;
}

void PlaceShortcut(const FolderService& folders, const LauncherEntry& entry, SpecialFolder id)
{
    const std::string dir = GetSpecialFolderPath(folders, id);
    // Unlike PlaceMenu, this does not create a missing folder; it throws.
    if (!IsDirectory(dir))
        throw EShellError();
    const std::string path = dir + entry.fileName + ".desktop";
    writeChecked(path, DesktopEntryText(entry), 0755);
    // The file has to exist before metadata can be set on it. A failure here does not reach the
    // caller.
    MarkTrusted(path);
}

bool EntryStartsProgram(const std::string& path, const std::string& program)
{
    std::string text;
    try {
        text = ReadWholeFile(path);
    } catch (const Error&) {
        return false;
    }
    // The line breaks on both sides make this a whole-line match: a TryExec line or an Exec line
    // with arguments does not count. The leading one relies on Exec not being the first line,
    // which holds for DesktopEntryText.
    const std::string line = "\nExec=" + ExecValue(program) + "\n";
    return text.find(line) != std::string::npos;
}

void MarkTrusted(const std::string& path)
{
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    if (gio.isEmpty())
        return;
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(gio, {QStringLiteral("set"), QString::fromUtf8(path), QStringLiteral("metadata::trusted"),
                        QStringLiteral("true")});
    // The caller is blocked for at most about six seconds: five for gio to finish, then one for
    // the killed process to end before QProcess is destroyed.
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(1000);
    }
}

} // namespace kelbrin::install
