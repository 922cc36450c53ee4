// The installer's compressed files as they come from the distribution medium.
//
// Promises: expanding never reads or writes outside its buffers; a stream
// that expands gives exactly the size its header names; compressing any bytes
// (the input itself, and whatever an input expands to) and expanding the
// result gives those bytes back.
#include "installer/core/szdd.h"
#include "fuzzsupport.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

using namespace kelbrin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    if (szdd::IsCompressed(input)) {
        try {
            const std::string expanded = szdd::Expand(input);
            std::uint32_t promised = 0;
            std::memcpy(&promised, input.data() + 10, 4); // little-endian machines only
            if (expanded.size() != promised)
                fuzz::broken("expanded size differs from the header");
            if (szdd::Expand(szdd::Compress(expanded, input[9])) != expanded)
                fuzz::broken("expanded bytes do not survive compressing again");
        } catch (const szdd::ESzddError&) {
            // a broken stream is refused: that is the promise
        }
    }

    const std::string packed = szdd::Compress(input, 'x');
    if (!szdd::IsCompressed(packed))
        fuzz::broken("compressed bytes lack the magic");
    if (szdd::Expand(packed) != input)
        fuzz::broken("compressed input does not expand to itself");
    return 0;
}
