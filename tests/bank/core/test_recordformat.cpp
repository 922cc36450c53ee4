/*
 * Checks the one-character codes and their texts, the cutting of a result file into records, and
 * the bringing of one record to its full length. ResultFileFormOf chooses between reading by lines
 * and reading by fixed length, and SplitResultRecords must cut the same bytes to match. The tests
 * are tables of cases, and each failure prints the code or the name of its case.
 */
#include "bank/core/recordformat.h"

#include "tests/bank/core/test_requestfixture.h"

#include <gtest/gtest.h>

using namespace kelbrin;
using kelbrin::test::sj;

TEST(RecordFormat, CodeTables)
{
    struct Case {
        char code;
        const char16_t* header;
        const char16_t* data;
        const char16_t* result;
    };
    // What a code means depends on where it stands: '3' has no text in a header, is 納税準備 in a data
    // record and 預金者都合 as a result. An unknown code such as 'A' gives an empty text.
    const Case cases[] = {
        {'0', u"", u"", u""},           {'1', u"普通", u"普通", u"資金不足"},
        {'2', u"当座", u"当座", u"預金取引無"}, {'3', u"", u"納税準備", u"預金者都合"},
        {'4', u"", u"従業員預り", u"振替依頼書無"}, {'5', u"", u"", u""},
        {'8', u"", u"", u"依頼者都合"},   {'9', u"その他", u"その他", u"その他"},
        {' ', u"", u"", u""},           {'A', u"", u"", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HeaderAccountTypeText(c.code), sj(c.header)) << c.code;
        EXPECT_EQ(DataAccountTypeText(c.code), sj(c.data)) << c.code;
        EXPECT_EQ(ResultCodeText(c.code), sj(c.result)) << c.code;
        // The result text can't stand in for this test: '0' has an empty text, but so have '5', a
        // space and 'A', which are not transferred.
        EXPECT_EQ(IsTransferredCode(c.code), c.code == '0') << c.code;
    }
    EXPECT_EQ(HeaderAccountTypeCode(sj(u"納税準備")), '\0');
    EXPECT_EQ(DataAccountTypeCode(sj(u"納税準備")), '3');
}

// One LF straight after a CR belongs to that line end, so "ab\r\r\ncd" gives "ab", an empty line
// and "cd". An end at the very end starts no further line.
TEST(RecordFormat, ResultLinesEndAtCrNeverAtALoneLf)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    };
    // Where a hex digit follows Ctrl-Z the literal is split in two, because a hex escape would
    // take in the "c" of "cd" as well.
    const Case cases[] = {
        {"empty file is one empty line", "", {""}},
        {"CR LF", "ab\r\ncd\r\n", {"ab", "cd"}},
        {"CR alone", "ab\rcd\r", {"ab", "cd"}},
        {"lone LF inside a line", "ab\ncd\r\n", {"ab\ncd"}},
        {"LF CR is LF in a line, then an end", "ab\n\rcd", {"ab\n", "cd"}},
        {"CR CR LF gives an empty line", "ab\r\r\ncd", {"ab", "", "cd"}},
        {"no end at the end", "ab\r\ncd", {"ab", "cd"}},
        {"Ctrl-Z ends the file", "ab\r\ncd\x1A\r\nef\r\n", {"ab", "cd"}},
        {"Ctrl-Z right after a line end", "ab\r\n\x1A" "cd", {"ab"}},
        {"Ctrl-Z first", "\x1A" "ab", {""}},
        {"CR then Ctrl-Z then LF", "ab\r\x1A\n", {"ab"}},
        {"only a line end", "\r\n", {""}},
    };
    for (const Case& c : cases) {
        // The empty file and the one starting with Ctrl-Z hold no CR, yet count as lines too.
        ASSERT_EQ(ResultFileFormOf(c.bytes), ResultFileForm::Lines) << c.name;
        const std::vector<std::string_view> got = SplitResultRecords(c.bytes);
        std::vector<std::string> lines(got.begin(), got.end());
        EXPECT_EQ(lines, c.lines) << c.name;
    }
}

// Without any CR, a file that starts as a transfer header is read as records
// of 120 bytes, each with or without an LF after it.
TEST(RecordFormat, WithoutCrTheRecordsAreOneHundredTwentyBytesEach)
{
    const std::string h = "1910" + std::string(116, 'h');
    const std::string d = "2" + std::string(119, 'd');
    const std::string t = "8" + std::string(119, 't');
    struct Case {
        const char* name;
        std::string bytes;
        ResultFileForm form;
        std::vector<std::string> records;
    };
    // At most one LF is dropped after 120 bytes. With two, the second becomes byte 1 of the next
    // record, which then takes 119 bytes of d and leaves its last "d" as a short record. Only what
    // stands before Ctrl-Z decides the form: "191" is still fixed, "19" is lines.
    const Case cases[] = {
        {"LF after each", h + "\n" + d + "\n" + t + "\n", ResultFileForm::Fixed, {h, d, t}},
        {"back to back", h + d + t, ResultFileForm::Fixed, {h, d, t}},
        {"a mix, and a short last record", h + d + "\n" + "9", ResultFileForm::Fixed, {h, d, "9"}},
        {"a lone LF inside a record stays in it", h + "2\n" + d.substr(2) + t, ResultFileForm::Fixed,
         {h, "2\n" + d.substr(2), t}},
        {"two LFs: the second starts a record", h + "\n\n" + d, ResultFileForm::Fixed,
         {h, "\n" + d.substr(0, 119), "d"}},
        {"Ctrl-Z ends the file, a CR after it does not count", h + d + "\x1A\r\n" + t, ResultFileForm::Fixed, {h, d}},
        {"a CR anywhere: lines", h + "\n" + d + "\n" + t + "\r\n", ResultFileForm::Lines,
         {h + "\n" + d + "\n" + t}},
        {"a CR in the last record: lines", h + d + t.substr(0, 60) + "\r" + t.substr(61), ResultFileForm::Lines,
         {h + d + t.substr(0, 60), t.substr(61)}},
        {"not a transfer header: lines", "1920" + h.substr(4) + "\n" + d, ResultFileForm::Lines,
         {"1920" + h.substr(4) + "\n" + d}},
        {"only the start of a header", "191", ResultFileForm::Fixed, {"191"}},
        {"the header cut by Ctrl-Z", "19\x1A" "1", ResultFileForm::Lines, {"19"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResultFileFormOf(c.bytes), c.form) << c.name;
        const std::vector<std::string_view> got = SplitResultRecords(c.bytes);
        std::vector<std::string> records(got.begin(), got.end());
        EXPECT_EQ(records, c.records) << c.name;
    }
}

// A short last record is filled up with blanks, while 125 bytes lose their last five.
TEST(RecordFormat, RecordFromLineTakesOneHundredTwentyBytesPaddedWithSpaces)
{
    EXPECT_EQ(RecordFromLine(""), std::string(120, ' '));
    EXPECT_EQ(RecordFromLine("8001"), "8001" + std::string(116, ' '));
    EXPECT_EQ(RecordFromLine(std::string(125, 'x')), std::string(120, 'x'));
}
