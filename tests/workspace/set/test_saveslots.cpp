// The save slots without windows: the bytes of the index and the slot files,
// the order of writing, and what a failing step leaves behind.
#include "foundation/datafile.h"
#include "foundation/sjis.h"
#include "testdir.h"
#include "guards.h"
#include "workspace/set/outputcheck.h"
#include "workspace/set/saveslots.h"
#include "workspace/set/transferdataset.h"

#include <QDir>
#include <QLocale>
#include <gtest/gtest.h>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kelbrin;
using kelbrin::test::ProgramDir;
using kelbrin::test::ReadBytes;
using kelbrin::test::WriteBytes;

namespace {

// CP932 bytes of the Japanese texts the fixtures use.
const std::string kFutsuu = "\x95\x81\x92\xca";             // 普通
// Written as bytes because the slot files are compared byte for byte. Each of these characters
// takes two bytes, six in all.
const std::string kGetsumatsu = "\x8c\x8e\x96\x96\x95\xaa"; // 月末分
// A hexadecimal escape takes in all the hexadecimal digits that follow it, so the character after
// one must not be such a digit. The bracket here and the space in the next text end it properly.
const std::string kIraiName = "\xb6)\xc3\xbd\xc4";          // ｶ)ﾃｽﾄ
const std::string kTanaka = "\xc0\xc5\xb6 \xc0\xdb\xb3";    // ﾀﾅｶ ﾀﾛｳ
const std::string kSonota = "\x82\xbb\x82\xcc\x91\xbc";     // その他

// A fixed save time handed to SaveSetToSlot, so the expected bytes do not depend on the clock. It
// is written as 97/03/15 14:05.
const QDateTime kMarch15{QDate(1997, 3, 15), QTime(14, 5)};

// A set of two detail rows, one payable (1,500 yen) and one not.
void fillSmallSet(TransferDataSet& set)
{
    set.IraiCode = "1234567890";
    set.IraiName = kIraiName;
    // One digit here, but 03 in the header file and the slot list, so the saved form differs from
    // the one in the set.
    set.MonthText = "3";
    set.DayText = "25";
    // Thirteen columns. The six empty ones before the file name are for requester, date and
    // totals, which a save fills in: 1234567890, the requester name, 03, 25, 1 and 1500.
    const std::vector<std::string> header = {"BANK", "SHITEN", "0001", "002", kFutsuu, "1234567", "",
                                             "",     "",       "",     "",    "",      "FD01.DAT"};
    for (int c = 0; c < kHeaderColumns; ++c)
        set.HeaderStrColGrid.SetCell(c, 1, header[c]);
    TStrColGrid& d = set.DataStrColGrid;
    d.SetRowCount(3);
    // Twelve values per row, the last being the carried part of the amount. Only row 1 is payable,
    // so the totals are 1 and 1,500; the 500 carried is not added on top.
    const std::vector<std::vector<std::string>> rows = {
        {"#1", "C001", kTanaka, kFutsuu, "0000001", "1500", "0001", "002", "BANKA", "SHITENA", kSonota, "500"},
        {"#2", "C002", "B", kFutsuu, "0000002", "0", "0009", "008", "BANKB", "SHITENB", "", ""},
    };
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < kDetailColumns; ++c)
            d.SetCell(c, r + 1, rows[r][c]);
    d.PlaceCurrentCell(dcSeikyuu, 1);
    set.RecalcTotals();
}

// A set of n rows whose amounts, names and codes differ row by row; every
// fourth row is not payable.
void fillLargeSet(TransferDataSet& set, int n)
{
    set.IraiCode = "9876543210";
    set.IraiName = "ABC";
    set.MonthText = "11";
    // An empty day, so the round trip also covers a date with a part missing.
    set.DayText = "";
    // The columns that a save fills from the rest of the set start out empty. The others get H and
    // their number, so swapped columns show up in a comparison.
    for (int c = 0; c < kHeaderColumns; ++c)
        set.HeaderStrColGrid.SetCell(c, 1, c >= hcIraiCode && c <= hcTotalAmount ? "" : "H" + std::to_string(c));
    TStrColGrid& d = set.DataStrColGrid;
    d.SetRowCount(n + 1);
    for (int r = 1; r <= n; ++r) {
        d.SetCell(dcDataNo, r, "#" + std::to_string(r));
        // Row 5, column 3 gets R5C3, so a field or row that slips out of place cannot pass unseen.
        // The name and the amount are replaced just below.
        for (int c = 1; c < kDetailColumns; ++c)
            d.SetCell(c, r, "R" + std::to_string(r) + "C" + std::to_string(c));
        d.SetCell(dcAccountName, r, kTanaka + std::to_string(r));
        // With 40 rows, the ten rows 4, 8 and so on up to 40 hold abc and are not payable. The
        // other 30 hold 100 times their row number, 60,000 in all.
        d.SetCell(dcSeikyuu, r, r % 4 == 0 ? "abc" : std::to_string(r * 100));
    }
    d.PlaceCurrentCell(dcSeikyuu, 1);
    set.RecalcTotals();
}

// Four empty fields and the closing NUL. The NUL is added as a string of counted length, because a
// literal would be read only up to it and add nothing.
std::string emptyIndexRecord() { return "\r\n\r\n\r\n\r\n" + std::string(1, '\0'); }

// Builds one record as the slot files hold it: CR LF after each field, the last one included, then
// a NUL. It serves for index, header and detail records, which differ in their number of fields.
std::string record(const std::vector<std::string>& fields)
{
    std::string out;
    for (const std::string& f : fields)
        out += f + "\r\n";
    out += '\0';
    return out;
}

