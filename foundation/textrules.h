#pragma once
// Character classes of the bank's files, applied byte by byte to CP932 text.
// A double-byte character always fails them, through its lead byte.
#include <string>
#include <string_view>

namespace kelbrin {

bool IsDigitByte(unsigned char b);
bool IsUpperAlnumByte(unsigned char b);
bool IsBankByte(unsigned char b);

// Every byte "0"-"9". The empty text passes.
bool IsDigits(std::string_view text);
// Every byte "0"-"9" or "A"-"Z". The empty text passes.
bool IsUpperAlnum(std::string_view text);
// Every byte one of the 95 bank characters. The empty text passes.
bool IsBankText(std::string_view text);
// Every byte 0xB0 (half-width long-vowel mark) becomes "-".
std::string LongVowelToHyphen(std::string_view text);
// A floppy file name: 6 to 8 printable ASCII characters, none of which has a
// meaning in a path (/ \ . : * ? " < > |). It becomes a file name on the
// medium, so nothing else may pass.
bool IsFloppyFileName(std::string_view name);

} // namespace kelbrin
