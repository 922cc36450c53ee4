// The customer's facts from month to month: how they are read (a damaged
// value set aside and named), and what each result does to them.
#include "masters/files/customerfacts.h"

#include "controls/gridmodel/strcolgrid.h"
#include "foundation/datafile.h"
#include "foundation/sjis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kelbrin;

namespace {

// toStdString gives UTF-8, the encoding of the expected messages in the tables, so the two compare
// byte for byte.
std::string U(const QString& s) { return s.toStdString(); }

// Facts by field: {ufShinki, "1"}, ...
FactFields Facts(std::initializer_list<std::pair<int, const char*>> set)
{
    // A fact that the list doesn't name stays as a new FactFields has it, so Facts({}) stands for
    // a customer with no facts.
    FactFields f;
    for (const auto& [field, value] : set)
        FactField(f, field) = value;
    return f;
}

CustomerFacts Read(const FactFields& f, std::vector<FactProblem>* problems = nullptr)
{
    // The views only point into f, so f must live until ReadCustomerFacts returns. A temporary
    // from Facts(...) does, as it lasts to the end of the caller's full expression.
    std::string_view views[kFactFieldCount];
    for (int i = 0; i < kFactFieldCount; ++i)
        views[i] = f[std::size_t(i)];
    return ReadCustomerFacts(views, problems);
}

} // namespace

TEST(CustomerFacts, ARecordOfTheEarlierLayoutHasNone)
{
    // "1" would be a valid mark, stop and month list. If the reader took one of these plain fields
    // for a fact, it would show below: a month list of "1", for example, would make BilledIn(2)
    // false.
    const CustomerFacts f = ReadCustomerFacts(std::vector<std::string_view>(kPlainCustomerFields, "1"));
    EXPECT_EQ(f.newMark, NewMark::None);
    EXPECT_FALSE(f.NeedsCheck());
    EXPECT_FALSE(f.stopped);
    // No month list means billed in all twelve months, not in none.
    for (int m = 1; m <= 12; ++m)
        EXPECT_TRUE(f.BilledIn(m));
    EXPECT_EQ(f.carry, 0);
}

TEST(CustomerFacts, EachValueReadsAsItsFact)
{
    std::vector<FactProblem> problems;
    // Zeros in front are part of the accepted forms: month "07" reads as 7 and the carry "0012000"
    // as 12000.
    const CustomerFacts f = Read(Facts({{ufShinki, "2"},
                                        {ufCheckCode, "3"},
                                        {ufCheckDate, "20270127"},
                                        {ufStop, "1"},
                                        {ufStopNote, "\x8b\x78\x8e\x7e"},
                                        {ufMonths, "1,4,07,10"},
                                        {ufCarry, "0012000"},
                                        {ufCarryDate, "20261227"}}),
                                 &problems);
    // gtest evaluates the streamed message only when the check fails. By then problems holds an
    // entry, so front() is never called on an empty vector.
    EXPECT_TRUE(problems.empty()) << U(problems.front().message);
    EXPECT_EQ(f.newMark, NewMark::Changed);
    // The check code stays the character it was read as, '3' and not the number 3, while the days
    // become numbers of the form yyyymmdd.
    EXPECT_EQ(f.checkCode, '3');
    EXPECT_EQ(f.checkDate, 20270127);
    EXPECT_TRUE(f.stopped);
    // Month m is bit m - 1, so months 1, 4, 7 and 10 set bits 0, 3, 6 and 9, which is 0x249.
    // BilledIn(7) finds bit 6 set, BilledIn(8) finds bit 7 clear.
    EXPECT_EQ(f.months, (1u << 0) | (1u << 3) | (1u << 6) | (1u << 9));
    EXPECT_TRUE(f.BilledIn(7));
    EXPECT_FALSE(f.BilledIn(8));
    EXPECT_EQ(f.carry, 12000);
    EXPECT_EQ(f.carryDate, 20261227);
    EXPECT_EQ(CheckMarkText(f), QStringLiteral("預金者都合（2027/01/27）"));
}

