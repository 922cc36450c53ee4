#include "foundation/errors.h"
#include "foundation/settings.h"
#include "testdir.h"

#include <QSettings>
#include <gtest/gtest.h>

using namespace kelbrin;
using kelbrin::test::ProgramDir;
using kelbrin::test::ReadBytes;
using kelbrin::test::WriteBytes;

TEST(Settings, PathReplacesTheExtension)
{
    SetExecutablePathOverride("/opt/k/Tovane");
    EXPECT_EQ(SettingsPath(), "/opt/k/Tovane.ini");
    SetExecutablePathOverride("/opt/k.d/Tovane.exe");
    EXPECT_EQ(SettingsPath(), "/opt/k.d/Tovane.ini");
    SetExecutablePathOverride("");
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
    const Case cases[] = {{"0x1A", 26}, {"0X1a", 26}, {"abc", 25}, {"", 25},   {"27", 27},
                          {"-3", -3},   {" 12 ", 12}, {"12abc", 25}, {"0x", 25}, {"99999999999", 25}};
    for (const Case& c : cases) {
        WriteBytes(dir.path("Tovane.ini"), std::string("[SELECT]\r\nDate=") + c.value + "\r\n");
        EXPECT_EQ(ReadInt("SELECT", "Date", 25), c.expected) << c.value;
    }
    WriteBytes(dir.path("Tovane.ini"), "[option]\r\nKANA=2\r\n");
    EXPECT_TRUE(ReadBool("OPTION", "Kana", false));
    WriteBytes(dir.path("Tovane.ini"), "[OPTION]\r\nKana=0\r\n");
    EXPECT_FALSE(ReadBool("OPTION", "Kana", true));
}

TEST(Settings, WritingOneKeyKeepsEverythingElseInItsPlace)
{
    ProgramDir dir;
    const std::string before = "; kept\r\n[OPTION]\r\nKana=2\r\nOther=x\r\n\r\n[select]\r\ndate=3\r\n[Extra]\r\nA=1\r\n";
    WriteBytes(dir.path("Tovane.ini"), before);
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
    EXPECT_EQ(ReadInt("SELECT", "Date", 25), 25);
}
