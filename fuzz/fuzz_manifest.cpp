// The installer's manifest "Kelbrin.sha256" as it comes from the distribution
// medium: the line reader, the file reader Setup uses, and writing back.
#include "foundation/datafile.h"
#include "fuzzsupport.h"
#include "installer/core/manifest.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace kelbrin;
using namespace kelbrin::install;

namespace {

bool isLowerHex(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The number of lines of a text: a last line needs no line break.
std::size_t lineCount(std::string_view text)
{
    const auto breaks = std::size_t(std::count(text.begin(), text.end(), '\n'));
    return breaks + (!text.empty() && text.back() != '\n' ? 1 : 0);
}

// An error names a line of the text, or a name given twice in it.
void checkError(std::string_view text, std::string_view message)
{
    constexpr std::string_view kLine = "行目が読めません";
    constexpr std::string_view kTwice = "が二度書かれています";
    if (message.size() > kLine.size() && message.substr(message.size() - kLine.size()) == kLine) {
        const std::string_view digits = message.substr(0, message.size() - kLine.size());
        std::size_t line = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), line);
        KELBRIN_FUZZ_CHECK(ec == std::errc() && end == digits.data() + digits.size());
        KELBRIN_FUZZ_CHECK(line >= 1 && line <= lineCount(text));
        return;
    }
    KELBRIN_FUZZ_CHECK(message.size() > kTwice.size() && message.substr(message.size() - kTwice.size()) == kTwice);
    const std::string_view name = message.substr(0, message.size() - kTwice.size());
    const std::size_t first = text.find(name);
    KELBRIN_FUZZ_CHECK(first != std::string_view::npos && text.find(name, first + 1) != std::string_view::npos);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::programDir();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<ManifestEntry> entries;
    bool accepted = true;
    try {
        entries = ParseManifest(text);
    } catch (const EManifestError& e) {
        accepted = false;
        checkError(text, e.what());
    }

    // Setup reads the same file to the same entries, or names the file and the reader's reason.
    const std::string dir = fuzz::programDir() + "/";
    fuzz::putFile(dir + kManifestName, text);
    const ManifestRead read = ReadManifest(dir);
    KELBRIN_FUZZ_CHECK(read.problem.has_value() == !accepted);
    if (!accepted) {
        KELBRIN_FUZZ_CHECK(read.problem->file == dir + kManifestName && read.entries.empty());
        return 0;
    }
    KELBRIN_FUZZ_CHECK(read.entries == entries);

    // Each entry is what the header promises: 64 lower-case hex digits, a
    // name without a folder or control characters, no name twice.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ManifestEntry& e = entries[i];
        KELBRIN_FUZZ_CHECK(e.sha256.size() == 64 && isLowerHex(e.sha256));
        KELBRIN_FUZZ_CHECK(!e.name.empty() && e.name.find('/') == std::string::npos);
        KELBRIN_FUZZ_CHECK(std::none_of(e.name.begin(), e.name.end(),
                                        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }));
        for (std::size_t j = 0; j < i; ++j)
            KELBRIN_FUZZ_CHECK(entries[j].name != e.name);
    }

    // Written back, the entries read the same and write the same bytes.
    const std::string written = ManifestText(entries);
    const std::vector<ManifestEntry> again = ParseManifest(written);
    KELBRIN_FUZZ_CHECK(again == entries);
    KELBRIN_FUZZ_CHECK(ManifestText(again) == written);

    // Replacing an entry by name (as szddpack does) keeps one line per name
    // and the order; a new name is appended.
    if (!entries.empty()) {
        const ManifestEntry first{std::string(64, '0'), 1, entries.front().name};
        const std::vector<ManifestEntry> replaced = WithEntry(entries, first);
        KELBRIN_FUZZ_CHECK(replaced.size() == entries.size() && replaced.front() == first);
        KELBRIN_FUZZ_CHECK(ParseManifest(ManifestText(replaced)) == replaced);
    }
    const ManifestEntry added = DescribeExpanded("fuzz-added.da_", text);
    const bool known =
        std::any_of(entries.begin(), entries.end(), [&](const ManifestEntry& e) { return e.name == added.name; });
    const std::vector<ManifestEntry> grown = WithEntry(entries, added);
    KELBRIN_FUZZ_CHECK(grown.size() == entries.size() + (known ? 0 : 1));
    KELBRIN_FUZZ_CHECK(ParseManifest(ManifestText(grown)) == grown);
    return 0;
}
