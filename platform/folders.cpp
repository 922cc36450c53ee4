#include "platform/folders.h"

#include "foundation/settings.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelbrin {

namespace {

FolderService* g_installed = nullptr;

std::string withSlash(std::string path)
{
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

// An XDG variable counts only when it holds an absolute path.
std::optional<std::string> absoluteVar(const LinuxFolders::Environment& env, const char* name)
{
    if (auto v = env(name); v && !v->empty() && v->front() == '/')
        return v;
    return std::nullopt;
}

bool isDirectory(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Where a package installs the program and its shared files.
constexpr std::string_view kProgramSubfolder = "lib/kelbrin/";
constexpr std::string_view kTablesSubfolder = "share/kelbrin/";

} // namespace

FolderService& CurrentFolders()
{
    static LinuxFolders platform;
    return g_installed ? *g_installed : platform;
}

FolderService* InstallFolders(FolderService* service)
{
    FolderService* previous = g_installed;
    g_installed = service;
    return previous;
}

LinuxFolders::LinuxFolders(std::string root, Environment environment)
    : root_(std::move(root)), env_(std::move(environment))
{
    while (!root_.empty() && root_.back() == '/')
        root_.pop_back();
    if (!env_) {
        env_ = [](const std::string& name) -> std::optional<std::string> {
            if (const char* v = std::getenv(name.c_str()))
                return std::string(v);
            return std::nullopt;
        };
    }
}

std::string LinuxFolders::home() const
{
    if (auto h = absoluteVar(env_, "HOME"))
        return *h;
    if (root_.empty()) {
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
            return pw->pw_dir;
    }
    return "/";
}

std::string LinuxFolders::configHome() const
{
    if (auto v = absoluteVar(env_, "XDG_CONFIG_HOME"))
        return *v;
    return withSlash(home()) + ".config";
}

std::string LinuxFolders::dataHome() const
{
    if (auto v = absoluteVar(env_, "XDG_DATA_HOME"))
        return *v;
    return withSlash(home()) + ".local/share";
}

// XDG_DESKTOP_DIR="$HOME/Desktop" in user-dirs.dirs: a value is "$HOME/..."
// or an absolute path, in double quotes.
std::string LinuxFolders::desktop() const
{
    std::ifstream in(root_ + withSlash(configHome()) + "user-dirs.dirs");
    std::string line;
    std::string found;
    while (std::getline(in, line)) {
        const std::string key = "XDG_DESKTOP_DIR=";
        std::size_t at = line.find_first_not_of(" \t");
        if (at == std::string::npos || line.compare(at, key.size(), key) != 0)
            continue;
        std::string value = line.substr(at + key.size());
        while (!value.empty() && (value.back() == '\r' || value.back() == ' ' || value.back() == '\t'))
            value.pop_back();
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (value.rfind("$HOME", 0) == 0)
            value = home() + value.substr(5);
        if (!value.empty() && value.front() == '/')
            found = value; // the last valid line counts
    }
    if (!found.empty()) {
        // The home folder itself: the file's way of saying there is none.
        if (withSlash(found) == withSlash(home()))
            return {};
        return found;
    }
    return withSlash(home()) + "Desktop";
}

std::vector<std::string> LinuxFolders::configFolders() const
{
    std::vector<std::string> folders{configHome()};
    const std::string dirs = env_("XDG_CONFIG_DIRS").value_or("");
    std::size_t start = 0;
    bool any = false;
    while (start <= dirs.size()) {
        const std::size_t colon = std::min(dirs.find(':', start), dirs.size());
        const std::string dir = dirs.substr(start, colon - start);
        if (!dir.empty() && dir.front() == '/') {
            folders.push_back(dir);
            any = true;
        }
        start = colon + 1;
    }
    if (!any)
        folders.push_back("/etc/xdg");
    return folders;
}

std::string LinuxFolders::homeDirectory() const { return withSlash(root_ + home()); }

std::string LinuxFolders::settingsDirectory() const { return withSlash(root_ + withSlash(configHome()) + "Kelbrin"); }

std::string LinuxFolders::specialFolder(SpecialFolder id) const
{
    switch (id) {
    case SpecialFolder::CommonPrograms:
        return root_ + "/usr/local/share/applications/";
    case SpecialFolder::Programs:
        return withSlash(root_ + withSlash(dataHome()) + "applications");
    case SpecialFolder::DesktopDirectory:
        if (const std::string d = desktop(); !d.empty())
            return withSlash(root_ + d);
        return {};
    }
    return {};
}

std::string LinuxFolders::menuMergeDirectory(SpecialFolder id) const
{
    switch (id) {
    case SpecialFolder::CommonPrograms:
        return root_ + "/etc/xdg/menus/applications-merged/";
    case SpecialFolder::Programs:
        return withSlash(root_ + withSlash(configHome()) + "menus/applications-merged");
    case SpecialFolder::DesktopDirectory:
        break;
    }
    return {};
}

std::string LinuxFolders::menuDirectoryEntries(SpecialFolder id) const
{
    switch (id) {
    case SpecialFolder::CommonPrograms:
        return root_ + "/usr/local/share/desktop-directories/";
    case SpecialFolder::Programs:
        return withSlash(root_ + withSlash(dataHome()) + "desktop-directories");
    case SpecialFolder::DesktopDirectory:
        break;
    }
    return {};
}

DataFolderChoice LinuxFolders::dataFolder(const std::string& programFolder) const
{
    DataFolderChoice choice;
    const std::string program = withSlash(programFolder);
    if (program.size() <= kProgramSubfolder.size() || !program.ends_with(kProgramSubfolder) ||
        program[program.size() - kProgramSubfolder.size() - 1] != '/')
        return choice;
    const std::string prefix = program.substr(0, program.size() - kProgramSubfolder.size());
    const std::string tables = root_ + prefix + std::string(kTablesSubfolder);
    if (!isDirectory(tables))
        return choice;
    choice.tables = tables;
    for (const std::string& folder : configFolders()) {
        const std::string file = withSlash(folder) + "Kelbrin/" + kDataFolderSettingFile;
        const auto value = ini::ReadString(root_ + file, kDataFolderSection, kDataFolderKey);
        if (!value || value->empty())
            continue;
        choice.kind = DataFolderChoice::Kind::OfficeFolder;
        choice.setting = root_ + file;
        choice.value = *value;
        if (value->front() == '/')
            choice.folder = withSlash(root_ + *value);
        return choice;
    }
    choice.kind = DataFolderChoice::Kind::UserFolder;
    choice.folder = withSlash(root_ + withSlash(dataHome()) + "Kelbrin");
    return choice;
}

// ---------------------------------------------------------------------------------

FakeFolders::FakeFolders() : previous_(InstallFolders(this)) { }

FakeFolders::~FakeFolders() { InstallFolders(previous_); }

std::string FakeFolders::specialFolder(SpecialFolder id) const
{
    switch (id) {
    case SpecialFolder::Programs:
        return programs;
    case SpecialFolder::CommonPrograms:
        return commonPrograms;
    case SpecialFolder::DesktopDirectory:
        return desktop;
    }
    return {};
}

std::string FakeFolders::menuMergeDirectory(SpecialFolder id) const
{
    return id == SpecialFolder::DesktopDirectory ? std::string() : mergeDirectory;
}

std::string FakeFolders::menuDirectoryEntries(SpecialFolder id) const
{
    return id == SpecialFolder::DesktopDirectory ? std::string() : directoryEntries;
}

DataFolderChoice FakeFolders::dataFolder(const std::string& programFolder) const
{
    askedForData.push_back(programFolder);
    return data;
}

} // namespace kelbrin
