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
        EXPECT_EQ(IsTransferredCode(c.code), c.code == '0') << c.code;
    }
    EXPECT_EQ(HeaderAccountTypeCode(sj(u"納税準備")), '\0');
    EXPECT_EQ(DataAccountTypeCode(sj(u"納税準備")), '3');
}

TEST(RecordFormat, ResultLinesEndAtCrNeverAtALoneLf)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    };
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
        const std::vector<std::string_view> got = SplitResultLines(c.bytes);
        std::vector<std::string> lines(got.begin(), got.end());
        EXPECT_EQ(lines, c.lines) << c.name;
    }
}

TEST(RecordFormat, RecordFromLineTakesOneHundredTwentyBytesPaddedWithSpaces)
{
    EXPECT_EQ(RecordFromLine(""), std::string(120, ' '));
    EXPECT_EQ(RecordFromLine("8001"), "8001" + std::string(116, ' '));
    EXPECT_EQ(RecordFromLine(std::string(125, 'x')), std::string(120, 'x'));
}
