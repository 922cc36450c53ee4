#pragma once
// The compressed files of the distribution set ("Tovane.ex_", "BankCode.da_").
//
// Layout: the magic "SZDD" 88 F0 27 33, the mode byte 'A', the last character
// of the expanded file's name, the expanded size as 32-bit little-endian, then
// an LZSS stream over a 4,096-byte ring filled with spaces, written from
// position 4,080. Each flag byte governs the next eight items, lowest bit
// first: 1 = one literal byte, 0 = a two-byte match b0 b1 with position
// b0 | (b1 & 0xF0) << 4 in the ring and length (b1 & 0x0F) + 3.
//
// Expanding a stream that ends inside an item, or that makes more or fewer
// bytes than its header promises, throws ESzddError: a half expanded program
// must never pass for a whole one.
#include "foundation/errors.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kelbrin::szdd {

class ESzddError : public Error {
public:
    using Error::Error;
};

inline constexpr std::size_t kHeaderSize = 14;

// Whether the bytes begin with the magic of a compressed file.
bool IsCompressed(std::string_view bytes);

// The expanded bytes of a compressed file. Throws ESzddError when the header
// is incomplete, the mode is not 'A', or the stream is truncated or does not
// make exactly the size in its header.
std::string Expand(std::string_view compressed);

// Compresses bytes into the layout above; lastChar is the name's last
// character kept in the header (the one the underscore replaces). Throws
// ESzddError for input of 4 GiB or more, which the header cannot describe.
std::string Compress(std::string_view data, char lastChar = '\0');

} // namespace kelbrin::szdd
