/*
 * Pins the text tables for the one-byte codes of a bank record and the cutting of a result file
 * into records of 120 bytes. Each test walks a table of inputs and expected answers and prints the
 * code or the case name with a failure, so a new case is one more row. Expected Japanese text is
 * written in UTF-16 and goes through sj first, because the functions under test work on Shift-JIS
 * bytes.
 */
#include "bank/core/recordformat.h"

#include "tests/bank/core/test_requestfixture.h"

#include <gtest/gtest.h>

using namespace kelbrin;
using kelbrin::test::sj;

TEST(RecordFormat, CodeTables)
{
    // Header and data records read the same digit from different tables: '3' and '4' have a text
    // for a customer's account but none for the company's. An empty text means that the table has
    // no entry for the code.
    struct Case {
        char code;
        const char16_t* header;
        const char16_t* data;
        const char16_t* result;
        const char16_t* shown;    // what the window shows
        const char16_t* nextStep; // what to do about it
    };
    // Codes without a result text still get something to show: '5' becomes "コード 5", a blank has
    // wording of its own, and bytes that cannot be printed alone, such as a control byte or the
    // Shift-JIS lead byte 0x81, appear in hex.
    const Case cases[] = {
        {'0', u"", u"", u"", u"", u""},
        {'1', u"普通", u"普通", u"資金不足", u"資金不足", u"再振替か翌月に請求"},
        {'2', u"当座", u"当座", u"預金取引無", u"預金取引無", u"口座を確認し依頼書を取り直す"},
        {'3', u"", u"納税準備", u"預金者都合", u"預金者都合", u"お客様に確認"},
        {'4', u"", u"従業員預り", u"振替依頼書無", u"振替依頼書無", u"依頼書の登録を銀行に確認"},
        {'5', u"", u"", u"", u"コード 5", u"コードの意味を銀行に確認"},
        {'7', u"", u"", u"", u"コード 7", u"コードの意味を銀行に確認"},
        {'8', u"", u"", u"依頼者都合", u"依頼者都合", u"銀行に確認"},
        {'9', u"その他", u"その他", u"その他", u"その他", u"銀行に確認"},
        {' ', u"", u"", u"", u"コードなし", u"コードの意味を銀行に確認"},
        {'A', u"", u"", u"", u"コード A", u"コードの意味を銀行に確認"},
        {'N', u"", u"", u"", u"コード N", u"コードの意味を銀行に確認"},
        {'\x1F', u"", u"", u"", u"コード 0x1F", u"コードの意味を銀行に確認"},
        {'\x81', u"", u"", u"", u"コード 0x81", u"コードの意味を銀行に確認"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HeaderAccountTypeText(c.code), sj(c.header)) << c.code;
        EXPECT_EQ(DataAccountTypeText(c.code), sj(c.data)) << c.code;
        EXPECT_EQ(ResultCodeText(c.code), sj(c.result)) << c.code;
        EXPECT_EQ(ResultShownText(c.code), sj(c.shown)) << c.code;
        EXPECT_EQ(ResultNextStepText(c.code), sj(c.nextStep)) << c.code;
        EXPECT_EQ(IsTransferredCode(c.code), c.code == '0') << c.code;
    }
    // A half-width katakana code is shown as the character it is.
    EXPECT_EQ(ResultShownText('\xB1'), sj(u"コード ") + "\xB1");
    // The way back from text to code answers '\0' when the table lacks the text. The same word
    // gives '3' for a data record, so a caller must ask the table of the right record kind.
    EXPECT_EQ(HeaderAccountTypeCode(sj(u"納税準備")), '\0');
    EXPECT_EQ(DataAccountTypeCode(sj(u"納税準備")), '3');
}

