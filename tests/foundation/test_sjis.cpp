#include "foundation/errors.h"
#include "foundation/sjis.h"

#include <gtest/gtest.h>

using namespace kelbrin;

TEST(Sjis, RoundTripsTheProgramsTexts)
{
    struct Case {
        const char16_t* text;
        std::string bytes;
    };
    const Case cases[] = {
        {u"◯", "\x81\xFC"},
        {u"普通", "\x95\x81\x92\xCA"},
        {u"当座", "\x93\x96\x8D\xC0"},
        {u"納税準備", "\x94\x5B\x90\xC5\x8F\x80\x94\xF5"},
        {u"従業員預り", "\x8F\x5D\x8B\xC6\x88\xF5\x97\x61\x82\xE8"},
        {u"その他", "\x82\xBB\x82\xCC\x91\xBC"},
        {u"ﾔﾏﾀﾞ ﾀﾛｳ", "\xD4\xCF\xC0\xDE \xC0\xDB\xB3"},
        {u"｡ﾟ", "\xA1\xDF"},
        {u"ABC-12\\~", "ABC-12\\~"},
        {u"山田　太郎", "\x8E\x52\x93\x63\x81\x40\x91\xBE\x98\x59"},
        {u"", ""},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(sjis::fromUnicode(text), c.bytes) << text.toStdString();
        EXPECT_EQ(sjis::toUnicode(c.bytes), text) << text.toStdString();
        EXPECT_EQ(sjis::byteLength(text), qsizetype(c.bytes.size())) << text.toStdString();
    }
}

TEST(Sjis, EveryHalfWidthKatakanaIsOneByte)
{
    for (int b = 0xA1; b <= 0xDF; ++b) {
        const std::string one(1, char(b));
        const QString u = sjis::toUnicode(one);
        ASSERT_EQ(u.size(), 1);
        EXPECT_EQ(u.at(0).unicode(), 0xFF61 + (b - 0xA1));
        EXPECT_EQ(sjis::fromUnicode(u), one);
    }
}

TEST(Sjis, RefusesWhatCp932CannotHoldAndNamesIt)
{
    for (const QString& bad : {QStringLiteral("A😀B"), QStringLiteral("é"), QStringLiteral("한")}) {
        QString which;
        std::string out;
        EXPECT_FALSE(sjis::tryFromUnicode(bad, out, &which)) << bad.toStdString();
        EXPECT_FALSE(which.isEmpty());
        EXPECT_TRUE(bad.contains(which));
        try {
            sjis::fromUnicode(bad);
            ADD_FAILURE() << "no error for " << bad.toStdString();
        } catch (const EConvertError& e) {
            EXPECT_TRUE(e.message().contains(which));
            EXPECT_EQ(std::string(e.what()).find('?'), std::string::npos);
        }
    }
}

TEST(Sjis, InvalidBytesShowAsReplacementWithoutLosingTheRest)
{
    // A lead byte at the end, an undefined pair and a lone undefined byte.
    EXPECT_EQ(sjis::toUnicode(std::string("A\x82", 2)), QStringLiteral("A\uFFFD"));
    EXPECT_EQ(sjis::toUnicode(std::string("\x85\x40Z", 3)), QStringLiteral("\uFFFDZ"));
    EXPECT_EQ(sjis::toUnicode(std::string("\xFFZ", 2)), QStringLiteral("\uFFFDZ"));
    // A lead byte followed by a byte that cannot trail keeps that byte.
    EXPECT_EQ(sjis::toUnicode(std::string("\x82\x0D\x0A", 3)), QStringLiteral("\uFFFD\r\n"));
}