// A value not of its form is set aside: the fact reads as absent, and the
// problem names the fact and the value.
TEST(CustomerFacts, ADamagedValueIsSetAsideAndNamed)
{
    // Several values are only just outside their form. A stop of "0" is refused, since not stopped
    // is written as an empty field. Month "001" has a digit too many where "07" is fine. The carry
    // 2147483648 is one more than a 32-bit int holds, and 12345678901 is longer still, so the
    // reader must refuse it rather than let it wrap round.
    struct Case {
        int field;
        const char* value;
        const char* message; // UTF-8
    } cases[] = {
        {ufShinki, "3", "新規区分「3」が正しくありません"},
        {ufShinki, "新規", "新規区分「新規」が正しくありません"},
        {ufCheckCode, "1", "要確認ｺｰﾄﾞ「1」が正しくありません"},
        {ufCheckCode, "22", "要確認ｺｰﾄﾞ「22」が正しくありません"},
        {ufStop, "0", "停止「0」が正しくありません"},
        {ufStop, "yes", "停止「yes」が正しくありません"},
        {ufMonths, "13", "請求月「13」が正しくありません"},
        {ufMonths, "0", "請求月「0」が正しくありません"},
        {ufMonths, "1,,4", "請求月「1,,4」が正しくありません"},
        {ufMonths, "1, 4", "請求月「1, 4」が正しくありません"},
        {ufMonths, "4,", "請求月「4,」が正しくありません"},
        {ufMonths, "001", "請求月「001」が正しくありません"},
        {ufCarry, "12,000", "前月繰越「12,000」が正しくありません"},
        {ufCarry, "2147483648", "前月繰越「2147483648」が正しくありません"},
        {ufCarry, "12345678901", "前月繰越「12345678901」が正しくありません"},
        {ufCarry, "-5", "前月繰越「-5」が正しくありません"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.value));
        std::vector<FactProblem> problems;
        // The Shift_JIS string behind c_str() is a temporary that lasts until this whole statement
        // ends, so the pointer is good throughout Read. Keeping the pointer in a variable of its
        // own first would leave it dangling.
        const CustomerFacts f =
            Read(Facts({{c.field, sjis::fromUnicode(QString::fromUtf8(c.value)).c_str()}}), &problems);
        // ASSERT and not EXPECT, because problems[0] is read next and must exist. One damaged
        // value gives exactly one problem.
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].field, c.field);
        EXPECT_EQ(U(problems[0].message), c.message);
        // The facts are checked in full for each case, so the damaged one must read as absent and
        // must not disturb another. Months read as 0, the same as an empty list.
        EXPECT_EQ(f.newMark, NewMark::None);
        EXPECT_FALSE(f.NeedsCheck());
        EXPECT_FALSE(f.stopped);
        EXPECT_EQ(f.months, 0u);
        EXPECT_EQ(f.carry, 0);
    }
}

TEST(CustomerFacts, ADayMustBeOfTheCalendarAndBelongToItsFact)
{
    // A day of 0 means no day. A damaged day is dropped but its mark stands: with code "2" and day
    // 20270230 the customer still needs checking. A good day without its fact is refused as well,
    // so 20270127 alone gives 0 and a problem. Leap years count: 20240229 is kept, 20230229 is
    // not.
    struct Case {
        FactFields facts;
        int checkDate, carryDate;
        bool needsCheck;
        const char* problem; // "" none
    } cases[] = {
        {Facts({{ufCheckCode, "2"}}), 0, 0, true, ""}, // a mark without its day stands
        {Facts({{ufCheckCode, "2"}, {ufCheckDate, "20270230"}}), 0, 0, true, "要確認日「20270230」が正しくありません"},
        {Facts({{ufCheckCode, "2"}, {ufCheckDate, "2027012"}}), 0, 0, true, "要確認日「2027012」が正しくありません"},
        {Facts({{ufCheckDate, "20270127"}}), 0, 0, false, "要確認ｺｰﾄﾞがないのに要確認日「20270127」があります"},
        {Facts({{ufCarry, "500"}, {ufCarryDate, "20240229"}}), 0, 20240229, false, ""},
        {Facts({{ufCarry, "500"}, {ufCarryDate, "20230229"}}), 0, 0, false, "繰越日「20230229」が正しくありません"},
        {Facts({{ufCarryDate, "20270127"}}), 0, 0, false, "前月繰越がないのに繰越日「20270127」があります"},
    };
    for (const Case& c : cases) {
        std::vector<FactProblem> problems;
        const CustomerFacts f = Read(c.facts, &problems);
        SCOPED_TRACE(c.problem);
        EXPECT_EQ(f.checkDate, c.checkDate);
        EXPECT_EQ(f.carryDate, c.carryDate);
        EXPECT_EQ(f.NeedsCheck(), c.needsCheck);
        // An empty text in the table means that the reader must report nothing, which is checked
        // as strictly as a message.
        if (*c.problem) {
            ASSERT_EQ(problems.size(), 1u);
            EXPECT_EQ(U(problems[0].message), c.problem);
        } else {
            EXPECT_TRUE(problems.empty());
        }
    }
}

