#pragma once
// Shift-JIS (code page 932) text. The models hold text as CP932 bytes exactly
// as on disk; conversion to Unicode happens only for display, editing and
// collation. The tables are built once from glibc's iconv CP932 converter.
#include <QString>
#include <string>
#include <string_view>

namespace kelbrin::sjis {

// True for a byte that starts a double-byte character (0x81-0x9F, 0xE0-0xFC).
constexpr bool isLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// CP932 bytes to Unicode. Never fails: a byte (or pair) that CP932 does not
// define shows as U+FFFD.
QString toUnicode(std::string_view bytes);
// The same into a buffer of at least bytes.size() units; returns the number
// of UTF-16 units written (for callers that convert many short texts).
std::size_t toUtf16(std::string_view bytes, char16_t* out);

// Unicode to CP932 bytes. Throws EConvertError naming the first character that
// CP932 cannot hold; never substitutes a replacement character.
std::string fromUnicode(const QString& text);

// As fromUnicode, but reports failure instead of throwing. On failure, *badChar
// (when given) receives the first character that cannot be held.
bool tryFromUnicode(const QString& text, std::string& out, QString* badChar = nullptr);

// True when every character of the text can be held in CP932.
bool canEncode(const QString& text, QString* badChar = nullptr);

// The length of the text in CP932 bytes; a character CP932 cannot hold counts 2.
qsizetype byteLength(const QString& text);

// The message shown when a character cannot be held.
QString unencodableMessage(const QString& badChar);

} // namespace kelbrin::sjis
