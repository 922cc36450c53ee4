// The customer master as CSV: what export writes, what import takes, and the
// list of errors that refuses a file.
#include "masters/files/customercsv.h"
#include "masters/files/masterfiles.h"
#include "foundation/datafile.h"
#include "foundation/sjis.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace kelbrin;

namespace {

std::string sj(const QString& s) { return sjis::fromUnicode(s); }
std::string sj(const char16_t* s) { return sjis::fromUnicode(QString::fromUtf16(s)); }

const char16_t* const kTitles =
    u"ﾃﾞｰﾀ番号,顧客番号,預金者名,預金種目,口座番号,ご請求額,銀行名,銀行ｺｰﾄﾞ,支店名,支店ｺｰﾄﾞ,"
    u"ｸﾞﾙｰﾌﾟ#1,ｸﾞﾙｰﾌﾟ#2,ｸﾞﾙｰﾌﾟ#3,ｸﾞﾙｰﾌﾟ#4,ｸﾞﾙｰﾌﾟ#5,ｸﾞﾙｰﾌﾟ#6,ｸﾞﾙｰﾌﾟ#7,"
    u"ｸﾞﾙｰﾌﾟ#8,ｸﾞﾙｰﾌﾟ#9,ｸﾞﾙｰﾌﾟ#10\r\n";
// What the export writes: the twenty and the customer's facts after them.
const char16_t* const kExportTitles =
    u"ﾃﾞｰﾀ番号,顧客番号,預金者名,預金種目,口座番号,ご請求額,銀行名,銀行ｺｰﾄﾞ,支店名,支店ｺｰﾄﾞ,"
    u"ｸﾞﾙｰﾌﾟ#1,ｸﾞﾙｰﾌﾟ#2,ｸﾞﾙｰﾌﾟ#3,ｸﾞﾙｰﾌﾟ#4,ｸﾞﾙｰﾌﾟ#5,ｸﾞﾙｰﾌﾟ#6,ｸﾞﾙｰﾌﾟ#7,"
    u"ｸﾞﾙｰﾌﾟ#8,ｸﾞﾙｰﾌﾟ#9,ｸﾞﾙｰﾌﾟ#10,停止,停止メモ,請求月,要確認ｺｰﾄﾞ,要確認日,前月繰越,繰越日\r\n";

CustomerRecord customer(const char16_t* name, const char* no, std::initializer_list<int> groups = {})
{
    CustomerRecord c;
    c.CustomNo = no;
    c.AccountName = sj(name);
    c.Shubetsu = sj(u"普通");
    c.Account = "1234567";
    c.Seikyuu = "5000";
    c.Bank = sj(u"ﾐﾂﾋﾞｼ");
    c.BankCode = "0005";
    c.Shiten = sj(u"ｼﾝｼﾞﾕｸ");
    c.ShitenCode = "123";
    for (int n : groups)
        c.SetMember(n, true);
    return c;
}

std::string CsvOf(const std::vector<CustomerRecord>& customers)
{
    return CustomerCsvText(customers.size(), [&](std::size_t row, std::vector<std::string_view>& f) {
        static thread_local std::vector<std::string> held;
        held = customers[row - 1].ToFields();
        held[ufDataNo] = "#" + std::to_string(row);
        f.assign(held.begin(), held.end());
    });
}

// A data row of the CSV from its twenty fields written out (UTF-16 text).
std::string Row(const char16_t* text) { return sj(QString::fromUtf16(text) + QStringLiteral("\r\n")); }
const char16_t* const kGoodRow = u"#1,A1,ﾔﾏﾀﾞ ﾀﾛｳ,普通,1234567,5000,ﾐﾂﾋﾞｼ,0005,ｼﾝｼﾞﾕｸ,123,1,,,,,,,,,1";

QStringList ProblemTexts(const CustomerCsvImport& import)
{
    QStringList out;
    for (const CustomerCsvProblem& p : import.problems)
        out << CustomerCsvProblemText(p);
    return out;
}

} // namespace

