#include "foundation/textrules.h"

#include <algorithm>
#include <array>

namespace kelbrin {
namespace {

// The bytes the bank's files accept.
constexpr std::array<bool, 256> makeBankTable()
{
    std::array<bool, 256> t{};
    t[0x20] = t[0x24] = t[0x26] = true;
    for (int b = 0x28; b <= 0x2A; ++b)
        t[b] = true;
    for (int b = 0x2C; b <= 0x2F; ++b)
        t[b] = true;
    for (int b = 0x30; b <= 0x39; ++b)
        t[b] = true;
    for (int b = 0x41; b <= 0x5A; ++b)
        t[b] = true;
    t[0xA2] = t[0xA3] = true;
    for (int b = 0xB1; b <= 0xDF; ++b)
        t[b] = true;
    return t;
}
constexpr std::array<bool, 256> kBank = makeBankTable();

constexpr bool digitByte(unsigned char b) { return b >= 0x30 && b <= 0x39; }
constexpr bool upperAlnumByte(unsigned char b) { return digitByte(b) || (b >= 0x41 && b <= 0x5A); }

// The test is a lambda, not a function pointer, so it is inlined into the
// loop: every cell of a request file of 100,000 rows passes through here.
template <typename Pred>
bool allBytes(std::string_view text, Pred pred)
{
    for (const char c : text)
        if (!pred(static_cast<unsigned char>(c)))
            return false;
    return true;
}

} // namespace

bool IsDigitByte(unsigned char b) { return digitByte(b); }
bool IsUpperAlnumByte(unsigned char b) { return upperAlnumByte(b); }
bool IsBankByte(unsigned char b) { return kBank[b]; }

bool IsDigits(std::string_view text)
{
    return allBytes(text, [](unsigned char b) { return digitByte(b); });
}
bool IsUpperAlnum(std::string_view text)
{
    return allBytes(text, [](unsigned char b) { return upperAlnumByte(b); });
}
bool IsBankText(std::string_view text)
{
    return allBytes(text, [](unsigned char b) { return kBank[b]; });
}

std::string LongVowelToHyphen(std::string_view text)
{
    std::string out(text);
    std::replace(out.begin(), out.end(), char(0xB0), '-');
    return out;
}

bool IsFloppyFileName(std::string_view name)
{
    if (name.size() < 6 || name.size() > 8)
        return false;
    for (const char c : name) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (b < 0x20 || b > 0x7E || std::string_view("/\\.:*?\"<>|").find(c) != std::string_view::npos)
            return false;
    }
    return true;
}

} // namespace kelbrin
