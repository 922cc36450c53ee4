/*
 * Writes and reads CSV with CP932 as the working form. Writing builds records as CP932 text, which
 * is then converted as a whole. Reading goes the other way: the whole input is checked and
 * converted first, and only then split into records, one byte at a time. Both directions share the
 * table of valid double-byte pairs, which is filled on first use, and the line counter that lets
 * an error name its place.
 */
#include "foundation/csv.h"

#include "foundation/sjis.h"

#include <QList>
#include <QString>

#include <bitset>
#include <memory>

namespace kelbrin {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool NeedsQuotes(std::string_view field)
{
    // An empty field is written as nothing at all; front() and back() below also need at least one
    // byte.
    if (field.empty())
        return false;
    if (field.front() == ' ' || field.back() == ' ')
        return true;
    // In CP932 the second byte of a double-byte character is 0x40 or above,
    // so none of these bytes can be part of one.
    return field.find_first_of("\",\r\n") != std::string_view::npos;
}

// The line (from 1) of a byte offset: CR LF, LF and CR each end one line.
template <typename Text>
std::size_t LineAt(const Text& text, std::size_t offset)
{
    std::size_t line = 1;
    for (std::size_t i = 0; i < offset; ++i) {
        const auto c = text[i];
        if (c == '\n')
            ++line;
        else if (c == '\r' && !(i + 1 < offset && text[i + 1] == '\n'))
            ++line;
    }
    return line;
}

// The double-byte pairs CP932 defines, looked up once.
const std::bitset<0x10000>& ValidPairs()
{
    // The set takes 65,536 bits (8 KB), so it is built on the heap rather than on the stack.
    static const std::unique_ptr<std::bitset<0x10000>> pairs = [] {
        auto set = std::make_unique<std::bitset<0x10000>>();
        for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
            if (!sjis::isLeadByte(static_cast<unsigned char>(lead)))
                continue;
            for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
                if (trail == 0x7F)
                    continue;
                const char pair[2] = {char(lead), char(trail)};
                const QString u = sjis::toUnicode(std::string_view(pair, 2));
                // A pair counts only if it decodes to one character other than U+FFFD, the
                // replacement character. Its bit index is lead and trail side by side: 0x82 0xA0
                // sets bit 0x82A0, the same index FirstInvalidShiftJis tests.
                if (u.size() == 1 && u.at(0).unicode() != 0xFFFD)
                    set->set(lead << 8 | trail);
            }
        }
        return set;
    }();
    return *pairs;
}

// The offset of the first byte that does not begin a CP932 character, or npos.
std::size_t FirstInvalidShiftJis(std::string_view text)
{
    const auto& pairs = ValidPairs();
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char b = p[i];
        // A NUL passes as a valid byte here, which is why ToCp932 calls CheckNoNul separately.
        if (b < 0x80) {
            ++i;
        } else if (b >= 0xA1 && b <= 0xDF) {
            ++i; // half-width katakana
        } else if (sjis::isLeadByte(b) && i + 1 < n && pairs.test(b << 8 | p[i + 1])) {
            i += 2;
        } else {
            // Also reached by a lead byte that is the last byte of the text, since it has no trail
            // byte.
            return i;
        }
    }
    return std::string_view::npos;
}

struct Utf8Scan {
    std::size_t firstInvalid = std::string_view::npos;
    std::size_t firstWide = std::string_view::npos; // first character of three or four bytes
};

// Checks UTF-8 strictly: no overlong forms, no surrogates, nothing past U+10FFFF.
Utf8Scan ScanUtf8(std::string_view text)
{
    Utf8Scan scan;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    // Answers false past the end, so a sequence cut off by the end of the text is reported as
    // invalid.
    auto cont = [&](std::size_t i) { return i < n && (p[i] & 0xC0) == 0x80; };
    for (std::size_t i = 0; i < n;) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        std::size_t len = 0;
        // 0xC0 and 0xC1 could only start overlong forms. They and stray continuation bytes match
        // no branch, so len stays 0.
        if (b >= 0xC2 && b <= 0xDF) {
            len = cont(i + 1) ? 2 : 0;
        } else if (b >= 0xE0 && b <= 0xEF) {
            const unsigned char b1 = i + 1 < n ? p[i + 1] : 0;
            // After 0xE0 a second byte below 0xA0 would be overlong; after 0xED one from 0xA0 up
            // would be a surrogate.
            const bool ok = (b == 0xE0 ? b1 >= 0xA0 : true) && (b == 0xED ? b1 < 0xA0 : true);
            len = ok && cont(i + 1) && cont(i + 2) ? 3 : 0;
        } else if (b >= 0xF0 && b <= 0xF4) {
            const unsigned char b1 = i + 1 < n ? p[i + 1] : 0;
            // After 0xF0 a second byte below 0x90 would be overlong; after 0xF4 one from 0x90 up
            // would pass U+10FFFF.
            const bool ok = (b == 0xF0 ? b1 >= 0x90 : true) && (b == 0xF4 ? b1 < 0x90 : true);
            len = ok && cont(i + 1) && cont(i + 2) && cont(i + 3) ? 4 : 0;
        }
        if (len == 0) {
            scan.firstInvalid = i;
            return scan;
        }
        if (len >= 3 && scan.firstWide == std::string_view::npos)
            scan.firstWide = i;
        i += len;
    }
    return scan;
}

