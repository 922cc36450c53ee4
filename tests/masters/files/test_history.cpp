// The history of results: its file format, the refusal of a damaged file,
// recording a result once, one customer's results and the previous failure.
#include "masters/files/history.h"

#include "foundation/datafile.h"
#include "foundation/sjis.h"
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

std::string sj(const char* utf8) { return sjis::fromUnicode(QString::fromUtf8(utf8)); }

HistoryRecord rec(const char* date, const char* customNo, const char* amount, const char* result,
                  const char* account = "1234567", const char* irai = "1234567890")
{
    HistoryRecord r;
    r.Date = date;
    r.IraiCode = irai;
    r.CustomNo = customNo;
    r.AccountName = sj("ﾔﾏﾀﾞ ﾀﾛｳ");
    r.Amount = amount;
    r.Result = result;
    r.BankCode = "0009";
    r.ShitenCode = "001";
    r.Account = account;
    return r;
}

const std::string kTitle = B("KELBRIN HISTORY\r\n1\r\n\0");

class HistoryFile : public ::testing::Test {
protected:
    TempDir dir;
    kelbrin::test::ExecutablePathGuard exe{dir.file("Tovane")};
};

} // namespace

TEST(History, OneRecordIsItsNineFieldsInTheRecordFormat)
{
    const std::string bytes = HistoryBytes({rec("20270105", "C1", "5000", "1")});
    EXPECT_EQ(bytes, kTitle + "20270105\r\n1234567890\r\nC1\r\n" + sj("ﾔﾏﾀﾞ ﾀﾛｳ") +
                         B("\r\n5000\r\n1\r\n0009\r\n001\r\n1234567\r\n\0"));
    EXPECT_EQ(ParseHistory(bytes), std::vector<HistoryRecord>{rec("20270105", "C1", "5000", "1")});
    EXPECT_TRUE(ParseHistory("").empty());
    EXPECT_TRUE(ParseHistory(kTitle).empty());
}

TEST(History, ADamagedFileIsRefusedNamingTheRecord)
{
    const std::string good = HistoryBytes({rec("20270105", "C1", "5000", "1")});
    const std::string goodRecord = good.substr(kTitle.size());
    struct Case {
        const char* name;
        std::string bytes;
        const char* message; // the start of what is said
    } cases[] = {
        {"not a history file", B("KELBRIN HOLIDAYS\r\n1\r\n\0"),
         "1番目のレコード: Kelbrinの履歴ファイルではありません"},
        {"a later layout", B("KELBRIN HISTORY\r\n2\r\n\0"), "1番目のレコード: この版では読めない形式です"},
        {"cut short", good.substr(0, good.size() - 3), "2番目のレコード: 途中で切れています"},
        {"a field missing", kTitle + B("20270105\r\n1\r\nC\r\nN\r\n5\r\n1\r\n0009\r\n001\r\n\0"),
         "2番目のレコード: 項目の数が8です"},
        {"a field too many", kTitle + B("20270105\r\n1\r\nC\r\nN\r\n5\r\n1\r\n0009\r\n001\r\n1\r\nX\r\n\0"),
         "2番目のレコード: 項目の数が10です"},
        {"no line end after the last field", kTitle + B("20270105\r\n1\r\nC\r\nN\r\n5\r\n1\r\n0009\r\n001\r\n1\0"),
         "2番目のレコード: 最後の項目に改行がありません"},
        {"no such day", kTitle + goodRecord + B("20270230\r\n1\r\nC\r\nN\r\n5\r\n1\r\n0009\r\n001\r\n1\r\n\0"),
         "3番目のレコード: 引落日が正しくありません"},
        {"a day not of digits", kTitle + B("2027-1-5\r\n1\r\nC\r\nN\r\n5\r\n1\r\n0009\r\n001\r\n1\r\n\0"),
         "2番目のレコード: 引落日が正しくありません"},
        {"two result codes", kTitle + B("20270105\r\n1\r\nC\r\nN\r\n5\r\n12\r\n0009\r\n001\r\n1\r\n\0"),
         "2番目のレコード: 結果ｺｰﾄﾞが正しくありません"},
        {"an empty result code", kTitle + B("20270105\r\n1\r\nC\r\nN\r\n5\r\n\r\n0009\r\n001\r\n1\r\n\0"),
         "2番目のレコード: 結果ｺｰﾄﾞが正しくありません"},
        {"an amount with a letter", kTitle + B("20270105\r\n1\r\nC\r\nN\r\n5O\r\n1\r\n0009\r\n001\r\n1\r\n\0"),
         "2番目のレコード: 金額が正しくありません"},
        {"an empty amount", kTitle + B("20270105\r\n1\r\nC\r\nN\r\n\r\n1\r\n0009\r\n001\r\n1\r\n\0"),
         "2番目のレコード: 金額が正しくありません"},
    };
    for (const Case& c : cases) {
        try {
            ParseHistory(c.bytes);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const EHistoryFileError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << c.name << ": " << e.what();
        }
    }
}

