#include "foundation/bankchars.h"

#include <array>

namespace kelbrin {
namespace {

// Half-width forms of the katakana U+30A1 (ァ) to U+30FA (ヺ), in code order.
// Hiragana U+3041 to U+3096 share them, 0x60 below.
constexpr char16_t kKatakanaFirst = 0x30A1;
constexpr std::array<const char16_t*, 90> kKatakana = {
    u"ｱ",  u"ｱ",  u"ｲ",  u"ｲ",  u"ｳ",  u"ｳ",  u"ｴ",  u"ｴ",  u"ｵ",  u"ｵ",         // ァ-オ
    u"ｶ",  u"ｶﾞ", u"ｷ",  u"ｷﾞ", u"ｸ",  u"ｸﾞ", u"ｹ",  u"ｹﾞ", u"ｺ",  u"ｺﾞ",        // カ-ゴ
    u"ｻ",  u"ｻﾞ", u"ｼ",  u"ｼﾞ", u"ｽ",  u"ｽﾞ", u"ｾ",  u"ｾﾞ", u"ｿ",  u"ｿﾞ",        // サ-ゾ
    u"ﾀ",  u"ﾀﾞ", u"ﾁ",  u"ﾁﾞ", u"ﾂ",  u"ﾂ",  u"ﾂﾞ", u"ﾃ",  u"ﾃﾞ", u"ﾄ",  u"ﾄﾞ", // タ-ド
    u"ﾅ",  u"ﾆ",  u"ﾇ",  u"ﾈ",  u"ﾉ",                                            // ナ-ノ
    u"ﾊ",  u"ﾊﾞ", u"ﾊﾟ", u"ﾋ",  u"ﾋﾞ", u"ﾋﾟ", u"ﾌ",  u"ﾌﾞ", u"ﾌﾟ",               // ハ-プ
    u"ﾍ",  u"ﾍﾞ", u"ﾍﾟ", u"ﾎ",  u"ﾎﾞ", u"ﾎﾟ",                                    // ヘ-ポ
    u"ﾏ",  u"ﾐ",  u"ﾑ",  u"ﾒ",  u"ﾓ",                                            // マ-モ
    u"ﾔ",  u"ﾔ",  u"ﾕ",  u"ﾕ",  u"ﾖ",  u"ﾖ",                                     // ャ-ヨ
    u"ﾗ",  u"ﾘ",  u"ﾙ",  u"ﾚ",  u"ﾛ",                                            // ラ-ロ
    u"ﾜ",  u"ﾜ",  u"ｲ",  u"ｴ",  u"ｵ",  u"ﾝ",                                     // ヮ-ン
    u"ｳﾞ", u"ｶ",  u"ｹ",  u"ﾜﾞ", u"ｲﾞ", u"ｴﾞ", u"ｵﾞ",                             // ヴ-ヺ
};

// The half-width small kana ｧ to ｯ (U+FF67 to U+FF6F) as large ones.
constexpr std::array<char16_t, 9> kHalfSmall = {u'ｱ', u'ｲ', u'ｳ', u'ｴ', u'ｵ', u'ﾔ', u'ﾕ', u'ﾖ', u'ﾂ'};

// The bank form of one character; nullptr when it stays as typed.
const char16_t* bankForm(char16_t c, char16_t (&buf)[2])
{
    auto one = [&](char16_t b) {
        buf[0] = b;
        buf[1] = 0;
        return buf;
    };
    if (c >= u'a' && c <= u'z')
        return one(char16_t(c - u'a' + u'A'));
    if (c >= 0x3041 && c <= 0x3096) // hiragana
        c = char16_t(c + 0x60);
    if (c >= kKatakanaFirst && c < kKatakanaFirst + kKatakana.size())
        return kKatakana[c - kKatakanaFirst];
    if (c >= 0xFF67 && c <= 0xFF6F)
        return one(kHalfSmall[c - 0xFF67]);
    if (c >= 0xFF10 && c <= 0xFF19) // full-width digits
        return one(char16_t(c - 0xFF10 + u'0'));
    if (c >= 0xFF21 && c <= 0xFF3A) // full-width upper-case letters
        return one(char16_t(c - 0xFF21 + u'A'));
    if (c >= 0xFF41 && c <= 0xFF5A) // full-width lower-case letters
        return one(char16_t(c - 0xFF41 + u'A'));
    switch (c) {
    case 0xFF66:
        return one(u'ｵ'); // ｦ
    case 0x30FC:          // ー
    case 0xFF70:
        return one(u'-'); // ｰ
    case 0x3000:
        return one(u' ');
    case 0xFF04:
    case 0xFF06:
    case 0xFF08:
    case 0xFF09:
    case 0xFF0A:
    case 0xFF0C:
    case 0xFF0D:
    case 0xFF0E:
    case 0xFF0F: // ＄ ＆ （ ） ＊ ， － ． ／
        return one(char16_t(c - 0xFF00 + 0x20));
    case 0x300C:
        return one(u'｢');
    case 0x300D:
        return one(u'｣');
    case 0x3099:
    case 0x309B:
        return one(u'ﾞ'); // voicing mark, combining or not
    case 0x309A:
    case 0x309C:
        return one(u'ﾟ');
    default:
        return nullptr;
    }
}

} // namespace

QString ToBankCharacters(const QString& typed)
{
    QString out;
    out.reserve(typed.size() + typed.size() / 2);
    char16_t buf[2];
    for (const QChar ch : typed) {
        if (const char16_t* form = bankForm(ch.unicode(), buf))
            out.append(QString::fromUtf16(form));
        else
            out.append(ch);
    }
    return out;
}

} // namespace kelbrin
