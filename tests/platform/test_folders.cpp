// Where the program keeps its data, as the Linux folder service decides it
// over a temporary tree: beside the program, in the user's data folder when
// the package installed it, or in the office's folder a setting names. And
// the desktop folder that the user's settings switch off.
#include "platform/folders.h"
#include "folderenv.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

using namespace kelbrin;
using namespace kelbrin::test;
namespace fs = std::filesystem;
using Kind = DataFolderChoice::Kind;

namespace {

LinuxFolders::Environment envOf(std::map<std::string, std::string> vars) { return EnvironmentOf(std::move(vars)); }

const char* kindName(Kind k)
{
    switch (k) {
    case Kind::BesideProgram:
        return "beside the program";
    case Kind::UserFolder:
        return "the user's folder";
    case Kind::OfficeFolder:
        return "the office's folder";
    }
    return "?";
}

} // namespace

TEST(DataFolder, FollowsTheInstallationAndTheSettings)
{
    const std::map<std::string, std::string> home{{"HOME", "/home/u"}};
    struct Case {
        const char* name;
        std::string program;                      // the program's folder
        std::vector<std::string> folders;         // made under the root
        std::map<std::string, std::string> files; // path under the root -> content
        std::map<std::string, std::string> env;
        Kind kind;
        std::string folder;  // under the root; "" for none
        std::string tables;  // under the root; "" for none
        std::string setting; // under the root; "" for none
    } cases[] = {
        {"installed by Setup", "/home/u/Tovane/", {"/home/u/share/kelbrin"}, {}, home, Kind::BesideProgram, "", "", ""},
        {"run where it was built",
         "/src/build/bin/",
         {"/src/build/share/kelbrin"},
         {},
         home,
         Kind::BesideProgram,
         "",
         "",
         ""},
        {"the package's place without its tables",
         "/usr/lib/kelbrin/",
         {"/usr/lib/kelbrin"},
         {},
         home,
         Kind::BesideProgram,
         "",
         "",
         ""},
        {"a folder only named like the package's",
         "/usr/xlib/kelbrin/",
         {"/usr/share/kelbrin"},
         {},
         home,
         Kind::BesideProgram,
         "",
         "",
         ""},
        {"installed by the package",
         "/usr/lib/kelbrin/",
         {"/usr/share/kelbrin"},
         {},
         home,
         Kind::UserFolder,
         "/home/u/.local/share/Kelbrin/",
         "/usr/share/kelbrin/",
         ""},
        {"the package under another prefix",
         "/opt/k/lib/kelbrin/",
         {"/opt/k/share/kelbrin"},
         {},
         home,
         Kind::UserFolder,
         "/home/u/.local/share/Kelbrin/",
         "/opt/k/share/kelbrin/",
         ""},
        {"the user's data home",
         "/usr/lib/kelbrin/",
         {"/usr/share/kelbrin"},
         {},
         {{"HOME", "/home/u"}, {"XDG_DATA_HOME", "/data"}},
         Kind::UserFolder,
         "/data/Kelbrin/",
         "/usr/share/kelbrin/",
         ""},
        {"a relative data home counts for nothing",
         "/usr/lib/kelbrin/",
         {"/usr/share/kelbrin"},
         {},
         {{"HOME", "/home/u"}, {"XDG_DATA_HOME", "data"}},
         Kind::UserFolder,
         "/home/u/.local/share/Kelbrin/",
         "/usr/share/kelbrin/",
         ""},
        {"the office's folder for every user",
         "/usr/lib/kelbrin/",
         {"/usr/share/kelbrin"},
         {{"/etc/xdg/Kelbrin/Kelbrin.ini", "[DATA]\nFolder=/srv/kelbrin\n"}},
         home,
         Kind::OfficeFolder,
         "/srv/kelbrin/",
         "/usr/share/kelbrin/",
         "/etc/xdg/Kelbrin/Kelbrin.ini"},
        {"the section and key in any case, the value quoted",
         "/usr/lib/kelbrin/",
         {"/usr/share/kelbrin"},
         {{"/etc/xdg/Kelbrin/Kelbrin.ini", "[data]\r\nfolder = \"/mnt/共有/口座振替\"\r\n"}},
         home,
         Kind::OfficeFolder,
         "/mnt/共有/口座振替/",
         "/usr/share/kelbrin/",
         "/etc/xdg/Kelbrin/Kelbrin.ini"},
        {"the user's own setting comes first",
         "/usr/lib/kelbrin/",
         {"/usr/share/kelbrin"},
         {{"/etc/xdg/Kelbrin/Kelbrin.ini", "[DATA]\nFolder=/srv/kelbrin\n"},
          {"/home/u/.config/Kelbrin/Kelbrin.ini", "[DATA]\nFolder=/home/u/test\n"}},
         home,
         Kind::OfficeFolder,
         "/home/u/test/",
         "/usr/share/kelbrin/",
         "/home/u/.config/Kelbrin/Kelbrin.ini"},
        {"a user's file without the key",
         "/usr/lib/kelbrin/",
         {"/usr/share/kelbrin"},
         {{"/etc/xdg/Kelbrin/Kelbrin.ini", "[DATA]\nFolder=/srv/kelbrin\n"},
          {"/home/u/.config/Kelbrin/Kelbrin.ini", "[OTHER]\nFolder=/home/u/test\n[DATA]\nFolder=\n"}},
         home,
         Kind::OfficeFolder,
         "/srv/kelbrin/",
         "/usr/share/kelbrin/",
         "/etc/xdg/Kelbrin/Kelbrin.ini"},
        {"the configuration folders in their order",
         "/usr/lib/kelbrin/",
         {"/usr/share/kelbrin"},
         {{"/etc/xdg/Kelbrin/Kelbrin.ini", "[DATA]\nFolder=/srv/default\n"},
          {"/site/b/Kelbrin/Kelbrin.ini", "[DATA]\nFolder=/srv/b\n"},
          {"/site/c/Kelbrin/Kelbrin.ini", "[DATA]\nFolder=/srv/c\n"}},
         {{"HOME", "/home/u"}, {"XDG_CONFIG_DIRS", "relative:/site/a:/site/b:/site/c"}},
         Kind::OfficeFolder,
         "/srv/b/",
         "/usr/share/kelbrin/",
         "/site/b/Kelbrin/Kelbrin.ini"},
        {"a value that is no absolute path",
         "/usr/lib/kelbrin/",
         {"/usr/share/kelbrin"},
         {{"/etc/xdg/Kelbrin/Kelbrin.ini", "[DATA]\nFolder=srv/kelbrin\n"}},
         home,
         Kind::OfficeFolder,
         "",
         "/usr/share/kelbrin/",
         "/etc/xdg/Kelbrin/Kelbrin.ini"},
        {"a setting means nothing to a program Setup installed",
         "/home/u/Tovane/",
         {},
         {{"/etc/xdg/Kelbrin/Kelbrin.ini", "[DATA]\nFolder=/srv/kelbrin\n"}},
         home,
         Kind::BesideProgram,
         "",
         "",
         ""},
    };
    for (const Case& c : cases) {
        TempDir root;
        for (const std::string& f : c.folders)
            fs::create_directories(root.path() + f);
        for (const auto& [path, content] : c.files) {
            fs::create_directories(fs::path(root.path() + path).parent_path());
            writeBytes(root.path() + path, content);
        }
        LinuxFolders folders(root.path(), envOf(c.env));
        const DataFolderChoice choice = folders.dataFolder(c.program);
        const auto rooted = [&](const std::string& p) { return p.empty() ? p : root.path() + p; };
        EXPECT_STREQ(kindName(choice.kind), kindName(c.kind)) << c.name;
        EXPECT_EQ(choice.folder, rooted(c.folder)) << c.name;
        EXPECT_EQ(choice.tables, rooted(c.tables)) << c.name;
        EXPECT_EQ(choice.setting, rooted(c.setting)) << c.name;
    }
}

