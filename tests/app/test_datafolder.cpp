// The data folder of a program the package installed: the user's own folder,
// made at the first start with the first tables, or the office's folder that
// a setting names; the lock, the settings and every data file go there, and
// nothing beside the program. What the folder holds already stays.
#include "app/application.h"
#include "app/datafolder.h"
#include "app/mainform.h"
#include "foundation/datafile.h"
#include "foundation/settings.h"
#include "platform/folders.h"
#include "platform/instancelock.h"
#include "platform/keyboard.h"
#include "platform/messages.h"
#include "platform/screen.h"
#include "testdir.h"

#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace kelbrin;
using kelbrin::test::ProgramDir;
using kelbrin::test::ReadBytes;
using kelbrin::test::WriteBytes;
namespace fs = std::filesystem;

namespace {

// The tables a package ships, in a folder of their own.
struct ShippedTables {
    ShippedTables()
    {
        bankCodes = ReadBytes(KELBRIN_SHIPPED_BANKCODES);
        holidays = ReadBytes(KELBRIN_SHIPPED_HOLIDAYS);
        WriteBytes(folder() + "BankCode.dat", bankCodes);
        WriteBytes(folder() + "Holiday.dat", holidays);
    }
    std::string folder() const { return dir.path().toStdString() + "/"; }
    QTemporaryDir dir;
    std::string bankCodes, holidays;
};

// The names in a folder (empty when it is not there).
std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A start of a program the package installed, its data folder of the kind
// given: the services the start asks, faked, and the tables it ships.
struct PackageStart {
    PackageStart(DataFolderChoice::Kind kind, const std::string& folder, FolderLock lockResult = FolderLock::Taken)
        : lock(lockResult)
    {
        folders.data = {kind, folder, tables.folder(),
                        kind == DataFolderChoice::Kind::OfficeFolder ? "/etc/xdg/Kelbrin/Kelbrin.ini" : "", folder};
    }
    ~PackageStart() { SetDataDirectory({}); }

    ScreenOverride screen{QSize(1024, 768)};
    ProgramDir program;
    ShippedTables tables;
    FakeFolders folders;
    FakeInstanceLock lock;
    ScriptedMessages messages;
    FakeKeyboard keyboard;
};

mode_t modeOf(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

} // namespace

TEST(DataFolder, TheUsersFolderIsMadeAtTheFirstStartWithTheFirstTables)
{
    QTemporaryDir home;
    const std::string folder = home.path().toStdString() + "/.local/share/Kelbrin/";
    PackageStart start(DataFolderChoice::Kind::UserFolder, folder);
    ScriptedMessages& messages = start.messages;
    const ShippedTables& tables = start.tables;

    const std::optional<DataFolderChoice> data = PrepareDataFolder();
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(start.folders.askedForData, std::vector<std::string>({start.program.root() + "/"}));
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(DataDirectory(), folder);
    EXPECT_EQ(DataFilePath("Custom"), folder + "Custom.dat");
    EXPECT_EQ(SettingsPath(), folder + "Tovane.ini");

    auto windows = StartProgramWindows(data->tables);
    ASSERT_NE(windows, nullptr);
    EXPECT_EQ(messages.count(), 0u) << messages.shownTexts().toStdString();
    EXPECT_EQ(start.lock.folders, std::vector<std::string>({folder}));
    EXPECT_EQ(ReadBytes(folder + "BankCode.dat"), tables.bankCodes);
    EXPECT_EQ(ReadBytes(folder + "Holiday.dat"), tables.holidays);
    // The user may write them: the bank code dialog writes its table back.
    EXPECT_NE(modeOf(folder + "BankCode.dat") & 0200, 0u);
    windows.reset();
    EXPECT_TRUE(FileExists(folder + "Tovane.ini"));
    EXPECT_EQ(namesIn(start.program.root()), std::vector<std::string>());
}

// A second start, or a folder the user filled himself: what is there is
// his, readable or not, and nothing is asked or said about it.
TEST(DataFolder, TablesTheFolderHoldsAreNeverReplaced)
{
    QTemporaryDir place;
    const std::string folder = place.path().toStdString() + "/";
    const std::string own = std::string("ﾃｽﾄ\r\n9999\r\nﾎﾝﾃﾝ\r\n001\r\n") + '\0';
    WriteBytes(folder + "BankCode.dat", own);
    ASSERT_TRUE(fs::create_directory(folder + "Holiday.dat")); // there, and no file to read
    PackageStart start(DataFolderChoice::Kind::OfficeFolder, folder);
    ScriptedMessages& messages = start.messages;

    const std::optional<DataFolderChoice> data = PrepareDataFolder();
    ASSERT_TRUE(data.has_value());
    PutFirstTables(data->tables);
    EXPECT_EQ(messages.count(), 0u) << messages.shownTexts().toStdString();
    EXPECT_EQ(ReadBytes(folder + "BankCode.dat"), own);
    EXPECT_TRUE(fs::is_directory(folder + "Holiday.dat"));
}

// Another clerk's program holds the office's folder: answered はい, this one
// only reads, and puts no table there either.
TEST(DataFolder, ASecondProgramOnTheOfficesFolderOnlyReadsIt)
{
    QTemporaryDir place;
    const std::string folder = place.path().toStdString() + "/";
    PackageStart start(DataFolderChoice::Kind::OfficeFolder, folder, FolderLock::Busy);
    ScriptedMessages& messages = start.messages;
    messages.queueAnswer(true);

    const std::optional<DataFolderChoice> data = PrepareDataFolder();
    ASSERT_TRUE(data.has_value());
    auto windows = StartProgramWindows(data->tables);
    ASSERT_NE(windows, nullptr);
    EXPECT_EQ(start.lock.folders, std::vector<std::string>({folder}));
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().text, QString::fromUtf16(kFolderInUseQuestion));
    EXPECT_TRUE(windows->main->ReadOnly());
    windows.reset();
    EXPECT_EQ(namesIn(folder), std::vector<std::string>());
}