TEST(CustomerFacts, BillingMonths)
{
    // Order and repeats don't matter, as each month only sets its bit: "03,3" sets bit 2 twice and
    // gives 0x4, "10,1" gives 0x200 + 0x1 = 0x201. Empty text is accepted and gives 0. A
    // full-width digit is refused although it looks like a 1.
    struct Case {
        const char* text;
        int months; // -1: refused
    } cases[] = {
        {"", 0},       {"1", 0x1},      {"12", 0x800}, {"1,2,3,4,5,6,7,8,9,10,11,12", 0xFFF},
        {"03,3", 0x4}, {"10,1", 0x201}, {"13", -1},    {"0", -1},
        {"1,", -1},    {",1", -1},      {"1 2", -1},   {"a", -1},
        {"１", -1},    {"1.5", -1},
    };
    for (const Case& c : cases) {
        const auto m = ParseBillingMonths(sjis::fromUnicode(QString::fromUtf8(c.text)));
        // A refusal becomes -1, which no mask of twelve bits (at most 0xFFF) can equal, so an
        // accepted empty list and a refused one stay apart.
        EXPECT_EQ(m ? int(*m) : -1, c.months) << c.text;
    }
}

// What each result code does, for a customer in each state.
TEST(CustomerFacts, WhatAResultRowDoes)
{
    // The rows are all applied as results of 20270127, so a fact dated 20261227 is older than the
    // result and one dated 20270227 is newer. A newer fact is kept whatever the code. Code 0
    // clears a carry with an older day or none, but keeps one of the same day. Code 1 with
    // carryOver replaces the carry and doesn't add to it: 1000 followed by a failed 3000 leaves
    // 3000. Amounts are stored without zeros in front, "0001000" as "1000".
    struct Case {
        const char* what;
        FactFields before;
        const char* code;
        const char* amount;
        bool carryOver;
        FactFields after;
    } cases[] = {
        {"transferred: 新規 ends", Facts({{ufShinki, "1"}}), "0", "1000", false, Facts({})},
        {"transferred: 変更 ends", Facts({{ufShinki, "2"}, {ufStop, "1"}}), "0", "1000", false, Facts({{ufStop, "1"}})},
        {"transferred: a damaged mark stays", Facts({{ufShinki, "x"}}), "0", "1000", false, Facts({{ufShinki, "x"}})},
        {"資金不足: 新規 stays", Facts({{ufShinki, "1"}}), "1", "1000", false, Facts({{ufShinki, "1"}})},
        {"資金不足, carried", Facts({{ufShinki, "1"}}), "1", "0001000", true,
         Facts({{ufShinki, "1"}, {ufCarry, "1000"}, {ufCarryDate, "20270127"}})},
        {"資金不足 again: the failed amount replaces the carry", Facts({{ufCarry, "1000"}, {ufCarryDate, "20261227"}}),
         "1", "3000", true, Facts({{ufCarry, "3000"}, {ufCarryDate, "20270127"}})},
        {"資金不足 not carried: the carry stays", Facts({{ufCarry, "1000"}, {ufCarryDate, "20261227"}}), "1", "3000",
         false, Facts({{ufCarry, "1000"}, {ufCarryDate, "20261227"}})},
        {"資金不足 of an earlier day than the carry: not carried",
         Facts({{ufCarry, "1000"}, {ufCarryDate, "20270227"}}), "1", "3000", true,
         Facts({{ufCarry, "1000"}, {ufCarryDate, "20270227"}})},
        {"transferred after the failure: the carry is cleared", Facts({{ufCarry, "1000"}, {ufCarryDate, "20261227"}}),
         "0", "3000", false, Facts({})},
        {"transferred the same day: the carry of that day stays", Facts({{ufCarry, "1000"}, {ufCarryDate, "20270127"}}),
         "0", "3000", false, Facts({{ufCarry, "1000"}, {ufCarryDate, "20270127"}})},
        {"transferred: a carry of a day not known is cleared", Facts({{ufCarry, "1000"}}), "0", "3000", false,
         Facts({})},
        {"transferred before the failure (an older result): the carry stays",
         Facts({{ufCarry, "1000"}, {ufCarryDate, "20270227"}}), "0", "3000", false,
         Facts({{ufCarry, "1000"}, {ufCarryDate, "20270227"}})},
        {"預金取引無", Facts({{ufShinki, "1"}}), "2", "1000", true,
         Facts({{ufShinki, "1"}, {ufCheckCode, "2"}, {ufCheckDate, "20270127"}})},
        {"預金者都合", Facts({}), "3", "1000", false, Facts({{ufCheckCode, "3"}, {ufCheckDate, "20270127"}})},
        {"振替依頼書無 after an older mark", Facts({{ufCheckCode, "2"}, {ufCheckDate, "20261227"}}), "4", "1000", false,
         Facts({{ufCheckCode, "4"}, {ufCheckDate, "20270127"}})},
        {"an older result does not move a later mark", Facts({{ufCheckCode, "2"}, {ufCheckDate, "20270227"}}), "3",
         "1000", false, Facts({{ufCheckCode, "2"}, {ufCheckDate, "20270227"}})},
        {"依頼者都合 changes nothing", Facts({{ufShinki, "2"}, {ufCarry, "10"}}), "8", "1000", true,
         Facts({{ufShinki, "2"}, {ufCarry, "10"}})},
        {"その他 changes nothing", Facts({{ufShinki, "1"}}), "9", "1000", true, Facts({{ufShinki, "1"}})},
        {"a code that is no digit changes nothing", Facts({{ufShinki, "1"}}), "?", "1000", true,
         Facts({{ufShinki, "1"}})},
    };
    for (const Case& c : cases) {
        // ApplyResultRow changes the facts in place, so it works on a copy.
        FactFields f = c.before;
        ApplyResultRow(f, "20270127", c.code, c.amount, c.carryOver);
        // All the facts are compared at once, so a side effect on another field fails too, such as
        // a carry written for code 2 because carryOver is true.
        EXPECT_EQ(f, c.after) << c.what;
    }
}