TEST(History, ARecordReadsTheSameWhereverItStandsInTheFile)
{
    // Each record after the title and one good record whose name is made
    // longer byte by byte, so that its bytes fall on every place of the
    // blocks the reader looks at: a damaged record is named wherever it
    // stands, and one whose fields end otherwise than in CR LF reads as the
    // same record. A good record follows it.
    HistoryRecord expected;
    expected.Date = "20270105";
    expected.IraiCode = "1";
    expected.CustomNo = "C";
    expected.AccountName = "N";
    expected.Amount = "5";
    expected.Result = "1";
    expected.BankCode = "0009";
    expected.ShitenCode = "001";
    expected.Account = "1";
    struct Case {
        const char* name;
        std::string record;
        const char* message; // null: read as `expected`
    } cases[] = {
        {"CR LF", B("20270105\r\n1\r\nC\r\nN\r\n5\r\n1\r\n0009\r\n001\r\n1\r\n\0"), nullptr},
        {"LF alone", B("20270105\n1\nC\nN\n5\n1\n0009\n001\n1\n\0"), nullptr},
        {"CR alone", B("20270105\r1\rC\rN\r5\r1\r0009\r001\r1\r\0"), nullptr},
        {"mixed", B("20270105\r1\nC\r\nN\r5\n1\r\n0009\r001\n1\r\0"), nullptr},
        {"one CR alone among CR LFs", B("20270105\r1\r\nC\r\nN\r\n5\r\n1\r\n0009\r\n001\r\n1\r\n\0"), nullptr},
        {"one LF alone among CR LFs", B("20270105\r\n1\r\nC\nD\r\nN\r\n5\r\n1\r\n0009\r\n001\r\n1\r\n\0"),
         "項目の数が10です"},
        {"a field missing", B("20270105\r\n1\r\nC\r\nN\r\n5\r\n1\r\n0009\r\n001\r\n\0"), "項目の数が8です"},
        {"an empty field made by CR, CR LF", B("20270105\r\r\n1\r\nC\r\nN\r\n5\r\n1\r\n0009\r\n001\r\n1\r\n\0"),
         "項目の数が10です"},
        {"an empty field made by LF, CR", B("20270105\r\n1\r\nC\r\nN\r\n5\r\n1\r\n0009\r\n001\r\n1\n\r\0"),
         "項目の数が10です"},
        {"two fields too many", B("20270105\r\n1\r\nC\r\nN\r\n5\r\n1\r\n0009\r\n001\r\n1\r\nX\r\nY\r\n\0"),
         "項目が多すぎます"},
        {"no line end after the last field", B("20270105\r\n1\r\nC\r\nN\r\n5\r\n1\r\n0009\r\n001\r\n1\0"),
         "最後の項目に改行がありません"},
        {"a tenth field without a line end", B("20270105\r\n1\r\nC\r\nN\r\n5\r\n1\r\n0009\r\n001\r\n1\r\nX\0"),
         "最後の項目に改行がありません"},
        {"an empty record", B("\0"), "項目の数が0です"},
        {"no such day", B("20270229\r\n1\r\nC\r\nN\r\n5\r\n1\r\n0009\r\n001\r\n1\r\n\0"), "引落日が正しくありません"},
        {"a day with a colon", B("2027010:\r\n1\r\nC\r\nN\r\n5\r\n1\r\n0009\r\n001\r\n1\r\n\0"),
         "引落日が正しくありません"},
        {"a day of seven digits", B("2027015\r\n1\r\nC\r\nN\r\n5\r\n1\r\n0009\r\n001\r\n1\r\n\0"),
         "引落日が正しくありません"},
        {"a result code of a space", B("20270105\r\n1\r\nC\r\nN\r\n5\r\n \r\n0009\r\n001\r\n1\r\n\0"),
         "結果ｺｰﾄﾞが正しくありません"},
        {"an amount of eleven digits", B("20270105\r\n1\r\nC\r\nN\r\n12345678901\r\n1\r\n0009\r\n001\r\n1\r\n\0"),
         "金額が正しくありません"},
        {"an amount with a slash", B("20270105\r\n1\r\nC\r\nN\r\n5/\r\n1\r\n0009\r\n001\r\n1\r\n\0"),
         "金額が正しくありません"},
        {"cut short", B("20270105\r\n1\r\nC\r\nN\r\n5\r\n1\r\n0009\r\n001\r\n1\r"), "途中で切れています"},
    };
    const HistoryRecord after = rec("20270205", "C2", "3000", "0");
    for (const Case& c : cases)
        for (std::size_t length = 0; length <= 130; ++length) {
            HistoryRecord before = rec("20270105", "C1", "5000", "1");
            before.AccountName = std::string(length, 'A');
            const bool cut = std::string_view(c.name) == "cut short";
            const std::string bytes =
                HistoryBytes({before}) + c.record + (cut ? "" : HistoryBytes({after}).substr(kTitle.size()));
            const std::string where = std::string(c.name) + " after a name of " + std::to_string(length) + " bytes";
            try {
                const std::vector<HistoryRecord> records = ParseHistory(bytes);
                if (c.message)
                    ADD_FAILURE() << where << ": accepted";
                else
                    EXPECT_EQ(records, (std::vector<HistoryRecord>{before, expected, after})) << where;
            } catch (const EHistoryFileError& e) {
                if (!c.message)
                    ADD_FAILURE() << where << ": refused: " << e.what();
                else
                    EXPECT_EQ(std::string(e.what()).rfind(std::string("3番目のレコード: ") + c.message, 0), 0u)
                        << where << ": " << e.what();
            }
        }
}

