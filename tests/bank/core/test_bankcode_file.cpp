// The bank code table and its file BankCode.dat: read once at start, written
// at the end only when the table changed, never over a file it could not
// read, and a failed write leaves the old file whole.
#include "bank/core/bankcodetable.h"
#include "controls/gridmodel/strcolgrid.h"
#include "foundation/errors.h"
#include "foundation/sjis.h"
#include "tests/support/guards.h"
#include "tests/support/tempdir.h"

#include <QString>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <filesystem>
#include <sys/stat.h>

using namespace kelbrin;
using kelbrin::test::ExecutablePathGuard;
using kelbrin::test::FileSizeLimitGuard;
using kelbrin::test::readBytes;
using kelbrin::test::TempDir;
using kelbrin::test::writeBytes;

namespace {

std::string sj(const char* utf8) { return sjis::fromUnicode(QString::fromUtf8(utf8)); }

std::string Record(const std::string& a, const std::string& b, const std::string& c, const std::string& d)
{
    return a + "\r\n" + b + "\r\n" + c + "\r\n" + d + "\r\n" + '\0';
}

const std::string kMizuho = Record(sj("ﾐｽﾞﾎ"), "0001", sj("ﾄｳｷﾖｳ"), "001");
const std::string kMitsui = Record(sj("ﾐﾂｲｽﾐﾄﾓ"), "0009", sj("ﾎﾝﾃﾝ"), "100");
const BankCodeEntry kYucho{sj("ﾕｳﾁﾖ"), "9900", sj("ｾﾞﾛｲﾁｷﾞ"), "019"};
const std::string kYuchoRecord = Record(kYucho.Bank, kYucho.BankCode, kYucho.Shiten, kYucho.ShitenCode);

// A program directory with BankCode.dat in it.
class BankCodeFileTest : public ::testing::Test {
protected:
    std::string Path() const { return dir.file("BankCode.dat"); }
    // Sets the file's modification time far into the past, so a rewrite shows.
    void AgeFile()
    {
        const struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, Path().c_str(), times, 0), 0);
    }
    long long MTime() const
    {
        struct stat st { };
        return ::stat(Path().c_str(), &st) == 0 ? (long long)st.st_mtim.tv_sec : -1;
    }

    TempDir dir;
    ExecutablePathGuard exe{dir.file("Tovane")};
    TStrColGrid grid;
    BankCodeTable table{grid};
    void SetUp() override { SetUpBankCodeGrid(grid); }
};

} // namespace

TEST_F(BankCodeFileTest, AMissingFileIsCreatedEmptyAndNotWrittenWithoutChanges)
{
    table.Load();
    EXPECT_EQ(table.state(), BankCodeTable::State::Loaded);
    ASSERT_TRUE(std::filesystem::is_regular_file(Path()));
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_TRUE(grid.IsRowEmpty(1));
    EXPECT_FALSE(table.Save());
    EXPECT_EQ(readBytes(Path()), "");
}

TEST_F(BankCodeFileTest, ALearnedEntryIsWrittenAtTheEndByteForByte)
{
    writeBytes(Path(), kMizuho + kMitsui);
    table.Load();
    ASSERT_EQ(grid.RowCount(), 3);
    EXPECT_TRUE(table.Learn(kYucho));
    EXPECT_TRUE(table.Changed());
    EXPECT_TRUE(table.Save());
    EXPECT_EQ(readBytes(Path()), kMizuho + kMitsui + kYuchoRecord);
    EXPECT_FALSE(table.Changed());
}

