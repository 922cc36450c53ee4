/*
 * Builds request files from a filled set and checks the bytes at their fixed positions.
 * FillRequestSet gives a set that passes, a test changes a cell or two, and BuildRequestFile
 * returns either the bytes with count and amount or a refusal. The file runs header, one data
 * record for each payable row, trailer, end record, so n payable rows make n + 3 records, a sum
 * the tests rely on before they index. The result reader, the bank's record check and the writer
 * that works in parts serve as cross-checks on the same bytes.
 */
#include "bank/core/requestfile.h"
#include "bank/core/resultreader.h"

#include "tests/bank/core/bankrecordcheck.h"
#include "tests/bank/core/test_requestfixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kelbrin;
using kelbrin::test::FillRequestSet;
using kelbrin::test::sj;

namespace {

// The records of a request file, without their CR LF; fails the test when a
// record is not 120 bytes followed by CR LF.
std::vector<std::string> records(const std::string& bytes)
{
    std::vector<std::string> out;
    // 122 is a record of 120 bytes and its CR LF. These checks are not fatal ones, since
    // GoogleTest allows those only in functions that return void.
    EXPECT_EQ(bytes.size() % 122, 0u);
    // Stops before an incomplete tail, so substr never starts past the end even when the size
    // check above has failed.
    for (std::size_t p = 0; p + 122 <= bytes.size(); p += 122) {
        EXPECT_EQ(bytes.substr(p + 120, 2), "\r\n") << "record " << out.size();
        out.push_back(bytes.substr(p, 120));
    }
    return out;
}

std::string field(const std::string& record, std::size_t from, std::size_t to) // 1-based, inclusive
{
    // Positions 44 to 50 become substr(43, 7), the seven digits of an account number.
    return record.substr(from - 1, to - from + 1);
}

} // namespace

TEST(RequestFile, ThreeRowsWithOneEmptyAmountByteExact)
{
    TransferDataSet set;
    // The middle row has no amount and must leave no trace: the second data record carries account
    // 1000003 and customer number 3, and the trailer counts two records for 1000 + 2500 = 3500.
    FillRequestSet(set, {"1000", "", "2500"});
    const RequestFileContent file = BuildRequestFile(set);

    const std::string expected =
        sj(u"19101234567890ｶ)ﾃｽﾄｼﾖｳｼﾞ                              04270123ﾃｽﾄｷﾞﾝｺｳ       456ﾎﾝﾃﾝ           17654321                 ") +
        "\r\n" +
        sj(u"20001ﾐｽﾞﾎ           001ﾄｳｷﾖｳ              11000001ﾔﾏﾀﾞ ﾀﾛｳ                      00000010000000000000000000000010        ") +
        "\r\n" +
        sj(u"20001ﾐｽﾞﾎ           001ﾄｳｷﾖｳ              11000003ﾔﾏﾀﾞ ﾀﾛｳ                      00000025000000000000000000000030        ") +
        "\r\n" +
        "8000002000000003500000000000000000000000000000000000000                                                                 "
        "\r\n"
        "9                                                                                                                       "
        "\r\n";
    EXPECT_EQ(file.bytes, expected);
    // The header is record 0, so the data records start at bytes 122 and 244. The view leaves out
    // their CR LF, which the record check does not expect.
    for (std::size_t i : {1u, 2u}) {
        const std::vector<std::string> problems =
            kelbrin::test::BankDataRecordProblems(std::string_view(file.bytes).substr(i * 122, 120));
        // The message is evaluated on failure only, so front() is not called on an empty list.
        EXPECT_TRUE(problems.empty()) << "record " << i << ": " << problems.front();
    }
    EXPECT_EQ(file.count, 2);
    EXPECT_EQ(file.amount, 3500);
    // No Ctrl-Z, the old DOS end-of-file mark, follows the end record.
    EXPECT_EQ(file.bytes.find('\x1A'), std::string::npos);
}

