#include "bank/core/resultreader.h"

#include "bank/core/requestfile.h"
#include "bank/core/requestwriter.h"
#include "controls/gridmodel/strcolgrid.h"
#include "foundation/format.h"
#include "tests/bank/core/test_requestfixture.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <filesystem>

using namespace kelbrin;
using kelbrin::test::FillRequestSet;
using kelbrin::test::sj;
using kelbrin::test::TempDir;
using kelbrin::test::writeBytes;
namespace fs = std::filesystem;

namespace {

std::string pad(std::string s) // a record of 120 bytes
{
    s.resize(120, ' ');
    return s;
}

const std::string kHeader =
    pad("19101234567890" + sj(u"ｶ)ﾃｽﾄ") + std::string(35, ' ') + "0427" + "0123" + sj(u"ﾃｽﾄｷﾞﾝｺｳ") +
        std::string(7, ' ') + "456" + sj(u"ﾎﾝﾃﾝ") + std::string(11, ' ') + "1" + "7654321");

// A data record with result code `code` in position 112 and amount `amount`.
std::string data(char code, const std::string& amount = "0000001000", char type = '1')
{
    const std::string r = pad("20001" + sj(u"ﾐｽﾞﾎ") + std::string(11, ' ') + "001" + sj(u"ﾄｳｷﾖｳ") + std::string(10, ' ') +
                        "    " + std::string(1, type) + "1000001" + sj(u"ﾔﾏﾀﾞ ﾀﾛｳ") + std::string(22, ' ') + amount +
                        "0" + "00000000000000000042" + std::string(1, code));
    EXPECT_EQ(r[111], code);
    return r;
}

std::string trailer(const std::string& count, const std::string& amount)
{
    return pad("8" + count + amount + "000002" + "000000002000" + "000001" + "000000010000");
}

const std::string kEnd = pad("9");

std::string file(std::initializer_list<std::string> records, const char* eol = "\r\n")
{
    std::string out;
    for (const std::string& r : records)
        out += r + eol;
    return out;
}

std::vector<std::string> resultColumn(const ResultFile& f, int col)
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < f.RowCount(); ++i)
        out.push_back(f.Cell(i, col));
    return out;
}

} // namespace

TEST(ResultReader, StripLeadingZeros)
{
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {{"000003", "3"}, {"000000", "0"}, {"120", "120"}, {"", ""}, {"0", "0"}, {"00 1", " 1"}};
    for (const Case& c : cases)
        EXPECT_EQ(StripLeadingZeros(c.in), c.out) << c.in;
}

