/*
 * Checks how amounts, month and day numbers and clock times become display text, how typed amounts
 * are read, and how Shift-JIS strings compare and yield collation keys. Tables of input and
 * expected result run through loops that print the input on failure, so a failing row can be
 * found. The tests share no state and need no files.
 */
#include "foundation/collate.h"
#include "foundation/format.h"
#include "foundation/sjis.h"

#include <gtest/gtest.h>

using namespace kelbrin;

TEST(Format, AmountDisplay)
{
    struct Case {
        const char* text;
        const char* shown;
    };
    // Text that is no number comes back as typed, as does 1,500 with its comma already in place.
    // Numbers lose leading zeros and are rounded to whole units, so 1234.6 gives 1,235.
    const Case cases[] = {
        {"1234567", "1,234,567"},
        {"-5", "-5"},
        {"0", "0"},
        {"100", "100"},
        {"1000", "1,000"},
        {"abc", "abc"},
        {"", ""},
        {"12a", "12a"},
        {"-1234", "-1,234"},
        {"0012345", "12,345"},
        {"12345678901234", "12,345,678,901,234"},
        {"1234.6", "1,235"},
        {"1,500", "1,500"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatAmountText(c.text), c.shown) << c.text;
    // 3000000000 is above the 32-bit maximum of 2147483647, so the parameter has to stay 64 bits
    // wide.
    EXPECT_EQ(FormatThousands(3000000000LL), "3,000,000,000");
    EXPECT_EQ(FormatThousands(-1000), "-1,000");
}

TEST(Format, ReadingAnAmount)
{
    struct Case {
        const char* text;
        std::int32_t value;
    };
    // Whatever is not a whole number within int32_t reads as 0, so a caller cannot tell bad text
    // from a real zero. 2147483647 is kept, one more gives 0.
    const Case cases[] = {{"1500", 1500},
                          {"", 0},
                          {"abc", 0},
                          {"-5", -5},
                          {"2147483647", 2147483647},
                          {"2147483648", 0},
                          {"1,500", 0},
                          {"12 ", 0},
                          {"-2147483648", INT32_MIN},
                          {"+7", 7}};
    for (const Case& c : cases)
        EXPECT_EQ(ReadAmount(c.text), c.value) << c.text;
}

TEST(Format, MonthAndDayInTwoDigits)
{
    struct Case {
        const char* text;
        const char* stored;
    } cases[] = {{"3", "03"}, {"03", "03"}, {"12", "12"}, {"31", "31"}, {"", ""}, {"abc", ""}, {"3a", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(TwoDigitText(QString::fromLatin1(c.text)), c.stored) << "text '" << c.text << "'";
}

TEST(Format, ClockAndSaveTime)
{
    const QDateTime t(QDate(1997, 4, 5), QTime(9, 5));
    // The clock pads nothing, so five past nine shows as 9:5, while the save time below fills each
    // part to two digits.
    EXPECT_EQ(FormatClock(t), QStringLiteral("4月5日(土) 9:5"));
    EXPECT_EQ(FormatClock(QDateTime(QDate(2026, 12, 13), QTime(23, 59))), QStringLiteral("12月13日(日) 23:59"));
    EXPECT_EQ(FormatClock(QDateTime(QDate(2026, 12, 14), QTime(0, 0))), QStringLiteral("12月14日(月) 0:0"));
    EXPECT_EQ(FormatSaveTime(QDateTime(QDate(1997, 3, 15), QTime(14, 5))), QStringLiteral("97/03/15 14:05"));
}

TEST(Collate, JapaneseOrderIgnoringCase)
{
    auto sj = [](const char16_t* s) { return sjis::fromUnicode(QString::fromUtf16(s)); };
    // Digits compare as characters, not as a number: 1 sorts before 2, so 10 comes before 2.
    EXPECT_LT(CompareText("10", "2"), 0);
    EXPECT_EQ(CompareText("abc", "ABC"), 0);
    EXPECT_LT(CompareText("9", "A"), 0);
    EXPECT_LT(CompareText("Z", sj(u"ｱ")), 0);
    EXPECT_LT(CompareText(sj(u"ｱｲ"), sj(u"ｶ")), 0);
    EXPECT_LT(CompareText("", "0"), 0);
    // Keys order as the comparison does.
    EXPECT_LT(CollationKey("10"), CollationKey("2"));
    EXPECT_EQ(CollationKey("abc"), CollationKey("ABC"));
    EXPECT_LT(CollationKey("AB"), CollationKey("ABC"));
    EXPECT_LT(CollationKey(sj(u"ｱ")), CollationKey(sj(u"ｲ")));
}

TEST(Format, AmountDisplayOfOtherTextKeepsItsCharacters)
{
    EXPECT_EQ(FormatAmount("1234567"), QStringLiteral("1,234,567"));
    EXPECT_EQ(FormatAmount(sjis::fromUnicode(QStringLiteral("未定"))), QStringLiteral("未定"));
}
