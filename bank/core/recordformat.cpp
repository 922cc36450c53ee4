/*
 * Turns one-character result codes into CP932 texts for display and cuts result bytes into records
 * of fixed length. The text lookups return references to function-local statics, built on the
 * first call and kept afterwards, so callers may hold them without copying. The shown text builds
 * on the plain result text and falls back to naming the raw code.
 */
#include "bank/core/recordformat.h"

#include "foundation/sjis.h"

#include <QString>

#include <array>
#include <cstdio>

namespace kelbrin {
namespace {

const std::string& emptyText()
{
    static const std::string empty;
    return empty;
}

} // namespace

const std::string& ResultCodeText(char code)
{
    struct Entry {
        char code;
        std::string text;
    };
    static const std::array<Entry, 6> table{{
        {'1', sjis::fromUnicode(QStringLiteral("資金不足"))},
        {'2', sjis::fromUnicode(QStringLiteral("預金取引無"))},
        {'3', sjis::fromUnicode(QStringLiteral("預金者都合"))},
        {'4', sjis::fromUnicode(QStringLiteral("振替依頼書無"))},
        {'8', sjis::fromUnicode(QStringLiteral("依頼者都合"))},
        {'9', sjis::fromUnicode(QStringLiteral("その他"))},
    }};
    for (const Entry& e : table)
        if (e.code == code)
            return e.text;
    return emptyText();
}

const std::string& ResultShownText(char code)
{
    // One slot per byte value, so a lookup after the first call is a plain index.
    static const std::array<std::string, 256> table = [] {
        std::array<std::string, 256> t;
        const std::string prefix = sjis::fromUnicode(QStringLiteral("コード "));
        for (int i = 0; i < 256; ++i) {
            const char c = static_cast<char>(i);
            const unsigned char u = static_cast<unsigned char>(i);
            // Without this skip "0" would pass the ASCII test below and show as a code; its slot
            // stays empty.
            if (c == '0')
                continue;
            // Known codes come first because they are printable ASCII too: "1" takes its table
            // text, while "5" falls through to the prefix and "5".
            if (!ResultCodeText(c).empty())
                t[u] = ResultCodeText(c);
            else if (c == ' ')
                t[u] = sjis::fromUnicode(QStringLiteral("コードなし"));
            else if ((u > 0x20 && u < 0x7F) || (u >= 0xA1 && u <= 0xDF)) // ASCII or half-width katakana
                t[u] = prefix + c;
            else {
                char hex[8];
                std::snprintf(hex, sizeof hex, "0x%02X", u);
                t[u] = prefix + hex;
            }
        }
        return t;
    }();
    // Where char is signed, byte 0xB1 would be index -79; the cast makes it 177.
    return table[static_cast<unsigned char>(code)];
}

const std::string& ResultNextStepText(char code)
{
    static const std::string steps[] = {
        sjis::fromUnicode(QStringLiteral("再振替か翌月に請求")),
        sjis::fromUnicode(QStringLiteral("口座を確認し依頼書を取り直す")),
        sjis::fromUnicode(QStringLiteral("お客様に確認")),
        sjis::fromUnicode(QStringLiteral("依頼書の登録を銀行に確認")),
        sjis::fromUnicode(QStringLiteral("銀行に確認")),
        sjis::fromUnicode(QStringLiteral("コードの意味を銀行に確認")),
    };
    switch (code) {
    case '0':
        return emptyText();
    case '1':
        return steps[0];
    case '2':
        return steps[1];
    case '3':
        return steps[2];
    case '4':
        return steps[3];
    case '8':
    case '9':
        return steps[4];
    default:
        return steps[5];
    }
}

std::vector<ResultRecord> SplitResultRecords(std::string_view bytes)
{
    std::vector<ResultRecord> records;
    // The copied records still view the caller's bytes, which must outlive the returned list.
    ForEachResultRecord(bytes, [&](const ResultRecord& record) {
        records.push_back(record);
        return true;
    });
    return records;
}

std::string RecordFromLine(std::string_view line)
{
    std::string r(line.substr(0, kRecordLength));
    // Only lengthens: 100 bytes gain 20 spaces, and an empty line becomes 120 spaces.
    r.resize(kRecordLength, ' ');
    return r;
}

} // namespace kelbrin
