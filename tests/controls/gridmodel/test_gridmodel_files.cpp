// The column grid model: loading and saving data files byte for byte.
#include "controls/gridmodel/strcolgrid.h"
#include "foundation/datafile.h"
#include "foundation/errors.h"
#include "guards.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace kelbrin;
using kelbrin::test::B;
using kelbrin::test::readBytes;
using kelbrin::test::TempDir;
using kelbrin::test::writeBytes;

namespace {

std::vector<std::string> row(const TStrColGrid& g, int r)
{
    std::vector<std::string> out;
    for (int c = 0; c < g.ColCount(); ++c)
        out.push_back(g.Cell(c, r));
    return out;
}

std::vector<std::vector<std::string>> cells(const TStrColGrid& g)
{
    std::vector<std::vector<std::string>> out;
    for (int r = 0; r < g.RowCount(); ++r)
        out.push_back(row(g, r));
    return out;
}

// Four records of three fields: empty fields, half-width katakana, a record
// of 600 bytes, and a record of empty fields only.
std::string fixtureBytes()
{
    std::string bytes = B("#1\r\nA\r\n\r\n\0");
    bytes += B("#2\r\n\xB1\xB2\xB3\r\n\xCA\xDE\xDD\xB8\r\n\0"); // ｱｲｳ ﾊﾞﾝｸ
    const std::string longField(600 - 4 - 5, 'Z');
    bytes += "#3\r\n" + longField + "\r\nY\r\n" + std::string(1, '\0');
    bytes += B("\r\n\r\n\r\n\0");
    return bytes;
}

class GridFiles : public ::testing::Test {
protected:
    TempDir dir;
    std::string path = dir.file("Custom.dat");
};

} // namespace

TEST_F(GridFiles, LoadAndSaveRoundTripByteForByte)
{
    const std::string bytes = fixtureBytes();
    ASSERT_EQ(bytes.at(bytes.find("#3") + 600), '\0'); // a record of 600 bytes
    writeBytes(path, bytes);

    TStrColGrid g(3, 2, 1, 1);
    g.LoadFromFile(path, true);
    EXPECT_EQ(g.RowCount(), 5);
    EXPECT_EQ(row(g, 1), (std::vector<std::string>{"#1", "A", ""}));
    EXPECT_EQ(row(g, 2), (std::vector<std::string>{"#2", "\xB1\xB2\xB3", "\xCA\xDE\xDD\xB8"}));
    EXPECT_EQ(g.Cell(1, 3).size(), 591u);
    EXPECT_EQ(row(g, 4), (std::vector<std::string>{"", "", ""}));

    writeBytes(path, "five old records are longer than this");
    g.SaveToFile(path, true);
    EXPECT_EQ(readBytes(path), bytes);
}

TEST_F(GridFiles, ARecordReadIsWrittenWithCrLfAfterEachOfItsColumnsWhateverItsLineEnds)
{
    // A record is kept as read until a cell of it is used, and one already in
    // the written form goes back as it is. Every other record is written field
    // by field: a lone CR or LF becomes CR LF, a field past the grid's columns
    // goes, a missing one comes back empty. The line ends stand at every place
    // of the record (records are looked at 16 bytes at a time).
    struct Case {
        const char* what;
        std::string end;  // after the second field
        std::string last; // the third field and what follows it
        std::string expectedLast;
    };
    const Case cases[] = {
        {"CR LF", "\r\n", "b\r\n", "b"},
        {"lone CR", "\r", "b\r\n", "b"},
        {"lone LF", "\n", "b\r\n", "b"},
        {"lone LF at the end", "\r\n", "b\n", "b"},
        {"no line end at the end", "\r\n", "b", "b"},
        {"a field too many", "\r\n", "b\r\nextra\r\n", "b"},
        {"a field missing", "\r\n", "", ""},
    };
    // The loaded grid's current row has its cells; the record looked at is the second.
    const std::string first = B("#1\r\nc\r\nd\r\n\0");
    for (const Case& c : cases) {
        for (std::size_t len = 0; len <= 40; ++len) {
            const std::string field(len, 'x');
            writeBytes(path, first + "#2\r\n" + field + c.end + c.last + std::string(1, '\0'));
            TStrColGrid g(3, 2, 1, 1);
            g.LoadFromFile(path, true);
            const std::string data = field + "\r\n" + c.expectedLast + "\r\n" + std::string(1, '\0');
            EXPECT_EQ(g.SaveToBytes(true), first + "#2\r\n" + data) << c.what << ", " << len << " bytes";
            EXPECT_EQ(g.SaveToBytes(false), B("c\r\nd\r\n\0") + data) << c.what << ", " << len << " bytes";
        }
    }
}