TEST(ResultReader, AWrittenRequestWithResultCodesReadsBack)
{
    TransferDataSet set;
    FillRequestSet(set, {"1000", "2000", "3000"});
    set.DataStrColGrid.SetCell(dcCustomNo, 2, "AB12");
    std::string bytes = BuildRequestFile(set).bytes;
    // The bank fills in the result codes "0", "1", "0" and the trailer's split.
    for (int i = 0; i < 3; ++i)
        bytes[static_cast<std::size_t>(122 * (1 + i) + 111)] = "010"[i];
    bytes.replace(122 * 4 + 19, 36, "000002000000004000000001000000002000");

    const ResultFile f = DecodeResultFile(bytes);
    EXPECT_EQ(f.problem, ResultProblem::None);
    ASSERT_TRUE(f.headerRead);
    EXPECT_EQ(f.header.IraiCode, "1234567890");
    EXPECT_EQ(f.header.IraiName, sj(u"ｶ)ﾃｽﾄｼﾖｳｼﾞ") + std::string(30, ' ')); // not trimmed
    EXPECT_EQ(f.header.Month, "04");
    EXPECT_EQ(f.header.Day, "27");
    EXPECT_EQ(f.header.Bank, sj(u"ﾃｽﾄｷﾞﾝｺｳ") + std::string(7, ' '));
    EXPECT_EQ(f.header.Shubetsu, sj(u"普通"));
    EXPECT_EQ(f.header.Account, "7654321");
    ASSERT_EQ(f.RowCount(), 3u);
    EXPECT_EQ(resultColumn(f, rcDataNo), (std::vector<std::string>{"#1", "#2", "#3"}));
    EXPECT_EQ(resultColumn(f, rcResult), (std::vector<std::string>{"", sj(u"資金不足"), ""}));
    EXPECT_EQ(resultColumn(f, rcSeikyuu), (std::vector<std::string>{"0000001000", "0000002000", "0000003000"}));
    EXPECT_EQ(resultColumn(f, rcCustomNo),
              (std::vector<std::string>{"00000000000000000001", "AB12" + std::string(16, ' '), "00000000000000000003"}));
    EXPECT_EQ(f.Cell(1, rcAccount), "1000002");
    EXPECT_EQ(f.Cell(1, rcBankCode), "0001");
    EXPECT_EQ(f.Cell(1, rcShitenCode), "001");
    EXPECT_EQ(f.Cell(1, rcShubetsu), sj(u"普通"));
    EXPECT_EQ(f.Cell(1, rcAccountName), sj(u"ﾔﾏﾀﾞ ﾀﾛｳ") + std::string(22, ' '));
    ASSERT_TRUE(f.totals.has_value());
    EXPECT_EQ(*f.totals, (std::array<std::string, 6>{"3", "000000006000", "2", "000000004000", "1", "000000002000"}));

    // The window's tables: red for the failed row only, amounts shown as numbers.
    TStrColGrid header(4, 2, 0, 1), grid(kResultColumns, 2, 1, 1), totals(6, 2, 0, 1);
    FillResultGrids(f, header, grid, totals);
    ASSERT_EQ(grid.RowCount(), 4);
    for (int r = 1; r <= 3; ++r)
        for (int c = rcCustomNo; c < kResultColumns; ++c)
            EXPECT_EQ(grid.CellBackColor(c, r), r == 2 ? clRed : clWindow) << r << "," << c;
    EXPECT_EQ(header.Cell(2, 1), sj(u"普通"));
    EXPECT_EQ(totals.Cell(0, 1), "3");
    EXPECT_EQ(FormatAmountText(totals.Cell(1, 1)), "6,000");
}