// For the banks that ask for "改行なし": the same records back to back, and
// the result reader takes them back as the same file.
TEST(RequestFile, WithoutLineBreaksTheRecordsStandBackToBack)
{
    TransferDataSet set;
    // Three of the four rows are payable, which makes six records of 120 bytes and an amount of
    // 1000 + 2500 + 300 = 3800.
    FillRequestSet(set, {"1000", "", "2500", "300"});
    const RequestFileContent crlf = BuildRequestFile(set);
    const RequestFileContent unbroken = BuildRequestFile(set, LineBreaks::Omitted);
    // The expected bytes come from the file with breaks, so the two forms may differ in the breaks
    // and in nothing else.
    std::string stripped;
    for (const std::string& r : records(crlf.bytes))
        stripped += r;
    EXPECT_EQ(unbroken.bytes, stripped);
    EXPECT_EQ(unbroken.bytes.size(), 6 * 120u);
    EXPECT_EQ(unbroken.bytes.find_first_of("\r\n\x1A"), std::string::npos);
    EXPECT_EQ(unbroken.count, 3);
    EXPECT_EQ(unbroken.amount, 3800);

    // The form with breaks is decoded as the yardstick for the other one: rows, totals and
    // requester name must come out equal.
    const ResultFile a = DecodeResultFile(crlf.bytes);
    const ResultFile b = DecodeResultFile(unbroken.bytes);
    EXPECT_EQ(b.problem, ResultProblem::None);
    ASSERT_EQ(b.RowCount(), 3u);
    ASSERT_EQ(a.RowCount(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(b.Record(i), a.Record(i)) << i;
    // Both group counts are fatal checks because groups[0] is read right after them.
    ASSERT_EQ(a.GroupCount(), 1u);
    ASSERT_EQ(b.GroupCount(), 1u);
    EXPECT_EQ(b.groups[0].totals, a.groups[0].totals);
    EXPECT_EQ(b.groups[0].header.IraiName, a.groups[0].header.IraiName);
}

TEST(RequestFile, OnlyPayableRowsAreWrittenInGridOrder)
{
    TransferDataSet set;
    // Only "700" is a positive whole number. Zero, empty, negative and non-numeric amounts are
    // passed over without refusing the file, which leaves one data record and four records in all.
    FillRequestSet(set, {"0", "700", "", "-5", "abc"});
    const std::vector<std::string> r = records(BuildRequestFile(set).bytes);
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[1][0], '2');
    // Account 1000002 belongs to grid row 2, which proves that the record was taken from that row
    // and not merely from the first one.
    EXPECT_EQ(field(r[1], 44, 50), "1000002");
    EXPECT_EQ(field(r[1], 81, 90), "0000000700");
    EXPECT_EQ(field(r[2], 1, 19), "8000001000000000700");
}

TEST(RequestFile, FieldsTakeTheirValuesAlignedAsTheBankExpects)
{
    // change alters a set that is otherwise good; from and to are positions in the record, counted
    // from 1, with both ends included.
    struct Case {
        const char* name;
        std::function<void(TransferDataSet&)> change;
        std::size_t record; // 0 header, 1 first data record
        std::size_t from, to;
        std::string expected;
    };
    const std::string twelve = sj(u"ﾔﾏﾀﾞ ｼﾖｳｶｲ(ｶ");
    // Half-width kana take one byte each in Shift-JIS and a voicing mark is a byte of its own. The
    // cases below count on exactly 12 bytes.
    EXPECT_EQ(twelve.size(), 12u);
    // The requester name is 40 wide: 12 bytes at 15-26, then 28 blanks up to 54, and the "0" at 55
    // is already the month. A customer number of digits alone is filled with zeros on the left
    // ("12345" gets fifteen), one with letters keeps its look and gets blanks on the right, and an
    // empty one stays blank instead of turning into twenty zeros. The largest 32-bit amount has
    // ten digits and just fills its field.
    const Case cases[] = {
        {"company account その他 is 9",
         [](TransferDataSet& s) { s.HeaderStrColGrid.SetCell(hcShubetsu, 1, sj(u"その他")); }, 0, 96, 96, "9"},
        {"company account 当座 is 2",
         [](TransferDataSet& s) { s.HeaderStrColGrid.SetCell(hcShubetsu, 1, sj(u"当座")); }, 0, 96, 96, "2"},
        {"customer 従業員預り is 4",
         [](TransferDataSet& s) { s.DataStrColGrid.SetCell(dcShubetsu, 1, sj(u"従業員預り")); }, 1, 43, 43, "4"},
        {"customer 納税準備 is 3", [](TransferDataSet& s) { s.DataStrColGrid.SetCell(dcShubetsu, 1, sj(u"納税準備")); },
         1, 43, 43, "3"},
        {"customer その他 is 9", [](TransferDataSet& s) { s.DataStrColGrid.SetCell(dcShubetsu, 1, sj(u"その他")); }, 1,
         43, 43, "9"},
        {"requester name of 12 fills 15-26", [&](TransferDataSet& s) { s.IraiName = twelve; }, 0, 15, 26, twelve},
        {"requester name padded to 54", [&](TransferDataSet& s) { s.IraiName = twelve; }, 0, 27, 55,
         std::string(28, ' ') + "0"},
        {"short requester code zero-padded", [](TransferDataSet& s) { s.IraiCode = "42"; }, 0, 5, 14, "0000000042"},
        {"month and day two digits",
         [](TransferDataSet& s) {
             // Month and day are filled to two digits each, so "1" and "5" read 0105; unfilled
             // they would shift everything after them.
             s.MonthText = "1";
             s.DayText = "5";
         },
         0, 55, 58, "0105"},
        {"header branch code as it is", [](TransferDataSet& s) { s.HeaderStrColGrid.SetCell(hcShitenCode, 1, "7"); }, 0,
         78, 80, "007"},
        {"short account zero-padded", [](TransferDataSet& s) { s.DataStrColGrid.SetCell(dcAccount, 1, "123"); }, 1, 44,
         50, "0000123"},
        {"customer number of digits right-aligned with zeros",
         [](TransferDataSet& s) { s.DataStrColGrid.SetCell(dcCustomNo, 1, "12345"); }, 1, 92, 111,
         "00000000000000012345"},
        {"customer number with letters left-aligned as it stands",
         [](TransferDataSet& s) { s.DataStrColGrid.SetCell(dcCustomNo, 1, "AB0012"); }, 1, 92, 111,
         "AB0012" + std::string(14, ' ')},
        {"customer number of twenty digits",
         [](TransferDataSet& s) { s.DataStrColGrid.SetCell(dcCustomNo, 1, "12345678901234567890"); }, 1, 92, 111,
         "12345678901234567890"},
        {"empty customer number stays spaces", [](TransferDataSet& s) { s.DataStrColGrid.SetCell(dcCustomNo, 1, ""); },
         1, 92, 111, std::string(20, ' ')},
        {"new-customer indicator and result code 0", [](TransferDataSet&) {}, 1, 91, 91, "0"},
        {"request result code 0", [](TransferDataSet&) {}, 1, 112, 112, "0"},
        {"data filler 39-42", [](TransferDataSet&) {}, 1, 39, 42, "    "},
        {"amount from the parsed number", [](TransferDataSet& s) { s.DataStrColGrid.SetCell(dcSeikyuu, 1, "0012"); }, 1,
         81, 90, "0000000012"},
        {"largest 32-bit amount", [](TransferDataSet& s) { s.DataStrColGrid.SetCell(dcSeikyuu, 1, "2147483647"); }, 1,
         81, 90, "2147483647"},
        {"depositor name of 30",
         [](TransferDataSet& s) { s.DataStrColGrid.SetCell(dcAccountName, 1, std::string(30, 'A')); }, 1, 51, 80,
         std::string(30, 'A')},
    };
    for (const Case& c : cases) {
        // A fresh set for each case, so one change cannot hide or cause the outcome of the next.
        TransferDataSet set;
        FillRequestSet(set, {"1000"});
        c.change(set);
        const std::vector<std::string> r = records(BuildRequestFile(set).bytes);
        ASSERT_EQ(r.size(), 4u) << c.name;
        EXPECT_EQ(field(r[c.record], c.from, c.to), c.expected) << c.name;
    }
}

// The bank's own check of a data record finds what it should: the fixture's
// record passes it, each of these changes fails it.
TEST(RequestFile, TheBanksRecordCheckRefusesWhatABankRefuses)
{
    TransferDataSet set;
    FillRequestSet(set, {"1000"});
    const std::string good = records(BuildRequestFile(set).bytes).at(1);
    // The unchanged record has to pass first; otherwise a refusal further down would prove nothing
    // about the change made.
    ASSERT_TRUE(kelbrin::test::BankDataRecordProblems(good).empty());
    struct Case {
        const char* name;
        std::size_t at; // 1-based
        std::string bytes;
    };
    // Each text overwrites as many bytes as it is long, from its position on, so the record keeps
    // its 120 bytes and fails for its content and not for its length.
    const Case cases[] = {
        {"letter in the bank code", 2, "A"},
        {"lower case in the bank name", 6, "a"},
        {"filler not blank", 40, "X"},
        {"account type 5", 43, "5"},
        {"account number with a blank", 50, " "},
        {"amount zero", 81, "0000000000"},
        {"result code of an answer", 112, "1"},
        {"Japan Post Bank branch xx8 with 当座", 2, "9900"},
    };
    for (const Case& c : cases) {
        std::string bad = good;
        bad.replace(c.at - 1, c.bytes.size(), c.bytes);
        // This case needs three fields at once: bank code 9900 from the table, branch 018 and
        // account type 2. It is found by the start of its name, so renaming it would drop the last
        // two. The offsets here count from 0: 20 and 42 are positions 21 and 43.
        if (std::string_view(c.name).starts_with("Japan"))
            bad.replace(20, 3, "018").replace(42, 1, "2");
        EXPECT_FALSE(kelbrin::test::BankDataRecordProblems(bad).empty()) << c.name;
    }
}

TEST(RequestFile, TrailerCountsWhatWasWrittenEvenWhenTheTotalsAreStale)
{
    TransferDataSet set;
    FillRequestSet(set, {"100", "200"});
    // The set's own totals still say 100 + 200 = 300. The trailer must say 400, the sum of the
    // records really written.
    set.DataStrColGrid.SetCell(dcSeikyuu, 2, "300"); // totals not recomputed
    const std::vector<std::string> r = records(BuildRequestFile(set).bytes);
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(field(r[3], 2, 19), "000002000000000400");
    // With the 19 bytes before them, these 36 zeros and 65 blanks fill the trailer's 120.
    EXPECT_EQ(field(r[3], 20, 55), std::string(36, '0'));
    EXPECT_EQ(field(r[3], 56, 120), std::string(65, ' '));
}

TEST(RequestFile, AValueThatDoesNotFitRefusesTheWholeFile)
{
    // step is the output step that the refusal must name, which tells a wrong company value from a
    // wrong detail row, file name or month.
    struct Case {
        const char* name;
        std::function<void(TransferDataSet&)> change;
        int step;
    };
    // The length cases go one past the limit: 41 for a name of 40, 11 for a code of 10, 31 for 30,
    // 5 for 4 and 21 for 20. 納税準備 is good for a customer but not for the company's own account.
    const Case cases[] = {
        {"requester name of 41", [](TransferDataSet& s) { s.IraiName = std::string(41, 'A'); }, osCompanyValue},
        {"requester code of 11", [](TransferDataSet& s) { s.IraiCode = "12345678901"; }, osCompanyValue},
        {"company account 納税準備",
         [](TransferDataSet& s) { s.HeaderStrColGrid.SetCell(hcShubetsu, 1, sj(u"納税準備")); }, osCompanyValue},
        {"bad floppy file name", [](TransferDataSet& s) { s.HeaderStrColGrid.SetCell(hcFileName, 1, "FD"); },
         osFileName},
        {"depositor name of 31",
         [](TransferDataSet& s) { s.DataStrColGrid.SetCell(dcAccountName, 1, std::string(31, 'A')); }, osDetailValue},
        {"lower-case depositor name", [](TransferDataSet& s) { s.DataStrColGrid.SetCell(dcAccountName, 1, "yamada"); },
         osDetailValue},
        {"bank code of 5", [](TransferDataSet& s) { s.DataStrColGrid.SetCell(dcBankCode, 1, "12345"); }, osDetailValue},
        {"unknown account type", [](TransferDataSet& s) { s.DataStrColGrid.SetCell(dcShubetsu, 1, sj(u"貯蓄")); },
         osDetailValue},
        {"customer number of 21",
         [](TransferDataSet& s) { s.DataStrColGrid.SetCell(dcCustomNo, 1, std::string(21, '1')); }, osDetailValue},
        {"month missing", [](TransferDataSet& s) { s.MonthText.clear(); }, osMonth},
    };
    for (const Case& c : cases) {
        TransferDataSet set;
        // Two payable rows, and the detail cases spoil only the first: the good second row must
        // not be written alone.
        FillRequestSet(set, {"1000", "2000"});
        c.change(set);
        const RequestFileContent file = BuildRequestFile(set);
        // Fatal, because refused is dereferenced in the next lines.
        ASSERT_TRUE(file.refused) << c.name << ": written";
        EXPECT_EQ(file.refused->step, c.step) << c.name;
        // The build gives the same words as the check made ahead of it, so the user reads one
        // message whichever of them finds the problem.
        EXPECT_EQ(file.refused->message, CheckForOutput(set)->message) << c.name;
        // A refusal carries no partial result: bytes, count and amount are all empty or zero.
        EXPECT_TRUE(file.bytes.empty()) << c.name;
        EXPECT_EQ(file.count, 0) << c.name;
        EXPECT_EQ(file.amount, 0) << c.name;
    }
}

// The new-customer code (position 91) from the set's 新規 column: "1" for
// 新規, "2" for 変更, "0" for その他 and for any other text, byte for byte,
// through both writers (checked whole, and in parts for the floppy), each
// record one a bank takes.
TEST(RequestFile, TheNewCustomerCodeComesFromTheNewColumn)
{
    TransferDataSet set;
    FillRequestSet(set, {"1000", "2000", "3000", "4000", "5000"});
    TStrColGrid& d = set.DataStrColGrid;
    d.SetCell(dcShinki, 1, sj(u"新規"));
    d.SetCell(dcShinki, 2, sj(u"変更"));
    d.SetCell(dcShinki, 3, sj(u"その他"));
    d.SetCell(dcShinki, 4, "");
    // The trailing blank makes it a different text. The match is exact, with no trimming, so the
    // row gets "0".
    d.SetCell(dcShinki, 5, sj(u"新規 ")); // not the list's text
    const std::string expected[] = {
        sj(u"20001ﾐｽﾞﾎ           001ﾄｳｷﾖｳ              11000001ﾔﾏﾀﾞ ﾀﾛｳ                      00000010001000000000000000000010        "),
        sj(u"20001ﾐｽﾞﾎ           001ﾄｳｷﾖｳ              11000002ﾔﾏﾀﾞ ﾀﾛｳ                      00000020002000000000000000000020        "),
        sj(u"20001ﾐｽﾞﾎ           001ﾄｳｷﾖｳ              11000003ﾔﾏﾀﾞ ﾀﾛｳ                      00000030000000000000000000000030        "),
        sj(u"20001ﾐｽﾞﾎ           001ﾄｳｷﾖｳ              11000004ﾔﾏﾀﾞ ﾀﾛｳ                      00000040000000000000000000000040        "),
        sj(u"20001ﾐｽﾞﾎ           001ﾄｳｷﾖｳ              11000005ﾔﾏﾀﾞ ﾀﾛｳ                      00000050000000000000000000000050        "),
    };
    std::string streamed;
    // The parts are gathered by copying them into one string, and returning true reports each as
    // taken.
    ASSERT_TRUE(WriteCheckedRequestFile(set, LineBreaks::CrLf, [&](std::string_view part) {
        streamed.append(part);
        return true;
    }));
    // The same checks run on the file built whole and on the one joined from parts, so the two
    // writers cannot drift apart unnoticed.
    for (const std::string& bytes : {BuildRequestFile(set).bytes, streamed}) {
        const std::vector<std::string> r = records(bytes);
        ASSERT_EQ(r.size(), 8u);
        // Row i stands in record i + 1, behind the header; five rows make eight records.
        for (std::size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(r[i + 1], expected[i]) << "row " << i + 1;
            // Indexes the literal: rows 1 to 5 expect 1, 2, 0, 0, 0 at offset 90, which is
            // position 91. The whole record is compared above; this names the byte that matters.
            EXPECT_EQ(r[i + 1][90], "12000"[i]) << "row " << i + 1;
            const std::vector<std::string> problems = kelbrin::test::BankDataRecordProblems(r[i + 1]);
            EXPECT_TRUE(problems.empty()) << "row " << i + 1 << ": " << problems.front();
        }
    }
}
