/*
 * Translates one-character codes to CP932 texts and back, and cuts a result file's bytes into
 * records. Account type lookups in both directions scan one shared table, and the header variants
 * accept only its flagged rows. An unknown code gives an empty text, an unknown text gives '\0'.
 * For reading, the form is settled first from the leading bytes, and that choice decides where
 * each record ends.
 */
#include "bank/core/recordformat.h"

#include "foundation/sjis.h"

#include <QString>

#include <array>

namespace kelbrin {
namespace {

struct TypeEntry {
    char code;
    std::string text; // CP932
    bool header;      // the company's own account may be of this type
};

// Built on the first call and kept until the program ends, so the text references handed out from
// it stay valid.
const std::array<TypeEntry, 5>& typeTable()
{
    static const std::array<TypeEntry, 5> table{{
        {'1', sjis::fromUnicode(QStringLiteral("普通")), true},
        {'2', sjis::fromUnicode(QStringLiteral("当座")), true},
        {'3', sjis::fromUnicode(QStringLiteral("納税準備")), false},
        {'4', sjis::fromUnicode(QStringLiteral("従業員預り")), false},
        {'9', sjis::fromUnicode(QStringLiteral("その他")), true},
    }};
    return table;
}

// The lookups return references, so a miss needs an object that outlives the call.
const std::string& emptyText()
{
    static const std::string empty;
    return empty;
}

} // namespace

const std::string& HeaderAccountTypeText(char code)
{
    for (const TypeEntry& e : typeTable())
        if (e.code == code && e.header)
            return e.text;
    return emptyText();
}

const std::string& DataAccountTypeText(char code)
{
    for (const TypeEntry& e : typeTable())
        if (e.code == code)
            return e.text;
    return emptyText();
}

// A text known only to data records, such as 納税準備, gives '\0' here but '3' from
// DataAccountTypeCode.
char HeaderAccountTypeCode(std::string_view text)
{
    for (const TypeEntry& e : typeTable())
        if (e.header && e.text == text)
            return e.code;
    return '\0';
}

char DataAccountTypeCode(std::string_view text)
{
    for (const TypeEntry& e : typeTable())
        if (e.text == text)
            return e.code;
    return '\0';
}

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

ResultFileForm ResultFileFormOf(std::string_view bytes)
{
    if (bytes.substr(0, 3) != "191")
        return ResultFileForm::Lines;
    // A file with line ends has its first CR right after the first record:
    // only that far is searched for the end of the file.
    const std::size_t cr = bytes.find('\r');
    // A CR behind the first 0x1A lies past the end of the file: with 0x1A at offset 120 and CR at
    // 121 the form is still Fixed.
    if (cr == std::string_view::npos || bytes.substr(0, cr).find('\x1A') != std::string_view::npos)
        return ResultFileForm::Fixed;
    return ResultFileForm::Lines;
}

std::vector<std::string_view> SplitResultRecords(std::string_view bytes)
{
    std::vector<std::string_view> records;
    ForEachResultRecord(bytes, [&](std::string_view record) {
        // The views point into bytes, which must outlive the returned list.
        records.push_back(record);
        return true;
    });
    return records;
}

std::string RecordFromLine(std::string_view line)
{
    std::string r(line.substr(0, kRecordLength));
    // A 100-byte line gains 20 spaces, so every field offset lies inside the record.
    r.resize(kRecordLength, ' ');
    return r;
}

} // namespace kelbrin