TEST_F(GridFiles, WithoutFixedColumnsTheTitlesStayAndAreNotStored)
{
    TStrColGrid g(3, 3, 1, 1);
    g.SetRowTitles({"", "#1", "#2"});
    writeBytes(path, B("a\nb\rc\0d\r\ne\0x\r\ny\r\n\0"));
    g.LoadFromFile(path, false);
    EXPECT_EQ(g.RowCount(), 4);
    // Lone LF and CR end fields too; a third field has no column.
    EXPECT_EQ(row(g, 1), (std::vector<std::string>{"#1", "a", "b"}));
    EXPECT_EQ(row(g, 2), (std::vector<std::string>{"#2", "d", "e"}));
    EXPECT_EQ(row(g, 3), (std::vector<std::string>{"", "x", "y"}));
    g.SaveToFile(path, false);
    EXPECT_EQ(readBytes(path), B("a\r\nb\r\n\0d\r\ne\r\n\0x\r\ny\r\n\0"));
}

TEST_F(GridFiles, EveryColumnIsARecordLineHiddenAndEmptyOnesToo)
{
    TStrColGrid g(11, 2, 1, 1);
    g.SetCell(0, 1, "#1");
    g.SetCell(5, 1, "1500");
    writeBytes(path, "");
    g.SaveToFile(path, true);
    EXPECT_EQ(readBytes(path), B("#1\r\n\r\n\r\n\r\n\r\n1500\r\n\r\n\r\n\r\n\r\n\r\n\0"));
    g.SaveToFile(path, false);
    EXPECT_EQ(readBytes(path), B("\r\n\r\n\r\n\r\n1500\r\n\r\n\r\n\r\n\r\n\r\n\0"));
}

TEST_F(GridFiles, FewerRecordsShrinkTheGridAndShortRecordsLeaveCellsEmpty)
{
    TStrColGrid g(4, 6, 1, 1);
    for (int r = 1; r < 6; ++r)
        for (int c = 0; c < 4; ++c)
            g.SetCell(c, r, "old");
    g.PlaceCurrentCell(2, 5);
    writeBytes(path, B("p\r\n\0q\r\nr\r\ns\r\n\0"));
    g.LoadFromFile(path, false);
    EXPECT_EQ(g.RowCount(), 3);
    EXPECT_EQ(row(g, 1), (std::vector<std::string>{"old", "p", "", ""}));
    EXPECT_EQ(row(g, 2), (std::vector<std::string>{"old", "q", "r", "s"}));
    // The current row fell off the grid: it is the last row, with its text entered.
    EXPECT_EQ(g.Row(), 2);
    EXPECT_EQ(g.EnteredText, "r");
}

TEST_F(GridFiles, EmptyFileEmptiesTheDataCellsAndKeepsRowCount)
{
    TStrColGrid g(3, 4, 1, 1);
    g.SetRowTitles({"", "#1", "#2", "#3"});
    g.SetCell(1, 2, "x");
    g.SetCell(2, 3, "y");
    g.PlaceCurrentCell(1, 2);
    writeBytes(path, "");
    g.LoadFromFile(path, true);
    EXPECT_EQ(g.RowCount(), 4);
    EXPECT_EQ(row(g, 2), (std::vector<std::string>{"#2", "", ""}));
    EXPECT_EQ(row(g, 3), (std::vector<std::string>{"#3", "", ""}));
    EXPECT_EQ(g.EnteredText, "");
}

TEST_F(GridFiles, BytesAfterTheLastNulAreIgnored)
{
    TStrColGrid g(2, 2, 0, 1);
    writeBytes(path, B("A\r\nB\r\n\0C\r\nunterminated"));
    g.LoadFromFile(path, true);
    EXPECT_EQ(g.RowCount(), 2);
    EXPECT_EQ(row(g, 1), (std::vector<std::string>{"A", "B"}));
    g.SaveToFile(path, true);
    EXPECT_EQ(readBytes(path), B("A\r\nB\r\n\0"));
}