TEST(CustomerCsv, ExportWritesTheTitlesAndEveryFieldInOrder)
{
    const std::vector<CustomerRecord> list = {customer(u"ﾔﾏﾀﾞ ﾀﾛｳ", "A1", {1, 10}), customer(u"ｶ)ﾔﾏﾀﾞ,ｼﾖｳｼﾞ", "", {3})};
    std::vector<CustomerRecord> withFacts = list;
    withFacts[1].Shinki = "2"; // not written: a customer taken from a file is new
    withFacts[1].Stop = "1";
    withFacts[1].StopNote = sj(u"休会中");
    withFacts[1].Months = "4,10";
    withFacts[1].CheckCode = "3";
    withFacts[1].CheckDate = "20270127";
    withFacts[1].Carry = "1200";
    withFacts[1].CarryDate = "20261228";
    const std::string expected =
        sj(kExportTitles) + Row((std::u16string(kGoodRow) + u",,,,,,,").c_str()) +
        Row(u"#2,,\"ｶ)ﾔﾏﾀﾞ,ｼﾖｳｼﾞ\",普通,1234567,5000,ﾐﾂﾋﾞｼ,0005,ｼﾝｼﾞﾕｸ,123,,,1,,,,,,,,1,休会中,\"4,10\",3,20270127,1200,20261228");
    EXPECT_EQ(CsvOf(withFacts), expected);
    EXPECT_EQ(CustomerCsvTitles().size(), 20u);
    EXPECT_EQ(CustomerCsvExportTitles().size(), 27u);
}

TEST(CustomerCsv, WhatExportWritesImportReadsBackByteForByte)
{
    std::vector<CustomerRecord> list = {customer(u"ﾔﾏﾀﾞ ﾀﾛｳ", "A1", {1, 10}), customer(u"ｶ)ﾔﾏﾀﾞ,ｼﾖｳｼﾞ", "", {3}),
                                        customer(u" ｽﾍﾟ-ｽ ", "Z9", {})};
    list[1].Seikyuu.clear();
    list[1].Bank.clear();
    list[1].Shiten.clear();
    list[2].Shubetsu = sj(u"従業員預り");
    list[0].Stop = "1";
    list[0].StopNote = sj(u"ﾃﾝｷﾖ, 4月まで");
    list[0].Months = "1,2,3,12";
    list[1].Carry = "7000";
    list[1].CarryDate = "20270227";
    list[1].Shinki = "2";
    list[2].CheckCode = "4";
    list[2].CheckDate = "20270227";
    const std::string cp932 = CsvOf(list);
    // Every customer taken from the file is new.
    std::vector<CustomerRecord> taken = list;
    for (CustomerRecord& c : taken)
        c.Shinki = "1";
    for (CsvEncoding encoding : {CsvEncoding::ShiftJis, CsvEncoding::Utf8, CsvEncoding::Utf8WithBom}) {
        const CustomerCsvImport read = ReadCustomerCsv(EncodeCsv(cp932, encoding), encoding);
        EXPECT_TRUE(read.problems.empty()) << int(encoding) << " " << ProblemTexts(read).join('\n').toStdString();
        EXPECT_EQ(read.count, 3u);
        EXPECT_EQ(read.records, CustomerMasterBytes(taken)) << int(encoding);
    }
}