TEST(DataFolder, AFolderThatCannotBeHadStopsTheStartWithItsReason)
{
    QTemporaryDir place;
    const std::string base = place.path().toStdString();
    WriteBytes(base + "/file", "x");
    struct Case {
        const char* name;
        DataFolderChoice choice;
        QString message;
    } cases[] = {
        {"the office's folder is not there (a share not mounted)",
         {DataFolderChoice::Kind::OfficeFolder, base + "/share/", "/usr/share/kelbrin/", "/etc/xdg/Kelbrin/Kelbrin.ini",
          base + "/share"},
         QString::fromStdString(
             "データフォルダ「" + base +
             "/share/」が見つかりません。\r/etc/xdg/Kelbrin/Kelbrin.ini の指定を確かめてください。")},
        {"the office's folder is a file",
         {DataFolderChoice::Kind::OfficeFolder, base + "/file/", "/usr/share/kelbrin/", "/etc/xdg/Kelbrin/Kelbrin.ini",
          base + "/file"},
         QString::fromStdString("データフォルダ「" + base +
                                "/file/」が見つかりません。\r/etc/xdg/Kelbrin/Kelbrin.ini の指定を確かめてください。")},
        {"the setting names no absolute path",
         {DataFolderChoice::Kind::OfficeFolder, "", "/usr/share/kelbrin/", "/etc/xdg/Kelbrin/Kelbrin.ini", "共有"},
         QStringLiteral(
             "/etc/xdg/Kelbrin/Kelbrin.ini のデータフォルダの指定「共有」はフォルダの絶対パスではありません。")},
        {"the user's folder cannot be made",
         {DataFolderChoice::Kind::UserFolder, base + "/file/Kelbrin/", "/usr/share/kelbrin/", "", ""},
         QString::fromStdString("データフォルダ「" + base + "/file/Kelbrin/」を作成できません。\rNot a directory")},
    };
    for (const Case& c : cases) {
        ProgramDir program;
        FakeFolders folders;
        folders.data = c.choice;
        ScriptedMessages messages;
        EXPECT_FALSE(PrepareDataFolder().has_value()) << c.name;
        ASSERT_EQ(messages.count(), 1u) << c.name;
        EXPECT_EQ(messages.last().kind, MessageKind::Error) << c.name;
        EXPECT_EQ(messages.last().text, c.message) << c.name;
        EXPECT_EQ(DataDirectory(), program.root() + "/") << c.name;
        EXPECT_EQ(namesIn(base), std::vector<std::string>({"file"})) << c.name;
    }
}

// A table the package lacks (or cannot give) is named; the program starts
// without it, and the other one is there.
TEST(DataFolder, ATableThatCannotBePutThereIsNamedAndTheProgramGoesOn)
{
    QTemporaryDir place;
    const std::string folder = place.path().toStdString() + "/Kelbrin/";
    PackageStart start(DataFolderChoice::Kind::UserFolder, folder);
    const ShippedTables& tables = start.tables;
    ScriptedMessages& messages = start.messages;
    fs::remove(tables.folder() + "Holiday.dat");

    const std::optional<DataFolderChoice> data = PrepareDataFolder();
    ASSERT_TRUE(data.has_value());
    auto windows = StartProgramWindows(data->tables);
    ASSERT_NE(windows, nullptr);
    ASSERT_GE(messages.count(), 1u);
    const ScriptedMessages::Shown& first = messages.shown().front();
    EXPECT_EQ(first.kind, MessageKind::Error);
    EXPECT_EQ(first.lines().value(0), QStringLiteral("データフォルダに最初の表を用意できませんでした。"));
    EXPECT_TRUE(first.lines().value(1).startsWith(QString::fromStdString(tables.folder() + "Holiday.dat")))
        << first.text.toStdString();
    EXPECT_EQ(ReadBytes(folder + "BankCode.dat"), tables.bankCodes);
    EXPECT_FALSE(FileExists(folder + "Holiday.dat"));
}
