#include "foundation/textrules.h"
#include "foundation/sjis.h"

#include <gtest/gtest.h>

using namespace kelbrin;

namespace {
std::string sj(const char16_t* s) { return sjis::fromUnicode(QString::fromUtf16(s)); }
} // namespace

TEST(TextRules, BankCharactersAreExactlyTheNinetyFiveBytes)
{
    int count = 0;
    for (int b = 0; b < 256; ++b)
        count += IsBankByte(static_cast<unsigned char>(b));
    EXPECT_EQ(count, 95);
    for (unsigned char b :
         {0x20, 0x24, 0x26, 0x28, 0x2A, 0x2C, 0x2F, 0x30, 0x39, 0x41, 0x5A, 0xA2, 0xA3, 0xB1, 0xDD, 0xDE, 0xDF})
        EXPECT_TRUE(IsBankByte(b)) << int(b);
    for (unsigned char b : {0x00, 0x1F, 0x21, 0x22, 0x23, 0x25, 0x27, 0x2B, 0x3A, 0x40, 0x5B, 0x5C,
                            0x61, 0x7F, 0x80, 0xA1, 0xA4, 0xA5, 0xA6, 0xA7, 0xAF, 0xB0, 0xE0, 0xFF})
        EXPECT_FALSE(IsBankByte(b)) << int(b);
}

TEST(TextRules, BankTextCases)
{
    struct Case {
        const char16_t* text;
        bool ok;
    };
    const Case cases[] = {
        {u"ﾔﾏﾀﾞ ﾀﾛｳ", true}, {u"ABC(ｶ", true}, {u"1-2/3.4,5", true}, {u"", true},
        {u"ﾔﾏﾀﾞｰ", false},   {u"ｷｬﾂﾄ", false}, {u"ｦ", false},        {u"abc", false},
        {u"A+B", false},     {u"\\", false},   {u"ﾔﾏﾀﾞ太郎", false}, {u"｢ﾃｽﾄ｣$&*", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsBankText(sj(c.text)), c.ok) << QString::fromUtf16(c.text).toStdString();
}

TEST(TextRules, DigitsAndUpperAlnum)
{
    EXPECT_TRUE(IsDigits(""));
    EXPECT_TRUE(IsDigits("0123456789"));
    EXPECT_FALSE(IsDigits(" 12"));
    EXPECT_FALSE(IsDigits("1a"));
    EXPECT_FALSE(IsDigits(sj(u"１２")));
    EXPECT_TRUE(IsUpperAlnum(""));
    EXPECT_TRUE(IsUpperAlnum("AB12"));
    EXPECT_FALSE(IsUpperAlnum("AB-12"));
    EXPECT_FALSE(IsUpperAlnum("ab12"));
}

TEST(TextRules, LongVowelBecomesHyphenByteByByte)
{
    const std::string converted = LongVowelToHyphen(sj(u"ﾃﾞｰﾀ"));
    EXPECT_EQ(converted, sj(u"ﾃﾞ-ﾀ"));
    EXPECT_TRUE(IsBankText(converted));
    // A double-byte character whose trail byte is 0xB0 is altered too.
    EXPECT_EQ(LongVowelToHyphen("\x82\xB0"), "\x82-");
    EXPECT_EQ(LongVowelToHyphen("ABC"), "ABC");
}

// The floppy file name becomes a file name on the medium: six to eight
// printable ASCII characters, and none with a meaning in a path.
TEST(TextRules, FloppyFileNames)
{
    struct Case {
        std::string name;
        bool ok;
    };
    const Case cases[] = {
        {"FD0001", true},
        {"FD000001", true},
        {"ABCDEF", true},
        {"fd 0001", true},
        {"FD001", false},
        {"FD0000001", false},
        {"", false},
        {"FD/001", false},
        {"FD\\001", false},
        {"FD.001", false},
        {"FD:001", false},
        {"FD*001", false},
        {"FD?001", false},
        {"FD\"001", false},
        {"FD<001", false},
        {"FD>001", false},
        {"FD|001", false},
        {"FD\t0001", false},
        {"FD\x7F"
         "001",
         false},
        {"\xCC\xDB\xAF\xCB\xDF-", false},
        {std::string("FD\0"
                     "001",
                     6),
         false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsFloppyFileName(c.name), c.ok) << '"' << c.name << '"';
}
