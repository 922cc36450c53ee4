#include "foundation/settings.h"

#include "foundation/datafile.h"
#include "foundation/errors.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <map>
#include <vector>

namespace kelbrin {
namespace {

std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

bool equalsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The lines of the file without their line ends: a line ends at LF, and the
// CRs just before it (or at the very end of the file) belong to the line end,
// so a rewritten file reads the same and rewriting it again changes nothing.
std::vector<std::string> splitLines(const std::string& data, std::string& eol)
{
    std::vector<std::string> lines;
    eol = "\r\n";
    const auto firstLf = data.find('\n');
    if (firstLf != std::string::npos && (firstLf == 0 || data[firstLf - 1] != '\r'))
        eol = "\n";
    size_t start = 0;
    while (start < data.size()) {
        size_t end = data.find('\n', start);
        if (end == std::string::npos) {
            // The last line without its line end; CRs there belong to the
            // line end as everywhere else.
            size_t stop = data.size();
            while (stop > start && data[stop - 1] == '\r')
                --stop;
            lines.push_back(data.substr(start, stop - start));
            break;
        }
        size_t stop = end;
        while (stop > start && data[stop - 1] == '\r')
            --stop;
        lines.push_back(data.substr(start, stop - start));
        start = end + 1;
    }
    return lines;
}

// The section name of a "[name]" line, or nothing.
std::optional<std::string_view> sectionName(std::string_view line)
{
    line = trim(line);
    if (line.empty() || line.front() != '[')
        return std::nullopt;
    const auto close = line.find(']');
    if (close == std::string_view::npos)
        return trim(line.substr(1));
    return trim(line.substr(1, close - 1));
}

// Key and value of a "key=value" line.
bool keyValue(std::string_view line, std::string_view& key, std::string_view& value)
{
    const auto eq = line.find('=');
    if (eq == std::string_view::npos)
        return false;
    key = trim(line.substr(0, eq));
    value = trim(line.substr(eq + 1));
    return true;
}

} // namespace

std::string SettingsPath()
{
    const std::string exe = ExecutablePath();
    const auto slash = exe.rfind('/');
    std::string name = slash == std::string::npos ? exe : exe.substr(slash + 1);
    const auto dot = name.rfind('.');
    if (dot != std::string::npos)
        name.resize(dot);
    return DataDirectory() + name + ".ini";
}

namespace ini {

std::optional<std::string> ReadString(const std::string& path, std::string_view section, std::string_view key)
{
    std::string data;
    try {
        data = ReadWholeFile(path);
    } catch (const Error&) {
        return std::nullopt;
    }
    std::string eol;
    bool inSection = false;
    for (const std::string& line : splitLines(data, eol)) {
        if (auto name = sectionName(line)) {
            inSection = equalsNoCase(*name, section);
            continue;
        }
        std::string_view k, v;
        if (inSection && keyValue(line, k, v) && equalsNoCase(k, key)) {
            if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
                v = v.substr(1, v.size() - 2);
            return std::string(v);
        }
    }
    return std::nullopt;
}

void WriteString(const std::string& path, std::string_view section, std::string_view key, std::string_view value)
{
    std::string data;
    if (FileExists(path)) {
        try {
            data = ReadWholeFile(path);
        } catch (const Error&) {
            throw EInOutError("設定ファイル " + path + " を読み込めません");
        }
    }
    std::string eol;
    std::vector<std::string> lines = splitLines(data, eol);
    const std::string entry = std::string(key) + "=" + std::string(value);

    bool inSection = false;
    bool sectionFound = false;
    size_t insertAt = lines.size();
    bool done = false;
    for (size_t i = 0; i < lines.size() && !done; ++i) {
        if (auto name = sectionName(lines[i])) {
            if (inSection)
                break; // key not in its section: insert it at the section's end
            inSection = equalsNoCase(*name, section);
            if (inSection) {
                sectionFound = true;
                insertAt = i + 1;
            }
            continue;
        }
        if (!inSection)
            continue;
        std::string_view k, v;
        if (keyValue(lines[i], k, v) && equalsNoCase(k, key)) {
            lines[i] = entry;
            done = true;
        } else if (!trim(lines[i]).empty()) {
            insertAt = i + 1;
        }
    }
    if (!done) {
        if (sectionFound) {
            lines.insert(lines.begin() + std::ptrdiff_t(insertAt), entry);
        } else {
            lines.push_back("[" + std::string(section) + "]");
            lines.push_back(entry);
        }
    }
    std::string out;
    for (const std::string& line : lines) {
        out += line;
        out += eol;
    }
    try {
        ReplaceFileAtomically(path, out);
    } catch (const Error&) {
        throw EInOutError("設定ファイル " + path + " に書き込めません");
    }
}

std::optional<int> ParseIntValue(std::string_view text)
{
    text = trim(text);
    if (text.empty())
        return std::nullopt;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        unsigned int v = 0;
        const auto* end = text.data() + text.size();
        auto [ptr, ec] = std::from_chars(text.data() + 2, end, v, 16);
        if (ec != std::errc() || ptr != end)
            return std::nullopt;
        return static_cast<int>(v);
    }
    if (text.front() == '+') {
        text.remove_prefix(1);
        if (text.empty() || text.front() == '-')
            return std::nullopt;
    }
    int v = 0;
    const auto* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, v, 10);
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return v;
}

} // namespace ini

namespace {

// The settings written in a read-only run: kept here, not in the file.
struct RunSettings {
    unsigned run = 0;
    std::map<std::string, std::string> values; // "section\nkey", both in lower case
};
RunSettings& runSettings()
{
    static RunSettings settings;
    if (settings.run != ReadOnlyRun()) {
        settings.run = ReadOnlyRun();
        settings.values.clear();
    }
    return settings;
}

std::string runKey(std::string_view section, std::string_view key)
{
    std::string k;
    k.reserve(section.size() + key.size() + 1);
    for (const char c : section)
        k.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    k.push_back('\n');
    for (const char c : key)
        k.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return k;
}

void writeSetting(std::string_view section, std::string_view key, std::string value)
{
    if (DataFolderReadOnly())
        runSettings().values[runKey(section, key)] = std::move(value);
    else
        ini::WriteString(SettingsPath(), section, key, value);
}

} // namespace

int ReadInt(std::string_view section, std::string_view key, int defaultValue)
{
    if (DataFolderReadOnly()) {
        const auto& values = runSettings().values;
        if (const auto it = values.find(runKey(section, key)); it != values.end())
            return ini::ParseIntValue(it->second).value_or(defaultValue);
    }
    const auto text = ini::ReadString(SettingsPath(), section, key);
    if (!text)
        return defaultValue;
    return ini::ParseIntValue(*text).value_or(defaultValue);
}

bool ReadBool(std::string_view section, std::string_view key, bool defaultValue)
{
    return ReadInt(section, key, defaultValue ? 1 : 0) != 0;
}

void WriteInt(std::string_view section, std::string_view key, int value)
{
    writeSetting(section, key, std::to_string(value));
}

void WriteBool(std::string_view section, std::string_view key, bool value)
{
    writeSetting(section, key, value ? "1" : "0");
}

} // namespace kelbrin