// The facts' columns are optional, each at most once and in any order; a
// file of the earlier layout gives customers of whom only 新規 is known.
TEST(CustomerCsv, TheFactsColumnsAreOptionalAndChecked)
{
    const std::u16string twenty = std::u16string(kTitles).substr(0, std::u16string(kTitles).size() - 2);
    {
        const CustomerCsvImport read = ReadCustomerCsv(sj(kTitles) + Row(kGoodRow), CsvEncoding::ShiftJis);
        ASSERT_EQ(read.count, 1u);
        const auto records = ParseRecords(read.records);
        ASSERT_EQ(records[0].size(), 28u);
        EXPECT_EQ(records[0][ufShinki], "1");
        for (int f = ufCheckCode; f <= ufCarryDate; ++f)
            EXPECT_EQ(records[0][std::size_t(f)], "") << f;
    }
    {
        const std::string csv = sj(QString::fromStdU16String(twenty + u",前月繰越,停止,繰越日\r\n")) +
                                Row((std::u16string(kGoodRow) + u",3000,1,20270127").c_str());
        const CustomerCsvImport read = ReadCustomerCsv(csv, CsvEncoding::ShiftJis);
        ASSERT_EQ(read.problemCount, 0u) << CustomerCsvProblemLines(read).join(QLatin1Char('\n')).toStdString();
        const auto records = ParseRecords(read.records);
        EXPECT_EQ(records[0][ufCarry], "3000");
        EXPECT_EQ(records[0][ufStop], "1");
        EXPECT_EQ(records[0][ufCarryDate], "20270127");
        EXPECT_EQ(records[0][ufMonths], "");
    }
    // Each value as the editor and the results would have made it, or refused
    // with its line and column.
    const std::string titles = sj(kExportTitles);
    const std::u16string good = std::u16string(kGoodRow);
    struct Case {
        const char16_t* facts; // the seven columns
        const char* problem;   // UTF-8; "" none
    } cases[] = {
        {u",,,,,,", ""},
        {u"1,ﾒﾓ,\"1,4,7,10\",2,20270127,2147483647,20270127", ""},
        {u"2,,,,,,", "2行目 停止: 「1」か空欄にしてください"},
        {u",1234567890123456789012345678901234567890X,,,,,", "2行目 停止メモ: 40文字以内で入力してください"},
        {u",,13,,,,", "2行目 請求月: 1から12の月を「,」で区切って入力してください（例: 1,4,7,10。空欄は毎月）"},
        {u",,,1,,,", "2行目 要確認ｺｰﾄﾞ: 「2」「3」「4」か空欄にしてください"},
        {u",,,2,2027-01-27,,", "2行目 要確認日: 日付を「20270127」の形で入力するか、空欄にしてください"},
        {u",,,,20270127,,", "2行目 要確認日: 「要確認ｺｰﾄﾞ」が空欄の行では空欄にしてください"},
        {u",,,,,2147483648,", "2行目 前月繰越: 2,147,483,647円までの数字で入力してください"},
        {u",,,,,1500円,", "2行目 前月繰越: 2,147,483,647円までの数字で入力してください"},
        {u",,,,,,20270127", "2行目 繰越日: 「前月繰越」が空欄の行では空欄にしてください"},
    };
    for (const Case& c : cases) {
        const CustomerCsvImport read =
            ReadCustomerCsv(titles + Row((good + u"," + c.facts).c_str()), CsvEncoding::ShiftJis);
        const QStringList problems = ProblemTexts(read);
        if (*c.problem) {
            EXPECT_EQ(problems, QStringList{QString::fromUtf8(c.problem)}) << c.problem;
        } else {
            EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
            EXPECT_EQ(read.count, 1u);
        }
    }
}

TEST(CustomerCsv, ImportedRowsAreNumberedAfterTheListTheyJoin)
{
    const std::string csv = sj(kTitles) + Row(kGoodRow) + "\r\n" + Row(kGoodRow) + ",,,,,,,,,,,,,,,,,,,\r\n";
    const CustomerCsvImport read = ReadCustomerCsv(csv, CsvEncoding::ShiftJis, 8);
    ASSERT_EQ(read.count, 2u);
    const auto records = ParseRecords(read.records);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0][0], "#8");
    EXPECT_EQ(records[1][0], "#9");
}

TEST(CustomerCsv, NamesAreConvertedAsTheEntryFieldsConvertThem)
{
    const std::string csv = sj(kTitles) +
                            Row(u"x,ab12,ヤマダ　タロー,普通,1234567,,みつびし,0005,ｼﾝｼﾞｭｸ,123,,,,,,,,,,") +
                            Row(u"#9,,\"ｶﾌﾞｼｷｶﾞｲｼｬ ｷｬﾂﾄ\",当座,7654321,,,0001,,001,,,,,,,,,,");
    const CustomerCsvImport read = ReadCustomerCsv(csv, CsvEncoding::ShiftJis);
    ASSERT_TRUE(read.problems.empty()) << ProblemTexts(read).join('\n').toStdString();
    const auto records = ParseRecords(read.records);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0][ufDataNo], "#1");
    EXPECT_EQ(records[0][ufCustomNo], "AB12");
    EXPECT_EQ(records[0][ufAccountName], sj(u"ﾔﾏﾀﾞ ﾀﾛ-"));
    EXPECT_EQ(records[0][ufBank], sj(u"ﾐﾂﾋﾞｼ"));
    EXPECT_EQ(records[0][ufShiten], sj(u"ｼﾝｼﾞﾕｸ"));
    EXPECT_EQ(records[1][ufDataNo], "#2");
    EXPECT_EQ(records[1][ufAccountName], sj(u"ｶﾌﾞｼｷｶﾞｲｼﾔ ｷﾔﾂﾄ"));
}