TEST(CustomerFacts, AChangedAccountIsChangedUnlessNew)
{
    // An account change overwrites a damaged mark: "x" becomes "2", whereas a transferred result
    // leaves "x" alone. The return value tells whether the text was altered, so "2" staying "2"
    // gives false.
    for (const auto& [before, after, changed] : {std::tuple<const char*, const char*, bool>{"", "2", true},
                                                 {"1", "1", false},
                                                 {"2", "2", false},
                                                 {"x", "2", true}}) {
        std::string shinki = before;
        EXPECT_EQ(MarkAccountChanged(shinki), changed) << before;
        EXPECT_EQ(shinki, after);
    }
    // Each field of the record is asked, so a field wrongly added to the four fails just as one
    // left out does.
    for (int f = 0; f < CustomerRecord::kFieldCount; ++f)
        EXPECT_EQ(IsAccountField(f), f == ufBankCode || f == ufShitenCode || f == ufShubetsu || f == ufAccount) << f;
}

TEST(CustomerFacts, TheSetsTextsAndTheRequestCodes)
{
    // Each mark goes to its text, back to a mark and then to its request code, so the three
    // functions must agree. No mark has a code and a text of its own, '0' and その他, and an empty
    // text also reads as no mark.
    EXPECT_EQ(NewMarkCode(NewMarkOfText(NewMarkText(NewMark::New))), '1');
    EXPECT_EQ(NewMarkCode(NewMarkOfText(NewMarkText(NewMark::Changed))), '2');
    EXPECT_EQ(NewMarkCode(NewMarkOfText(NewMarkText(NewMark::None))), '0');
    EXPECT_EQ(NewMarkCode(NewMarkOfText("")), '0');
    EXPECT_EQ(sjis::toUnicode(NewMarkText(NewMark::None)), QStringLiteral("その他"));
}

