/*
 * Turns the set's hash list into entries and back, and checks compressed files against it in
 * memory. ReadManifest loads the text and hands it to ParseManifest, which accepts or rejects it
 * as a whole; ExpandVerified then looks up one file's entry, expands the file and compares.
 * DescribeExpanded, WithEntry and ManifestText serve the writing side. Parsing throws, while
 * ReadManifest and ExpandVerified report failures in a SetProblem, so a caller has to look at
 * problem before using the result.
 */
#include "installer/core/manifest.h"

#include "foundation/datafile.h"
#include "installer/core/szdd.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <algorithm>
#include <charconv>

namespace kelbrin::install {

namespace {

bool isHexDigits(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
}

std::string lower(std::string s)
{
    // Only A to F need folding because parseLine has already checked for hex digits.
    // ExpandVerified compares hashes as strings with the lower-case output of Sha256Hex, so an
    // upper-case hash left alone would not match.
    for (char& c : s)
        if (c >= 'A' && c <= 'F')
            c = char(c - 'A' + 'a');
    return s;
}

// One line "<hash> <size> <name>"; nothing when it is not one.
std::optional<ManifestEntry> parseLine(std::string_view line)
{
    const auto first = line.find(' ');
    // A first space at index 64 means exactly 64 characters stand before it; a line without a
    // space gives npos and fails the same test.
    if (first != 64 || !isHexDigits(line.substr(0, 64)))
        return std::nullopt;
    const auto second = line.find(' ', first + 1);
    if (second == std::string_view::npos || second == first + 1)
        return std::nullopt;
    const std::string_view size = line.substr(first + 1, second - first - 1);
    ManifestEntry e;
    const auto [end, ec] = std::from_chars(size.data(), size.data() + size.size(), e.size);
    // from_chars stops at the first non-digit, so "12x" gives 12 with end at the x and is refused.
    // A number too large for 64 bits sets ec.
    if (ec != std::errc() || end != size.data() + size.size())
        return std::nullopt;
    e.sha256 = lower(std::string(line.substr(0, 64)));
    e.name = std::string(line.substr(second + 1));
    // A control character (a second CR before the LF, a tab, a NUL) is no
    // part of a file's name: written back, the line would name another file.
    const bool control = std::any_of(e.name.begin(), e.name.end(),
                                     [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
    if (e.name.empty() || e.name.find('/') != std::string::npos || control)
        return std::nullopt;
    return e;
}

// The reason of a reading error: the reader's message is "<path>: <reason>".
std::string readReason(const Error& e, const std::string& path)
{
    std::string reason = e.what();
    // The path is cut off because SetProblem carries it separately; a message of another form is
    // kept whole.
    if (reason.rfind(path + ": ", 0) == 0)
        reason.erase(0, path.size() + 2);
    return "読めません (" + reason + ")";
}

} // namespace

std::string Sha256Hex(std::string_view bytes)
{
    const QByteArray digest =
        QCryptographicHash::hash(QByteArrayView(bytes.data(), qsizetype(bytes.size())), QCryptographicHash::Sha256);
    return digest.toHex().toStdString();
}

ManifestEntry DescribeExpanded(const std::string& compressedName, std::string_view expanded)
{
    return ManifestEntry{Sha256Hex(expanded), expanded.size(), compressedName};
}

std::vector<ManifestEntry> ParseManifest(std::string_view text)
{
    std::vector<ManifestEntry> entries;
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        // Counted before blank and comment lines are skipped, so an error names the line's place
        // in the file.
        ++lineNumber;
        const auto lf = text.find('\n');
        // Without a final LF, lf is npos and substr takes all that is left; the next statement
        // then empties text and ends the loop.
        std::string_view line = text.substr(0, lf);
        text = lf == std::string_view::npos ? std::string_view() : text.substr(lf + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        const auto entry = parseLine(line);
        if (!entry)
            throw EManifestError(std::to_string(lineNumber) + "行目が読めません");
        const bool twice =
            std::any_of(entries.begin(), entries.end(), [&](const ManifestEntry& e) { return e.name == entry->name; });
        if (twice)
            throw EManifestError(entry->name + "が二度書かれています");
        entries.push_back(*entry);
    }
    return entries;
}

std::string ManifestText(const std::vector<ManifestEntry>& entries)
{
    std::string text = "# SHA-256, size and name of each compressed file's expanded content\n";
    for (const ManifestEntry& e : entries)
        text += e.sha256 + " " + std::to_string(e.size) + " " + e.name + "\n";
    return text;
}

std::vector<ManifestEntry> WithEntry(std::vector<ManifestEntry> entries, const ManifestEntry& entry)
{
    auto it =
        std::find_if(entries.begin(), entries.end(), [&](const ManifestEntry& e) { return e.name == entry.name; });
    if (it != entries.end())
        *it = entry;
    else
        entries.push_back(entry);
    return entries;
}

ManifestRead ReadManifest(const std::string& sourceDir)
{
    const std::string path = sourceDir + kManifestName;
    ManifestRead out;
    try {
        // EManifestError derives from Error, so its handler has to come first, or parse errors
        // would be reported as read errors.
        out.entries = ParseManifest(ReadWholeFile(path));
    } catch (const EManifestError& e) {
        out.problem = SetProblem{path, e.what()};
    } catch (const Error& e) {
        out.problem = SetProblem{path, readReason(e, path)};
    }
    return out;
}

VerifiedFile ExpandVerified(const std::string& sourceDir, const std::string& name,
                            const std::vector<ManifestEntry>& manifest)
{
    const std::string path = sourceDir + name;
    VerifiedFile out;
    const auto entry =
        std::find_if(manifest.begin(), manifest.end(), [&](const ManifestEntry& e) { return e.name == name; });
    if (entry == manifest.end()) {
        out.problem = SetProblem{path, std::string(kManifestName) + "に載っていません"};
        return out;
    }
    try {
        out.bytes = ReadWholeFile(path);
    } catch (const Error& e) {
        out.problem = SetProblem{path, readReason(e, path)};
        return out;
    }
    try {
        // A file without the magic is not refused here; its bytes go unchanged to the size and
        // hash checks.
        if (szdd::IsCompressed(out.bytes))
            out.bytes = szdd::Expand(out.bytes);
    } catch (const szdd::ESzddError&) {
        out.problem = SetProblem{path, "展開できません"};
    }
    if (!out.problem && out.bytes.size() != entry->size)
        out.problem = SetProblem{path, "展開した大きさが" + std::to_string(out.bytes.size()) + "バイトで、" +
                                           std::to_string(entry->size) + "バイトではありません"};
    if (!out.problem && Sha256Hex(out.bytes) != entry->sha256)
        out.problem = SetProblem{path, "内容がSHA-256と合いません"};
    // Bytes that failed a check are dropped, so a caller that overlooks problem gets an empty
    // string and not the wrong content.
    if (out.problem)
        out.bytes.clear();
    return out;
}

} // namespace kelbrin::install