TEST(CustomerCsv, AFileWithErrorsIsRefusedWithTheListOfTheFirstErrors)
{
    const std::string csv = sj(kTitles) + Row(kGoodRow) +
                            Row(u"#2,,yamada 太郎,普通,1234567,,,0005,,123,,,,,,,,,,") +     // line 3: name
                            Row(u"#3,,ﾔﾏﾀﾞ,普通,1234567,\"1,000\",,0005,,123,,,,,,,,,,") +   // line 4: amount
                            Row(u"#4,,ﾔﾏﾀﾞ,,1234567,,,,,123,,,,,,,,,,") +                    // line 5: bank code first
                            Row(u"#5,,\"ﾔﾏﾀﾞ\r\nﾀﾛｳ\",普通,1234567,,,0005,,123,,,,,,,,,,") + // line 6 (to 7): name
                            Row(u"#6,a-1,ﾔﾏﾀﾞ,普通,1234567,,,0005,,123,,,,,,,,,,") +         // line 8: customer number
                            Row(u"#7,,ﾔﾏﾀﾞ,普通預金,1234567,,,0005,,123,,,,,,,,,,") +        // line 9: account type
                            Row(u"#8,,ﾔﾏﾀﾞ,普通,12345678,,,0005,,123,,,,,,,,,,") +           // line 10: length
                            Row(u"#9,,ﾔﾏﾀﾞ,普通,1234567,,,0005,,123,,2,,,,,,,,") +           // line 11: group flag
                            Row(u"#10,,ﾔﾏﾀﾞ,普通,1234567") +                                 // line 12: columns
                            Row(u"#11,,,普通,1234567,,,0005,,123,,,,,,,,,,");                // line 13: no name
    const CustomerCsvImport read = ReadCustomerCsv(csv, CsvEncoding::ShiftJis);
    EXPECT_EQ(read.count, 0u);
    EXPECT_TRUE(read.records.empty());
    EXPECT_EQ(read.problemCount, 10u);
    const QStringList expected = {
        QStringLiteral("3行目 預金者名: 半角大文字（英数字・カタカナ）で入力してください"),
        QStringLiteral("4行目 ご請求額: 数字で入力してください"),
        QStringLiteral("5行目 銀行ｺｰﾄﾞ: 入力してください"),
        QStringLiteral("6行目 預金者名: 半角大文字（英数字・カタカナ）で入力してください"),
        QStringLiteral("8行目 顧客番号: 半角大文字（英数字）で入力してください"),
        QStringLiteral(
            "9行目 預金種目: 「普通」「当座」「納税準備」「従業員預り」「その他」のどれかを入力してください"),
        QStringLiteral("10行目 口座番号: 7文字以内で入力してください"),
        QStringLiteral("11行目 ｸﾞﾙｰﾌﾟ#2: 「1」か空欄にしてください"),
        QStringLiteral("12行目: 項目が5個あります。請求先の行には20個の項目が必要です"),
        QStringLiteral("13行目 預金者名: 入力してください"),
    };
    EXPECT_EQ(ProblemTexts(read), expected);
    EXPECT_EQ(CustomerCsvProblemsHeading(read),
              QStringLiteral("CSVファイルに誤りが10件あるため、取り込みませんでした。"));
    EXPECT_EQ(CustomerCsvProblemLines(read), expected);
}

TEST(CustomerCsv, TheErrorListStopsAtTwentyAndCountsTheRest)
{
    std::string csv = sj(kTitles);
    for (int i = 0; i < 25; ++i)
        csv += Row(u"#1,,ﾔﾏﾀﾞ,普通,1234567,,,,,123,,,,,,,,,,");
    csv += Row(kGoodRow);
    const CustomerCsvImport read = ReadCustomerCsv(csv, CsvEncoding::ShiftJis);
    EXPECT_EQ(read.problemCount, 25u);
    ASSERT_EQ(read.problems.size(), 20u);
    EXPECT_EQ(CustomerCsvProblemText(read.problems.back()), QStringLiteral("21行目 銀行ｺｰﾄﾞ: 入力してください"));
    EXPECT_EQ(CustomerCsvProblemsHeading(read),
              QStringLiteral("CSVファイルに誤りが25件あるため、取り込みませんでした。"));
    const QStringList lines = CustomerCsvProblemLines(read);
    ASSERT_EQ(lines.size(), 21);
    EXPECT_EQ(lines.front(), QStringLiteral("2行目 銀行ｺｰﾄﾞ: 入力してください"));
    EXPECT_EQ(lines.back(), QStringLiteral("ほか5件"));
}

