#pragma once
// The manifest of the distribution set: for each compressed file, the size
// and the SHA-256 of the file it expands to. The compressed format has no
// checksum of its own, so a flipped bit in a header or a literal would pass
// for a good file; the setup expands each file in memory, compares it with
// its line here, and refuses the set before it changes anything.
//
// "Kelbrin.sha256" beside the compressed files, UTF-8 text, one line per file:
//   <SHA-256 of the expanded file, 64 hex digits> <expanded size> <compressed name>
// separated by one space each and ended by LF (or CR LF); empty lines and
// lines starting with '#' are comments. A name holds no '/' and no control
// character. ./build.sh dist writes it through szddpack.
#include "foundation/errors.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelbrin::install {

inline constexpr char kManifestName[] = "Kelbrin.sha256";

class EManifestError : public Error {
public:
    using Error::Error;
};

struct ManifestEntry {
    std::string sha256; // 64 lower-case hex digits
    std::uint64_t size = 0;
    std::string name; // the compressed file's name, without a folder or control characters
    bool operator==(const ManifestEntry&) const = default;
};

// The SHA-256 of bytes as 64 lower-case hex digits.
std::string Sha256Hex(std::string_view bytes);

// The line for a compressed file whose expanded bytes are given.
ManifestEntry DescribeExpanded(const std::string& compressedName, std::string_view expanded);

// The entries of a manifest text. Throws EManifestError naming the line of a
// malformed line, or naming the file that a second line gives again.
std::vector<ManifestEntry> ParseManifest(std::string_view text);

// The text of a manifest: a comment line, then one line per entry.
std::string ManifestText(const std::vector<ManifestEntry>& entries);

// The entries with `entry` in place of the one of the same name (appended
// when there is none).
std::vector<ManifestEntry> WithEntry(std::vector<ManifestEntry> entries, const ManifestEntry& entry);

// What is wrong with one file of the set; nothing when it is sound.
struct SetProblem {
    std::string file;   // the compressed file's path
    std::string reason; // what is wrong, for the user (UTF-8)
};

// The manifest beside the compressed files in sourceDir (ending in '/'); a
// SetProblem naming it when it cannot be read or is malformed.
struct ManifestRead {
    std::vector<ManifestEntry> entries;
    std::optional<SetProblem> problem;
};
ManifestRead ReadManifest(const std::string& sourceDir);

// The expanded bytes of sourceDir + name after checking them against the
// manifest entry of that name; a SetProblem when the file cannot be read,
// does not expand, has no entry, or differs in size or SHA-256.
struct VerifiedFile {
    std::string bytes;
    std::optional<SetProblem> problem;
};
VerifiedFile ExpandVerified(const std::string& sourceDir, const std::string& name,
                            const std::vector<ManifestEntry>& manifest);

} // namespace kelbrin::install
