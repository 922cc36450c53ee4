#include "foundation/collate.h"

#include "foundation/sjis.h"

#include <memory>
#include <unicode/coll.h>
#include <unicode/locid.h>

namespace kelbrin {
namespace {

// One Japanese collator at secondary strength: letter case (a tertiary
// difference) is ignored. Used from the user-interface thread only.
icu::Collator& collator()
{
    static const std::unique_ptr<icu::Collator> c = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> coll(icu::Collator::createInstance(icu::Locale::getJapanese(), status));
        if (U_FAILURE(status) || !coll) {
            status = U_ZERO_ERROR;
            coll.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
        }
        coll->setStrength(icu::Collator::SECONDARY);
        return coll;
    }();
    return *c;
}

} // namespace

void AppendCollationKey(std::string& out, std::string_view cp932)
{
    // Buffers kept between calls: a sort builds many keys one after another.
    thread_local std::u16string text;
    if (text.size() < cp932.size())
        text.resize(cp932.size());
    const auto units = int32_t(sjis::toUtf16(cp932, text.data()));
    const auto* u = reinterpret_cast<const UChar*>(text.data());
    const std::size_t start = out.size();
    std::size_t room = std::size_t(units) * 4 + 16;
    out.resize(start + room);
    int32_t n = collator().getSortKey(u, units, reinterpret_cast<uint8_t*>(out.data() + start), int32_t(room));
    if (n > int32_t(room)) {
        room = std::size_t(n);
        out.resize(start + room);
        n = collator().getSortKey(u, units, reinterpret_cast<uint8_t*>(out.data() + start), int32_t(room));
    }
    // The key ends with a 0 byte that getSortKey counts; keep it out so keys of
    // prefixes still order before longer texts under plain byte comparison.
    out.resize(start + (n > 0 ? std::size_t(n - 1) : 0));
}

std::string CollationKey(std::string_view cp932)
{
    std::string key;
    AppendCollationKey(key, cp932);
    return key;
}

int CompareText(std::string_view a, std::string_view b)
{
    const QString ua = sjis::toUnicode(a);
    const QString ub = sjis::toUnicode(b);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r =
        collator().compare(reinterpret_cast<const UChar*>(ua.utf16()), int32_t(ua.size()),
                           reinterpret_cast<const UChar*>(ub.utf16()), int32_t(ub.size()), status);
    return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

} // namespace kelbrin