// The text is joined directly to "…行目", so each caller's message starts with the particle that
// continues the sentence.
[[noreturn]] void Fail(std::size_t line, const QString& text)
{
    throw ECsvError(line, QStringLiteral("CSVファイルの%1行目").arg(line) + text);
}

void CheckNoNul(std::string_view text)
{
    const std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos)
        Fail(LineAt(text, nul),
             QStringLiteral("に文字でないバイト（NUL）があります。CSVファイルを選んだか確かめてください。"));
}

// The chosen encoding's text as CP932 bytes, or ECsvError naming the line.
std::string ToCp932(std::string_view bytes, CsvEncoding encoding)
{
    if (encoding == CsvEncoding::ShiftJis) {
        // Tested apart from the scan below, which would let a file with this mark through if a
        // later byte were invalid UTF-8.
        if (bytes.substr(0, kBom.size()) == kBom)
            Fail(
                1,
                QStringLiteral(
                    "はUTF-8の印（BOM）で始まっています。このファイルはUTF-8で書かれています。文字コードに「UTF-8」を選んでください。"));
        // Two-byte sequences prove nothing: 0xC3 0xBD is valid UTF-8 but also two half-width
        // katakana, ﾃｽ. So the text is refused only when all of it is valid UTF-8 and at least one
        // character takes three or more bytes.
        const Utf8Scan scan = ScanUtf8(bytes);
        if (scan.firstInvalid == std::string_view::npos && scan.firstWide != std::string_view::npos)
            Fail(
                LineAt(bytes, scan.firstWide),
                QStringLiteral(
                    "にUTF-8の文字があります。このファイルはUTF-8で書かれています。文字コードに「UTF-8」を選んでください。"));
        CheckNoNul(bytes);
        const std::size_t bad = FirstInvalidShiftJis(bytes);
        if (bad != std::string_view::npos)
            Fail(LineAt(bytes, bad), QStringLiteral("にShift-JISの文字として読めないバイトがあります。"
                                                    "ファイルの文字コードを確かめて、選び直してください。"));
        return std::string(bytes);
    }
    if (bytes.substr(0, kBom.size()) == kBom)
        bytes.remove_prefix(kBom.size());
    const Utf8Scan scan = ScanUtf8(bytes);
    if (scan.firstInvalid != std::string_view::npos)
        Fail(
            LineAt(bytes, scan.firstInvalid),
            QStringLiteral(
                "にUTF-8の文字として読めないバイトがあります。Shift-JISのファイルなら、文字コードに「Shift-JIS」を選んでください。"));
    CheckNoNul(bytes);
    const QString text = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    std::string out;
    QString badChar;
    if (!sjis::tryFromUnicode(text, out, &badChar)) {
        const qsizetype at = text.indexOf(badChar);
        // toUcs4 joins a surrogate pair into one code point, so the message shows a single number,
        // padded to at least four digits.
        const char32_t cp = badChar.toUcs4().value(0);
        Fail(LineAt(text, std::size_t(at < 0 ? 0 : at)),
             QStringLiteral("の「%1」(U+%2) はShift-JISで扱えない文字のため読み込めません。")
                 .arg(badChar)
                 .arg(QString::number(uint(cp), 16).toUpper().rightJustified(4, QLatin1Char('0'))));
    }
    return out;
}

} // namespace

ECsvError::ECsvError(std::size_t line, const QString& message) : Error(message), line_(line) { }

