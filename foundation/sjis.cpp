#include "foundation/sjis.h"

#include "foundation/errors.h"

#include <QList>
#include <array>
#include <iconv.h>
#include <memory>
#include <mutex>
#include <vector>

namespace kelbrin::sjis {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool isTrailByte(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// Conversion tables built once from glibc's CP932 converter. decode holds the
// single bytes at 0x00-0xFF and the pairs at (lead << 8 | trail); encode maps a
// BMP code point to its CP932 bytes (0 = none, except for U+0000).
struct Tables {
    std::vector<char16_t> decode = std::vector<char16_t>(0x10000, kReplacement);
    std::vector<std::uint16_t> encode = std::vector<std::uint16_t>(0x10000, 0);
};

char16_t decodeWithIconv(iconv_t cd, const unsigned char* bytes, size_t len)
{
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char in[2] = {char(bytes[0]), len > 1 ? char(bytes[1]) : '\0'};
    char16_t out[4] = {};
    char* inp = in;
    size_t inLeft = len;
    char* outp = reinterpret_cast<char*>(out);
    size_t outLeft = sizeof out;
    if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == size_t(-1) || inLeft != 0)
        return kReplacement;
    if (sizeof out - outLeft != 2) // a pair that became more than one code unit
        return kReplacement;
    return out[0];
}

// The pairs of one lead byte, by trail byte (the replacement where none),
// each as decodeWithIconv gives it. Calling the converter once a pair cost
// most of the program's start, so a row goes in one call, which runs until
// a pair the converter refuses; that pair is left as the replacement (CP932
// keeps no state from one character to the next, so what it refuses in a run
// it refuses alone) and the next call starts after it. Where the code units
// made do not line up one to one with the pairs taken, each pair of the rest
// of the row is decoded on its own.
void decodeLeadRow(iconv_t cd, unsigned char lead, std::array<char16_t, 256>& row)
{
    row.fill(kReplacement);
    std::vector<unsigned char> trails;
    std::vector<char> in;
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
        if (!isTrailByte(static_cast<unsigned char>(trail)))
            continue;
        trails.push_back(static_cast<unsigned char>(trail));
        in.push_back(char(lead));
        in.push_back(char(trail));
    }
    std::vector<char16_t> units(trails.size() * 2);
    std::size_t next = 0; // the first pair not decoded yet
    while (next < trails.size()) {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char* const start = in.data() + 2 * next;
        char* inp = start;
        size_t inLeft = in.size() - 2 * next;
        char* outp = reinterpret_cast<char*>(units.data());
        size_t outLeft = units.size() * sizeof(char16_t);
        const bool refused = iconv(cd, &inp, &inLeft, &outp, &outLeft) == size_t(-1);
        const auto taken = static_cast<std::size_t>(inp - start);
        const std::size_t made = (units.size() * sizeof(char16_t) - outLeft) / sizeof(char16_t);
        if (taken % 2 != 0 || made != taken / 2) {
            for (; next < trails.size(); ++next) {
                const unsigned char pair[2] = {lead, trails[next]};
                row[trails[next]] = decodeWithIconv(cd, pair, 2);
            }
            return;
        }
        for (std::size_t k = 0; k < made; ++k)
            row[trails[next + k]] = units[k];
        next += made;
        if (refused)
            ++next; // the refused pair stays the replacement
    }
}

bool encodeWithIconv(iconv_t cd, char16_t ch, std::uint16_t& code)
{
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char16_t in[1] = {ch};
    char out[4] = {};
    char* inp = reinterpret_cast<char*>(in);
    size_t inLeft = sizeof in;
    char* outp = out;
    size_t outLeft = sizeof out;
    if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == size_t(-1) || inLeft != 0)
        return false;
    size_t n = sizeof out - outLeft;
    if (n == 1)
        code = static_cast<unsigned char>(out[0]);
    else if (n == 2)
        code = std::uint16_t(static_cast<unsigned char>(out[0]) << 8 | static_cast<unsigned char>(out[1]));
    else
        return false;
    return true;
}