TEST(History, ACustomersResultsAreFoundByNumberOrWithoutOneByTheAccountNewestFirst)
{
    std::vector<HistoryRecord> all = {
        rec("20270105", "C1", "5000", "1"),          rec("20270105", "C2", "3000", "0", "7654321"),
        rec("20270105", "", "1200", "2", "1111111"), rec("20270205", "C1", "5000", "0"),
        rec("20261205", "C1", "4000", "0"),          rec("20270120", "C1", "5000", "1"), // the re-debit of January
        rec("20270205", "", "1200", "0", "1111111"),
    };
    const std::string bytes = HistoryBytes(all);
    const auto dates = [](const std::vector<HistoryRecord>& rs) {
        std::vector<std::string> d;
        for (const auto& r : rs)
            d.push_back(r.Date + "/" + r.Amount + "/" + r.Result);
        return d;
    };
    EXPECT_EQ(dates(CustomerHistory(bytes, {"C1", "", "", ""})),
              (std::vector<std::string>{"20270205/5000/0", "20270120/5000/1", "20270105/5000/1", "20261205/4000/0"}));
    // Without a number: bank, branch and account.
    EXPECT_EQ(dates(CustomerHistory(bytes, {"", "0009", "001", "1111111"})),
              (std::vector<std::string>{"20270205/1200/0", "20270105/1200/2"}));
    // A number matches the number only, even over the same account.
    EXPECT_TRUE(CustomerHistory(bytes, {"C9", "0009", "001", "1234567"}).empty());
    // A customer with nothing to find him by has no history, and the whole
    // file is checked all the same.
    EXPECT_TRUE(CustomerHistory(bytes, {"", "0009", "", ""}).empty());
    EXPECT_THROW(CustomerHistory(bytes + "x", {"", "", "", ""}), EHistoryFileError);
}