TEST_F(GridFiles, RecordLimitIs16384BytesAndAnOverlongRecordChangesNothing)
{
    TStrColGrid g(2, 3, 1, 1);
    g.SetRowTitles({"", "#1", "#2"});
    g.SetCell(1, 1, "keep");
    g.PlaceCurrentCell(1, 1);
    g.SetCellColor(1, 2, clAqua);
    const auto before = cells(g);

    const std::string limit(16384 - 2, 'L');
    writeBytes(path, "ok\r\n" + std::string(1, '\0') + limit + "\r\n" + std::string(1, '\0'));
    TStrColGrid h(2, 2, 1, 1);
    h.LoadFromFile(path, false);
    EXPECT_EQ(h.RowCount(), 3);
    EXPECT_EQ(h.Cell(1, 2), limit);

    const std::string over(16384 - 1, 'O');
    writeBytes(path, "ok\r\n" + std::string(1, '\0') + over + "\r\n" + std::string(1, '\0'));
    EXPECT_THROW(g.LoadFromFile(path, false), EInOutError);
    EXPECT_EQ(cells(g), before);
    EXPECT_EQ(g.RowCount(), 3);
    EXPECT_EQ(g.EnteredText, "keep");
    EXPECT_EQ(g.GetCellColor(1, 2), clAqua);
}

TEST_F(GridFiles, MissingFileIsAnErrorForBothDirections)
{
    TStrColGrid g(2, 3, 1, 1);
    g.SetCell(1, 1, "keep");
    const auto before = cells(g);
    EXPECT_THROW(g.LoadFromFile(dir.file("Nothing.dat"), true), EInOutError);
    EXPECT_EQ(cells(g), before);
    EXPECT_THROW(g.SaveToFile(dir.file("Nothing.dat"), true), EInOutError);
    EXPECT_FALSE(std::filesystem::exists(dir.file("Nothing.dat")));
    EXPECT_THROW(g.SaveToFile(dir.file("no-such-dir/Custom.dat"), true), EInOutError);
}

TEST_F(GridFiles, SavingFewerRowsCutsTheFile)
{
    writeBytes(path, B("1\r\n\0"
                       "2\r\n\0"
                       "3\r\n\0"
                       "4\r\n\0"
                       "5\r\n\0"));
    TStrColGrid g(2, 3, 1, 1);
    g.SetCell(1, 1, "a");
    g.SetCell(1, 2, "b");
    g.SaveToFile(path, false);
    EXPECT_EQ(readBytes(path), B("a\r\n\0b\r\n\0"));
}

TEST_F(GridFiles, AFailedSaveLeavesTheOldFile)
{
    // The file system refuses the write (the size limit stands in for a full
    // disk): the old content stays, no temporary file is left, the grid keeps
    // its cells.
    const std::string old = B("old\r\n\0");
    writeBytes(path, old);
    TStrColGrid g(2, 200, 1, 1);
    for (int r = 1; r < 200; ++r)
        g.SetCell(1, r, std::string(100, 'N'));
    const auto before = cells(g);

    bool failed = false;
    {
        kelbrin::test::FileSizeLimitGuard limit(4096);
        try {
            g.SaveToFile(path, false);
        } catch (const EInOutError&) {
            failed = true;
        }
    }

    EXPECT_TRUE(failed);
    EXPECT_EQ(readBytes(path), old);
    EXPECT_EQ(cells(g), before);
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
        ++entries;
    EXPECT_EQ(entries, 1);

    // A directory standing where the file should be: the save fails, the
    // directory stays.
    const std::string dirPath = dir.file("Group.dat");
    std::filesystem::create_directory(dirPath);
    EXPECT_THROW(g.SaveToFile(dirPath, false), EInOutError);
    EXPECT_TRUE(std::filesystem::is_directory(dirPath));
}