TEST(ResultReader, EdgeCasesOfTheFile)
{
    struct Case {
        const char* name;
        std::string bytes;
        ResultProblem problem;
        bool header;
        std::vector<std::string> results;  // result texts of the rows shown
        std::vector<bool> failed;
        std::optional<std::pair<std::string, std::string>> totals; // count and amount shown
    };
    const std::string insufficient = sj(u"資金不足");
    const Case cases[] = {
        {"trailer with leading zeros", file({kHeader, data('0'), trailer("000003", "000000012000"), kEnd}),
         ResultProblem::None, true, {""}, {false}, std::make_pair("3", "12,000")},
        {"trailer count of zeros", file({kHeader, trailer("000000", "000000000000"), kEnd}), ResultProblem::None, true,
         {}, {}, std::make_pair("0", "0")},
        {"records after the trailer are not shown",
         file({kHeader, data('0'), trailer("000001", "000000001000"), data('1'), pad("X"), kEnd}), ResultProblem::None,
         true, {""}, {false}, std::make_pair("1", "1,000")},
        {"an end record before the trailer", file({kHeader, data('1'), kEnd, trailer("000001", "000000001000")}),
         ResultProblem::None, true, {insufficient}, {true}, std::nullopt},
        {"a kind 5 record", file({kHeader, data('0'), data('1'), pad("5"), data('0'), trailer("000003", "1")}),
         ResultProblem::Damaged, true, {"", insufficient}, {false, true}, std::nullopt},
        {"no trailer or end record", file({kHeader, data('0'), data('2')}), ResultProblem::None, true,
         {"", sj(u"預金取引無")}, {false, true}, std::nullopt},
        {"code kind 1 is no transfer file", file({"1911" + kHeader.substr(4), data('0')}),
         ResultProblem::NotTransferFile, false, {}, {}, std::nullopt},
        {"data type 21 is no transfer file", file({"1210" + kHeader.substr(4)}), ResultProblem::NotTransferFile, false,
         {}, {}, std::nullopt},
        {"an empty file", "", ResultProblem::NotTransferFile, false, {}, {}, std::nullopt},
        {"an empty first line", file({"", kHeader}), ResultProblem::NotTransferFile, false, {}, {}, std::nullopt},
        {"result code space", file({kHeader, data(' '), kEnd}), ResultProblem::None, true, {""}, {true}, std::nullopt},
        {"result codes 3 4 8 9 and an unknown one", file({kHeader, data('3'), data('4'), data('8'), data('9'), data('7')}),
         ResultProblem::None, true,
         {sj(u"預金者都合"), sj(u"振替依頼書無"), sj(u"依頼者都合"), sj(u"その他"), ""},
         {true, true, true, true, true}, std::nullopt},
        {"records separated by LF alone read as one line", file({kHeader, data('0'), kEnd}, "\n"), ResultProblem::None,
         true, {}, {}, std::nullopt},
        {"records separated by CR alone", file({kHeader, data('1'), kEnd}, "\r"), ResultProblem::None, true,
         {insufficient}, {true}, std::nullopt},
        {"Ctrl-Z ends the file", file({kHeader, data('0')}) + "\x1A" + file({data('1'), kEnd}), ResultProblem::None, true,
         {""}, {false}, std::nullopt},
        {"a short data line is padded", file({kHeader, "20001"}), ResultProblem::None, true, {""}, {true},
         std::nullopt},
        {"a short trailer is padded", file({kHeader, "8000001"}), ResultProblem::None, true, {}, {},
         std::make_pair("1", "            ")},
        {"an empty line in the data", file({kHeader, "", data('0')}), ResultProblem::Damaged, true, {}, {},
         std::nullopt},
    };
    for (const Case& c : cases) {
        const ResultFile f = DecodeResultFile(c.bytes);
        EXPECT_EQ(f.problem, c.problem) << c.name;
        EXPECT_EQ(f.headerRead, c.header) << c.name;
        EXPECT_EQ(resultColumn(f, rcResult), c.results) << c.name;
        std::vector<bool> failed;
        for (std::size_t i = 0; i < f.RowCount(); ++i)
            failed.push_back(f.Failed(i));
        EXPECT_EQ(failed, c.failed) << c.name;
        ASSERT_EQ(f.totals.has_value(), c.totals.has_value()) << c.name;
        if (c.totals) {
            EXPECT_EQ((*f.totals)[0], c.totals->first) << c.name;
            EXPECT_EQ(FormatAmountText((*f.totals)[1]), c.totals->second) << c.name;
        }
    }
}

TEST(ResultReader, AccountTypeThreeIsShownOnlyInData)
{
    std::string header = kHeader;
    header[95] = '3';
    const ResultFile f = DecodeResultFile(file({header, data('0', "0000001000", '3'), data('0', "0000001000", '4')}));
    EXPECT_EQ(f.header.Shubetsu, "");
    EXPECT_EQ(resultColumn(f, rcShubetsu), (std::vector<std::string>{sj(u"納税準備"), sj(u"従業員預り")}));
}

TEST(ResultReader, ProblemTextsAndWhatRemainsShown)
{
    TStrColGrid header(4, 2, 0, 1), grid(kResultColumns, 2, 1, 1), totals(6, 2, 0, 1);
    ResultFile damaged = DecodeResultFile(file({kHeader, data('0'), data('1'), pad("5")}));
    EXPECT_EQ(ResultProblemText(damaged), QStringLiteral("口座振替ファイルが壊れています"));
    FillResultGrids(damaged, header, grid, totals);
    EXPECT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(totals.Cell(0, 1), "");

    const ResultFile none = DecodeResultFile("");
    EXPECT_EQ(ResultProblemText(none), QStringLiteral("口座振替ファイルではありません"));
    FillResultGrids(none, header, grid, totals);
    EXPECT_EQ(grid.RowCount(), 2); // the window's one empty row
    EXPECT_EQ(grid.Cell(rcDataNo, 1), "#1");
    EXPECT_EQ(grid.Cell(rcAccountName, 1), "");
    EXPECT_EQ(header.Cell(0, 1), "");
    EXPECT_EQ(ResultProblemText(DecodeResultFile(file({kHeader, kEnd}))), QString());
}

