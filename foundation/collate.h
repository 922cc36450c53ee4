#pragma once
// Locale-aware, case-insensitive comparison of CP932 text for row sorts:
// ICU's Japanese collation at secondary strength (digits before letters
// before kana, letter case ignored).
#include <string>
#include <string_view>

namespace kelbrin {

// A binary key: comparing two keys with memcmp (std::string operator<) orders
// the texts as CompareText does. Build it once per row, not per comparison.
std::string CollationKey(std::string_view cp932);
// The same key appended to `out`, without allocating for each text.
void AppendCollationKey(std::string& out, std::string_view cp932);

// <0, 0, >0 as a sorts before, equal to, after b.
int CompareText(std::string_view a, std::string_view b);

} // namespace kelbrin