// The earlier version read the customer master into a grid of twenty
// columns and wrote it back from there: a record of this version opens
// there with its twenty fields as they are (the facts after them are not
// shown), and what it writes back is a record of the earlier layout.
TEST(CustomerFacts, TheEarlierVersionReadsARecordOfThisOneByItsTwentyFields)
{
    CustomerRecord c;
    c.DataNo = "#1";
    c.CustomNo = "C1";
    c.AccountName = "\xd4\xcf\xc0\xde";
    c.Shubetsu = "\x95\x81\x92\xca";
    c.Account = "1234567";
    c.Seikyuu = "5000";
    c.BankCode = "0001";
    c.ShitenCode = "001";
    // Group 10 is set so that the check of ufGroup10 at the end has a value to find.
    c.SetMember(10, true);
    // From here on the facts are filled, which makes the record longer than the twenty fields and
    // gives the earlier grid something to leave out.
    c.Shinki = "1";
    c.Stop = "1";
    c.StopNote = "\x8b\x78";
    c.Months = "1,7";
    c.Carry = "3000";
    c.CarryDate = "20270127";
    const std::string bytes = CustomerMasterBytes({c});

    TStrColGrid earlier(kPlainCustomerFields, 2, 1, 1);
    earlier.LoadFromBytes(bytes, true);
    // The record lands in row 1. Row 0 lies above the data and doesn't appear in the bytes saved
    // below.
    ASSERT_EQ(earlier.RowCount(), 2);
    const std::vector<std::string> all = c.ToFields();
    const std::vector<std::string> plain(all.begin(), all.begin() + kPlainCustomerFields);
    for (int col = 0; col < kPlainCustomerFields; ++col)
        EXPECT_EQ(earlier.Cell(col, 1), plain[std::size_t(col)]) << col;
    // The expected bytes come from AppendRecord, so separators and record end are those of the
    // writer itself and only the number of fields differs from the record loaded.
    std::string expected;
    AppendRecord(expected, plain);
    EXPECT_EQ(earlier.SaveToBytes(true), expected);

    // And its extraction's reader, which takes the first fields of a record
    // of at most 1,024 bytes, finds them where they were.
    std::string_view f[kPlainCustomerFields];
    ASSERT_LE(bytes.size(), kMaxReaderRecord);
    // The last byte, which ends the record, is cut off before splitting. The record has more
    // fields than the limit passed, and the result must be that limit, so the array of twenty is
    // filled and not overrun.
    EXPECT_EQ(SplitFieldsInPlace(std::string_view(bytes).substr(0, bytes.size() - 1), kPlainCustomerFields, f),
              kPlainCustomerFields);
    EXPECT_EQ(f[ufSeikyuu], "5000");
    EXPECT_EQ(f[ufGroup10], "1");
}

// The longest record this version writes stays within the record reader's
// 1,024 bytes.
TEST(CustomerFacts, TheLongestRecordFitsTheRecordReader)
{
    // The fields are filled to their greatest length to measure the worst case. A field that is
    // added or widened must be filled here as well, or the test measures too short a record.
    CustomerRecord c;
    c.DataNo = "#1000000";
    c.CustomNo = std::string(20, 'A');
    c.AccountName = std::string(30, '\xb1');
    c.Shubetsu = "\x8f\x5d\x8b\xc6\x88\xf5\x97\x61\x82\xe8";
    c.Account = std::string(7, '1');
    c.Seikyuu = std::string(10, '9');
    c.Bank = std::string(15, '\xb1');
    c.BankCode = "0001";
    c.Shiten = std::string(15, '\xb1');
    c.ShitenCode = "001";
    for (int n = 1; n <= kGroupCount; ++n)
        c.SetMember(n, true);
    c.Shinki = "2";
    c.CheckCode = "4";
    c.CheckDate = "20270127";
    c.Stop = "1";
    c.StopNote = std::string(kStopNoteBytes, '\xb1');
    // Nine months of one digit, three of two and eleven commas make 9 + 6 + 11 = 26 bytes.
    c.Months = "1,2,3,4,5,6,7,8,9,10,11,12";
    c.Carry = "2147483647";
    c.CarryDate = "20270127";
    // This ties the text above to the limit: if kMonthsBytes changes, the test stops here instead
    // of passing with a record that is no longer the longest.
    ASSERT_EQ(c.Months.size(), std::size_t(kMonthsBytes));
    EXPECT_LE(CustomerMasterBytes({c}).size(), kMaxReaderRecord);
}