TEST(ResultReader, FindsTheFirstEntryBeginningWithFd)
{
    TempDir medium;
    writeBytes(medium.file("README"), "x");
    writeBytes(medium.file("XFD000"), "x");
    writeBytes(medium.file("FD000001"), "1");
    writeBytes(medium.file("FD000002"), "2");
    // The folder's own order decides, whatever it is.
    std::string first;
    DIR* d = ::opendir(medium.path().c_str());
    while (const dirent* e = ::readdir(d))
        if (first.empty() && std::string_view(e->d_name).starts_with("FD"))
            first = e->d_name;
    ::closedir(d);
    const TransferFileLocation found = FindTransferFile(medium.path());
    EXPECT_EQ(found.result, TransferFileSearch::Found);
    EXPECT_EQ(found.path, medium.file(first));

    struct Case {
        const char* name;
        std::function<std::optional<std::string>(TempDir&)> prepare;
        TransferFileSearch result;
        const char* file;
    };
    const Case cases[] = {
        {"no floppy", [](TempDir&) { return std::optional<std::string>(); }, TransferFileSearch::NoMedium, ""},
        {"the folder is not there", [](TempDir& t) { return std::optional<std::string>(t.file("gone")); },
         TransferFileSearch::NoMedium, ""},
        {"an empty medium", [](TempDir& t) { return std::optional<std::string>(t.path()); }, TransferFileSearch::NoFile,
         ""},
        {"only other names",
         [](TempDir& t) {
             writeBytes(t.file("F"), "x");
             writeBytes(t.file("AFD1"), "x");
             return std::optional<std::string>(t.path());
         },
         TransferFileSearch::NoFile, ""},
        {"lower case as vfat shows it",
         [](TempDir& t) {
             writeBytes(t.file("fd000001"), "x");
             return std::optional<std::string>(t.path());
         },
         TransferFileSearch::Found, "fd000001"},
        {"a folder of that name",
         [](TempDir& t) {
             fs::create_directory(t.file("FDDIR"));
             return std::optional<std::string>(t.path());
         },
         TransferFileSearch::Found, "FDDIR"},
    };
    for (const Case& c : cases) {
        TempDir t;
        const std::optional<std::string> root = c.prepare(t);
        const TransferFileLocation l = FindTransferFile(root);
        EXPECT_EQ(l.result, c.result) << c.name;
        if (c.result == TransferFileSearch::Found) {
            EXPECT_EQ(l.path, t.file(c.file)) << c.name;
        }
    }
    EXPECT_EQ(NoTransferFileText(), QStringLiteral("口座振替ファイルがありません"));
    EXPECT_EQ(NoResultMediumText(false, {}), QStringLiteral("フロッピーが入っていないか別のフロッピーです"));
    EXPECT_EQ(NoResultMediumText(true, "/srv/b"), QStringLiteral("フロッピーの代わりに使うフォルダがありません\r/srv/b"));
}

TEST(ResultReader, AFileThatCannotBeReadGivesTheSystemsText)
{
    TempDir medium;
    fs::create_directory(medium.file("FD000001"));
    const ResultFile dir = ReadResultFile(medium.file("FD000001"));
    EXPECT_EQ(dir.problem, ResultProblem::ReadError);
    EXPECT_FALSE(dir.headerRead);
    EXPECT_EQ(ResultProblemText(dir), QString::fromStdString(medium.file("FD000001") + ": " + std::strerror(EISDIR)));

    const ResultFile missing = ReadResultFile(medium.file("FD000009"));
    EXPECT_EQ(missing.problem, ResultProblem::ReadError);
    EXPECT_NE(missing.readError.find(std::strerror(ENOENT)), std::string::npos);

    writeBytes(medium.file("FD000002"), file({kHeader, data('1'), trailer("000001", "000000001000"), kEnd}));
    const ResultFile ok = ReadResultFile(medium.file("FD000002"));
    EXPECT_EQ(ok.problem, ResultProblem::None);
    EXPECT_EQ(ok.RowCount(), 1u);
    EXPECT_TRUE(ok.totals.has_value());
}