const Tables& tables()
{
    static const std::unique_ptr<Tables> built = [] {
        auto t = std::make_unique<Tables>();
        iconv_t dec = iconv_open("UTF-16LE", "CP932");
        iconv_t enc = iconv_open("CP932", "UTF-16LE");
        if (dec == iconv_t(-1) || enc == iconv_t(-1))
            throw EConvertError(std::string("CP932 converter is not available"));
        std::vector<std::uint8_t> seen(0x10000, 0);
        auto add = [&](std::uint16_t code, char16_t u) {
            t->decode[code] = u;
            if (u == kReplacement)
                return;
            if (!seen[u]) {
                seen[u] = 1;
                t->encode[u] = code;
            } else if (seen[u] == 1) {
                // Several codes stand for this character: ask the converter which one it writes.
                seen[u] = 2;
                std::uint16_t canonical = 0;
                if (encodeWithIconv(enc, u, canonical))
                    t->encode[u] = canonical;
            }
        };
        for (unsigned b = 0; b < 0x100; ++b) {
            if (isLeadByte(static_cast<unsigned char>(b)))
                continue;
            unsigned char one = static_cast<unsigned char>(b);
            add(std::uint16_t(b), b < 0x80 ? char16_t(b) : decodeWithIconv(dec, &one, 1));
        }
        std::array<char16_t, 256> row;
        for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
            if (!isLeadByte(static_cast<unsigned char>(lead)))
                continue;
            decodeLeadRow(dec, static_cast<unsigned char>(lead), row);
            for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
                if (isTrailByte(static_cast<unsigned char>(trail)))
                    add(std::uint16_t(lead << 8 | trail), row[trail]);
            }
        }
        iconv_close(dec);
        iconv_close(enc);
        // Characters that input methods and other programs write for what
        // CP932 holds under a neighbouring code point: accepted on input, while
        // decoding keeps CP932's own character. The yen sign and the overline
        // are not among them: they never become the ASCII bytes 0x5C and 0x7E.
        static constexpr struct {
            char16_t u;
            std::uint16_t code;
        } oneWay[] = {
            {0x301C, 0x8160}, // WAVE DASH, read back as FULLWIDTH TILDE
            {0x2014, 0x815C}, // EM DASH, read back as HORIZONTAL BAR
            {0x2212, 0x817C}, // MINUS SIGN, read back as FULLWIDTH HYPHEN-MINUS
            {0x2016, 0x8161}, // DOUBLE VERTICAL LINE, read back as PARALLEL TO
            {0x00A2, 0x8191}, // CENT SIGN, read back as FULLWIDTH CENT SIGN
            {0x00A3, 0x8192}, // POUND SIGN, read back as FULLWIDTH POUND SIGN
            {0x00AC, 0x81CA}, // NOT SIGN, read back as FULLWIDTH NOT SIGN
        };
        for (const auto& m : oneWay) {
            if (t->encode[m.u] == 0)
                t->encode[m.u] = m.code;
        }
        return t;
    }();
    return *built;
}

} // namespace

std::size_t toUtf16(std::string_view bytes, char16_t* dst)
{
    const Tables& t = tables();
    std::size_t n = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t len = bytes.size();
    for (size_t i = 0; i < len;) {
        unsigned char b = p[i];
        if (b < 0x80) {
            dst[n++] = char16_t(b);
            ++i;
        } else if (isLeadByte(b) && i + 1 < len && isTrailByte(p[i + 1])) {
            dst[n++] = t.decode[std::uint16_t(b << 8 | p[i + 1])];
            i += 2;
        } else {
            dst[n++] = t.decode[b];
            ++i;
        }
    }
    return n;
}

QString toUnicode(std::string_view bytes)
{
    QString out;
    out.resize(qsizetype(bytes.size()));
    out.truncate(qsizetype(toUtf16(bytes, reinterpret_cast<char16_t*>(out.data()))));
    return out;
}

bool tryFromUnicode(const QString& text, std::string& out, QString* badChar)
{
    const Tables& t = tables();
    out.clear();
    out.reserve(size_t(text.size()) * 2);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text.at(i).unicode();
        if (QChar::isHighSurrogate(u) || QChar::isLowSurrogate(u)) {
            if (badChar) {
                if (QChar::isHighSurrogate(u) && i + 1 < n && text.at(i + 1).isLowSurrogate())
                    *badChar = text.mid(i, 2);
                else
                    *badChar = QString(QChar(u));
            }
            return false;
        }
        const std::uint16_t code = t.encode[u];
        if (code == 0 && u != 0) {
            if (badChar)
                *badChar = QString(QChar(u));
            return false;
        }
        if (code > 0xFF) {
            out.push_back(char(code >> 8));
            out.push_back(char(code & 0xFF));
        } else {
            out.push_back(char(code));
        }
    }
    return true;
}

std::string fromUnicode(const QString& text)
{
    std::string out;
    QString bad;
    if (!tryFromUnicode(text, out, &bad))
        throw EConvertError(unencodableMessage(bad));
    return out;
}

bool canEncode(const QString& text, QString* badChar)
{
    std::string ignored;
    return tryFromUnicode(text, ignored, badChar);
}

qsizetype byteLength(const QString& text)
{
    const Tables& t = tables();
    qsizetype n = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t u = text.at(i).unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
            n += 2; // one character outside the BMP, which CP932 cannot hold
            ++i;
            continue;
        }
        const std::uint16_t code = QChar::isSurrogate(u) ? 0 : t.encode[u];
        n += (code == 0 && u != 0) || code > 0xFF ? 2 : 1;
    }
    return n;
}

QString unencodableMessage(const QString& badChar)
{
    const char32_t cp = badChar.isEmpty() ? 0 : badChar.toUcs4().value(0);
    return QStringLiteral("「%1」(U+%2) はシフトJISで扱えない文字のため入力できません。")
        .arg(badChar)
        .arg(QString::number(uint(cp), 16).toUpper().rightJustified(4, QLatin1Char('0')));
}

} // namespace kelbrin::sjis
