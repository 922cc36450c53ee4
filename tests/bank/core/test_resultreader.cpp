#include "bank/core/resultreader.h"

#include "bank/core/resultcheck.h"

#include "bank/core/requestfile.h"
#include "bank/core/requestwriter.h"
#include "controls/gridmodel/strcolgrid.h"
#include "foundation/format.h"
#include "tests/bank/core/test_resultfixture.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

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
    const std::string r = pad("20001" + sj(u"ﾐｽﾞﾎ") + std::string(11, ' ') + "001" + sj(u"ﾄｳｷﾖｳ") +
                              std::string(10, ' ') + "    " + std::string(1, type) + "1000001" + sj(u"ﾔﾏﾀﾞ ﾀﾛｳ") +
                              std::string(22, ' ') + amount + "0" + "00000000000000000042" + std::string(1, code));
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
    ASSERT_TRUE(f.HeaderRead());
    ASSERT_EQ(f.GroupCount(), 1u);
    const ResultHeader& h = f.groups[0].header;
    EXPECT_EQ(h.IraiCode, "1234567890");
    EXPECT_EQ(h.IraiName, sj(u"ｶ)ﾃｽﾄｼﾖｳｼﾞ") + std::string(30, ' ')); // not trimmed
    EXPECT_EQ(h.Month, "04");
    EXPECT_EQ(h.Day, "27");
    EXPECT_EQ(h.Bank, sj(u"ﾃｽﾄｷﾞﾝｺｳ") + std::string(7, ' '));
    EXPECT_EQ(h.Shubetsu, sj(u"普通"));
    EXPECT_EQ(h.Account, "7654321");
    ASSERT_EQ(f.RowCount(), 3u);
    EXPECT_EQ(resultColumn(f, rcDataNo), (std::vector<std::string>{"#1", "#2", "#3"}));
    EXPECT_EQ(resultColumn(f, rcResult), (std::vector<std::string>{"", sj(u"資金不足"), ""}));
    EXPECT_EQ(resultColumn(f, rcSeikyuu), (std::vector<std::string>{"0000001000", "0000002000", "0000003000"}));
    EXPECT_EQ(
        resultColumn(f, rcCustomNo),
        (std::vector<std::string>{"00000000000000000001", "AB12" + std::string(16, ' '), "00000000000000000003"}));
    EXPECT_EQ(f.Cell(1, rcAccount), "1000002");
    EXPECT_EQ(f.Cell(1, rcBankCode), "0001");
    EXPECT_EQ(f.Cell(1, rcShitenCode), "001");
    EXPECT_EQ(f.Cell(1, rcShubetsu), sj(u"普通"));
    EXPECT_EQ(f.Cell(1, rcAccountName), sj(u"ﾔﾏﾀﾞ ﾀﾛｳ") + std::string(22, ' '));
    ASSERT_TRUE(f.groups[0].totals.has_value());
    EXPECT_EQ(*f.groups[0].totals,
              (std::array<std::string, 6>{"3", "000000006000", "2", "000000004000", "1", "000000002000"}));
    EXPECT_TRUE(f.groups[0].answered);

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
        std::vector<std::string> results; // result texts of the rows shown
        std::vector<bool> failed;
        std::optional<std::pair<std::string, std::string>> totals; // count and amount shown
    };
    const std::string insufficient = sj(u"資金不足");
    const Case cases[] = {
        {"trailer with leading zeros",
         file({kHeader, data('0'), trailer("000003", "000000012000"), kEnd}),
         ResultProblem::None,
         true,
         {""},
         {false},
         std::make_pair("3", "12,000")},
        {"trailer count of zeros",
         file({kHeader, trailer("000000", "000000000000"), kEnd}),
         ResultProblem::None,
         true,
         {},
         {},
         std::make_pair("0", "0")},
        {"records after the trailer are not shown",
         file({kHeader, data('0'), trailer("000001", "000000001000"), data('1'), pad("X"), kEnd}),
         ResultProblem::None,
         true,
         {""},
         {false},
         std::make_pair("1", "1,000")},
        {"an end record before the trailer",
         file({kHeader, data('1'), kEnd, trailer("000001", "000000001000")}),
         ResultProblem::None,
         true,
         {insufficient},
         {true},
         std::nullopt},
        {"a kind 5 record",
         file({kHeader, data('0'), data('1'), pad("5"), data('0'), trailer("000003", "1")}),
         ResultProblem::Damaged,
         true,
         {"", insufficient},
         {false, true},
         std::nullopt},
        {"no trailer or end record",
         file({kHeader, data('0'), data('2')}),
         ResultProblem::None,
         true,
         {"", sj(u"預金取引無")},
         {false, true},
         std::nullopt},
        {"code kind 1 is no transfer file",
         file({"1911" + kHeader.substr(4), data('0')}),
         ResultProblem::NotTransferFile,
         false,
         {},
         {},
         std::nullopt},
        {"data type 21 is no transfer file",
         file({"1210" + kHeader.substr(4)}),
         ResultProblem::NotTransferFile,
         false,
         {},
         {},
         std::nullopt},
        {"an empty file", "", ResultProblem::NotTransferFile, false, {}, {}, std::nullopt},
        {"an empty first line", file({"", kHeader}), ResultProblem::NotTransferFile, false, {}, {}, std::nullopt},
        {"result code space",
         file({kHeader, data(' '), kEnd}),
         ResultProblem::None,
         true,
         {sj(u"コードなし")},
         {true},
         std::nullopt},
        {"result codes 3 4 8 9 and unknown ones",
         file({kHeader, data('3'), data('4'), data('8'), data('9'), data('7'), data('N')}),
         ResultProblem::None,
         true,
         {sj(u"預金者都合"), sj(u"振替依頼書無"), sj(u"依頼者都合"), sj(u"その他"), sj(u"コード 7"), sj(u"コード N")},
         {true, true, true, true, true, true},
         std::nullopt},
        {"records separated by LF alone, an end record before the trailer",
         file({kHeader, data('0'), kEnd}, "\n"),
         ResultProblem::None,
         true,
         {""},
         {false},
         std::nullopt},
        {"records separated by CR alone",
         file({kHeader, data('1'), kEnd}, "\r"),
         ResultProblem::None,
         true,
         {insufficient},
         {true},
         std::nullopt},
        {"Ctrl-Z ends the file",
         file({kHeader, data('0')}) + "\x1A" + file({data('1'), kEnd}),
         ResultProblem::None,
         true,
         {""},
         {false},
         std::nullopt},
        {"a short data line is padded",
         file({kHeader, "20001"}),
         ResultProblem::None,
         true,
         {sj(u"コードなし")},
         {true},
         std::nullopt},
        {"a short trailer is padded",
         file({kHeader, "8000001"}),
         ResultProblem::None,
         true,
         {},
         {},
         std::make_pair("1", "            ")},
        {"an empty line in the data is a break",
         file({kHeader, "", data('0')}),
         ResultProblem::None,
         true,
         {""},
         {false},
         std::nullopt},
        {"a header before the trailer",
         file({kHeader, data('0'), kHeader, trailer("000001", "000000001000")}),
         ResultProblem::Damaged,
         true,
         {""},
         {false},
         std::nullopt},
        {"a second header that is no transfer header",
         file({kHeader, data('1'), trailer("000001", "000000001000"), "1911" + kHeader.substr(4), kEnd}),
         ResultProblem::Damaged,
         true,
         {insufficient},
         {true},
         std::make_pair("1", "1,000")},
    };
    for (const Case& c : cases) {
        const ResultFile f = DecodeResultFile(c.bytes);
        EXPECT_EQ(f.problem, c.problem) << c.name;
        EXPECT_EQ(f.HeaderRead(), c.header) << c.name;
        EXPECT_EQ(resultColumn(f, rcResult), c.results) << c.name;
        std::vector<bool> failed;
        for (std::size_t i = 0; i < f.RowCount(); ++i)
            failed.push_back(f.Failed(i));
        EXPECT_EQ(failed, c.failed) << c.name;
        const bool hasTotals = f.HeaderRead() && f.groups[0].totals.has_value();
        ASSERT_EQ(hasTotals, c.totals.has_value()) << c.name;
        if (c.totals) {
            EXPECT_EQ((*f.groups[0].totals)[0], c.totals->first) << c.name;
            EXPECT_EQ(FormatAmountText((*f.groups[0].totals)[1]), c.totals->second) << c.name;
        }
    }
}