TEST(CustomerCsv, AFileThatIsNoCustomerListIsRefused)
{
    struct Case {
        const char* name;
        std::string bytes;
        QString message;
    };
    std::string shortTitles = sj(kTitles);
    shortTitles.erase(shortTitles.find(sj(u",ｸﾞﾙｰﾌﾟ#10")));
    const Case cases[] = {
        {"empty", "", QStringLiteral("CSVファイルが空です。1行目に項目名、2行目から請求先を置いてください。")},
        {"no titles", Row(kGoodRow),
         QStringLiteral(
             "CSVファイルの1行目に請求先マスタの項目名がありません（1列目が「#1」で、「ﾃﾞｰﾀ番号」ではありません）。\r"
             "「CSV出力」で書き出したファイルと同じ項目名の行を1行目に置いてください。")},
        {"a title missing", shortTitles + "\r\n",
         QStringLiteral(
             "CSVファイルの1行目に請求先マスタの項目名がありません（20列目が「」で、「ｸﾞﾙｰﾌﾟ#10」ではありません）。\r"
             "「CSV出力」で書き出したファイルと同じ項目名の行を1行目に置いてください。")},
        {"a title too many", sj(kTitles).insert(sj(kTitles).size() - 2, ",x"),
         QStringLiteral(
             "CSVファイルの1行目の21列目「x」は使えない項目名です。"
             "「ｸﾞﾙｰﾌﾟ#10」の後に置けるのは「ゆうちょ記号」「ゆうちょ番号」と請求の状態の項目（「停止」など）を1つずつだけです。")},
        {"ゆうちょ記号 twice",
         sj(kTitles).insert(sj(kTitles).size() - 2, sj(u",ゆうちょ記号,ゆうちょ番号,ゆうちょ記号")),
         QStringLiteral(
             "CSVファイルの1行目の23列目「ゆうちょ記号」は使えない項目名です。"
             "「ｸﾞﾙｰﾌﾟ#10」の後に置けるのは「ゆうちょ記号」「ゆうちょ番号」と請求の状態の項目（「停止」など）を1つずつだけです。")},
        {"停止 twice", sj(kTitles).insert(sj(kTitles).size() - 2, sj(u",停止,請求月,停止")),
         QStringLiteral(
             "CSVファイルの1行目の23列目「停止」は使えない項目名です。"
             "「ｸﾞﾙｰﾌﾟ#10」の後に置けるのは「ゆうちょ記号」「ゆうちょ番号」と請求の状態の項目（「停止」など）を1つずつだけです。")},
        {"新規区分, which the file does not hold", sj(kTitles).insert(sj(kTitles).size() - 2, sj(u",新規区分")),
         QStringLiteral(
             "CSVファイルの1行目の21列目「新規区分」は使えない項目名です。"
             "「ｸﾞﾙｰﾌﾟ#10」の後に置けるのは「ゆうちょ記号」「ゆうちょ番号」と請求の状態の項目（「停止」など）を1つずつだけです。")},
        {"ゆうちょ番号 alone", sj(kTitles).insert(sj(kTitles).size() - 2, sj(u",ゆうちょ番号")),
         QStringLiteral(
             "CSVファイルの1行目に「ゆうちょ番号」があって「ゆうちょ記号」がありません。2つとも置いてください。")},
    };
    for (const Case& c : cases) {
        try {
            ReadCustomerCsv(c.bytes, CsvEncoding::ShiftJis);
            ADD_FAILURE() << c.name << ": read";
        } catch (const ECustomerCsvError& e) {
            EXPECT_EQ(e.message(), c.message) << c.name;
        }
    }
}