TEST_F(BankCodeFileTest, NothingIsWrittenWhenTheTableDidNotChange)
{
    // Lone LF line ends and a tail after the last NUL would come back
    // different if the file were written: it must not be.
    const std::string bytes = sj("ﾐｽﾞﾎ") + "\n0001\n" + sj("ﾄｳｷﾖｳ") + "\n001\n" + '\0' + "tail";
    struct Case {
        const char* name;
        std::function<void(BankCodeTable&)> act;
    } cases[] = {
        {"nothing done", [](BankCodeTable&) {}},
        {"a duplicate offered",
         [](BankCodeTable& t) {
             t.Learn({sj("ﾐｽﾞﾎ"), "0001", sj("ﾄｳｷﾖｳ"), "001"});
         }},
        {"an incomplete entry offered",
         [](BankCodeTable& t) {
             t.Learn({sj("ﾐｽﾞﾎ"), "0001", "", "002"});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(Path(), bytes);
        AgeFile();
        table.Load();
        c.act(table);
        EXPECT_FALSE(table.Changed());
        EXPECT_FALSE(table.Save());
        EXPECT_EQ(readBytes(Path()), bytes);
        EXPECT_EQ(MTime(), 1000000000);
    }
}

TEST_F(BankCodeFileTest, EachKindOfChangeIsWritten)
{
    struct Case {
        const char* name;
        std::function<void(BankCodeTable&)> act;
        std::string after;
    } cases[] = {
        {"learned", [](BankCodeTable& t) { t.Learn(kYucho); }, kMitsui + kMizuho + kYuchoRecord},
        {"deleted", [](BankCodeTable& t) { t.DeleteRow(1); }, kMizuho},
        {"sorted", [](BankCodeTable& t) { t.Sort(BankCodeOrder::Code); }, kMizuho + kMitsui},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(Path(), kMitsui + kMizuho);
        table.Load();
        c.act(table);
        EXPECT_TRUE(table.Changed());
        EXPECT_TRUE(table.Save());
        EXPECT_EQ(readBytes(Path()), c.after);
    }
}

TEST_F(BankCodeFileTest, DeletingTheOnlyEntryLeavesOneRecordOfFourEmptyFields)
{
    writeBytes(Path(), kMizuho);
    table.Load();
    ASSERT_TRUE(table.DeleteRow(1));
    ASSERT_TRUE(table.Save());
    EXPECT_EQ(readBytes(Path()), std::string("\r\n\r\n\r\n\r\n") + '\0');
    table.Load();
    ASSERT_TRUE(table.Learn(kYucho));
    ASSERT_TRUE(table.Save());
    EXPECT_EQ(readBytes(Path()), kYuchoRecord);
}

TEST_F(BankCodeFileTest, AFileThatCannotBeReadIsNeverOverwritten)
{
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
    } cases[] = {
        {"a directory",
         [](const std::string& p) {
             std::filesystem::create_directory(p);
             writeBytes(p + "/inside", "x");
         }},
        {"a record over the limit",
         [](const std::string& p) {
             writeBytes(p, kMizuho + std::string(TStrColGrid::kMaxRecordLength + 1, 'A') + '\0' + kMitsui);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(Path());
        c.make(Path());
        const bool isDir = std::filesystem::is_directory(Path());
        const std::string before = isDir ? readBytes(Path() + "/inside") : readBytes(Path());
        table.Load();
        EXPECT_EQ(table.state(), BankCodeTable::State::Unreadable);
        EXPECT_FALSE(table.Writable());
        EXPECT_EQ(grid.RowCount(), 2);
        EXPECT_TRUE(grid.IsRowEmpty(1));
        // Learning goes on in memory for the run.
        EXPECT_TRUE(table.Learn(kYucho));
        EXPECT_EQ(BankCodeEntryAt(grid, 1), kYucho);
        EXPECT_FALSE(table.Save());
        EXPECT_EQ(std::filesystem::is_directory(Path()), isDir);
        EXPECT_EQ(isDir ? readBytes(Path() + "/inside") : readBytes(Path()), before);
    }
}

TEST_F(BankCodeFileTest, AFailedWriteIsReportedAndLeavesTheOldFileWhole)
{
    // A full disk: the new content is larger than what the process may write.
    const std::string old = kMizuho + kMitsui;
    writeBytes(Path(), old);
    table.Load();
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(table.Learn({kYucho.Bank, kYucho.BankCode, kYucho.Shiten, std::to_string(100 + i)}));
    std::string message;
    {
        FileSizeLimitGuard limit(old.size() + 10);
        try {
            table.Save();
            ADD_FAILURE() << "no error";
        } catch (const EInOutError& e) {
            message = e.what();
        }
    }
    EXPECT_EQ(message.rfind("銀行ｺｰﾄﾞデータを保存できません\r", 0), 0u) << message;
    EXPECT_GT(message.size(), std::string("銀行ｺｰﾄﾞデータを保存できません\r").size()) << "the reason follows";
    EXPECT_EQ(readBytes(Path()), old);
    EXPECT_TRUE(table.Changed()) << "the changes are still there to be written";
    // Once there is room again the same table is written.
    EXPECT_TRUE(table.Save());
    EXPECT_NE(readBytes(Path()), old);
}

TEST_F(BankCodeFileTest, AFileThatCannotBeCreatedIsReportedAndAWriteFails)
{
    // The program directory is a regular file: nothing can be created in it.
    writeBytes(dir.file("plain"), "x");
    ExecutablePathGuard inFile(dir.file("plain") + "/Tovane");
    table.Load();
    EXPECT_EQ(table.state(), BankCodeTable::State::NotCreated);
    EXPECT_EQ(table.CreateError(), "BankCodeが作成できません Code=-1");
    EXPECT_TRUE(table.Writable());
    EXPECT_FALSE(table.Save()) << "nothing changed, nothing to write";
    ASSERT_TRUE(table.Learn(kYucho));
    try {
        table.Save();
        ADD_FAILURE() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("銀行ｺｰﾄﾞデータを保存できません\r", 0), 0u) << e.what();
    }
    EXPECT_EQ(readBytes(dir.file("plain")), "x");
}