void AppendCsvRecord(std::string& out, const std::vector<std::string_view>& fields)
{
    bool first = true;
    for (std::string_view field : fields) {
        if (!first)
            out += ',';
        first = false;
        if (!NeedsQuotes(field)) {
            out += field;
            continue;
        }
        out += '"';
        for (char c : field) {
            // A quote is written twice: a"b becomes "a""b".
            if (c == '"')
                out += '"';
            out += c;
        }
        out += '"';
    }
    out += "\r\n";
}

std::string EncodeCsv(std::string_view cp932Text, CsvEncoding encoding)
{
    if (encoding == CsvEncoding::ShiftJis)
        return std::string(cp932Text);
    // Checked before the conversion, while the offset still refers to the CP932 text whose lines
    // are counted.
    const std::size_t bad = FirstInvalidShiftJis(cp932Text);
    if (bad != std::string_view::npos)
        Fail(LineAt(cp932Text, bad), QStringLiteral("にShift-JISの文字でないバイトがあるため、UTF-8では書き出せません。"
                                                    "文字コードに「Shift-JIS」を選ぶと、そのまま書き出せます。"));
    const QByteArray utf8 = sjis::toUnicode(cp932Text).toUtf8();
    std::string out;
    out.reserve(std::size_t(utf8.size()) + kBom.size());
    if (encoding == CsvEncoding::Utf8WithBom)
        out += kBom;
    out.append(utf8.constData(), std::size_t(utf8.size()));
    return out;
}

void ReadCsv(std::string_view bytes, CsvEncoding encoding, const std::function<void(const CsvRecord&)>& onRecord)
{
    // From here on, single-byte searches are enough: comma, quote, CR and LF lie below 0x40 and
    // cannot be the second byte of a character.
    const std::string text = ToCp932(bytes, encoding);
    const std::size_t n = text.size();
    std::size_t i = 0;
    std::size_t line = 1;
    // One record is reused for the whole text, so onRecord must copy what it wants to keep after
    // it returns.
    CsvRecord record;
    // A line end at the very end of the text starts no further record, and an empty text gives
    // none.
    while (i < n) {
        record.line = line;
        record.fields.clear();
        for (;;) {
            std::string& field = record.fields.emplace_back();
            if (i < n && text[i] == '"') {
                // An unclosed quote swallows the text to its end, so the error names the line
                // where the quote opened.
                const std::size_t quoteLine = line;
                ++i;
                for (;;) {
                    if (i >= n)
                        Fail(
                            quoteLine,
                            QStringLiteral("で始まる「\"」が閉じられていません。項目を囲む「\"」を確かめてください。"));
                    const char c = text[i];
                    if (c == '"') {
                        if (i + 1 < n && text[i + 1] == '"') {
                            field += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    // A CR LF inside quotes counts once, at its LF, while both bytes go into the
                    // field.
                    if (c == '\n' || (c == '\r' && !(i + 1 < n && text[i + 1] == '\n')))
                        ++line;
                    field += c;
                    ++i;
                }
                if (i < n && text[i] != ',' && text[i] != '\r' && text[i] != '\n')
                    Fail(line, QStringLiteral("で、「\"」で閉じた項目の後に「,」でない文字があります。"
                                              "項目の中の「\"」は2つ重ねてください。"));
            } else {
                // With no delimiter left, npos becomes n and the field runs to the end. This also
                // covers a text ending in a comma: "a," gives a and an empty field.
                const std::size_t end = std::min(text.find_first_of(",\r\n\"", i), n);
                if (end < n && text[end] == '"')
                    Fail(line, QStringLiteral("で、「\"」で囲まない項目の中に「\"」があります。"
                                              "項目を「\"」で囲み、中の「\"」は2つ重ねてください。"));
                field.assign(text, i, end - i);
                i = end;
            }
            if (i < n && text[i] == ',') {
                ++i;
                continue;
            }
            break;
        }
        // The two tests together take CR LF as one line end and also accept either byte alone.
        if (i < n && text[i] == '\r')
            ++i;
        if (i < n && text[i] == '\n')
            ++i;
        ++line;
        onRecord(record);
    }
}

std::vector<CsvRecord> ReadCsv(std::string_view bytes, CsvEncoding encoding)
{
    std::vector<CsvRecord> records;
    ReadCsv(bytes, encoding, [&](const CsvRecord& r) { records.push_back(r); });
    return records;
}

} // namespace kelbrin
