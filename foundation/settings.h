#pragma once
// The settings file: the executable's name with its extension replaced by
// ".ini" (Tovane -> Tovane.ini) in the data folder (foundation/datafile: the
// executable's directory unless another was set), in the ini format of the
// Windows profile functions. Every call opens the file, reads or writes one key and closes it.
#include <optional>
#include <string>
#include <string_view>

namespace kelbrin {

std::string SettingsPath();

// Reading never fails: any problem gives the default.
int ReadInt(std::string_view section, std::string_view key, int defaultValue);
bool ReadBool(std::string_view section, std::string_view key, bool defaultValue);
// Writing throws EInOutError naming the settings file when it fails. While
// the data folder is read-only (foundation/datafile) a value written is kept
// for this run instead, and read back before the file's.
void WriteInt(std::string_view section, std::string_view key, int value);
void WriteBool(std::string_view section, std::string_view key, bool value);

// The keys of the program.
namespace setting {
inline constexpr std::string_view kOption = "OPTION";
inline constexpr std::string_view kKana = "Kana"; // bool, default true
inline constexpr std::string_view kInputPosition = "INPUTPOSITION";
inline constexpr std::string_view kLeft = "Left"; // int, default: design position
inline constexpr std::string_view kTop = "Top";   // int, default: design position
inline constexpr std::string_view kSelect = "SELECT";
inline constexpr std::string_view kDate = "Date"; // int, default 25
inline constexpr std::string_view kBankData = "BANKDATA";
inline constexpr std::string_view kNameSort = "NameSort";         // bool, default false
inline constexpr std::string_view kFloppy = "FLOPPY";             // the bank's medium
inline constexpr std::string_view kNoLineBreaks = "NoLineBreaks"; // bool, default false: records with CR LF
inline constexpr std::string_view kSubmitDays = "SubmitDays";     // in OPTION: int 1-20, default 5 business days
inline constexpr bool kKanaDefault = true;
inline constexpr int kDateDefault = 25;
inline constexpr bool kNameSortDefault = false;
inline constexpr bool kNoLineBreaksDefault = false;
} // namespace setting

// The ini file itself, for any path.
namespace ini {
// The value of key in section (both found without regard to case), trimmed,
// with one pair of surrounding quotes removed; nothing when missing or unreadable.
std::optional<std::string> ReadString(const std::string& path, std::string_view section, std::string_view key);
// Writes key=value into section, keeping every other line in its place; the
// section is appended when missing, the file created when missing.
void WriteString(const std::string& path, std::string_view section, std::string_view key, std::string_view value);
// Integer value encoding: decimal, or hexadecimal after "0x"/"0X" when longer
// than two characters. Nothing when the text is not an integer.
std::optional<int> ParseIntValue(std::string_view text);
} // namespace ini

} // namespace kelbrin
