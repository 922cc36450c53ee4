/*
 * Exercises the INI settings kept beside the program: how the file's path follows from the
 * executable's, how values are parsed or fall back to a default, and how a write changes one key
 * and leaves the rest alone. Most tests make a temporary program folder, put exact bytes into
 * Tovane.ini, call the read and write functions, then compare values or the file's bytes. The
 * executable path and the read-only switch are state outside the test bodies, so guards or
 * destructors put them back.
 */
#include "foundation/datafile.h"
#include "foundation/errors.h"
#include "foundation/settings.h"
#include "guards.h"
#include "testdir.h"

#include <QSettings>
#include <filesystem>
#include <gtest/gtest.h>

using namespace kelbrin;
using kelbrin::test::ProgramDir;
using kelbrin::test::ReadBytes;
using kelbrin::test::WriteBytes;

TEST(Settings, PathReplacesTheExtension)
{
    {
        kelbrin::test::ExecutablePathGuard exe("/opt/k/Tovane");
        EXPECT_EQ(SettingsPath(), "/opt/k/Tovane.ini");
    }
    // The folder name holds a dot of its own. Only the extension of the last path part may be
    // replaced, so k.d has to come through whole.
    kelbrin::test::ExecutablePathGuard exe("/opt/k.d/Tovane.exe");
    EXPECT_EQ(SettingsPath(), "/opt/k.d/Tovane.ini");
}

TEST(Settings, DefaultsWithoutAFile)
{
    ProgramDir dir;
    EXPECT_EQ(ReadInt(setting::kSelect, setting::kDate, setting::kDateDefault), 25);
    EXPECT_TRUE(ReadBool(setting::kOption, setting::kKana, setting::kKanaDefault));
    EXPECT_FALSE(ReadBool(setting::kBankData, setting::kNameSort, setting::kNameSortDefault));
    EXPECT_EQ(ReadInt(setting::kInputPosition, setting::kLeft, 0), 0);
}

TEST(Settings, ValueEncoding)
{
    ProgramDir dir;
    struct Case {
        const char* value;
        int expected;
    };
    // Hex with either case of prefix, a sign and surrounding spaces are accepted. A value that is
    // not a number from end to end, or does not fit an int, gives the default of 25 passed below:
    // 12abc does not become 12, nor 0x become 0.
    const Case cases[] = {{"0x1A", 26}, {"0X1a", 26}, {"abc", 25},   {"", 25},   {"27", 27},
                          {"-3", -3},   {" 12 ", 12}, {"12abc", 25}, {"0x", 25}, {"99999999999", 25}};
    for (const Case& c : cases) {
        WriteBytes(dir.path("Tovane.ini"), std::string("[SELECT]\r\nDate=") + c.value + "\r\n");
        EXPECT_EQ(ReadInt("SELECT", "Date", 25), c.expected) << c.value;
    }
    // Section and key are found whatever their case, and a number other than 1, here 2, also
    // counts as true.
    WriteBytes(dir.path("Tovane.ini"), "[option]\r\nKANA=2\r\n");
    EXPECT_TRUE(ReadBool("OPTION", "Kana", false));
    WriteBytes(dir.path("Tovane.ini"), "[OPTION]\r\nKana=0\r\n");
    EXPECT_FALSE(ReadBool("OPTION", "Kana", true));
}

TEST(Settings, WritingOneKeyKeepsEverythingElseInItsPlace)
{
    ProgramDir dir;
    const std::string before =
        "; kept\r\n[OPTION]\r\nKana=2\r\nOther=x\r\n\r\n[select]\r\ndate=3\r\n[Extra]\r\nA=1\r\n";
    WriteBytes(dir.path("Tovane.ini"), before);
    // These four writes cover the places a value can land. Existing keys are replaced on their own
    // line, where date takes the caller's spelling Date but the header stays [select]. The new key
    // B goes to the end of its section, and the new section INPUTPOSITION to the end of the file.
    WriteBool("OPTION", "Kana", true);
    WriteInt("SELECT", "Date", 10);
    WriteInt("INPUTPOSITION", "Left", 120);
    WriteInt("Extra", "B", 2);
    EXPECT_EQ(ReadBytes(dir.path("Tovane.ini")),
              "; kept\r\n[OPTION]\r\nKana=1\r\nOther=x\r\n\r\n[select]\r\nDate=10\r\n[Extra]\r\nA=1\r\nB=2\r\n"
              "[INPUTPOSITION]\r\nLeft=120\r\n");
    EXPECT_EQ(ReadInt("SELECT", "Date", 25), 10);
}