// The index with slot n's record replaced.
std::string indexWith(std::initializer_list<std::pair<int, std::vector<std::string>>> entries)
{
    // Runs over the slots and not over the entries, so the result has kSlotCount records whatever
    // is passed; an empty list gives an index of free slots. If a slot were given twice, the later
    // entry would win.
    std::string out;
    for (int n = 1; n <= kSlotCount; ++n) {
        std::string rec = emptyIndexRecord();
        for (const auto& [slot, fields] : entries)
            if (slot == n)
                rec = record(fields);
        out += rec;
    }
    return out;
}

// Everything a reader of the set can see.
struct SetImage {
    // The selected cell and the changed flags are left out, so equal images say nothing about
    // them. A member added here must also be filled in imageOf, or it compares equal in any two
    // images.
    std::vector<std::string> header, totals, cells;
    std::vector<TColor> colors;
    std::string iraiCode, iraiName;
    QString month, day;
    int rows = 0;
    friend bool operator==(const SetImage&, const SetImage&) = default;
};

// Copies the values out, so an image taken before a save or an open stays as it was while the set
// changes.
SetImage imageOf(const TransferDataSet& set)
{
    SetImage im;
    for (int c = 0; c < kHeaderColumns; ++c)
        im.header.push_back(set.HeaderStrColGrid.Cell(c, 1));
    for (int c = 0; c < kTotalColumns; ++c)
        im.totals.push_back(set.TotalStrColGrid.Cell(c, 1));
    const TStrColGrid& d = set.DataStrColGrid;
    // The cells go into one flat list, row by row from row 1, so row 0 is not compared; the row
    // count is kept beside it.
    im.rows = d.RowCount();
    for (int r = 1; r < d.RowCount(); ++r)
        for (int c = 0; c < kDetailColumns; ++c) {
            im.cells.push_back(d.Cell(c, r));
            // The back colour tells payable rows from the others. An operation that brings back
            // the text but not the colour therefore makes the images differ.
            im.colors.push_back(d.CellBackColor(c, r));
        }
    im.iraiCode = set.IraiCode;
    im.iraiName = set.IraiName;
    im.month = set.MonthText;
    im.day = set.DayText;
    return im;
}

// Returns name, save time, withdrawal date and in-use mark, without the title column. A free slot
// with no name therefore equals four empty strings.
std::vector<std::string> slotRow(const TStrColGrid& g, int slot)
{
    std::vector<std::string> out;
    for (int c = scName; c < kSlotColumns; ++c)
        out.push_back(g.Cell(c, slot));
    return out;
}

// A directory under a file's name is how these tests make reading or writing that file fail. A
// failed assertion leaves only this helper; the calling test goes on.
void makeDirectory(const std::string& path) { ASSERT_TRUE(QDir().mkpath(QString::fromStdString(path))); }

// Every name in the program directory, hidden ones included (a save keeps
// nothing of its own behind).
std::vector<std::string> entries(const ProgramDir& dir)
{
    // Sorted by name, so the result can be compared with a fixed list.
    std::vector<std::string> out;
    const QDir d(QString::fromStdString(dir.root()));
    for (const QString& name :
         d.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name))
        out.push_back(name.toStdString());
    return out;
}

} // namespace

TEST(SaveSlots, NamesTitlesAndMark)
{
    // The number is padded to two digits in the file names but not in the title. The names come
    // without the .dat that the files have on disk.
    EXPECT_EQ(SlotHeaderName(2), "Header02");
    EXPECT_EQ(SlotDetailName(12), "Detail12");
    EXPECT_EQ(SlotTitle(3), "#3");
    struct Case {
        const char* text;
        bool inUse;
    } cases[] = {{"INUSE", true},   {"inuse", true}, {"InUse", true}, {"", false},
                 {"INUSE ", false}, {"INUS", false}, {"USED", false}};
    // Case does not matter, but the whole text has to match: a trailing space or a missing letter
    // makes the slot count as free.
    for (const Case& c : cases)
        EXPECT_EQ(IsInUseMark(c.text), c.inUse) << "mark '" << c.text << "'";
}