TEST(ResultReader, AccountTypeThreeIsShownOnlyInData)
{
    std::string header = kHeader;
    header[95] = '3';
    const ResultFile f = DecodeResultFile(file({header, data('0', "0000001000", '3'), data('0', "0000001000", '4')}));
    EXPECT_EQ(f.groups[0].header.Shubetsu, "");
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
    EXPECT_EQ(NoResultMediumText(true, "/srv/b"),
              QStringLiteral("フロッピーの代わりに使うフォルダがありません\r/srv/b"));
}

// Reads the file in a child process as the unprivileged user 65534, for whom
// permission bits count (as root they stop nothing); returns the error number
// the read met, 0 for none.
int readErrnoAsNobody(const std::string& path)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
            ::setresuid(65534, 65534, 65534) != 0)
            ::_exit(255);
        const ResultFile f = ReadResultFile(path);
        ::_exit(f.problem == ResultProblem::ReadError ? f.readErrno : 0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 255)
        throw std::runtime_error("child failed");
    return WEXITSTATUS(status);
}

TEST(ResultReader, AFileThatCannotBeReadIsToldInJapaneseWithItsPath)
{
    struct Case {
        const char* name;
        std::function<std::string(TempDir&)> prepare; // returns the path read
        int err;
        const char16_t* text;
    };
    const Case cases[] = {
        {"a folder where the file should be",
         [](TempDir& d) {
             fs::create_directory(d.file("FD000001"));
             return d.file("FD000001");
         },
         EISDIR, u"口座振替ファイルの代わりにフォルダがあります"},
        {"gone since it was found", [](TempDir& d) { return d.file("FD000009"); }, ENOENT,
         u"口座振替ファイルが見つかりません"},
        {"a link to nothing",
         [](TempDir& d) {
             fs::create_symlink(d.file("gone"), d.file("FD000001"));
             return d.file("FD000001");
         },
         ENOENT, u"口座振替ファイルが見つかりません"},
        {"a path through a regular file",
         [](TempDir& d) {
             writeBytes(d.file("FD000001"), "x");
             return d.file("FD000001") + "/FD000001";
         },
         ENOTDIR, u"口座振替ファイルが見つかりません"},
        {"an input/output error",
         [](TempDir& d) {
             // Reading the process's own memory from address 0 fails with EIO.
             fs::create_symlink("/proc/self/mem", d.file("FD000001"));
             return d.file("FD000001");
         },
         EIO, u"口座振替ファイルの読み込み中に入出力エラーが起きました"},
    };
    for (const Case& c : cases) {
        TempDir medium;
        const std::string path = c.prepare(medium);
        const ResultFile f = ReadResultFile(path);
        EXPECT_EQ(f.problem, ResultProblem::ReadError) << c.name;
        EXPECT_FALSE(f.HeaderRead()) << c.name;
        EXPECT_EQ(f.readErrno, c.err) << c.name << ": " << std::strerror(f.readErrno);
        EXPECT_EQ(ResultProblemText(f),
                  QString::fromUtf16(c.text) + QStringLiteral("\r") + QString::fromStdString(path))
            << c.name;
    }

    // No permission: the file may not be read by the user running the program.
    TempDir medium;
    writeBytes(medium.file("FD000001"), file({kHeader, kEnd}));
    fs::permissions(medium.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(medium.file("FD000001"), fs::perms::owner_read | fs::perms::owner_write);
    if (::geteuid() == 0) {
        EXPECT_EQ(readErrnoAsNobody(medium.file("FD000001")), EACCES);
    } else {
        fs::permissions(medium.file("FD000001"), fs::perms::none);
        EXPECT_EQ(ReadResultFile(medium.file("FD000001")).readErrno, EACCES);
    }
    ResultFile denied;
    denied.problem = ResultProblem::ReadError;
    denied.readErrno = EACCES;
    denied.readPath = "/media/floppy/FD000001";
    EXPECT_EQ(ResultProblemText(denied),
              QStringLiteral("口座振替ファイルを読む権限がありません\r/media/floppy/FD000001"));
    // Any other failure keeps the system's own words.
    denied.readErrno = ENOMEM;
    EXPECT_EQ(ResultProblemText(denied),
              QStringLiteral("口座振替ファイルを読み込めませんでした（%1）\r/media/floppy/FD000001")
                  .arg(QString::fromLocal8Bit(std::strerror(ENOMEM))));

    writeBytes(medium.file("FD000002"), file({kHeader, data('1'), trailer("000001", "000000001000"), kEnd}));
    const ResultFile ok = ReadResultFile(medium.file("FD000002"));
    EXPECT_EQ(ok.problem, ResultProblem::None);
    EXPECT_EQ(ok.RowCount(), 1u);
    EXPECT_TRUE(ok.groups.at(0).totals.has_value());
}

TEST(ResultReader, TheWindowsTablesHoldEveryFieldEvenBytesADataFileCannotHold)
{
    std::string odd = data('1');
    odd.replace(91, 5, std::string("A\tB\0C", 5)); // customer number with a tab and a NUL
    odd[50] = '\0';                                // depositor name
    const ResultFile f = DecodeResultFile(file({kHeader, data('0'), odd, data('0', "0000000000", '4')}));
    ASSERT_EQ(f.RowCount(), 3u);
    EXPECT_EQ(f.Cell(1, rcCustomNo).substr(0, 5), std::string("A\tB\0C", 5));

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

TEST(ResultReader, AnEmptyFieldOfAShortLineGoesInAsEmpty)
{
    // Found by the fuzz target: short data lines, whose empty fields went
    // through a copy from no text at all.
    const std::string bytes("1910\xcf\xcd\xcc\r\n2\xb2"
                            "67 \r\n2\xff\xff\x13\r\n2\n",
                            24);
    const ResultFile f = DecodeResultFile(bytes);
    ASSERT_EQ(f.RowCount(), 3u);
    TStrColGrid header(4, 2, 0, 1), grid(kResultColumns, 2, 1, 1), totals(6, 2, 0, 1);
    FillResultGrids(f, header, grid, totals);
    for (std::size_t i = 0; i < f.RowCount(); ++i)
        for (int c = 0; c < kResultColumns; ++c)
            EXPECT_EQ(grid.Cell(c, static_cast<int>(i) + 1), f.Cell(i, c)) << i << "," << c;
    EXPECT_EQ(grid.Cell(rcBankCode, 3), std::string("    ", 4));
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

namespace {

// The bank's answer to a request of three rows, in the CR LF form the
// request was written in: codes "0", "1", "0", the trailer's split of 2
// transferred and 1 not.
std::string answerWithCrLf()
{
    TransferDataSet set;
    FillRequestSet(set, {"1000", "2000", "3000"});
    std::string bytes = BuildRequestFile(set).bytes;
    for (int i = 0; i < 3; ++i)
        bytes[static_cast<std::size_t>(122 * (1 + i) + 111)] = "010"[i];
    bytes.replace(122 * 4 + 19, 36, "000002000000004000000001000000002000");
    return bytes;
}

// What the window shows of a file: every cell and colour of the detail
// rows, the header row and the six totals.
struct Shown {
    std::vector<std::string> cells;
    std::vector<TColor> colors;
    std::vector<std::string> header, totals;
    QStringList notices;
    bool operator==(const Shown&) const = default;
};

Shown shown(const ResultFile& f)
{
    TStrColGrid header(4, 2, 0, 1), grid(kResultColumns, 2, 1, 1), totals(6, 2, 0, 1);
    FillResultGrids(f, header, grid, totals);
    Shown s;
    for (int r = 1; r < grid.RowCount(); ++r)
        for (int c = 0; c < kResultColumns; ++c) {
            s.cells.push_back(grid.Cell(c, r));
            s.colors.push_back(grid.CellBackColor(c, r));
        }
    for (int c = 0; c < 4; ++c)
        s.header.push_back(header.Cell(c, 1));
    for (int c = 0; c < 6; ++c)
        s.totals.push_back(totals.Cell(c, 1));
    if (f.HeaderRead())
        for (const std::string* t : {&f.groups[0].header.IraiCode, &f.groups[0].header.IraiName,
                                     &f.groups[0].header.Month, &f.groups[0].header.Day})
            s.header.push_back(*t);
    s.notices = ResultNotices(f);
    return s;
}

} // namespace

// Records hold no CR or LF: whatever breaks a bank, an agency or an editor
// put between them, the window shows the same rows, red rows and totals as
// from CR LF, without a message.
TEST(ResultReader, TheSameResultInEveryFramingShowsTheSame)
{
    const std::string crlf = answerWithCrLf();
    const ResultFile reference = DecodeResultFile(crlf);
    ASSERT_EQ(reference.problem, ResultProblem::None);
    ASSERT_EQ(reference.RowCount(), 3u);
    const Shown expected = shown(reference);
    ASSERT_EQ(expected.totals,
              (std::vector<std::string>{"3", "000000006000", "2", "000000004000", "1", "000000002000"}));
    ASSERT_TRUE(expected.notices.isEmpty());

    const std::vector<std::string> r = test::RecordsOf(crlf);
    ASSERT_EQ(r.size(), 6u);
    auto glued = [&](std::size_t from) {
        std::string out;
        for (std::size_t i = from; i < r.size(); ++i)
            out += r[i];
        return out;
    };
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"CR LF", test::Framed(r, {"\r\n"})},
        {"CR alone", test::Framed(r, {"\r"})},
        {"LF alone", test::Framed(r, {"\n"})},
        {"none", test::Framed(r, {""})},
        {"CR LF and CR", test::Framed(r, {"\r\n", "\r"})},
        {"CR LF and LF", test::Framed(r, {"\r\n", "\n"})},
        {"CR LF and none", test::Framed(r, {"\r\n", ""})},
        {"CR and LF", test::Framed(r, {"\r", "\n"})},
        {"CR and none", test::Framed(r, {"", "\r"})},
        {"LF and none", test::Framed(r, {"\n", "", ""})},
        {"CR LF at the end only", glued(0) + "\r\n"},
        {"the header broken, the rest glued", r[0] + "\r\n" + glued(1)},
        {"LF CR LF after each", test::Framed(r, {"\n\r\n"})},
        {"blank lines between", test::Framed(r, {"\r\n\r\n"})},
        {"none, Ctrl-Z at the end", test::Framed(r, {""}) + "\x1A"},
        {"CR LF, Ctrl-Z and junk after it", test::Framed(r, {"\r\n"}) + "\x1A" + "5JUNK"},
        {"LF alone, the end record cut short", test::Framed(r, {"\n"}).substr(0, 121 * 5) + "9\n"},
        {"none, the end record cut short", glued(0).substr(0, 120 * 5 + 1)},
    };
    for (const Case& c : cases) {
        const ResultFile f = DecodeResultFile(c.bytes);
        EXPECT_EQ(f.problem, ResultProblem::None) << c.name;
        EXPECT_TRUE(shown(f) == expected) << c.name;
    }
}

// A file cut short, or whose records are out of step, is told: by a box
// when a record is damaged, by the notice when the bank's totals are
// missing. It is never shown as a plain smaller result.
TEST(ResultReader, AFileCutShortOrOutOfStepIsTold)
{
    const std::string unbroken = test::Framed(test::RecordsOf(answerWithCrLf()), {""});
    std::string secondIsFive = unbroken;
    secondIsFive[120] = '5';
    std::string oneByteLost = unbroken;
    oneByteLost.erase(200, 1); // the second record holds 119 bytes
    std::string endFirst = unbroken;
    endFirst.replace(120 * 2, 120, std::string(1, '9') + std::string(119, ' '));
    const QString noTrailer = QStringLiteral("銀行の合計がありません（トレーラレコードがありません）");
    const QString noEnd = QStringLiteral("エンドレコードがありません。ファイルが途中までしかない可能性があります");
    struct Case {
        const char* name;
        std::string bytes;
        ResultProblem problem;
        bool header;
        std::size_t rows;
        QStringList notices;
    };
    const Case cases[] = {
        {"120-byte records whose second is of kind 5", secondIsFive, ResultProblem::Damaged, true, 0, {noTrailer}},
        {"cut in the middle of the second data record",
         unbroken.substr(0, 120 * 2 + 60),
         ResultProblem::Damaged,
         true,
         1,
         {noTrailer}},
        {"cut in the middle of the trailer",
         unbroken.substr(0, 120 * 4 + 30),
         ResultProblem::Damaged,
         true,
         3,
         {noTrailer}},
        {"cut after the last data record",
         unbroken.substr(0, 120 * 4),
         ResultProblem::None,
         true,
         3,
         {noTrailer, noEnd}},
        {"cut after the trailer", unbroken.substr(0, 120 * 5), ResultProblem::None, true, 3, {noEnd}},
        {"the header alone", unbroken.substr(0, 120), ResultProblem::None, true, 0, {noTrailer, noEnd}},
        // Records back to back that lost a byte are out of step: not of 120 bytes.
        {"a record one byte short", oneByteLost, ResultProblem::OtherEncoding, false, 0, {}},
        {"an end record before the trailer", endFirst, ResultProblem::None, true, 1, {noTrailer}},
        {"code kind 1 is no transfer file", "1911" + unbroken.substr(4), ResultProblem::NotTransferFile, false, 0, {}},
    };
    for (const Case& c : cases) {
        const ResultFile f = DecodeResultFile(c.bytes);
        EXPECT_EQ(f.problem, c.problem) << c.name;
        EXPECT_EQ(f.HeaderRead(), c.header) << c.name;
        EXPECT_EQ(f.RowCount(), c.rows) << c.name;
        EXPECT_EQ(ResultNotices(f), c.notices) << c.name;
    }

    // Cut at any length, the file shows whole records only, and is either
    // whole enough to have its trailer (the totals agreeing) or told.
    const ResultFile whole = DecodeResultFile(unbroken);
    for (std::size_t n = 0; n <= unbroken.size(); ++n) {
        const ResultFile f = DecodeResultFile(unbroken.substr(0, n));
        SCOPED_TRACE(n);
        const bool told = f.problem != ResultProblem::None || !ResultNotices(f).isEmpty();
        EXPECT_EQ(!told, n > 120 * 5);
        ASSERT_LE(f.RowCount(), whole.RowCount());
        for (std::size_t i = 0; i < f.RowCount(); ++i)
            EXPECT_EQ(f.Record(i), whole.Record(i));
    }
}

// A file opened and saved again by an editor in UTF-8 has lines of more than
// 120 bytes: it is refused as a whole, the message naming the line, its
// length and the character code, and nothing of it is shown.
TEST(ResultReader, RecordsThatAreNotOf120BytesAreRefusedWhole)
{
    const std::string crlf = answerWithCrLf();
    const QByteArray utf8 = sjis::toUnicode(crlf).toUtf8();
    std::string longData = crlf;
    longData.insert(122 + 120, " "); // the first data record is 121 bytes
    struct Case {
        const char* name;
        std::string bytes;
        std::size_t line, length; // 0, 0: the byte order mark
    };
    const Case cases[] = {
        {"saved again as UTF-8", utf8.toStdString(), 1, static_cast<std::size_t>(utf8.indexOf('\r'))},
        {"a data record of 121 bytes", longData, 2, 121},
        {"UTF-8 with a byte order mark", "\xEF\xBB\xBF" + utf8.toStdString(), 0, 0},
        {"UTF-16", std::string(reinterpret_cast<const char*>(sjis::toUnicode(crlf).utf16()), crlf.size() * 2), 0, 0},
        {"records glued, one of 130 bytes",
         test::Framed(test::RecordsOf(crlf), {""}).insert(130, std::string(10, ' ')) + "\r\n", 1, 730},
    };
    for (const Case& c : cases) {
        const ResultFile f = DecodeResultFile(c.bytes);
        EXPECT_EQ(f.problem, ResultProblem::OtherEncoding) << c.name;
        EXPECT_FALSE(f.HeaderRead()) << c.name;
        EXPECT_EQ(f.RowCount(), 0u) << c.name;
        EXPECT_EQ(f.problemLine, c.line) << c.name;
        EXPECT_EQ(f.problemLength, c.length) << c.name;
        const QString text = ResultProblemText(f);
        EXPECT_TRUE(text.contains(QStringLiteral("文字コード"))) << c.name << ": " << text.toStdString();
        if (c.line > 0) {
            EXPECT_EQ(text, QStringLiteral("口座振替ファイルのレコードが120バイトではありません（%1行目: %2バイト）\r"
                                           "別の文字コードで保存し直されたファイルかもしれません。"
                                           "銀行から受け取ったままのファイルを開いてください")
                                .arg(c.line)
                                .arg(c.length))
                << c.name;
        }
        TStrColGrid header(4, 2, 0, 1), grid(kResultColumns, 2, 1, 1), totals(6, 2, 0, 1);
        FillResultGrids(f, header, grid, totals);
        EXPECT_EQ(grid.RowCount(), 2) << c.name;
        EXPECT_EQ(grid.Cell(rcCustomNo, 1), "") << c.name;
        EXPECT_EQ(header.Cell(0, 1), "") << c.name;
        EXPECT_TRUE(ResultNotices(f).isEmpty()) << c.name;
    }
}

// Several header ... trailer groups before one end record: every group is
// read, each with its own header, rows and totals, in every framing.
TEST(ResultReader, EveryGroupOfAFileOfSeveralIsRead)
{
    const std::string crlf = test::TwoGroupResultBytes({"1000", "2000", "3000"}, "010", {"500", "700"}, "20");
    const std::vector<std::string> records = test::RecordsOf(crlf);
    ASSERT_EQ(records.size(), 10u);
    for (const std::vector<std::string>& breaks :
         std::vector<std::vector<std::string>>{{"\r\n"}, {"\n"}, {""}, {"\r", ""}, {"", "\r\n", "\n"}}) {
        const ResultFile f = DecodeResultFile(test::Framed(records, breaks));
        SCOPED_TRACE(testing::PrintToString(breaks));
        EXPECT_EQ(f.problem, ResultProblem::None);
        ASSERT_EQ(f.GroupCount(), 2u);
        ASSERT_EQ(f.RowCount(), 5u);
        EXPECT_EQ(f.groups[0].header.IraiCode, "1234567890");
        EXPECT_EQ(f.groups[1].header.IraiCode, "9876543210");
        EXPECT_EQ(f.groups[1].header.Day, "28");
        EXPECT_EQ(f.groups[0].firstRow, 0u);
        EXPECT_EQ(f.groups[0].rowCount, 3u);
        EXPECT_EQ(f.groups[1].firstRow, 3u);
        EXPECT_EQ(f.groups[1].rowCount, 2u);
        EXPECT_EQ(*f.groups[0].totals,
                  (std::array<std::string, 6>{"3", "000000006000", "2", "000000004000", "1", "000000002000"}));
        EXPECT_EQ(*f.groups[1].totals,
                  (std::array<std::string, 6>{"2", "000000001200", "1", "000000000700", "1", "000000000500"}));
        EXPECT_EQ(resultColumn(f, rcDataNo), (std::vector<std::string>{"#1", "#2", "#3", "#1", "#2"}));
        EXPECT_EQ(resultColumn(f, rcResult),
                  (std::vector<std::string>{"", sj(u"資金不足"), "", sj(u"預金取引無"), ""}));
        EXPECT_EQ(f.GroupOf(2), 0u);
        EXPECT_EQ(f.GroupOf(3), 1u);
        EXPECT_EQ(ResultNotices(f), QStringList{QStringLiteral("このファイルには2グループの振替結果があります")});

        // The window's tables: every row, red where failed; the group's own
        // account and totals.
        TStrColGrid header(4, 2, 0, 1), grid(kResultColumns, 2, 1, 1), totals(6, 2, 0, 1);
        FillResultGrids(std::make_shared<const ResultFile>(f), header, grid, totals, 1);
        ASSERT_EQ(grid.RowCount(), 6);
        EXPECT_EQ(grid.Cell(rcDataNo, 4), "#1");
        EXPECT_EQ(grid.CellBackColor(rcBank, 4), clRed);
        EXPECT_EQ(grid.CellBackColor(rcBank, 5), clWindow);
        EXPECT_EQ(totals.Cell(0, 1), "2");
        FillResultGroupGrids(f, 0, header, totals);
        EXPECT_EQ(totals.Cell(0, 1), "3");
    }

    // A group with no rows, and a file that ends after a trailer without its
    // end record: every group still there.
    std::vector<std::string> r = records;
    r.erase(r.begin() + 6, r.begin() + 8); // group 2's rows
    r.pop_back();                          // the end record
    r[6].replace(trl::Count.offset, 18, "000000000000000000");
    r[6].replace(trl::DoneCount.offset, 36, std::string(36, '0'));
    const ResultFile f = DecodeResultFile(test::Framed(r, {"\r\n"}));
    EXPECT_EQ(f.problem, ResultProblem::None);
    ASSERT_EQ(f.GroupCount(), 2u);
    EXPECT_EQ(f.groups[1].rowCount, 0u);
    EXPECT_TRUE(f.groups[1].answered);
    EXPECT_EQ(f.GroupOf(2), 0u);
}

// The company's own request file opened as a result: every code "0" and
// the trailer's transferred and failed totals zeros. The rows are shown
// without the word of a result, and the file says so.
TEST(ResultReader, TheRequestFileOpenedAsAResultHoldsNoResults)
{
    TransferDataSet set;
    FillRequestSet(set, {"1000", "2000"});
    const ResultFile f = DecodeResultFile(BuildRequestFile(set).bytes);
    EXPECT_EQ(f.problem, ResultProblem::None);
    ASSERT_EQ(f.GroupCount(), 1u);
    EXPECT_FALSE(f.groups[0].answered);
    EXPECT_FALSE(ResultAnswered(f));
    EXPECT_EQ(resultColumn(f, rcResult), (std::vector<std::string>{sj(u"結果なし"), sj(u"結果なし")}));
    EXPECT_EQ(ResultNotices(f),
              QStringList{QStringLiteral("振替結果が入っていません。銀行が処理する前の口座振替データです")});
    TStrColGrid header(4, 2, 0, 1), grid(kResultColumns, 2, 1, 1), totals(6, 2, 0, 1);
    FillResultGrids(f, header, grid, totals);
    EXPECT_EQ(grid.Cell(rcResult, 1), sj(u"結果なし"));
    EXPECT_EQ(grid.CellBackColor(rcBank, 1), clWindow);

    // One failure, or transferred totals filled in, is an answer.
    std::string answered = BuildRequestFile(set).bytes;
    answered[122 + dat::Result.offset] = '1';
    EXPECT_TRUE(DecodeResultFile(answered).groups[0].answered);
    answered = BuildRequestFile(set).bytes;
    answered.replace(122 * 3 + trl::DoneCount.offset, 18, "000002000000003000");
    EXPECT_TRUE(DecodeResultFile(answered).groups[0].answered);
}