TEST(History, TheSameResultRecordedTwiceIsRecognised)
{
    const std::vector<HistoryRecord> january = {rec("20270105", "C1", "5000", "1"),
                                                rec("20270105", "C2", "3000", "0", "7654321")};
    std::string first;
    EXPECT_EQ(AddToHistory("", january, first).added, 2u);
    EXPECT_EQ(first, HistoryBytes(january));

    std::string second;
    const HistoryRecording again = AddToHistory(first, january, second);
    EXPECT_TRUE(again.alreadyRecorded);
    EXPECT_TRUE(second.empty());

    struct Case {
        const char* name;
        std::vector<HistoryRecord> result;
        bool already;
    } cases[] = {
        {"one row of it", {january[1]}, true},
        {"the rows in another order", {january[1], january[0]}, true},
        {"another day", {rec("20270120", "C1", "5000", "1")}, false},
        {"another requester", {rec("20270105", "C1", "5000", "1", "1234567", "9999999999")}, false},
        {"a row more", {january[0], january[1], rec("20270105", "C3", "100", "0")}, false},
        {"a row twice", {january[0], january[0]}, false},
        {"another result code", {rec("20270105", "C1", "5000", "2")}, false},
    };
    for (const Case& c : cases) {
        std::string out;
        const HistoryRecording r = AddToHistory(first, c.result, out);
        EXPECT_EQ(r.alreadyRecorded, c.already) << c.name;
        if (!c.already) {
            EXPECT_EQ(r.added, c.result.size()) << c.name;
            EXPECT_EQ(out, first + HistoryBytes(c.result).substr(kTitle.size())) << c.name;
        }
    }
}

TEST(History, APreviousFailureIsTheLastRecordedDayBeforeTheResult)
{
    const std::string bytes = HistoryBytes({
        rec("20261205", "C1", "5000", "1"), rec("20270105", "C1", "5000", "1"), // failed twice
        rec("20261205", "C2", "5000", "1"), rec("20270105", "C2", "5000", "0"), // paid last time
        rec("20270105", "", "5000", "3", "1111111"),                            // no number, failed
        rec("20270205", "C4", "5000", "1"),                                     // only on the day itself
        rec("20270105", "C5", "5000", "0"), rec("20270105", "C5", "700", "4"),  // one of two failed
    });
    const std::vector<HistoryCustomer> customers = {
        {"C1", "", "", ""}, {"C2", "", "", ""}, {"", "0009", "001", "1111111"}, {"C4", "", "", ""}, {"C5", "", "", ""},
        {"C6", "", "", ""}, {"", "", "", ""}};
    EXPECT_EQ(FailedPreviously(bytes, customers, "20270205"),
              (std::vector<bool>{true, false, true, false, true, false, false}));
    // Before the January results only December counts.
    EXPECT_EQ(FailedPreviously(bytes, customers, "20270105"),
              (std::vector<bool>{true, true, false, false, false, false, false}));
}

TEST(History, TheCsvHasTitlesAndOneRowPerRecord)
{
    const std::string csv =
        HistoryCsv({rec("20270105", "C1", "5000", "1"), rec("20270205", "C1", "5000", "0")}, CsvEncoding::Utf8);
    EXPECT_EQ(csv, "引落日,依頼人ｺｰﾄﾞ,顧客番号,預金者名,ご請求金額,結果ｺｰﾄﾞ,振替結果,銀行ｺｰﾄﾞ,支店ｺｰﾄﾞ,口座番号\r\n"
                   "2027/01/05,1234567890,C1,ﾔﾏﾀﾞ ﾀﾛｳ,5000,1,資金不足,0009,001,1234567\r\n"
                   "2027/02/05,1234567890,C1,ﾔﾏﾀﾞ ﾀﾛｳ,5000,0,振替済,0009,001,1234567\r\n");
}