TEST(SaveSlots, SaveTimeHasSlashesAndColonsWhateverTheLocale)
{
    // The year is cut to its last two digits, so 2000 gives 00 and 2005 gives 05, and the other
    // parts are padded with zeros, as 3:04 becomes 03:04.
    struct Case {
        QDateTime t;
        const char* text;
    } cases[] = {
        {kMarch15, "97/03/15 14:05"},
        {QDateTime(QDate(2005, 1, 2), QTime(3, 4)), "05/01/02 03:04"},
        {QDateTime(QDate(2000, 12, 31), QTime(23, 59)), "00/12/31 23:59"},
    };
    // The default locale belongs to the whole process, so leaving it changed would reach the tests
    // that run later. The loops use only non-fatal checks, so the line that puts it back is
    // reached after a mismatch too.
    const QLocale saved;
    // German writes dates with dots, and Finnish writes times with dots as well; neither may get
    // into the saved text.
    for (const char* locale : {"de_DE", "fi_FI", "ja_JP"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        for (const Case& c : cases)
            EXPECT_EQ(SaveTimeText(c.t), c.text) << locale << " " << c.text;
    }
    QLocale::setDefault(saved);
}

// The slot list as the dialogs show it is in tests/app/test_windowtexts.cpp.

// Save.dat gives exactly twelve slots, whatever it holds.
TEST(SaveSlots, IndexReadsTwelveSlots)
{
    // Two records more than there are slots; the ones past the twelfth are to be dropped.
    std::string fourteen;
    for (int n = 1; n <= 14; ++n)
        fourteen += record({"N" + std::to_string(n), "", "", "INUSE"});
    struct Case {
        const char* name;
        std::string bytes;
        // A slot expected to be free is given as four empty strings. An empty vector for slot 3
        // means that slots 3 and 12 are not compared at all.
        std::vector<std::string> slot1, slot3, slot12;
    } cases[] = {
        {"empty file", "", {"", "", "", ""}, {"", "", "", ""}, {"", "", "", ""}},
        {"fourteen records", fourteen, {"N1", "", "", "INUSE"}, {"N3", "", "", "INUSE"}, {"N12", "", "", "INUSE"}},
        {"two records and a tail",
         record({"A", "97/03/15 14:05", "03/25", "inuse"}) + record({"B"}) + "C\r\n",
         {"A", "97/03/15 14:05", "03/25", "inuse"},
         {"", "", "", ""},
         {"", "", "", ""}},
        {"extra fields", record({"A", "t", "d", "INUSE", "X", "Y"}), {"A", "t", "d", "INUSE"}, {}, {}},
    };
    // In the case of two records and a tail, the C has no closing NUL and is not taken as a
    // record, so slot 3 comes out empty.
    for (const Case& c : cases) {
        ProgramDir dir;
        WriteBytes(dir.data("Save"), c.bytes);
        TStrColGrid g;
        SetUpSlotGrid(g);
        // Text that is in the list before the load. It has to go even if the file is empty or ends
        // before its third record.
        g.SetCell(scName, 3, "stale");
        ASSERT_NO_THROW(LoadSlotIndex(g)) << c.name;
        // Row 0 and twelve slots, after fourteen records as after none.
        EXPECT_EQ(g.RowCount(), 13) << c.name;
        EXPECT_EQ(slotRow(g, 1), c.slot1) << c.name;
        if (!c.slot3.empty()) {
            EXPECT_EQ(slotRow(g, 3), c.slot3) << c.name;
            EXPECT_EQ(slotRow(g, 12), c.slot12) << c.name;
        }
        EXPECT_EQ(g.Cell(0, 12), "#12") << c.name;
        // Written back it is always twelve records of four fields.
        const std::string bytes = SlotIndexBytes(g);
        // A record ends in one NUL, so counting these counts the records.
        EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\0'), 12) << c.name;
    }
}

TEST(SaveSlots, MissingIndexIsTwelveFreeSlots)
{
    ProgramDir dir;
    TStrColGrid g;
    SetUpSlotGrid(g);
    // A missing index is no error, in contrast to one that is there but cannot be read.
    LoadSlotIndex(g);
    for (int n = 1; n <= kSlotCount; ++n)
        EXPECT_EQ(slotRow(g, n), std::vector<std::string>(4)) << "slot " << n;
}

TEST(SaveSlots, UnreadableIndexIsAnErrorAndKeepsTheList)
{
    ProgramDir dir;
    makeDirectory(dir.data("Save")); // exists, and reading it fails
    TStrColGrid g;
    SetUpSlotGrid(g);
    // Marks the list, so a load that clears it before finding the index unreadable is caught. A
    // load that succeeds has to replace such text.
    g.SetCell(scName, 4, "kept");
    try {
        LoadSlotIndex(g);
        FAIL() << "no error";
    } catch (const ESlotError& e) {
        EXPECT_EQ(e.step(), SlotStep::IndexRead);
    }
    EXPECT_EQ(g.Cell(scName, 4), "kept");
}

// The worked example: slot #2 on 15 March 1997 at 14:05, with a name typed
// into slot #5 written along.
TEST(SaveSlots, SaveWritesTheThreeFilesByteForByte)
{
    ProgramDir dir;
    WriteBytes(dir.data("Save"), "");
    TransferDataSet set;
    fillSmallSet(set);
    TStrColGrid g;
    SetUpSlotGrid(g);
    LoadSlotIndex(g);
    // The name is taken from the list as typed; time, date and mark of the slot are filled in by
    // the save.
    g.SetCell(scName, 2, kGetsumatsu);
    g.SetCell(scName, 5, "NEXT");

    SaveSetToSlot(set, g, 2, kMarch15);

    EXPECT_EQ(slotRow(g, 2), (std::vector<std::string>{kGetsumatsu, "97/03/15 14:05", "03/25", "INUSE"}));
    // The index is written from the whole list, so the name in slot 5 is saved too, while its mark
    // stays empty and the slot counts as free.
    EXPECT_EQ(ReadBytes(dir.data("Save")),
              indexWith({{2, {kGetsumatsu, "97/03/15 14:05", "03/25", "INUSE"}}, {5, {"NEXT", "", "", ""}}}));
    // Requester, date and totals come from other parts of the set and land between the account
    // number and the file name. The totals are one payable row and 1500 yen.
    EXPECT_EQ(ReadBytes(dir.data("Header02")), record({"BANK", "SHITEN", "0001", "002", kFutsuu, "1234567",
                                                       "1234567890", kIraiName, "03", "25", "1", "1500", "FD01.DAT"}));
    EXPECT_EQ(
        ReadBytes(dir.data("Detail02")),
        record({"#1", "C001", kTanaka, kFutsuu, "0000001", "1500", "0001", "002", "BANKA", "SHITENA", kSonota, "500"}) +
            record({"#2", "C002", "B", kFutsuu, "0000002", "0", "0009", "008", "BANKB", "SHITENB", "", ""}));
    // The company account row now holds what was saved.
    EXPECT_EQ(set.HeaderStrColGrid.Cell(hcIraiCode, 1), "1234567890");
    EXPECT_EQ(set.HeaderStrColGrid.Cell(hcMonth, 1), "03");
    EXPECT_EQ(set.HeaderStrColGrid.Cell(hcTotalAmount, 1), "1500");

    // Saved again over the used slot: the same files, nothing else left behind.
    SaveSetToSlot(set, g, 2, kMarch15);
    // Exactly three names, so overwriting a used slot leaves no temporary or backup file.
    EXPECT_EQ(entries(dir), (std::vector<std::string>{"Detail02.dat", "Header02.dat", "Save.dat"}));
}

TEST(SaveSlots, EmptyMonthIsSavedEmpty)
{
    ProgramDir dir;
    TransferDataSet set;
    fillSmallSet(set);
    set.MonthText = "";
    TStrColGrid g;
    SetUpSlotGrid(g);
    // The directory holds no index at this point, and the save works without one.
    SaveSetToSlot(set, g, 1, kMarch15);
    // The slash is written even with the month missing, so the text still shows which part is
    // there.
    EXPECT_EQ(g.Cell(scDate, 1), "/25");
    std::vector<std::string> fields;
    // The pointer from c_str makes the text end at the first NUL, which closes the single header
    // record. All 13 fields are found, so an empty value keeps its place and the day does not move
    // into the month.
    SplitFields(ReadBytes(dir.data("Header01")).c_str(), fields);
    ASSERT_EQ(fields.size(), 13u);
    EXPECT_EQ(fields[hcMonth], "");
    EXPECT_EQ(fields[hcDay], "25");
}

// A failing step leaves every file as it was, the slot's list row as it was
// and the set as it was: the user can try again and loses nothing.
TEST(SaveSlots, FailedSaveLosesNothing)
{
    struct Case {
        const char* name;
        // A used slot has old files, which must still hold their old bytes afterwards. A free slot
        // has none, so a file written before the failure must be gone again.
        bool slotUsedBefore;
        std::string blocked; // a directory where this file is expected
        // The expected steps follow the order of writing: detail file, header file, index. With
        // the header blocked, a new detail file may already be in place, and with the index
        // blocked both may be, so the save has to undo what it has done.
        SlotStep step;
    } cases[] = {
        {"detail file blocked, slot used", true, "Detail02", SlotStep::Detail},
        {"header file blocked, slot used", true, "Header02", SlotStep::Header},
        {"header file blocked, slot free", false, "Header02", SlotStep::Header},
        {"index blocked, slot used", true, "Save", SlotStep::IndexWrite},
        {"index blocked, slot free", false, "Save", SlotStep::IndexWrite},
    };
    for (const Case& c : cases) {
        ProgramDir dir;
        const std::string oldHeader = record({"OLD HEADER"});
        const std::string oldDetail = record({"#1", "OLD DETAIL"});
        const std::string oldIndex =
            c.slotUsedBefore ? indexWith({{2, {"OLD", "96/01/01 09:00", "01/05", "INUSE"}}}) : indexWith({});
        WriteBytes(dir.data("Save"), oldIndex);
        if (c.slotUsedBefore) {
            WriteBytes(dir.data("Header02"), oldHeader);
            WriteBytes(dir.data("Detail02"), oldDetail);
        }
        TransferDataSet set;
        fillSmallSet(set);
        TStrColGrid g;
        SetUpSlotGrid(g);
        LoadSlotIndex(g);
        // Taken after the index is loaded and before anything is blocked: this is the state that
        // has to be there after the failure.
        const std::vector<std::string> rowBefore = slotRow(g, 2);
        const SetImage setBefore = imageOf(set);

        // A free slot has no such file yet, so the result of the unlink is not looked at. The
        // directory made next then takes the name.
        const std::string blocked = dir.data(c.blocked);
        ::unlink(blocked.c_str());
        makeDirectory(blocked);
        try {
            SaveSetToSlot(set, g, 2, kMarch15);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const ESlotError& e) {
            EXPECT_EQ(e.step(), c.step) << c.name;
        }
        EXPECT_EQ(slotRow(g, 2), rowBefore) << c.name;
        // A successful save fills requester, date and totals into the company account row; after a
        // failure these cells must still be empty.
        EXPECT_TRUE(imageOf(set) == setBefore) << c.name;
        // Skips the blocked name, which is a directory by now. The index exists in all the cases,
        // but the slot files are expected with their old bytes only if the slot was used, and
        // otherwise not at all.
        auto expectFile = [&](const std::string& bare, const std::string& old) {
            if (bare == c.blocked)
                return;
            if (c.slotUsedBefore || bare == "Save")
                EXPECT_EQ(ReadBytes(dir.data(bare)), old) << c.name << ": " << bare;
            else
                EXPECT_FALSE(FileExists(dir.data(bare))) << c.name << ": " << bare << " left behind";
        };
        expectFile("Save", oldIndex);
        expectFile("Header02", oldHeader);
        expectFile("Detail02", oldDetail);
        // A hidden name in the directory would be a file that the save made for itself and did not
        // remove.
        for (const std::string& name : entries(dir))
            EXPECT_NE(name[0], '.') << c.name << ": " << name << " left behind";
    }
}

// A disk that fills up part-way through the detail file.
TEST(SaveSlots, DetailFileCutShortLosesNothing)
{
    ProgramDir dir;
    const std::string oldIndex = indexWith({{2, {"OLD", "96/01/01 09:00", "01/05", "INUSE"}}});
    WriteBytes(dir.data("Save"), oldIndex);
    WriteBytes(dir.data("Header02"), record({"OLD HEADER"}));
    WriteBytes(dir.data("Detail02"), record({"#1", "OLD DETAIL"}));
    TransferDataSet set;
    // Twelve line ends and a NUL make 25 bytes per row, or 5,000 for 200 rows, so the detail file
    // exceeds 4,096 bytes before its text is counted.
    fillLargeSet(set, 200);
    TStrColGrid g;
    SetUpSlotGrid(g);
    LoadSlotIndex(g);
    {
        // The inner block ends the guard before the files are read back and compared.
        kelbrin::test::FileSizeLimitGuard limit(4096); // the detail file is far larger
        EXPECT_THROW(SaveSetToSlot(set, g, 2, kMarch15), ESlotError);
    }
    EXPECT_EQ(ReadBytes(dir.data("Save")), oldIndex);
    EXPECT_EQ(ReadBytes(dir.data("Header02")), record({"OLD HEADER"}));
    EXPECT_EQ(ReadBytes(dir.data("Detail02")), record({"#1", "OLD DETAIL"}));
    // The list has to agree with the index on disk, so the old save time is still shown.
    EXPECT_EQ(g.Cell(scSavedAt, 2), "96/01/01 09:00");
}

TEST(SaveSlots, DeleteWritesTheIndexThenRemovesTheFiles)
{
    ProgramDir dir;
    // Slot 3 is in use as well, which shows whether the deletion touches more than one record.
    WriteBytes(dir.data("Save"), indexWith({{2, {"A", "97/03/15 14:05", "03/25", "INUSE"}},
                                            {3, {"B", "97/03/16 10:00", "04/01", "INUSE"}}}));
    WriteBytes(dir.data("Header02"), record({"H"}));
    WriteBytes(dir.data("Detail02"), record({"#1"}));
    TStrColGrid g;
    SetUpSlotGrid(g);
    LoadSlotIndex(g);
    DeleteSlot(g, 2);
    // Slot 2 becomes an empty record and slot 3 stays third. Closing the gap would part slot 3
    // from its files, whose names carry the slot number.
    EXPECT_EQ(ReadBytes(dir.data("Save")), indexWith({{3, {"B", "97/03/16 10:00", "04/01", "INUSE"}}}));
    EXPECT_FALSE(FileExists(dir.data("Header02")));
    EXPECT_FALSE(FileExists(dir.data("Detail02")));
    EXPECT_EQ(slotRow(g, 2), std::vector<std::string>(4));
}

TEST(SaveSlots, DeleteKeepsTheFilesWhenTheIndexCannotBeWritten)
{
    ProgramDir dir;
    WriteBytes(dir.data("Save"), indexWith({{2, {"A", "97/03/15 14:05", "03/25", "INUSE"}}}));
    WriteBytes(dir.data("Header02"), record({"H"}));
    WriteBytes(dir.data("Detail02"), record({"#1"}));
    TStrColGrid g;
    SetUpSlotGrid(g);
    LoadSlotIndex(g);
    ::unlink(dir.data("Save").c_str());
    // With a directory in its place the index cannot be replaced, and the deletion has to stop
    // there.
    makeDirectory(dir.data("Save"));
    try {
        DeleteSlot(g, 2);
        FAIL() << "no error";
    } catch (const ESlotError& e) {
        EXPECT_EQ(e.step(), SlotStep::IndexWrite);
    }
    // This depends on writing the index first. Were the files removed ahead of it, a failure would
    // leave a slot marked as in use with nothing to open.
    EXPECT_EQ(ReadBytes(dir.data("Header02")), record({"H"}));
    EXPECT_EQ(ReadBytes(dir.data("Detail02")), record({"#1"}));
    EXPECT_EQ(slotRow(g, 2), (std::vector<std::string>{"A", "97/03/15 14:05", "03/25", "INUSE"}));
}

TEST(SaveSlots, RoundTripOfFortyRowsGivesTheSameSet)
{
    ProgramDir dir;
    TransferDataSet saved;
    fillLargeSet(saved, 40);
    TStrColGrid g;
    SetUpSlotGrid(g);
    SaveSetToSlot(saved, g, 7, kMarch15);

    TransferDataSet opened;
    fillSmallSet(opened); // something else to be replaced
    int shownRow = -1;
    // Records the row handed to the callback; shownRow stays -1 if the open does not call it.
    opened.OnShowDetailRow = [&](int row) { shownRow = row; };
    // Needs only the set and the slot number: the number gives the file names, so the slot list is
    // not involved.
    OpenSlot(opened, 7);

    // The images include the back colours, which no slot file holds, so the open has to work them
    // out from the amounts it reads.
    EXPECT_TRUE(imageOf(opened) == imageOf(saved));
    EXPECT_EQ(opened.DataStrColGrid.RowCount(), 41);
    EXPECT_EQ(opened.DataStrColGrid.Cell(dcDataNo, 40), "#40");
    // Row 4 holds abc and is coloured as not payable; row 5 holds 500 and keeps the normal colour.
    EXPECT_EQ(opened.DataStrColGrid.CellBackColor(dcSeikyuu, 4), clAqua);
    EXPECT_EQ(opened.DataStrColGrid.CellBackColor(dcSeikyuu, 5), clWindow);
    EXPECT_EQ(opened.TotalCount(), 30);
    // The open ends with the amount cell of the first row selected and that row passed to the
    // callback.
    EXPECT_EQ(opened.DataStrColGrid.Col(), dcSeikyuu);
    EXPECT_EQ(opened.DataStrColGrid.Row(), 1);
    EXPECT_EQ(shownRow, 1);
}

// The detail file's column after the new-customer text (the carried part
// of the amount) is one the earlier version passes over: its detail grid of
// eleven columns takes the first eleven fields of each record and writes
// them back as the earlier layout. And a slot the earlier version saved
// opens here with nothing carried.
TEST(SaveSlots, TheCarriedColumnAndTheEarlierLayoutReadEachOther)
{
    ProgramDir dir;
    TransferDataSet saved;
    fillSmallSet(saved);
    TStrColGrid g;
    SetUpSlotGrid(g);
    SaveSetToSlot(saved, g, 3, kMarch15);
    const std::string detail = ReadBytes(dir.data("Detail03"));

    // Eleven columns, the layout without the carried part, so the twelfth field of a record finds
    // no column here.
    TStrColGrid earlier(11, 2, 1, 1);
    // True because these records begin with their data number.
    earlier.LoadFromBytes(detail, true);
    ASSERT_EQ(earlier.RowCount(), 3);
    for (int r = 1; r <= 2; ++r)
        for (int c = 0; c < 11; ++c)
            EXPECT_EQ(earlier.Cell(c, r), saved.DataStrColGrid.Cell(c, r)) << r << " " << c;
    // The two rows of fillSmallSet without their twelfth field, which is 500 in the first and
    // empty in the second.
    const std::string earlierBytes =
        record({"#1", "C001", kTanaka, kFutsuu, "0000001", "1500", "0001", "002", "BANKA", "SHITENA", kSonota}) +
        record({"#2", "C002", "B", kFutsuu, "0000002", "0", "0009", "008", "BANKB", "SHITENB", ""});
    EXPECT_EQ(earlier.SaveToBytes(true), earlierBytes);

    // Replaces only the detail file; the header file remains the one written by the save above.
    WriteBytes(dir.data("Detail03"), earlierBytes);
    TransferDataSet opened;
    OpenSlot(opened, 3);
    ASSERT_EQ(opened.DataStrColGrid.RowCount(), 3);
    EXPECT_EQ(opened.DataStrColGrid.Cell(dcShinki, 1), kSonota);
    // The field missing from the record reads as empty and is not an error, and the amount beside
    // it is unaffected.
    EXPECT_EQ(opened.DataStrColGrid.Cell(dcCarry, 1), "");
    EXPECT_EQ(opened.DataStrColGrid.Cell(dcSeikyuu, 1), "1500");
    EXPECT_EQ(opened.TotalAmount(), 1500);
}

// Colours and totals come from the rows read, never from the saved totals.
TEST(SaveSlots, OpenRecomputesColoursAndTotals)
{
    ProgramDir dir;
    // The totals in this header, 9 rows and 999999 yen, do not fit the detail rows, so an open
    // that trusted them would fail the checks below.
    WriteBytes(dir.data("Header04"),
               record({"B", "S", "0001", "002", kFutsuu, "1", "123", "N", "05", "10", "9", "999999", "F"}));
    std::string detail;
    // Only 100 and 200 are payable, which gives a count of 2 and an amount of 300. Text, zero, a
    // negative number and an empty cell are passed over without an error.
    const char* amounts[] = {"100", "abc", "0", "-5", "200", ""};
    for (int r = 0; r < 6; ++r)
        detail += record({"#" + std::to_string(r + 1), "C", "N", "T", "A", amounts[r], "", "", "", "", ""});
    WriteBytes(dir.data("Detail04"), detail);
    TransferDataSet set;
    OpenSlot(set, 4);
    EXPECT_EQ(set.TotalStrColGrid.Cell(tcCount, 1), "2");
    EXPECT_EQ(set.TotalStrColGrid.Cell(tcAmount, 1), "300");
    const TColor expected[] = {clWindow, clAqua, clAqua, clAqua, clWindow, clAqua};
    // The colour applies to the whole row and not just to the amount; the data number column is
    // left out of the comparison.
    for (int r = 0; r < 6; ++r)
        for (int c = dcCustomNo; c < kDetailColumns; ++c)
            EXPECT_EQ(set.DataStrColGrid.CellBackColor(c, r + 1), expected[r]) << "row " << r + 1 << " col " << c;
    // Requester code and name are stored in the header file and go back into their own fields of
    // the set.
    EXPECT_EQ(set.IraiCode, "123");
    EXPECT_EQ(set.IraiName, "N");
    EXPECT_EQ(set.HeaderStrColGrid.Cell(hcFileName, 1), "F");
}

TEST(SaveSlots, OpenKeepsMonthAndDayWithinTheirRanges)
{
    // A number outside its range moves to the nearest end: 13 gives 12, 32 and 99 give 31, 00 and
    // -4 give 1. Text that is no number, like ab, gives an empty field. Month and day are treated
    // separately, without regard to the length of the month.
    struct Case {
        const char* month;
        const char* day;
        const char* monthText;
        const char* dayText;
    } cases[] = {{"03", "25", "3", "25"}, {"", "25", "", "25"}, {"13", "32", "12", "31"},
                 {"00", "00", "1", "1"},  {"ab", "", "", ""},   {"-4", "99", "1", "31"}};
    for (const Case& c : cases) {
        ProgramDir dir;
        WriteBytes(dir.data("Header01"),
                   record({"B", "S", "1", "2", "T", "A", "C", "N", c.month, c.day, "0", "0", "F"}));
        WriteBytes(dir.data("Detail01"), record({"#1", "C", "N", "T", "A", "1", "", "", "", "", ""}));
        TransferDataSet set;
        // No case expects a 7, so a field that the open leaves untouched fails the comparison.
        set.MonthText = "7";
        set.DayText = "7";
        OpenSlot(set, 1);
        EXPECT_EQ(set.MonthText, QString::fromLatin1(c.monthText)) << "month '" << c.month << "'";
        EXPECT_EQ(set.DayText, QString::fromLatin1(c.dayText)) << "day '" << c.day << "'";
    }
}

// A slot whose files cannot be read leaves the set as it was.
TEST(SaveSlots, FailedOpenLeavesTheSetAsItWas)
{
    const std::string goodHeader = record({"B", "S", "1", "2", "T", "A", "C", "N", "05", "10", "1", "1", "F"});
    const std::string goodDetail = record({"#1", "C", "N", "T", "A", "1", "", "", "", "", ""});
    struct Case {
        const char* name;
        std::string header; // "" = missing, "/" = a directory
        std::string detail;
        SlotStep step;
    } cases[] = {
        {"header missing", "", goodDetail, SlotStep::Header},
        {"header a directory", "/", goodDetail, SlotStep::Header},
        {"detail missing", goodHeader, "", SlotStep::Detail},
        {"detail a directory", goodHeader, "/", SlotStep::Detail},
        {"detail record too long", goodHeader, record({"#1", std::string(20000, 'X')}), SlotStep::Detail},
    };
    for (const Case& c : cases) {
        ProgramDir dir;
        // Turns the shorthand of the table into the directory's contents: nothing for an empty
        // string, a directory for a slash, otherwise a file with these bytes.
        auto put = [&](const std::string& bare, const std::string& bytes) {
            if (bytes == "/")
                makeDirectory(dir.data(bare));
            else if (!bytes.empty())
                WriteBytes(dir.data(bare), bytes);
        };
        put("Header06", c.header);
        put("Detail06", c.detail);
        TransferDataSet set;
        fillSmallSet(set);
        // In the detail cases the header file can be read, so its values have to be held back
        // until the detail file is read too. Otherwise the set would end up with the company
        // account of one slot and the customers of another set.
        const SetImage before = imageOf(set);
        try {
            OpenSlot(set, 6);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const ESlotError& e) {
            EXPECT_EQ(e.step(), c.step) << c.name;
        }
        EXPECT_TRUE(imageOf(set) == before) << c.name;
    }
}

// A detail row read with lone line ends grows by a CR per field when it is
// written: at the longest record the open takes, it would make a slot that
// cannot be opened again. That save is refused and changes nothing; the same
// row read with CR LF is written as it was and opens again.
TEST(SaveSlots, RowTooLongToOpenAgainIsNotSaved)
{
    const std::string header = record({"B", "S", "1", "2", "T", "A", "C", "N", "05", "10", "1", "1", "F"});
    // One detail record of exactly the longest length, its fields closed by eol.
    auto longestRecord = [](const std::string& eol) {
        // Twelve fields. The name, at index 2, is still empty, so the sum below counts the other
        // texts and all twelve line ends.
        std::vector<std::string> fields = {"#1", "C001", "", "T", "A", "1500", "0001", "002", "BK", "SH", "X", ""};
        std::size_t used = 0;
        for (const std::string& f : fields)
            used += f.size() + eol.size();
        // The name takes up what is left, so the record without its NUL has exactly
        // kMaxRecordLength bytes. If it was read with one-byte line ends, writing it with CR LF
        // adds twelve bytes and takes it over the limit.
        fields[2] = std::string(TStrColGrid::kMaxRecordLength - used, 'N');
        std::string out;
        for (const std::string& f : fields)
            out += f + eol;
        return out + '\0';
    };
    const std::string oldIndex = indexWith({{4, {"OLD", "96/01/01 09:00", "01/05", "INUSE"}}});
    struct Case {
        const char* name;
        std::string eol;
        bool refused;
    } cases[] = {
        {"lone LF", "\n", true},
        {"lone CR", "\r", true},
        {"CR LF", "\r\n", false},
    };
    for (const Case& c : cases) {
        ProgramDir dir;
        const std::string detail = longestRecord(c.eol);
        WriteBytes(dir.data("Save"), oldIndex);
        WriteBytes(dir.data("Header04"), header);
        WriteBytes(dir.data("Detail04"), detail);
        TransferDataSet set;
        // All three records open, as each has the longest length allowed. The difference between
        // them appears only on saving.
        ASSERT_NO_THROW(OpenSlot(set, 4)) << c.name;
        TStrColGrid g;
        SetUpSlotGrid(g);
        LoadSlotIndex(g);
        const SetImage opened = imageOf(set);
        if (c.refused) {
            try {
                SaveSetToSlot(set, g, 4, kMarch15);
                ADD_FAILURE() << c.name << ": saved a slot that cannot be opened again";
            } catch (const ESlotError& e) {
                // The refusal is reported as a failure of the detail step, just like a detail file
                // that cannot be written.
                EXPECT_EQ(e.step(), SlotStep::Detail) << c.name;
            }
            EXPECT_EQ(ReadBytes(dir.data("Save")), oldIndex) << c.name;
            EXPECT_EQ(ReadBytes(dir.data("Header04")), header) << c.name;
            // Compared inside EXPECT_TRUE, so a failure does not print two records of full length.
            EXPECT_TRUE(ReadBytes(dir.data("Detail04")) == detail) << c.name << ": detail file changed";
            EXPECT_EQ(slotRow(g, 4), (std::vector<std::string>{"OLD", "96/01/01 09:00", "01/05", "INUSE"})) << c.name;
            EXPECT_EQ(entries(dir), (std::vector<std::string>{"Detail04.dat", "Header04.dat", "Save.dat"})) << c.name;
            EXPECT_TRUE(imageOf(set) == opened) << c.name;
        } else {
            ASSERT_NO_THROW(SaveSetToSlot(set, g, 4, kMarch15)) << c.name;
            EXPECT_TRUE(ReadBytes(dir.data("Detail04")) == detail) << c.name << ": written otherwise";
            // A second set is used, so its rows can only have come from the file just written.
            TransferDataSet again;
            ASSERT_NO_THROW(OpenSlot(again, 4)) << c.name;
            EXPECT_TRUE(imageOf(again) == imageOf(set)) << c.name;
        }
    }
}

// A slot saved without a month opens without one, so the check before the
// request file is written asks for it.
TEST(SaveSlots, SlotWithoutMonthOpensWithTheMonthMissing)
{
    ProgramDir dir;
    TransferDataSet saved;
    fillSmallSet(saved);
    saved.MonthText = "";
    TStrColGrid g;
    SetUpSlotGrid(g);
    SaveSetToSlot(saved, g, 9, kMarch15);

    TransferDataSet opened;
    OpenSlot(opened, 9);
    // QString treats a null and an empty string as equal, so this accepts either as a missing
    // month.
    EXPECT_EQ(opened.MonthText, QString());
    EXPECT_EQ(opened.DayText, QStringLiteral("25"));
    const std::optional<OutputProblem> problem = CheckForOutput(opened);
    ASSERT_TRUE(problem.has_value());
    // The requester code and name are tested before the month and are filled in this set, so the
    // month is the first gap found.
    EXPECT_EQ(problem->step, osMonth);
}

// A folder the user may read and not write (the program installed by root,
// used by another user): saving and deleting fail with nothing lost, and the
// saved set can still be opened. The test runs itself again as an
// unprivileged user, for whom the folder's mode bits count.
TEST(SaveSlots, ReadOnlyFolderLosesNothing)
{
    // Set only in the child process, with the folder prepared by the parent as its value. It
    // selects the branch below and so keeps the child from starting a child of its own.
    static const char* const kChildVariable = "KELBRIN_READONLY_SLOT_FOLDER";
    if (const char* folder = std::getenv(kChildVariable)) {
        // The unprivileged side.
        kelbrin::test::ExecutablePathGuard program(std::string(folder) + "/Tovane");
        TStrColGrid g;
        SetUpSlotGrid(g);
        LoadSlotIndex(g);
        // A missing index would load without error as free slots. The mark proves that the file
        // was found and read, so the failures below come from writing.
        ASSERT_TRUE(IsInUseMark(g.Cell(scInUse, 2)));
        TransferDataSet set;
        fillSmallSet(set);
        try {
            SaveSetToSlot(set, g, 2, kMarch15);
            ADD_FAILURE() << "save: no error";
        } catch (const ESlotError& e) {
            // The detail file is the first one a save writes, so a folder closed to writing fails
            // at that step. A deletion begins with the index and therefore reports the other step
            // below.
            EXPECT_EQ(e.step(), SlotStep::Detail);
        }
        EXPECT_EQ(g.Cell(scSavedAt, 2), "96/01/01 09:00");
        try {
            DeleteSlot(g, 2);
            ADD_FAILURE() << "delete: no error";
        } catch (const ESlotError& e) {
            EXPECT_EQ(e.step(), SlotStep::IndexWrite);
        }
        TransferDataSet opened;
        OpenSlot(opened, 2);
        // OLD is the customer number in the parent's file, while the set that could not be saved
        // has C001 there. So the open read the old file, unchanged.
        EXPECT_EQ(opened.DataStrColGrid.Cell(dcCustomNo, 1), "OLD");
        return;
    }

    ProgramDir dir;
    const std::string index = indexWith({{2, {"OLD", "96/01/01 09:00", "01/05", "INUSE"}}});
    const std::string header = record({"B", "S", "1", "2", "T", "A", "C", "N", "01", "05", "1", "7", "F"});
    const std::string detail = record({"#1", "OLD", "N", "T", "A", "7", "", "", "", "", ""});
    WriteBytes(dir.data("Save"), index);
    WriteBytes(dir.data("Header02"), header);
    WriteBytes(dir.data("Detail02"), detail);
    // Without write permission on the folder no file can be created, renamed or removed in it,
    // even where the file itself may be written.
    ASSERT_EQ(::chmod(dir.root().c_str(), 0555), 0);
    // Gives other users read access whatever the umask was, since the child has to read all three
    // files.
    for (const char* name : {"Save", "Header02", "Detail02"})
        ASSERT_EQ(::chmod(dir.data(name).c_str(), 0644), 0);

    char self[4096];
    // readlink adds no terminating NUL, so one byte of the buffer is kept free for it. The path
    // serves to start this same test program again.
    const ssize_t len = ::readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(len, 0);
    self[len] = '\0';
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child leaves this block through exec or through _exit, so it runs no destructors of the
    // parent's objects and never reaches the checks below. If setpriv cannot be started, the
    // status 127 makes the parent's check fail.
    if (pid == 0) {
        ::setenv(kChildVariable, dir.root().c_str(), 1);
        // setpriv changes user and group and drops the extra groups before it starts the program,
        // which works only if the test run has the right to do so. The filter limits the child to
        // this one test, and execvp needs the null pointer as the end of the list.
        const char* argv[] = {"setpriv",
                              "--reuid=65534",
                              "--regid=65534",
                              "--clear-groups",
                              self,
                              "--gtest_filter=SaveSlots.ReadOnlyFolderLosesNothing",
                              nullptr};
        ::execvp("setpriv", const_cast<char* const*>(argv));
        ::_exit(127);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ::chmod(dir.root().c_str(), 0700);
    // Write access to the folder is given back before this assertion, which can end the test, so
    // the folder can still be cleared. The exit status has a meaning only after a normal exit,
    // hence this check before the next.
    ASSERT_TRUE(WIFEXITED(status));
    // A failed expectation in the child reaches the parent only as a non-zero exit status.
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the unprivileged run failed";
    EXPECT_EQ(ReadBytes(dir.data("Save")), index);
    EXPECT_EQ(ReadBytes(dir.data("Header02")), header);
    EXPECT_EQ(ReadBytes(dir.data("Detail02")), detail);
    // Neither the refused save nor the refused deletion added or removed a name in the folder.
    EXPECT_EQ(entries(dir), (std::vector<std::string>{"Detail02.dat", "Header02.dat", "Save.dat"}));
}
