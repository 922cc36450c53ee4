// Special folders over a temporary tree, and the menu and desktop entries
// placed there, checked byte for byte and by desktop-file-validate.
#include "installer/core/fileops.h"
#include "installer/core/shortcut.h"
#include "platform/folders.h"
#include "tempdir.h"
#include "tooling.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sys/stat.h>

using namespace kelbrin;
using namespace kelbrin::install;
using namespace kelbrin::test;
namespace fs = std::filesystem;

namespace {

LinuxFolders::Environment envOf(std::map<std::string, std::string> vars)
{
    return [vars](const std::string& name) -> std::optional<std::string> {
        if (auto it = vars.find(name); it != vars.end())
            return it->second;
        return std::nullopt;
    };
}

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
        {"programs by default", {{"HOME", "/home/u"}}, nullptr, SpecialFolder::Programs,
         "/home/u/.local/share/applications/"},
        {"programs under XDG_DATA_HOME", {{"HOME", "/home/u"}, {"XDG_DATA_HOME", "/data"}}, nullptr,
         SpecialFolder::Programs, "/data/applications/"},
        {"a relative XDG_DATA_HOME is ignored", {{"HOME", "/home/u"}, {"XDG_DATA_HOME", "rel"}}, nullptr,
         SpecialFolder::Programs, "/home/u/.local/share/applications/"},
        {"shared programs", {{"HOME", "/home/u"}}, nullptr, SpecialFolder::CommonPrograms,
         "/usr/local/share/applications/"},
        {"desktop by default", {{"HOME", "/home/u"}}, nullptr, SpecialFolder::DesktopDirectory, "/home/u/Desktop/"},
        {"desktop from user-dirs", {{"HOME", "/home/u"}},
         "# comment\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\nXDG_DESKTOP_DIR=\"$HOME/デスクトップ\"\n",
         SpecialFolder::DesktopDirectory, "/home/u/デスクトップ/"},
        {"absolute desktop from user-dirs under XDG_CONFIG_HOME",
         {{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "/cfg"}}, "XDG_DESKTOP_DIR=\"/srv/desk\"\n",
         SpecialFolder::DesktopDirectory, "/srv/desk/"},
    };
    for (const Case& c : cases) {
        TempDir root;
        LinuxFolders folders(root.path(), envOf(c.env));
        if (c.userDirs) {
            const std::string config = c.env.count("XDG_CONFIG_HOME") ? c.env.at("XDG_CONFIG_HOME")
                                                                         : c.env.at("HOME") + "/.config";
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

TEST(PlaceShortcut, MenuEntryWithSubMenuExactBytes)
{
    TempDir root;
    LinuxFolders folders(root.path(), envOf({{"HOME", "/home/u"}}));
    const std::string target = root.path() + "/opt/My 100% Apps/Tovane";
    PlaceShortcut(folders, target, SpecialFolder::Programs, kMenu, "Kelbrin");

    const std::string apps = root.path() + "/home/u/.local/share/applications/";
    const std::string entry = apps + kMenu + "/Kelbrin.desktop";
    EXPECT_EQ(readBytes(entry), "[Desktop Entry]\n"
                                "Type=Application\n"
                                "Name=Kelbrin\n"
                                "Exec=\"" + root.path() + "/opt/My 100%% Apps/Tovane\"\n"
                                "Path=" + root.path() + "/opt/My 100% Apps/\n"
                                "Terminal=false\n");
    struct stat st {};
    ASSERT_EQ(::stat(entry.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);

    const std::string directory = root.path() + "/home/u/.local/share/desktop-directories/kelbrin-口座振替.directory";
    EXPECT_EQ(readBytes(directory), "[Desktop Entry]\nType=Directory\nName=口座振替\n");
    const std::string menu = root.path() + "/home/u/.config/menus/applications-merged/kelbrin-口座振替.menu";
    EXPECT_EQ(readBytes(menu), "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
                               " \"http://www.freedesktop.org/standards/menu-spec/menu-1.0.dtd\">\n"
                               "<Menu>\n"
                               "  <Name>Applications</Name>\n"
                               "  <Menu>\n"
                               "    <Name>口座振替</Name>\n"
                               "    <Directory>kelbrin-口座振替.directory</Directory>\n"
                               "    <Include>\n"
                               "      <Filename>口座振替-Kelbrin.desktop</Filename>\n"
                               "    </Include>\n"
                               "  </Menu>\n"
                               "</Menu>\n");

    ASSERT_TRUE(haveTool("desktop-file-validate")) << "desktop-file-validate is needed (Debian desktop-file-utils)";
    for (const std::string& file : {entry, directory})
        EXPECT_EQ(runShell("desktop-file-validate " + shellQuote(file)), 0) << file;

    // Placing it again leaves one entry, the sub-folder as it was.
    PlaceShortcut(folders, target, SpecialFolder::Programs, kMenu, "Kelbrin");
    EXPECT_EQ(std::distance(fs::directory_iterator(apps + kMenu), fs::directory_iterator()), 1);
}

TEST(PlaceShortcut, EveryPartThatCannotBeWrittenFailsTheShortcut)
{
    struct Case {
        const char* name;
        SpecialFolder id;
        const char* sub;
        const char* blockWithFile; // a regular file put where a folder must be
    } cases[] = {
        {"shared applications folder is a file", SpecialFolder::CommonPrograms, "口座振替", "/usr/local/share"},
        {"sub-folder is a file", SpecialFolder::Programs, "口座振替",
         "/home/u/.local/share/applications/口座振替"},
        {"entry name is taken by a folder", SpecialFolder::Programs, "", nullptr},
        {"menu folder is a file", SpecialFolder::Programs, "口座振替", "/home/u/.config/menus"},
        {"directory entries folder is a file", SpecialFolder::Programs, "口座振替",
         "/home/u/.local/share/desktop-directories"},
        {"no desktop folder", SpecialFolder::DesktopDirectory, "", nullptr},
    };
    for (const Case& c : cases) {
        TempDir root;
        LinuxFolders folders(root.path(), envOf({{"HOME", "/home/u"}}));
        if (c.blockWithFile) {
            const std::string blocked = root.path() + c.blockWithFile;
            fs::create_directories(fs::path(blocked).parent_path());
            writeBytes(blocked, "not a folder");
        }
        if (std::string(c.name) == "entry name is taken by a folder")
            fs::create_directories(root.path() + "/home/u/.local/share/applications/Kelbrin.desktop");
        EXPECT_THROW(PlaceShortcut(folders, "/opt/Tovane/Tovane", c.id, c.sub, "Kelbrin"), EShellError) << c.name;
    }
}

TEST(PlaceShortcut, DesktopEntryOnTheDesktopHasNoMenuFiles)
{
    TempDir root;
    LinuxFolders folders(root.path(), envOf({{"HOME", "/home/u"}}));
    fs::create_directories(root.path() + "/home/u/Desktop");
    PlaceShortcut(folders, "/opt/Tovane/Tovane", SpecialFolder::DesktopDirectory, "", "Kelbrin");
    EXPECT_TRUE(fs::exists(root.path() + "/home/u/Desktop/Kelbrin.desktop"));
    EXPECT_FALSE(fs::exists(root.path() + "/home/u/.config/menus"));
    EXPECT_FALSE(fs::exists(root.path() + "/home/u/.local"));
}