TEST(DataFolder, TheValueAsWrittenIsKeptForTheMessage)
{
    TempDir root;
    fs::create_directories(root.path() + "/usr/share/kelbrin");
    fs::create_directories(root.path() + "/etc/xdg/Kelbrin");
    writeBytes(root.path() + "/etc/xdg/Kelbrin/Kelbrin.ini", "[DATA]\nFolder=~/共有\n");
    LinuxFolders folders(root.path(), envOf({{"HOME", "/home/u"}}));
    const DataFolderChoice choice = folders.dataFolder("/usr/lib/kelbrin/");
    EXPECT_EQ(choice.kind, Kind::OfficeFolder);
    EXPECT_EQ(choice.folder, "");
    EXPECT_EQ(choice.value, "~/共有");
}

// user-dirs.dirs switches a folder off by naming the home folder itself.
TEST(DesktopFolder, NoneWhereTheUsersSettingsSwitchItOff)
{
    struct Case {
        const char* name;
        const char* userDirs; // nullptr: no file
        std::string expected; // under the root; "" for none
    } cases[] = {
        {"no settings: the usual name", nullptr, "/home/u/Desktop/"},
        {"the settings name another", "XDG_DESKTOP_DIR=\"$HOME/デスクトップ\"\n", "/home/u/デスクトップ/"},
        {"switched off", "XDG_DESKTOP_DIR=\"$HOME/\"\n", ""},
        {"switched off without the slash", "XDG_DESKTOP_DIR=\"$HOME\"\n", ""},
        {"switched off by the home's full path", "XDG_DESKTOP_DIR=\"/home/u\"\n", ""},
    };
    for (const Case& c : cases) {
        TempDir root;
        if (c.userDirs) {
            fs::create_directories(root.path() + "/home/u/.config");
            writeBytes(root.path() + "/home/u/.config/user-dirs.dirs", c.userDirs);
        }
        LinuxFolders folders(root.path(), envOf({{"HOME", "/home/u"}}));
        const std::string expected = c.expected.empty() ? "" : root.path() + c.expected;
        EXPECT_EQ(folders.specialFolder(SpecialFolder::DesktopDirectory), expected) << c.name;
    }
}
