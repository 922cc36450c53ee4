#pragma once
// The records of a data file's bytes in memory (a mapped file), in the
// record format of foundation/datafile.h: each field followed by a line end,
// each record closed by NUL. For a reader that looks at every byte of a
// large file: one pass, 64 bytes at a time, finds the NULs that end records
// and the line ends that end fields together.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelbrin {

// Where the walk stopped: the records ended by a NUL, and the offset just
// after the last of them. Bytes after it are a record without its NUL.
struct RecordBytesWalk {
    std::size_t records = 0;
    std::size_t end = 0;
};

// Walks the NUL-ended records of bytes in order, handing each to
// visit(number, text, split): its number from 1; its text, without the NUL;
// and whether it was split: a record of exactly N fields each closed by CR
// LF (as the program writes them) has its N fields put into `fields`, taken
// where its CRs stand, before it is visited. Any other record is not split
// (fields then holds nothing of it) and the reader splits the text itself
// (SplitFieldsInPlace, which takes every kind of line end), so that it can
// tell what is wrong. The views point into bytes.
template <std::size_t N, typename Visit>
RecordBytesWalk ForEachRecordInBytes(std::string_view bytes, std::string_view (&fields)[N], Visit&& visit);

// ---- Template body ------------------------------------------------------------
namespace recordbytes {

// Where the NULs, CRs and LFs of 64 bytes stand: bit i for byte i.
struct BlockMarks {
    std::uint64_t nul = 0, cr = 0, lf = 0;
};

inline BlockMarks blockMarks(const char* p)
{
    BlockMarks m;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    for (int i = 0; i < 4; ++i) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
        const auto bits = [&v](__m128i c) {
            return std::uint64_t(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, c))));
        };
        m.nul |= bits(zero) << (16 * i);
        m.cr |= bits(cr) << (16 * i);
        m.lf |= bits(lf) << (16 * i);
    }
#else
    for (int i = 0; i < 64; ++i) {
        m.nul |= std::uint64_t(p[i] == '\0') << i;
        m.cr |= std::uint64_t(p[i] == '\r') << i;
        m.lf |= std::uint64_t(p[i] == '\n') << i;
    }
#endif
    return m;
}

} // namespace recordbytes

template <std::size_t N, typename Visit>
RecordBytesWalk ForEachRecordInBytes(std::string_view bytes, std::string_view (&fields)[N], Visit&& visit)
{
    static_assert(N > 0);
    const char* const base = bytes.data();
    const std::size_t size = bytes.size();
    RecordBytesWalk walk;
    std::size_t start = 0;     // where the current record starts
    std::size_t ends[N];       // the CRs that end its first fields
    std::size_t count = 0;     // its CRs so far
    bool plain = true;         // no line end of it but CR LF so far
    std::uint64_t crAtEnd = 0; // the last byte of the block before was a CR
    char last[64];
    for (std::size_t block = 0; block < size; block += 64) {
        const char* p = base + block;
        if (size - block < 64) {
            // The last bytes, padded with a byte that is no mark.
            std::memset(last, 'x', sizeof last);
            std::memcpy(last, p, size - block);
            p = last;
        }
        const recordbytes::BlockMarks m = recordbytes::blockMarks(p);
        // An LF after no CR, or the byte after a CR that is no LF: a line
        // end other than CR LF, in the record the byte belongs to.
        const std::uint64_t odd = m.lf ^ ((m.cr << 1) | crAtEnd);
        crAtEnd = m.cr >> 63;
        std::uint64_t marks = m.nul | m.cr | odd;
        if (size - block < 64)
            marks &= (std::uint64_t(1) << (size - block)) - 1;
        while (marks) {
            const std::uint64_t bit = marks & (~marks + 1);
            marks ^= bit;
            const std::size_t at = block + std::size_t(__builtin_ctzll(bit));
            if (bit & odd)
                plain = false;
            if (bit & m.cr) {
                if (count < N)
                    ends[count] = at;
                ++count;
            } else if (bit & m.nul) {
                ++walk.records;
                const std::string_view text(base + start, at - start);
                if (plain && count == N && ends[N - 1] + 2 == at) {
                    fields[0] = std::string_view(base + start, ends[0] - start);
                    for (std::size_t f = 1; f < N; ++f)
                        fields[f] = std::string_view(base + ends[f - 1] + 2, ends[f] - ends[f - 1] - 2);
                    visit(walk.records, text, true);
                } else {
                    visit(walk.records, text, false);
                }
                start = at + 1;
                walk.end = start;
                count = 0;
                plain = true;
            }
        }
    }
    return walk;
}

} // namespace kelbrin
