#include "foundation/bankchars.h"
#include "foundation/sjis.h"
#include "foundation/textrules.h"

#include <gtest/gtest.h>

using namespace kelbrin;

namespace {

struct Case {
    const char* typed;
    const char* bank;
};

// What a user types through an input method, and what the field keeps.
const Case kCases[] = {
    // Full-width katakana, voiced and semi-voiced.
    {"ヤマダ タロウ", "ﾔﾏﾀﾞ ﾀﾛｳ"},
    {"ガギグゲゴ", "ｶﾞｷﾞｸﾞｹﾞｺﾞ"},
    {"ザジズゼゾダヂヅデド", "ｻﾞｼﾞｽﾞｾﾞｿﾞﾀﾞﾁﾞﾂﾞﾃﾞﾄﾞ"},
    {"バビブベボパピプペポ", "ﾊﾞﾋﾞﾌﾞﾍﾞﾎﾞﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟ"},
    {"ヴ", "ｳﾞ"},
    {"アイウエオカキクケコサシスセソタチツテト", "ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄ"},
    {"ナニヌネノハヒフヘホマミムメモ", "ﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓ"},
    {"ヤユヨラリルレロワン", "ﾔﾕﾖﾗﾘﾙﾚﾛﾜﾝ"},
    // Small kana become large ones; ヲ becomes ｵ.
    {"ァィゥェォャュョッヮヵヶ", "ｱｲｳｴｵﾔﾕﾖﾂﾜｶｹ"},
    {"キャッシュ", "ｷﾔﾂｼﾕ"},
    {"ヲ", "ｵ"},
    {"ヰヱ", "ｲｴ"},
    // Hiragana the same way.
    {"やまだ たろう", "ﾔﾏﾀﾞ ﾀﾛｳ"},
    {"がぱゔ", "ｶﾞﾊﾟｳﾞ"},
    {"ぁぃぅぇぉゃゅょっゎ", "ｱｲｳｴｵﾔﾕﾖﾂﾜ"},
    {"を", "ｵ"},
    {"ゐゑん", "ｲｴﾝ"},
    // Half-width kana: small ones and ｦ only.
    {"ｧｨｩｪｫｬｭｮｯ", "ｱｲｳｴｵﾔﾕﾖﾂ"},
    {"ｦ", "ｵ"},
    {"ﾔﾏﾀﾞ ﾀﾛｳ", "ﾔﾏﾀﾞ ﾀﾛｳ"},
    // The long-vowel mark.
    {"ソニー", "ｿﾆ-"},
    {"ﾔﾏﾀﾞｰ", "ﾔﾏﾀﾞ-"},
    // Voicing marks typed alone, spacing or combining.
    {"カ゛ハ゜", "ｶﾞﾊﾟ"},
    {"カ\u3099ハ\u309A", "ｶﾞﾊﾟ"},
    // Letters, digits, space and symbols.
    {"ＡＢＣ１２３", "ABC123"},
    {"ａｂｃ", "ABC"},
    {"abc xyz", "ABC XYZ"},
    {"カ）ヤマダ", "ｶ)ﾔﾏﾀﾞ"},
    {"＄＆（）＊，－．／", "$&()*,-./"},
    {"「ヤマダ」", "｢ﾔﾏﾀﾞ｣"},
    {"ヤマダ\u3000タロウ", "ﾔﾏﾀﾞ ﾀﾛｳ"},
    // No bank form: stays as typed.
    {"山田", "山田"},
    {"！＃％＋＠", "！＃％＋＠"},
    {"!#%+@\\", "!#%+@\\"},
    {"ｶ･ｶ｡ｶ､", "ｶ･ｶ｡ｶ､"},
    {"ヤ・マ", "ﾔ・ﾏ"},
    {"ゝヽ〜", "ゝヽ〜"},
    {"", ""},
};

} // namespace

TEST(BankCharacters, TypedTextTurnsIntoBankCharacters)
{
    for (const Case& c : kCases) {
        const QString typed = QString::fromUtf8(c.typed);
        EXPECT_EQ(ToBankCharacters(typed), QString::fromUtf8(c.bank)) << "typed: " << c.typed;
    }
}

TEST(BankCharacters, ConvertingAgainChangesNothing)
{
    for (const Case& c : kCases) {
        const QString once = ToBankCharacters(QString::fromUtf8(c.typed));
        EXPECT_EQ(ToBankCharacters(once), once) << "typed: " << c.typed;
    }
}

// Every character of the table's results is a bank character, or one that
// was typed and has no bank form: the conversion never brings in a character
// the register check would refuse.
TEST(BankCharacters, TableResultsAreBankTextOrWereTypedSo)
{
    for (const Case& c : kCases) {
        const QString typed = QString::fromUtf8(c.typed);
        const QString out = ToBankCharacters(typed);
        for (const QChar ch : out) {
            std::string bytes;
            const bool bank = sjis::tryFromUnicode(QString(ch), bytes) && IsBankText(bytes);
            EXPECT_TRUE(bank || typed.contains(ch))
                << "typed: " << c.typed << ", result holds " << QString(ch).toStdString();
        }
    }
}

// Over every character: one that is converted becomes bank characters only,
// and one that is not stays exactly as typed.
TEST(BankCharacters, EveryConvertedCharacterBecomesBankText)
{
    for (char32_t u = 1; u < 0x10000; ++u) {
        if (u >= 0xD800 && u <= 0xDFFF)
            continue;
        const QString one{QChar(char16_t(u))};
        const QString out = ToBankCharacters(one);
        if (out == one)
            continue;
        std::string bytes;
        ASSERT_TRUE(sjis::tryFromUnicode(out, bytes)) << "U+" << std::hex << unsigned(u);
        EXPECT_TRUE(IsBankText(bytes)) << "U+" << std::hex << unsigned(u) << " -> " << out.toStdString();
    }
}

TEST(BankCharacters, ASurrogatePairStaysWhole)
{
    const QString typed = QString::fromUtf8("ア\U0001F600ｱ");
    EXPECT_EQ(ToBankCharacters(typed), QString::fromUtf8("ｱ\U0001F600ｱ"));
}