TEST_F(GridFiles, DataFilesBesideTheExecutable)
{
    kelbrin::test::ExecutablePathGuard exe(dir.file("Tovane"));
    const std::string p = EnsureDataFile("Custom");
    EXPECT_EQ(p, dir.file("Custom.dat"));
    TStrColGrid g(3, 2, 1, 1);
    g.SetCell(0, 1, "#1");
    g.SetCell(1, 1, "A");
    g.SaveToFile(DataFilePath("Custom"), true);
    EXPECT_EQ(readBytes(p), B("#1\r\nA\r\n\r\n\0"));
}

TEST_F(GridFiles, ACellWithALineBreakOrNulIsNotSaved)
{
    // Such a cell would come back as two fields or two records; the save is
    // refused with a message naming the file, and the old file stays.
    struct Case {
        std::string text;
        int col;
        bool includeFixed;
        const char* where; // record and field named in the message
    };
    const Case cases[] = {
        {"A\rB", 2, true, "2 件目のレコードの 3 番目の項目"},
        {"A\nB", 1, true, "2 件目のレコードの 2 番目の項目"},
        {B("A\0B"), 2, false, "2 件目のレコードの 2 番目の項目"},
        {"1500\n", 1, false, "2 件目のレコードの 1 番目の項目"},
        {"#2\r\n", 0, true, "2 件目のレコードの 1 番目の項目"},
    };
    const std::string old = fixtureBytes();
    for (const Case& c : cases) {
        writeBytes(path, old);
        TStrColGrid g(3, 2, 1, 1);
        g.LoadFromFile(path, true);
        g.SetCell(c.col, 2, c.text);
        try {
            g.SaveToFile(path, c.includeFixed);
            ADD_FAILURE() << "saved " << testing::PrintToString(c.text);
        } catch (const EInOutError& e) {
            EXPECT_EQ(std::string(e.what()),
                      path + " に書き込めません: " + c.where + "に改行文字または NUL 文字が含まれています")
                << testing::PrintToString(c.text);
        }
        EXPECT_EQ(readBytes(path), old) << testing::PrintToString(c.text);
        EXPECT_EQ(g.Cell(c.col, 2), c.text);
    }
    // A title column that is not written may hold anything.
    writeBytes(path, old);
    TStrColGrid g(3, 2, 1, 1);
    g.SetCell(0, 1, "a\nb");
    g.SetCell(1, 1, "x");
    g.SaveToFile(path, false);
    EXPECT_EQ(readBytes(path), B("x\r\n\r\n\0"));
}

TEST_F(GridFiles, AWriteThatFailsPartWayKeepsEveryByteOfTheOldFile)
{
    // A real old file of many records and a new content past the size limit.
    std::string old;
    for (int i = 0; i < 50; ++i)
        old += "#" + std::to_string(i + 1) + "\r\nOLD\r\n\r\n" + std::string(1, '\0');
    writeBytes(path, old);
    TStrColGrid g(3, 2, 1, 1);
    g.LoadFromFile(path, true);
    for (int r = 1; r < g.RowCount(); ++r)
        g.SetCell(1, r, std::string(200, 'N'));
    {
        kelbrin::test::FileSizeLimitGuard limit(2048);
        EXPECT_THROW(g.SaveToFile(path, true), EInOutError);
    }
    EXPECT_EQ(readBytes(path), old);
}

TEST_F(GridFiles, CellTextReadsLoadedRowsAsCellDoes)
{
    writeBytes(path, fixtureBytes());
    TStrColGrid g(3, 2, 1, 1);
    g.LoadFromFile(path, true);
    g.SetCell(2, 2, "changed");
    const TStrColGrid& view = g;
    // All through CellText first (rows still as read), then through Cell.
    std::vector<std::string> texts;
    for (int r = -1; r <= g.RowCount(); ++r)
        for (int c = -1; c <= g.ColCount(); ++c)
            texts.emplace_back(view.CellText(c, r));
    std::size_t i = 0;
    for (int r = -1; r <= g.RowCount(); ++r)
        for (int c = -1; c <= g.ColCount(); ++c)
            EXPECT_EQ(texts[i++], g.Cell(c, r)) << c << "," << r;
    EXPECT_EQ(view.CellText(1, 3), std::string(591, 'Z'));
    EXPECT_EQ(view.CellText(2, 2), "changed");
}