TEST(CustomerCsv, MoreRowsThanTheEditorHoldsAreRefused)
{
    std::string csv = sj(kTitles);
    for (int i = 0; i < 3; ++i)
        csv += Row(kGoodRow);
    EXPECT_EQ(ReadCustomerCsv(csv, CsvEncoding::ShiftJis, 1, 3).count, 3u);
    csv += "\r\n"; // blank lines count for nothing
    EXPECT_EQ(ReadCustomerCsv(csv, CsvEncoding::ShiftJis, 1, 3).count, 3u);
    csv += Row(u"#4,,bad");
    try {
        ReadCustomerCsv(csv, CsvEncoding::ShiftJis, 1, 3);
        ADD_FAILURE() << "four rows read with a limit of three";
    } catch (const ECustomerCsvError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("CSVファイルの請求先が多すぎます。一度に扱えるのは3件までです。"));
    }
}

TEST(CustomerCsv, TheRealLimitIsAMillionRows)
{
    EXPECT_EQ(kMaxCustomerRows, 1'000'000u);
    std::string csv = sj(kTitles);
    csv.reserve(csv.size() + 3 * (kMaxCustomerRows + 1));
    for (std::size_t i = 0; i <= kMaxCustomerRows; ++i)
        csv += "1\r\n";
    try {
        ReadCustomerCsv(csv, CsvEncoding::ShiftJis);
        ADD_FAILURE() << "a million and one rows read";
    } catch (const ECustomerCsvError& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("CSVファイルの請求先が多すぎます。一度に扱えるのは1,000,000件までです。"));
    }
}

TEST(CustomerCsv, AFileInTheOtherEncodingGivesTheReadersErrorNotMojibake)
{
    const std::string cp932 = sj(kTitles) + Row(kGoodRow);
    const std::string utf8 = EncodeCsv(cp932, CsvEncoding::Utf8);
    EXPECT_THROW(ReadCustomerCsv(cp932, CsvEncoding::Utf8), ECsvError);
    try {
        ReadCustomerCsv(utf8, CsvEncoding::ShiftJis);
        ADD_FAILURE() << "UTF-8 read as Shift-JIS";
    } catch (const ECsvError& e) {
        EXPECT_EQ(e.line(), 1u);
    }
}

