// Shift-JIS text as it comes from the data files: decoding never fails, and
// what decodes without a replacement character encodes back to bytes that
// decode to the same text. The same input read as UTF-16 checks that the
// encoder, its test and its length agree.
#include "foundation/sjis.h"
#include "fuzzsupport.h"

#include <QString>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

using namespace kelbrin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const QString text = sjis::toUnicode(bytes);
    KELBRIN_FUZZ_CHECK(text.size() <= static_cast<qsizetype>(size));
    KELBRIN_FUZZ_CHECK(text.size() >= static_cast<qsizetype>((size + 1) / 2));

    if (!text.contains(QChar(0xFFFD))) {
        std::string encoded;
        QString bad;
        KELBRIN_FUZZ_CHECK(sjis::tryFromUnicode(text, encoded, &bad));
        KELBRIN_FUZZ_CHECK(sjis::byteLength(text) == static_cast<qsizetype>(encoded.size()));
        // Several codes can stand for one character (the duplicates of code
        // page 932); the encoder writes one of them, so the bytes may differ
        // but never the text, and the encoder's bytes come back unchanged.
        KELBRIN_FUZZ_CHECK(sjis::toUnicode(encoded) == text);
        KELBRIN_FUZZ_CHECK(sjis::fromUnicode(sjis::toUnicode(encoded)) == encoded);
        KELBRIN_FUZZ_CHECK(encoded.size() == size);
    }

    // Any UTF-16 text: the three views of the encoder agree.
    std::u16string units(size / 2, u'\0');
    std::memcpy(units.data(), data, units.size() * 2);
    const QString any = QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size()));
    std::string out;
    QString bad;
    const bool ok = sjis::tryFromUnicode(any, out, &bad);
    KELBRIN_FUZZ_CHECK(sjis::canEncode(any) == ok);
    if (ok) {
        KELBRIN_FUZZ_CHECK(sjis::byteLength(any) == static_cast<qsizetype>(out.size()));
        KELBRIN_FUZZ_CHECK(out.size() <= static_cast<std::size_t>(any.size()) * 2);
    } else {
        KELBRIN_FUZZ_CHECK(!bad.isEmpty() && any.contains(bad));
        KELBRIN_FUZZ_CHECK(sjis::unencodableMessage(bad).contains(bad));
    }
    return 0;
}
