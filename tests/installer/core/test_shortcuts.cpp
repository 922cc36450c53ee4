// Special folders over a temporary tree, and the menu and desktop entries
// placed there (and removed), checked byte for byte and by
// desktop-file-validate.
#include "installer/core/fileops.h"
#include "installer/core/shortcut.h"
#include "platform/folders.h"
#include "folderenv.h"
#include "tempdir.h"
#include "tooling.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cstdlib>
#include <map>
#include <sys/stat.h>

using namespace kelbrin;
using namespace kelbrin::install;
using namespace kelbrin::test;
namespace fs = std::filesystem;

namespace {

LinuxFolders::Environment envOf(std::map<std::string, std::string> vars) { return EnvironmentOf(std::move(vars)); }

const std::string kMenu = "口座振替";

} // namespace

TEST(LinuxFolders, FollowTheEnvironmentAndUserDirs)
{
    struct Case {
        const char* name;
        std::map<std::string, std::string> env;
        const char* userDirs; // nullptr: no user-dirs.dirs
        SpecialFolder id;
        std::string expected; // under the root
    } cases[] = {
        {"programs by default",
         {{"HOME", "/home/u"}},
         nullptr,
         SpecialFolder::Programs,
         "/home/u/.local/share/applications/"},
        {"programs under XDG_DATA_HOME",
         {{"HOME", "/home/u"}, {"XDG_DATA_HOME", "/data"}},
         nullptr,
         SpecialFolder::Programs,
         "/data/applications/"},
        {"a relative XDG_DATA_HOME is ignored",
         {{"HOME", "/home/u"}, {"XDG_DATA_HOME", "rel"}},
         nullptr,
         SpecialFolder::Programs,
         "/home/u/.local/share/applications/"},
        {"shared programs",
         {{"HOME", "/home/u"}},
         nullptr,
         SpecialFolder::CommonPrograms,
         "/usr/local/share/applications/"},
        {"desktop by default", {{"HOME", "/home/u"}}, nullptr, SpecialFolder::DesktopDirectory, "/home/u/Desktop/"},
        {"desktop from user-dirs",
         {{"HOME", "/home/u"}},
         "# comment\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\nXDG_DESKTOP_DIR=\"$HOME/デスクトップ\"\n",
         SpecialFolder::DesktopDirectory,
         "/home/u/デスクトップ/"},
        {"absolute desktop from user-dirs under XDG_CONFIG_HOME",
         {{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "/cfg"}},
         "XDG_DESKTOP_DIR=\"/srv/desk\"\n",
         SpecialFolder::DesktopDirectory,
         "/srv/desk/"},
    };
    for (const Case& c : cases) {
        TempDir root;
        LinuxFolders folders(root.path(), envOf(c.env));
        if (c.userDirs) {
            const std::string config =
                c.env.count("XDG_CONFIG_HOME") ? c.env.at("XDG_CONFIG_HOME") : c.env.at("HOME") + "/.config";
            fs::create_directories(root.path() + config);
            writeBytes(root.path() + config + "/user-dirs.dirs", c.userDirs);
        }
        EXPECT_EQ(folders.specialFolder(c.id), root.path() + c.expected) << c.name;
    }
    TempDir root;
    LinuxFolders folders(root.path(), envOf({{"HOME", "/home/u"}}));
    EXPECT_EQ(folders.settingsDirectory(), root.path() + "/home/u/.config/Kelbrin/");
    EXPECT_EQ(folders.homeDirectory(), root.path() + "/home/u/");
    EXPECT_EQ(folders.menuMergeDirectory(SpecialFolder::Programs),
              root.path() + "/home/u/.config/menus/applications-merged/");
    EXPECT_EQ(folders.menuMergeDirectory(SpecialFolder::CommonPrograms),
              root.path() + "/etc/xdg/menus/applications-merged/");
    EXPECT_EQ(folders.menuDirectoryEntries(SpecialFolder::CommonPrograms),
              root.path() + "/usr/local/share/desktop-directories/");
}