// The optional Japan Post Bank columns, in either order after the twenty: a
// row with them (and its bank fields empty) is converted before the checks of
// registration; a refusal names its line and column; a row without them
// keeps its own bank.
TEST(CustomerCsv, JapanPostBankColumnsAreConvertedBeforeTheChecks)
{
    const YuchoBranchName branches = [](std::string_view code) -> std::optional<std::string> {
        if (code == "018")
            return sj(u"ｾﾞﾛｲﾁﾊﾁ");
        if (code == "019")
            return sj(u"ｾﾞﾛｲﾁｷﾕｳ");
        return std::nullopt;
    };
    const std::u16string titles = std::u16string(kTitles).substr(0, std::u16string(kTitles).size() - 2);
    const std::string good = sj(QString::fromStdU16String(titles + u",ゆうちょ番号,ゆうちょ記号\r\n")) +
                             Row(u"#1,A1,ﾔﾏﾀﾞ ﾀﾛｳ,,,5000,,,,,1,,,,,,,,,,12345671,10130") +
                             Row(u"#2,A2,ｽｽﾞｷ ﾊﾅｺ,,,,,,,,,,,,,,,,,,１２３,００１２０") + // full-width digits as typed
                             Row(u"#3,A3,ｻﾄｳ ｼﾞﾛｳ,普通,1234567,5000,ﾐﾂﾋﾞｼ,0005,ｼﾝｼﾞﾕｸ,123,,,,,,,,,,,,");
    const CustomerCsvImport read = ReadCustomerCsv(good, CsvEncoding::ShiftJis, 1, kMaxCustomerRows, branches);
    ASSERT_EQ(read.problemCount, 0u) << CustomerCsvProblemLines(read).join(QLatin1Char('\n')).toStdString();
    std::vector<CustomerRecord> expected(3);
    expected[0] = customer(u"ﾔﾏﾀﾞ ﾀﾛｳ", "A1", {1});
    expected[0].Bank = sj(u"ﾕｳﾁﾖ");
    expected[0].BankCode = "9900";
    expected[0].Shiten = sj(u"ｾﾞﾛｲﾁﾊﾁ");
    expected[0].ShitenCode = "018";
    expected[0].Account = "1234567";
    expected[1] = expected[0];
    expected[1].CustomNo = "A2";
    expected[1].AccountName = sj(u"ｽｽﾞｷ ﾊﾅｺ");
    expected[1].Seikyuu.clear();
    expected[1].Group[0].clear();
    expected[1].Shubetsu = sj(u"当座");
    expected[1].Shiten = sj(u"ｾﾞﾛｲﾁｷﾕｳ");
    expected[1].ShitenCode = "019";
    expected[1].Account = "0000123";
    expected[2] = customer(u"ｻﾄｳ ｼﾞﾛｳ", "A3");
    std::string records;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        std::vector<std::string> f = expected[i].ToFields();
        f[ufDataNo] = "#" + std::to_string(i + 1);
        f[ufShinki] = "1";
        AppendRecord(records, f, i + 1);
    }
    EXPECT_EQ(read.count, 3u);
    EXPECT_TRUE(read.records == records);
    EXPECT_EQ(read.checkDigitCount, 0u);
    EXPECT_TRUE(CustomerCsvCheckDigitQuestion(read).isEmpty());

    const std::string bad = sj(QString::fromStdU16String(titles + u",ゆうちょ記号,ゆうちょ番号\r\n")) +
                            Row(u"#1,A1,ﾔﾏﾀﾞ,,,,,,,,,,,,,,,,,,10180,12345671") +      // line 2: good
                            Row(u"#2,A2,ﾔﾏﾀﾞ,,,,,,,,,,,,,,,,,,10180,12345678") +      // line 3: last digit
                            Row(u"#3,A3,ﾔﾏﾀﾞ,,,,,,,,,,,,,,,,,,20180,12345671") +      // line 4: 記号
                            Row(u"#4,A4,ﾔﾏﾀﾞ,,,,,,,,,,,,,,,,,,10280,12345671") +      // line 5: branch
                            Row(u"#5,A5,ﾔﾏﾀﾞ,,,,ﾐﾂﾋﾞｼ,,,,,,,,,,,,,,10180,12345671") + // line 6: bank given too
                            Row(u"#6,A6,ﾔﾏﾀﾞ,,,,,,,,,,,,,,,,,,10180,") +              // line 7: no 番号
                            Row(u"#7,A7,,,,,,,,,,,,,,,,,,,10180,12345671") +          // line 8: then the register check
                            Row(u"#8,A8,ﾔﾏﾀﾞ,,,,,,,,,,,,,,,,,10180,12345671");        // line 9: a column short
    const CustomerCsvImport refused = ReadCustomerCsv(bad, CsvEncoding::ShiftJis, 1, kMaxCustomerRows, branches);
    EXPECT_EQ(refused.count, 0u);
    EXPECT_EQ(
        ProblemTexts(refused),
        (QStringList{
            QStringLiteral("3行目 ゆうちょ番号: 通常貯金の番号は最後の数字が「1」です。番号を確かめてください"),
            QStringLiteral(
                "4行目 ゆうちょ記号: 記号は「1」（通常貯金）か「0」（振替口座）で始まります。記号を確かめてください"),
            QStringLiteral("5行目 ゆうちょ記号: ゆうちょ銀行の支店ｺｰﾄﾞ028が銀行ｺｰﾄﾞ表にありません"),
            QStringLiteral("6行目 銀行名: ゆうちょ記号・番号がある行では空欄にしてください"),
            QStringLiteral("7行目 ゆうちょ番号: 番号を入力してください"),
            QStringLiteral("8行目 預金者名: 入力してください"),
            QStringLiteral("9行目: 項目が21個あります。請求先の行には22個の項目が必要です")}));
    // Without a bank code table no branch is known.
    const CustomerCsvImport noTable = ReadCustomerCsv(good, CsvEncoding::ShiftJis);
    ASSERT_EQ(noTable.problemCount, 2u);
    EXPECT_EQ(CustomerCsvProblemText(noTable.problems[0]),
              QStringLiteral("2行目 ゆうちょ記号: ゆうちょ銀行の支店ｺｰﾄﾞ018が銀行ｺｰﾄﾞ表にありません"));
}