TEST_F(HistoryFile, RecordingWritesTheFileBesideTheProgramAndReadsItBack)
{
    EXPECT_EQ(HistoryFilePath(), dir.file("History.dat"));
    EXPECT_TRUE(LoadHistory().empty()); // none yet
    const std::vector<HistoryRecord> january = {rec("20270105", "C1", "5000", "1")};
    EXPECT_EQ(RecordHistory(january).added, 1u);
    EXPECT_EQ(readBytes(dir.file("History.dat")), HistoryBytes(january));
    EXPECT_TRUE(RecordHistory(january).alreadyRecorded);
    EXPECT_EQ(readBytes(dir.file("History.dat")), HistoryBytes(january));
    EXPECT_EQ(LoadCustomerHistory({"C1", "", "", ""}), january);
    EXPECT_EQ(LoadHistory(), january);
}

TEST_F(HistoryFile, AFileThatCannotBeReadOrIsDamagedIsNeverWrittenOver)
{
    const std::vector<HistoryRecord> january = {rec("20270105", "C1", "5000", "1")};
    const std::string path = dir.file("History.dat");

    // Damaged: the error names the file and the record; the bytes stay.
    const std::string damaged = HistoryBytes(january) + "20270105\r\n";
    writeBytes(path, damaged);
    try {
        RecordHistory({rec("20270205", "C1", "5000", "0")});
        ADD_FAILURE() << "a damaged file was recorded into";
    } catch (const EHistoryFileError& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("3番目のレコード"), std::string::npos) << e.what();
    }
    EXPECT_EQ(readBytes(path), damaged);
    EXPECT_THROW(LoadCustomerHistory({"C1", "", "", ""}), EHistoryFileError);
    try {
        LoadHistory();
        ADD_FAILURE() << "a damaged file was read whole";
    } catch (const EHistoryFileError& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }

    // A folder where the file should be: cannot be read, nothing replaces it.
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    EXPECT_THROW(RecordHistory(january), EInOutError);
    EXPECT_THROW(LoadHistory(), EInOutError);
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

TEST_F(HistoryFile, AWriteThatFailsPartWayLeavesTheFileAsItWas)
{
    const std::string path = dir.file("History.dat");
    const std::vector<HistoryRecord> january = {rec("20270105", "C1", "5000", "1")};
    ASSERT_EQ(RecordHistory(january).added, 1u);
    std::vector<HistoryRecord> february;
    for (int i = 0; i < 200; ++i)
        february.push_back(rec("20270205", ("C" + std::to_string(i)).c_str(), "5000", "0"));
    {
        kelbrin::test::FileSizeLimitGuard limit(1000);
        EXPECT_THROW(RecordHistory(february), EInOutError);
    }
    EXPECT_EQ(readBytes(path), HistoryBytes(january));
}

TEST(History, ACustomerNumberOfDigitsMatchesWithTheZerosTheBankFileAdds)
{
    const std::string bytes =
        HistoryBytes({rec("20270105", "00000000000000000012", "5000", "1"), rec("20270205", "12", "5000", "0"),
                      rec("20270305", "A12", "5000", "0"), rec("20270405", "0", "5000", "0")});
    EXPECT_EQ(CustomerHistory(bytes, {"0012", "", "", ""}).size(), 2u);
    EXPECT_EQ(CustomerHistory(bytes, {"A12", "", "", ""}).size(), 1u);
    EXPECT_EQ(CustomerHistory(bytes, {"000", "", "", ""}).size(), 1u);
    EXPECT_EQ(FailedPreviously(bytes, {{"012", "", "", ""}}, "20270205"), std::vector<bool>{true});
}

TEST(History, AResultIsRecognisedWhateverLineEndsTheFileHasAfterItsFields)
{
    // Found by the fuzzer: a file whose fields end in LF alone.
    const std::string lfOnly = B("KELBRIN HISTORY\n1\n\00020270105\n1\nC1\nN\n5000\n1\n0009\n001\n1\n\0");
    const std::vector<HistoryRecord> records = ParseHistory(lfOnly);
    ASSERT_EQ(records.size(), 1u);
    std::string out;
    EXPECT_TRUE(AddToHistory(lfOnly, records, out).alreadyRecorded);
}