TEST(DesktopEntry, ExecQuotesAndEscapesThePath)
{
    struct Case {
        const char* path;
        const char* exec;
    } cases[] = {
        {"/home/u/Tovane/Tovane", "\"/home/u/Tovane/Tovane\""},
        {"/home/u/My Apps/Tovane", "\"/home/u/My Apps/Tovane\""},
        {"/home/u/100%/Tovane", "\"/home/u/100%%/Tovane\""},
        {"/a\"b/$x/`c`/Tovane", "\"/a\\\\\"b/\\\\$x/\\\\`c\\\\`/Tovane\""},
        {"/a\\b/Tovane", "\"/a\\\\\\\\b/Tovane\""},
        {"/口座/Tovane", "\"/口座/Tovane\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExecValue(c.path), c.exec) << c.path;
}

namespace {

LauncherEntry entryFor(const std::string& program, const std::string& file, const std::string& name)
{
    return {file,
            name,
            "説明",
            program,
            "kelbrin",
            file == "Kelbrin" ? "Office;Finance;" : "",
            file == "Kelbrin" ? "Kelbrin" : ""};
}

const MenuIcon kIcon{"kelbrin", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>\n"};

} // namespace

TEST(PlaceMenu, EntriesIconAndSubMenuExactBytes)
{
    TempDir root;
    LinuxFolders folders(root.path(), envOf({{"HOME", "/home/u"}}));
    const std::string program = root.path() + "/opt/My 100% Apps/Tovane";
    const std::string apps = root.path() + "/home/u/.local/share/applications/";
    // An entry of the earlier layout, in a sub-folder named after the menu.
    fs::create_directories(apps + kMenu);
    writeBytes(apps + kMenu + "/Kelbrin.desktop", "old");
    const std::vector<LauncherEntry> entries = {
        entryFor(program, "Kelbrin", "Kelbrin"),
        entryFor(root.path() + "/opt/My 100% Apps/Uninst", "Kelbrin-Uninst", "Kelbrinのアンインストール")};
    PlaceMenu(folders, SpecialFolder::Programs, kMenu, entries, kIcon);

    const std::string entry = apps + "Kelbrin.desktop";
    EXPECT_EQ(readBytes(entry), "[Desktop Entry]\n"
                                "Type=Application\n"
                                "Name=Kelbrin\n"
                                "Comment=説明\n"
                                "Icon=kelbrin\n"
                                "Exec=\"" +
                                    root.path() +
                                    "/opt/My 100%% Apps/Tovane\"\n"
                                    "Path=" +
                                    root.path() +
                                    "/opt/My 100% Apps/\n"
                                    "Terminal=false\n"
                                    "Categories=Office;Finance;\n"
                                    "StartupWMClass=Kelbrin\n");
    struct stat st { };
    ASSERT_EQ(::stat(entry.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    const std::string uninstaller = apps + "Kelbrin-Uninst.desktop";
    EXPECT_NE(readBytes(uninstaller).find("Name=Kelbrinのアンインストール\n"), std::string::npos);
    EXPECT_EQ(readBytes(uninstaller).find("Categories="), std::string::npos);
    EXPECT_EQ(readBytes(root.path() + "/home/u/.local/share/icons/hicolor/scalable/apps/kelbrin.svg"), kIcon.svg);

    const std::string directory = root.path() + "/home/u/.local/share/desktop-directories/kelbrin-口座振替.directory";
    EXPECT_EQ(readBytes(directory), "[Desktop Entry]\nType=Directory\nName=口座振替\nIcon=kelbrin\n");
    const std::string menu = root.path() + "/home/u/.config/menus/applications-merged/kelbrin-口座振替.menu";
    EXPECT_EQ(readBytes(menu), "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
                               " \"http://www.freedesktop.org/standards/menu-spec/menu-1.0.dtd\">\n"
                               "<Menu>\n"
                               "  <Name>Applications</Name>\n"
                               "  <Menu>\n"
                               "    <Name>口座振替</Name>\n"
                               "    <Directory>kelbrin-口座振替.directory</Directory>\n"
                               "    <Include>\n"
                               "      <Filename>Kelbrin.desktop</Filename>\n"
                               "      <Filename>Kelbrin-Uninst.desktop</Filename>\n"
                               "    </Include>\n"
                               "  </Menu>\n"
                               "</Menu>\n");
    EXPECT_FALSE(fs::exists(apps + kMenu)) << "the earlier layout's entry and sub-folder are gone";

    ASSERT_TRUE(haveTool("desktop-file-validate")) << "desktop-file-validate is needed (Debian desktop-file-utils)";
    for (const std::string& file : {entry, uninstaller, directory})
        EXPECT_EQ(runShell("desktop-file-validate " + shellQuote(file)), 0) << file;

    // Placing it again leaves the same files.
    PlaceMenu(folders, SpecialFolder::Programs, kMenu, entries, kIcon);
    EXPECT_EQ(std::distance(fs::directory_iterator(apps), fs::directory_iterator()), 2);

    // And removing it leaves none of them.
    EXPECT_TRUE(RemoveMenu(folders, SpecialFolder::Programs, kMenu, {"Kelbrin", "Kelbrin-Uninst"}, "kelbrin").empty());
    for (const std::string& file : {entry, uninstaller, directory, menu,
                                    root.path() + "/home/u/.local/share/icons/hicolor/scalable/apps/kelbrin.svg"})
        EXPECT_FALSE(fs::exists(file)) << file;
}

TEST(PlaceMenu, EveryPartThatCannotBeWrittenFailsTheMenu)
{
    struct Case {
        const char* name;
        SpecialFolder id;
        const char* blockWithFile;   // a regular file put where a folder must be
        const char* blockWithFolder; // a folder put where a file must be
    } cases[] = {
        {"shared applications folder is a file", SpecialFolder::CommonPrograms, "/usr/local/share", nullptr},
        {"menu folder is a file", SpecialFolder::Programs, "/home/u/.config/menus", nullptr},
        {"directory entries folder is a file", SpecialFolder::Programs, "/home/u/.local/share/desktop-directories",
         nullptr},
        {"icon folder is a file", SpecialFolder::Programs, "/home/u/.local/share/icons", nullptr},
        {"entry name is taken by a folder", SpecialFolder::Programs, nullptr,
         "/home/u/.local/share/applications/Kelbrin.desktop"},
        {"the desktop has no menu", SpecialFolder::DesktopDirectory, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        TempDir root;
        LinuxFolders folders(root.path(), envOf({{"HOME", "/home/u"}}));
        if (c.blockWithFile) {
            const std::string blocked = root.path() + c.blockWithFile;
            fs::create_directories(fs::path(blocked).parent_path());
            writeBytes(blocked, "not a folder");
        }
        if (c.blockWithFolder)
            fs::create_directories(root.path() + c.blockWithFolder + "/x");
        EXPECT_THROW(PlaceMenu(folders, c.id, kMenu, {entryFor("/opt/Tovane/Tovane", "Kelbrin", "Kelbrin")}, kIcon),
                     EShellError)
            << c.name;
    }
}

TEST(RemoveMenu, AnEntryThatCannotBeRemovedIsListed)
{
    TempDir root;
    LinuxFolders folders(root.path(), envOf({{"HOME", "/home/u"}}));
    const std::string entry = root.path() + "/home/u/.local/share/applications/Kelbrin.desktop";
    fs::create_directories(entry + "/x");
    const auto failures = RemoveMenu(folders, SpecialFolder::Programs, kMenu, {"Kelbrin"}, "kelbrin");
    EXPECT_EQ(failures, (std::vector<FileFailure>{{entry, "Is a directory"}}));
    EXPECT_TRUE(RemoveMenu(folders, SpecialFolder::CommonPrograms, kMenu, {"Kelbrin"}, "kelbrin").empty())
        << "nothing there, nothing to report";
}

namespace {

// Puts a program first on PATH for the length of a scope.
class PathGuard {
public:
    explicit PathGuard(const std::string& dir) : saved_(std::getenv("PATH") ? std::getenv("PATH") : "")
    {
        ::setenv("PATH", (dir + ":" + saved_).c_str(), 1);
    }
    ~PathGuard() { ::setenv("PATH", saved_.c_str(), 1); }

private:
    std::string saved_;
};

} // namespace

TEST(PlaceShortcut, DesktopEntryIsTrustedThroughGioAndHasNoMenuFiles)
{
    TempDir root;
    LinuxFolders folders(root.path(), envOf({{"HOME", "/home/u"}}));
    EXPECT_THROW(
        PlaceShortcut(folders, entryFor("/opt/Tovane/Tovane", "Kelbrin", "Kelbrin"), SpecialFolder::DesktopDirectory),
        EShellError)
        << "no desktop folder";

    fs::create_directories(root.path() + "/home/u/Desktop");
    fs::create_directories(root.path() + "/bin");
    const std::string log = root.path() + "/gio.log";
    writeBytes(root.path() + "/bin/gio", "#!/bin/sh\necho \"$@\" >> '" + log + "'\n");
    fs::permissions(root.path() + "/bin/gio", fs::perms::owner_all);
    {
        PathGuard path(root.path() + "/bin");
        PlaceShortcut(folders, entryFor("/opt/Tovane/Tovane", "Kelbrin", "Kelbrin"), SpecialFolder::DesktopDirectory);
    }
    const std::string entry = root.path() + "/home/u/Desktop/Kelbrin.desktop";
    EXPECT_TRUE(EntryStartsProgram(entry, "/opt/Tovane/Tovane"));
    EXPECT_FALSE(EntryStartsProgram(entry, "/opt/Tovane/Tovane2"));
    EXPECT_FALSE(EntryStartsProgram(entry + ".missing", "/opt/Tovane/Tovane"));
    EXPECT_EQ(readBytes(log), "set " + entry + " metadata::trusted true\n");
    EXPECT_FALSE(fs::exists(root.path() + "/home/u/.config/menus"));
    EXPECT_FALSE(fs::exists(root.path() + "/home/u/.local"));
}