TEST(Settings, FileWrittenByUsIsReadByAPlainIniReaderAndBack)
{
    ProgramDir dir;
    WriteBool("OPTION", "Kana", false);
    WriteInt("INPUTPOSITION", "Left", 300);
    WriteInt("INPUTPOSITION", "Top", 40);
    {
        QSettings plain(QString::fromStdString(SettingsPath()), QSettings::IniFormat);
        EXPECT_EQ(plain.value("OPTION/Kana").toString(), "0");
        EXPECT_EQ(plain.value("INPUTPOSITION/Left").toInt(), 300);
        EXPECT_EQ(plain.value("INPUTPOSITION/Top").toInt(), 40);
    }
    const std::string other = dir.path("other.ini");
    {
        // QSettings may hold changes back until it is destroyed, so this block has to end before
        // the file is read below.
        QSettings plain(QString::fromStdString(other), QSettings::IniFormat);
        plain.setValue("SELECT/Date", 12);
        plain.setValue("BANKDATA/NameSort", 1);
    }
    EXPECT_EQ(ini::ReadString(other, "SELECT", "Date"), "12");
    EXPECT_EQ(ini::ParseIntValue(*ini::ReadString(other, "BANKDATA", "NameSort")), 1);
}

TEST(Settings, AFailedWriteNamesTheSettingsFile)
{
    ProgramDir dir;
    // A directory where the settings file should be makes every write fail.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir.path("Tovane.ini/x"))));
    try {
        WriteInt("SELECT", "Date", 3);
        ADD_FAILURE() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_NE(std::string(e.what()).find("Tovane.ini"), std::string::npos);
    }
    // Reading is gentler than writing: with a directory in the file's place it gives the default
    // instead of throwing.
    EXPECT_EQ(ReadInt("SELECT", "Date", 25), 25);
}

TEST(Settings, AProgramFileReplacedWhileRunningKeepsItsSettingsName)
{
    // /proc/self/exe of a program whose file was replaced names the old path
    // with " (deleted)" after it; a real link with that text stands in for it.
    ProgramDir dir;
    struct Case {
        std::string linkText; // what the link holds
        bool targetExists;    // a file of exactly that name is present
        std::string settings; // the settings file then used
    };
    const Case cases[] = {
        {dir.path("Tovane (deleted)"), false, dir.path("Tovane.ini")},
        {dir.path("Tovane"), false, dir.path("Tovane.ini")},
        {dir.path("Tovane.exe (deleted)"), false, dir.path("Tovane.ini")},
        // A program file really called so, still there, keeps its name; once
        // it is replaced, only the kernel's mark goes.
        {dir.path("Tovane (deleted)"), true, dir.path("Tovane (deleted).ini")},
        {dir.path("Tovane (deleted) (deleted)"), false, dir.path("Tovane (deleted).ini")},
    };
    const std::string link = dir.path("exe-link");
    for (const Case& c : cases) {
        // Each row starts clean: create_symlink fails if the link is still there, and a leftover
        // target would turn a replaced program into one that still exists. remove acts on the link
        // itself and accepts a missing path.
        std::filesystem::remove(link);
        std::filesystem::remove(c.linkText);
        std::filesystem::create_symlink(c.linkText, link);
        // Without this file the link dangles, and one trailing mark is taken off the name. With
        // it, the same text is the program's real name and stays.
        if (c.targetExists)
            WriteBytes(c.linkText, "program");
        kelbrin::test::ExecutableLinkGuard exe(link);
        EXPECT_EQ(SettingsPath(), c.settings) << c.linkText;
        // Data files depend on the program's folder alone, so the path is the same in every row.
        EXPECT_EQ(DataFilePath("Regist"), dir.path("Regist.dat")) << c.linkText;
        // Written and read back under that name.
        WriteInt("SELECT", "Date", 7);
        EXPECT_TRUE(std::filesystem::exists(c.settings)) << c.linkText;
        EXPECT_EQ(ReadInt("SELECT", "Date", 25), 7) << c.linkText;
        // Several rows share Tovane.ini. Left behind, it would already hold Date=7 and hide a
        // write that went elsewhere.
        std::filesystem::remove(c.settings);
    }
}

