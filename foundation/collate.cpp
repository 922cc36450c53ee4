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

std::string CollationKey(std::string_view cp932)
{
    const QString text = sjis::toUnicode(cp932);
    const auto* u = reinterpret_cast<const UChar*>(text.utf16());
    std::string key(text.size() * 4 + 16, '\0');
    int32_t n = collator().getSortKey(u, int32_t(text.size()), reinterpret_cast<uint8_t*>(key.data()),
                                      int32_t(key.size()));
    if (n > int32_t(key.size())) {
        key.resize(size_t(n));
        n = collator().getSortKey(u, int32_t(text.size()), reinterpret_cast<uint8_t*>(key.data()),
                                  int32_t(key.size()));
    }
    // The key ends with a 0 byte that getSortKey counts; keep it out so keys of
    // prefixes still order before longer texts under plain byte comparison.
    key.resize(n > 0 ? size_t(n - 1) : 0);
    return key;
}

int CompareText(std::string_view a, std::string_view b)
{
    const QString ua = sjis::toUnicode(a);
    const QString ub = sjis::toUnicode(b);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r = collator().compare(reinterpret_cast<const UChar*>(ua.utf16()), int32_t(ua.size()),
                                                  reinterpret_cast<const UChar*>(ub.utf16()), int32_t(ub.size()),
                                                  status);
    return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

} // namespace kelbrin