// Records hold no CR or LF: whatever breaks stand between them (CR LF, CR,
// LF, several, none) part them and belong to neither. A line up to 120
// bytes is one record; a longer one holds records of 120 bytes back to
// back, and one whose length is no multiple of 120 ends in a piece that is
// Overlong (a break follows) or Cut (the file ends).
TEST(RecordFormat, RecordsArePartedByAnyBreaksOrNone)
{
    // All three are exactly 120 bytes (4 + 116, 1 + 119) and differ in first digit and filling, so
    // a cut one byte off or a swapped record shows in the comparison.
    const std::string h = "1910" + std::string(116, 'h');
    const std::string d = "2" + std::string(119, 'd');
    const std::string t = "8" + std::string(119, 't');
    using F = ResultRecord::Fit;
    // line counts from 1 and names the line a record stands in, so glued records share it.
    // lineLength is compared for Overlong and Cut alone and stays 0 in the other rows.
    struct Rec {
        std::string bytes;
        F fit;
        std::size_t line;
        std::size_t lineLength = 0;
    };
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<Rec> records;
    };
    const Case cases[] = {
        {"an empty file is one empty record", "", {{"", F::Short, 1}}},
        {"CR LF", h + "\r\n" + d + "\r\n", {{h, F::Whole, 1}, {d, F::Whole, 2}}},
        {"CR alone", h + "\r" + d + "\r", {{h, F::Whole, 1}, {d, F::Whole, 2}}},
        {"LF alone", h + "\n" + d + "\n", {{h, F::Whole, 1}, {d, F::Whole, 2}}},
        {"none", h + d + t, {{h, F::Whole, 1}, {d, F::Whole, 1}, {t, F::Whole, 1}}},
        {"CR LF at the end only", h + d + t + "\r\n", {{h, F::Whole, 1}, {d, F::Whole, 1}, {t, F::Whole, 1}}},
        {"the header broken, the rest glued",
         h + "\r\n" + d + t,
         {{h, F::Whole, 1}, {d, F::Whole, 2}, {t, F::Whole, 2}}},
        {"a mix", h + "\n" + d + "\r" + t + "\r\n", {{h, F::Whole, 1}, {d, F::Whole, 2}, {t, F::Whole, 3}}},
        {"LF CR LF, blank lines",
         h + "\n\r\n" + d + "\r\n\r\n" + t,
         {{h, F::Whole, 1}, {d, F::Whole, 3}, {t, F::Whole, 5}}},
        {"short lines", "ab\r\ncd", {{"ab", F::Short, 1}, {"cd", F::Short, 2}}},
        {"a lone LF inside what was a record ends it",
         h + "\r\n2\n" + d.substr(2),
         {{h, F::Whole, 1}, {"2", F::Short, 2}, {d.substr(2), F::Short, 3}}},
        {"a record glued to one before it and ended by a break",
         h + "2\n",
         {{h, F::Whole, 1}, {"2", F::Overlong, 1, 121}}},
        {"a line of 121 bytes", h + "x\r\n" + d, {{h, F::Whole, 1}, {"x", F::Overlong, 1, 121}, {d, F::Whole, 2}}},
        {"a line of 150 bytes at the end",
         d + std::string(30, 'z'),
         {{d, F::Whole, 1}, {std::string(30, 'z'), F::Cut, 1, 150}}},
        {"glued, the last record short", h + d + "9", {{h, F::Whole, 1}, {d, F::Whole, 1}, {"9", F::Cut, 1, 241}}},
        {"Ctrl-Z ends the file, a CR after it does not count",
         h + d + "\x1A\r\n" + t,
         {{h, F::Whole, 1}, {d, F::Whole, 1}}},
        {"Ctrl-Z right after a break",
         "ab\r\n\x1A"
         "cd",
         {{"ab", F::Short, 1}}},
        {"Ctrl-Z first",
         "\x1A"
         "ab",
         {{"", F::Short, 1}}},
        {"only a break: an empty first record", "\r\n", {{"", F::Short, 1}}},
        {"a break first", "\n" + h, {{"", F::Short, 1}, {h, F::Whole, 2}}},
    };
    for (const Case& c : cases) {
        const std::vector<ResultRecord> got = SplitResultRecords(c.bytes);
        // Fatal, because the loop below uses the index of one list in the other.
        ASSERT_EQ(got.size(), c.records.size()) << c.name;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].bytes, c.records[i].bytes) << c.name << " #" << i;
            EXPECT_EQ(got[i].fit, c.records[i].fit) << c.name << " #" << i;
            EXPECT_EQ(got[i].line, c.records[i].line) << c.name << " #" << i;
            // The length is that of the whole line, not of the piece: two glued records and a "9"
            // give 120 + 120 + 1 = 241.
            if (c.records[i].fit == F::Overlong || c.records[i].fit == F::Cut) {
                EXPECT_EQ(got[i].lineLength, c.records[i].lineLength) << c.name << " #" << i;
            }
        }
    }
}

TEST(RecordFormat, RecordFromLineTakesOneHundredTwentyBytesPaddedWithSpaces)
{
    // Even an empty line gives a full record, so fixed positions can be read without a length
    // check. Of 125 bytes the last five are dropped without notice.
    EXPECT_EQ(RecordFromLine(""), std::string(120, ' '));
    EXPECT_EQ(RecordFromLine("8001"), "8001" + std::string(116, ' '));
    EXPECT_EQ(RecordFromLine(std::string(125, 'x')), std::string(120, 'x'));
}
