// The settings file as it comes from disk: reading keys, the value encoding,
// and writing one key into whatever the file held.
//
// Input: byte 0 chooses the key written, byte 1 its value's low bits, the
// rest is the file.
#include "foundation/datafile.h"
#include "foundation/errors.h"
#include "foundation/settings.h"
#include "fuzzsupport.h"

#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>

using namespace kelbrin;

namespace {

struct Key {
    std::string_view section;
    std::string_view key;
};

constexpr Key kKeys[] = {
    {setting::kOption, setting::kKana},
    {setting::kInputPosition, setting::kLeft},
    {setting::kInputPosition, setting::kTop},
    {setting::kSelect, setting::kDate},
    {setting::kBankData, setting::kNameSort},
    {"select", "date"},
    {"Extra", "Key"},
    {"OPTION", "Other"},
};
constexpr std::size_t kKeyCount = sizeof kKeys / sizeof kKeys[0];

bool equalNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// Sections and keys are found without regard to case.
bool sameKey(const Key& a, const Key& b) { return equalNoCase(a.section, b.section) && equalNoCase(a.key, b.key); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::programDir();
    if (size < 2)
        return 0;
    const Key& key = kKeys[data[0] % kKeyCount];
    const int value = (int(data[1]) - 128) * 1000003;
    const std::string_view file(reinterpret_cast<const char*>(data + 2), size - 2);
    const std::string path = SettingsPath();
    fuzz::putFile(path, file);

    // Reading never fails, whatever the file holds.
    std::string before[kKeyCount];
    bool present[kKeyCount];
    for (std::size_t i = 0; i < kKeyCount; ++i) {
        const auto text = ini::ReadString(path, kKeys[i].section, kKeys[i].key);
        present[i] = text.has_value();
        if (text)
            before[i] = *text;
        const int v = ReadInt(kKeys[i].section, kKeys[i].key, 12345);
        const auto parsed = text ? ini::ParseIntValue(*text) : std::nullopt;
        KELBRIN_FUZZ_CHECK(v == parsed.value_or(12345));
    }

    // The file itself as a value: whatever it is, decimal values read back.
    if (const auto v = ini::ParseIntValue(file)) {
        const auto again = ini::ParseIntValue(std::to_string(*v));
        KELBRIN_FUZZ_CHECK(again && (*again == *v || file.find("0x") != std::string_view::npos ||
                                     file.find("0X") != std::string_view::npos));
    }

    // A written value reads back; the other keys keep their values.
    WriteInt(key.section, key.key, value);
    KELBRIN_FUZZ_CHECK(ReadInt(key.section, key.key, value + 1) == value);
    for (std::size_t i = 0; i < kKeyCount; ++i) {
        if (sameKey(kKeys[i], key))
            continue;
        const auto after = ini::ReadString(path, kKeys[i].section, kKeys[i].key);
        KELBRIN_FUZZ_CHECK(after.has_value() == present[i]);
        if (after)
            KELBRIN_FUZZ_CHECK(*after == before[i]);
    }
    // Writing the same again changes nothing.
    const std::string once = ReadWholeFile(path);
    WriteInt(key.section, key.key, value);
    KELBRIN_FUZZ_CHECK(ReadWholeFile(path) == once);
    return 0;
}
