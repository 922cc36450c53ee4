#include "foundation/errors.h"
#include "foundation/sjis.h"

#include <gtest/gtest.h>

#include <iconv.h>
#include <ios>
#include <string>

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

TEST(Sjis, EveryPairDecodesAsTheSystemsConverterDecodesItAlone)
{
    // The tables take a lead byte's pairs in one go; each pair must come out
    // as the converter gives it on its own: one UTF-16 code unit, or the
    // replacement for a pair it refuses or turns into more than one unit.
    iconv_t cd = iconv_open("UTF-16LE", "CP932");
    ASSERT_NE(cd, iconv_t(-1));
    int defined = 0;
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (!sjis::isLeadByte(static_cast<unsigned char>(lead)))
            continue;
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F)
                continue;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            char in[2] = {char(lead), char(trail)};
            char16_t out[4] = {};
            char* inp = in;
            size_t inLeft = 2;
            char* outp = reinterpret_cast<char*>(out);
            size_t outLeft = sizeof out;
            const bool ok =
                iconv(cd, &inp, &inLeft, &outp, &outLeft) != size_t(-1) && inLeft == 0 && sizeof out - outLeft == 2;
            const QString expected = ok ? QString(QChar(out[0])) : QStringLiteral("\uFFFD");
            defined += ok;
            ASSERT_EQ(sjis::toUnicode(std::string(in, 2)), expected) << std::hex << lead << " " << trail;
        }
    }
    iconv_close(cd);
    EXPECT_GT(defined, 7000); // the converter knows the table at all
}

TEST(Sjis, AcceptsTheCharactersInputMethodsWriteForCp932s)
{
    // Typed or pasted, these become the CP932 character next to them; read
    // back, the bytes show CP932's own character.
    struct Case {
        char16_t typed;
        std::string bytes;
        char16_t readBack;
    };
    const Case cases[] = {
        {u'\u301C', "\x81\x60", u'\uFF5E'}, // 〜 -> ～
        {u'\u2014', "\x81\x5C", u'\u2015'}, // — -> ―
        {u'\u2212', "\x81\x7C", u'\uFF0D'}, // − -> －
        {u'\u2016', "\x81\x61", u'\u2225'}, // ‖ -> ∥
        {u'\u00A2', "\x81\x91", u'\uFFE0'}, // ¢ -> ￠
        {u'\u00A3', "\x81\x92", u'\uFFE1'}, // £ -> ￡
        {u'\u00AC', "\x81\xCA", u'\uFFE2'}, // ¬ -> ￢
    };
    for (const Case& c : cases) {
        const QString text = QStringLiteral("A") + QChar(c.typed) + QStringLiteral("B");
        const std::string bytes = "A" + c.bytes + "B";
        const std::string name = QString(QChar(c.typed)).toStdString();
        std::string out;
        QString bad;
        EXPECT_TRUE(sjis::tryFromUnicode(text, out, &bad)) << name;
        EXPECT_EQ(out, bytes) << name;
        EXPECT_TRUE(sjis::canEncode(text)) << name;
        EXPECT_EQ(sjis::byteLength(text), 4) << name;
        EXPECT_EQ(sjis::fromUnicode(text), bytes) << name;
        EXPECT_EQ(sjis::toUnicode(bytes), QStringLiteral("A") + QChar(c.readBack) + QStringLiteral("B")) << name;
        // CP932's own character still encodes to the same bytes.
        EXPECT_EQ(sjis::fromUnicode(QString(QChar(c.readBack))), c.bytes) << name;
    }
}

TEST(Sjis, YenSignAndOverlineNeverBecomeAsciiBytes)
{
    for (const char16_t u : {u'\u00A5', u'\u203E'}) {
        const QString text = QStringLiteral("1") + QChar(u);
        std::string out;
        QString bad;
        EXPECT_FALSE(sjis::tryFromUnicode(text, out, &bad)) << int(u);
        EXPECT_EQ(bad, QString(QChar(u)));
        EXPECT_FALSE(sjis::canEncode(text));
        EXPECT_THROW(sjis::fromUnicode(text), EConvertError);
    }
    // The ASCII bytes read back as backslash and tilde.
    EXPECT_EQ(sjis::toUnicode("\\~"), QStringLiteral("\\~"));
}

TEST(Sjis, RefusalNamesOnlyTheCharacterThatCannotBeHeld)
{
    struct Case {
        QString text;
        QString message;
    };
    const Case cases[] = {
        {QStringLiteral("山田한"), QStringLiteral("「한」(U+D55C) はシフトJISで扱えない文字のため入力できません。")},
        {QStringLiteral("ab😀c"), QStringLiteral("「😀」(U+1F600) はシフトJISで扱えない文字のため入力できません。")},
        {QStringLiteral("¥100"), QStringLiteral("「¥」(U+00A5) はシフトJISで扱えない文字のため入力できません。")},
    };
    for (const Case& c : cases) {
        try {
            sjis::fromUnicode(c.text);
            ADD_FAILURE() << "no error for " << c.text.toStdString();
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.message(), c.message) << c.text.toStdString();
        }
    }
}

TEST(Sjis, LengthAndEncodabilityAgreeWithTheEncoder)
{
    // For every BMP character: canEncode and tryFromUnicode agree, and
    // byteLength is the length of the bytes written (2 for a refused one).
    for (char32_t u = 1; u < 0x10000; ++u) {
        if (u >= 0xD800 && u <= 0xDFFF)
            continue;
        const QString text{QChar(char16_t(u))};
        std::string out;
        const bool ok = sjis::tryFromUnicode(text, out);
        ASSERT_EQ(sjis::canEncode(text), ok) << std::hex << uint32_t(u);
        ASSERT_EQ(sjis::byteLength(text), ok ? qsizetype(out.size()) : 2) << std::hex << uint32_t(u);
    }
    // A character outside the BMP is one character CP932 cannot hold.
    EXPECT_EQ(sjis::byteLength(QStringLiteral("A😀")), 3);
    EXPECT_FALSE(sjis::canEncode(QStringLiteral("A😀")));
}