// Rows whose 記号・番号 check digit disagrees are read as typed and listed
// for the editor's question, the first ten of them by line; they do not
// refuse the file, and a file refused for other errors asks nothing.
TEST(CustomerCsv, RowsWhoseCheckDigitDisagreesAreReadAsTypedAndListed)
{
    const YuchoBranchName branches = [](std::string_view code) -> std::optional<std::string> {
        if (code == "018")
            return sj(u"ｾﾞﾛｲﾁﾊﾁ");
        return std::nullopt;
    };
    const std::u16string titles = std::u16string(kTitles).substr(0, std::u16string(kTitles).size() - 2);
    const std::string head = sj(QString::fromStdU16String(titles + u",ゆうちょ記号,ゆうちょ番号\r\n"));
    // Line 2 agrees; lines 3 to 14 have 記号 10180 and check digits that disagree.
    std::string csv = head + Row(u"#1,A1,ﾔﾏﾀﾞ,,,,,,,,,,,,,,,,,,10130,12345671");
    for (int i = 0; i < 12; ++i)
        csv += Row(QStringLiteral("#%1,B%1,ﾔﾏﾀﾞ,,,,,,,,,,,,,,,,,,１０１８０,%2")
                       .arg(i)
                       .arg(12345611 + i * 10)
                       .toStdU16String()
                       .c_str());
    const CustomerCsvImport read = ReadCustomerCsv(csv, CsvEncoding::ShiftJis, 1, kMaxCustomerRows, branches);
    ASSERT_EQ(read.problemCount, 0u) << CustomerCsvProblemLines(read).join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(read.count, 13u);
    EXPECT_EQ(read.checkDigitCount, 12u);
    ASSERT_EQ(read.checkDigitRows.size(), kMaxCustomerCsvCheckDigitRows);
    EXPECT_EQ(read.checkDigitRows[0].line, 3u);
    EXPECT_EQ(read.checkDigitRows[0].kigou, "10180") << "as converted from full-width digits";
    EXPECT_EQ(read.checkDigitRows[0].bangou, "12345611");
    // Taken as typed: the last row's account is its 番号 less the last digit.
    const auto last = ParseRecords(read.records).back();
    EXPECT_EQ(last[ufShitenCode], "018");
    EXPECT_EQ(last[ufAccount], "1234572");
    QStringList expected{QStringLiteral("CSVファイルの請求先12件は、ゆうちょ記号・番号の検査数字が合いません。"),
                         QStringLiteral("記号か番号の打ち間違いかもしれません。")};
    for (int i = 0; i < 10; ++i)
        expected << QStringLiteral("%1行目: 記号 10180 番号 %2").arg(i + 3).arg(12345611 + i * 10);
    expected << QStringLiteral("ほか2件") << QStringLiteral("このまま取り込みますか？")
             << QStringLiteral("「いいえ」を選ぶと、何も取り込みません。");
    EXPECT_EQ(CustomerCsvCheckDigitQuestion(read), expected.join(QLatin1Char('\r')));

    // One row among others: listed alone.
    const CustomerCsvImport one = ReadCustomerCsv(head + Row(u"#1,A1,ﾔﾏﾀﾞ,,,,,,,,,,,,,,,,,,10180,21") +
                                                      Row(u"#2,A2,ﾔﾏﾀﾞ,,,,,,,,,,,,,,,,,,10170,21"),
                                                  CsvEncoding::ShiftJis, 1, kMaxCustomerRows, branches);
    ASSERT_EQ(one.problemCount, 0u);
    EXPECT_EQ(
        CustomerCsvCheckDigitQuestion(one),
        QStringLiteral(
            "CSVファイルの請求先1件は、ゆうちょ記号・番号の検査数字が合いません。\r記号か番号の打ち間違いかもしれません。\r"
            "3行目: 記号 10170 番号 21\r"
            "このまま取り込みますか？\r「いいえ」を選ぶと、何も取り込みません。"));

    // A file refused for an error lists its errors only.
    const CustomerCsvImport refused = ReadCustomerCsv(csv + Row(u"#9,C1,,,,,,,,,,,,,,,,,,,10130,12345671"),
                                                      CsvEncoding::ShiftJis, 1, kMaxCustomerRows, branches);
    EXPECT_EQ(refused.problemCount, 1u);
    EXPECT_EQ(refused.checkDigitCount, 0u);
    EXPECT_TRUE(refused.checkDigitRows.empty());
    EXPECT_TRUE(CustomerCsvCheckDigitQuestion(refused).isEmpty());
}