TEST(ResultReader, TheWindowsTablesHoldEveryFieldEvenBytesADataFileCannotHold)
{
    std::string odd = data('1');
    odd.replace(91, 5, std::string("A\nB\0C", 5)); // customer number with a lone LF and a NUL
    odd[50] = '\0';                                // depositor name
    const ResultFile f = DecodeResultFile(file({kHeader, data('0'), odd, data('0', "0000000000", '4')}));
    ASSERT_EQ(f.RowCount(), 3u);
    EXPECT_EQ(f.Cell(1, rcCustomNo).substr(0, 5), std::string("A\nB\0C", 5));

    TStrColGrid header(4, 2, 0, 1), grid(kResultColumns, 2, 1, 1), totals(6, 2, 0, 1);
    grid.SetCellColor(rcBank, 1, clRed); // left from an earlier fill
    FillResultGrids(f, header, grid, totals);
    ASSERT_EQ(grid.RowCount(), 4);
    for (std::size_t i = 0; i < 3; ++i)
        for (int c = 0; c < kResultColumns; ++c)
            EXPECT_EQ(grid.Cell(c, static_cast<int>(i) + 1), f.Cell(i, c)) << i << "," << c;
    EXPECT_EQ(grid.Cell(rcShubetsu, 3), sj(u"従業員預り"));
    EXPECT_EQ(grid.CellBackColor(rcBank, 1), clWindow);
    EXPECT_EQ(grid.CellBackColor(rcBank, 2), clRed);
    EXPECT_EQ(grid.CellBackColor(rcBank, 3), clWindow);
}

TEST(ResultReader, AnEmptyFieldBesideALoneLfGoesInAsEmpty)
{
    // Found by the fuzz target: a short data line holding a lone LF, whose
    // empty fields went through a copy from no text at all.
    const std::string bytes("1910\xcf\xcd\xcc\r\n2\xb2" "67 \r\n2\xff\xff\x13\r\n2\n", 24);
    const ResultFile f = DecodeResultFile(bytes);
    ASSERT_EQ(f.RowCount(), 3u);
    TStrColGrid header(4, 2, 0, 1), grid(kResultColumns, 2, 1, 1), totals(6, 2, 0, 1);
    FillResultGrids(f, header, grid, totals);
    for (std::size_t i = 0; i < f.RowCount(); ++i)
        for (int c = 0; c < kResultColumns; ++c)
            EXPECT_EQ(grid.Cell(c, static_cast<int>(i) + 1), f.Cell(i, c)) << i << "," << c;
    EXPECT_EQ(grid.Cell(rcBankCode, 3), std::string("\n   ", 4));
}

TEST(ResultReader, AFileOfOneRecordFillsItsRow)
{
    // The grid reads its current row at once and then needs the file no
    // more: the reader must not lose it while it still colours the rows.
    const ResultFile f = DecodeResultFile(file({kHeader, data('1'), trailer("000001", "000000001000"), kEnd}));
    ASSERT_EQ(f.RowCount(), 1u);
    for (const bool shared : {false, true}) {
        TStrColGrid head(4, 2, 0, 1), grid(kResultColumns, 2, 1, 1), totals(6, 2, 0, 1);
        if (shared)
            FillResultGrids(std::make_shared<const ResultFile>(f), head, grid, totals);
        else
            FillResultGrids(f, head, grid, totals);
        ASSERT_EQ(grid.RowCount(), 2);
        EXPECT_EQ(grid.Cell(rcDataNo, 1), "#1");
        EXPECT_EQ(grid.Cell(rcSeikyuu, 1), "0000001000");
        EXPECT_EQ(grid.CellBackColor(rcCustomNo, 1), clRed) << shared;
    }
}