TEST(Settings, RewritingAFileLeavesItAsItWas)
{
    // Whatever line ends the file has, writing a key twice gives the same
    // bytes as writing it once (a CR at the very end is a line end too).
    ProgramDir dir;
    struct Case {
        std::string before;
        std::string after;
    };
    // The first line end in the file decides for all lines: in the fourth row the LF after A=1
    // turns the later CR LF into LF. Stray CRs before a line end go, an unended last line is
    // closed, and an empty file gets CR LF.
    const Case cases[] = {
        {"[OPTION]\nKana=0\n\r", "[OPTION]\nKana=0\n\n[SELECT]\nDate=3\n"},
        {"[OPTION]\r\nKana=0\r", "[OPTION]\r\nKana=0\r\n[SELECT]\r\nDate=3\r\n"},
        {"[SELECT]\r\nDate=1", "[SELECT]\r\nDate=3\r\n"},
        {"A=1\n[X]\r\nB=2\r\r\n", "A=1\n[X]\nB=2\n[SELECT]\nDate=3\n"},
        {"", "[SELECT]\r\nDate=3\r\n"},
    };
    for (const Case& c : cases) {
        WriteBytes(dir.path("Tovane.ini"), c.before);
        WriteInt("SELECT", "Date", 3);
        EXPECT_EQ(ReadBytes(dir.path("Tovane.ini")), c.after) << testing::PrintToString(c.before);
        WriteInt("SELECT", "Date", 3);
        EXPECT_EQ(ReadBytes(dir.path("Tovane.ini")), c.after) << testing::PrintToString(c.before);
        EXPECT_EQ(ReadInt("SELECT", "Date", 25), 3);
    }
}

TEST(Settings, AReadOnlyRunKeepsWhatItWritesForItselfAndCreatesNothing)
{
    ProgramDir dir;
    const std::string before = "[select]\r\ndate=3\r\n";
    WriteBytes(dir.path("Tovane.ini"), before);
    // Read-only mode outlives the test body, so the destructor switches it off even if an
    // exception ends the test early. Being declared after dir, it runs before the folder object is
    // destroyed.
    struct Restore {
        ~Restore() { SetDataFolderReadOnly(false); }
    } restore;

    SetDataFolderReadOnly(true);
    EXPECT_EQ(ReadInt("SELECT", "Date", 25), 3) << "the file's values are read";
    // In read-only mode writes are held aside and win over the file, so Date reads 10 while the
    // file still says 3.
    WriteInt("SELECT", "Date", 10);
    WriteBool("OPTION", "Kana", false);
    EXPECT_EQ(ReadInt("Select", "DATE", 25), 10) << "sections and keys without regard to case";
    EXPECT_FALSE(ReadBool("OPTION", "Kana", true));
    EXPECT_EQ(EnsureDataFile("Group"), dir.data("Group"));
    EXPECT_FALSE(std::filesystem::exists(dir.data("Group")));
    EXPECT_EQ(ReadBytes(dir.path("Tovane.ini")), before);

    // Leaving the mode drops the held values, so Date is the file's 3 again.
    SetDataFolderReadOnly(false);
    EXPECT_EQ(ReadInt("SELECT", "Date", 25), 3);
    SetDataFolderReadOnly(true);
    EXPECT_EQ(ReadInt("SELECT", "Date", 25), 3) << "a new read-only run starts without the last one's values";
    SetDataFolderReadOnly(false);
    EnsureDataFile("Group");
    EXPECT_TRUE(std::filesystem::exists(dir.data("Group")));
}
