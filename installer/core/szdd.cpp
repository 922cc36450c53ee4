#include "installer/core/szdd.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace kelbrin::szdd {

namespace {

constexpr unsigned char kMagic[8] = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33};
constexpr std::size_t kRingSize = 4096;
constexpr std::size_t kRingMask = kRingSize - 1;
constexpr std::size_t kRingStart = 4080;
constexpr int kMinMatch = 3;
constexpr int kMaxMatch = 18;
// A match reaches back at most this far; the ring holds one byte more.
constexpr std::size_t kMaxDistance = kRingSize - 1;
// How many earlier places with the same three leading bytes the compressor
// tries; the longest match is almost always among the nearest ones.
constexpr int kMaxChain = 256;
constexpr int kHashBits = 15;

std::uint32_t readLe32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

} // namespace

bool IsCompressed(std::string_view bytes)
{
    return bytes.size() >= sizeof kMagic && std::memcmp(bytes.data(), kMagic, sizeof kMagic) == 0;
}

std::string Expand(std::string_view compressed)
{
    const auto* in = reinterpret_cast<const unsigned char*>(compressed.data());
    const std::size_t n = compressed.size();
    if (!IsCompressed(compressed))
        throw ESzddError("圧縮ファイルの印がありません");
    if (n < kHeaderSize)
        throw ESzddError("圧縮ファイルのヘッダが途中で切れています");
    if (in[8] != 'A')
        throw ESzddError("圧縮ファイルの形式が違います");
    const std::uint32_t size = readLe32(in + 10);
    // Eight items of at most 18 bytes each come from at most 17 bytes, so a
    // size beyond nine times the stream cannot be reached: refuse it before
    // allocating for it.
    const std::size_t payload = n - kHeaderSize;
    if (size > payload * 9 + 9)
        throw ESzddError("圧縮ファイルが途中で切れています");

    std::string out(size, '\0');
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    std::size_t produced = 0;
    std::array<unsigned char, kRingSize> ring;
    ring.fill(' ');
    std::size_t pos = kRingStart;
    std::size_t i = kHeaderSize;
    while (i < n) {
        unsigned flags = in[i++];
        for (int bit = 0; bit < 8 && i < n; ++bit, flags >>= 1) {
            if (flags & 1) {
                if (produced >= size)
                    throw ESzddError("圧縮ファイルがヘッダの大きさを超えています");
                const unsigned char c = in[i++];
                o[produced++] = c;
                ring[pos] = c;
                pos = (pos + 1) & kRingMask;
            } else {
                if (i + 1 >= n)
                    throw ESzddError("圧縮ファイルが途中で切れています");
                const unsigned b0 = in[i], b1 = in[i + 1];
                i += 2;
                std::size_t from = b0 | (b1 & 0xF0u) << 4;
                const std::size_t length = (b1 & 0x0Fu) + kMinMatch;
                if (length > size - produced)
                    throw ESzddError("圧縮ファイルがヘッダの大きさを超えています");
                for (std::size_t k = 0; k < length; ++k) {
                    const unsigned char c = ring[from];
                    o[produced++] = c;
                    ring[pos] = c;
                    pos = (pos + 1) & kRingMask;
                    from = (from + 1) & kRingMask;
                }
            }
        }
    }
    if (produced != size)
        throw ESzddError("圧縮ファイルが途中で切れています");
    return out;
}

std::string Compress(std::string_view data, char lastChar)
{
    const std::size_t n = data.size();
    if (n > 0xFFFFFFFFu)
        throw ESzddError("4 GiB 以上のファイルは圧縮できません");
    const auto* p = reinterpret_cast<const unsigned char*>(data.data());

    std::string out;
    out.reserve(kHeaderSize + n + n / 8 + 2);
    out.append(reinterpret_cast<const char*>(kMagic), sizeof kMagic);
    out.push_back('A');
    out.push_back(lastChar);
    for (int s = 0; s < 32; s += 8)
        out.push_back(static_cast<char>((n >> s) & 0xFF));

    std::vector<std::int64_t> head(std::size_t(1) << kHashBits, -1);
    std::vector<std::int64_t> prev(kRingSize, -1);
    auto hashAt = [&](std::size_t i) {
        const std::uint32_t v = std::uint32_t(p[i]) | std::uint32_t(p[i + 1]) << 8 | std::uint32_t(p[i + 2]) << 16;
        return (v * 2654435761u) >> (32 - kHashBits);
    };
    auto insert = [&](std::size_t i) {
        if (i + kMinMatch > n)
            return;
        const auto h = hashAt(i);
        prev[i & kRingMask] = head[h];
        head[h] = std::int64_t(i);
    };
    // The longest earlier match for the bytes at i (0 when under three).
    auto findMatch = [&](std::size_t i, std::size_t& matchAt) {
        if (i + kMinMatch > n)
            return 0;
        const int limit = int(std::min<std::size_t>(kMaxMatch, n - i));
        int best = 0;
        std::int64_t cand = head[hashAt(i)];
        for (int chain = kMaxChain; cand >= 0 && chain > 0; --chain) {
            const std::size_t c = std::size_t(cand);
            if (i - c > kMaxDistance)
                break;
            if (p[c + best] == p[i + best] && p[c] == p[i]) {
                int len = 1;
                while (len < limit && p[c + len] == p[i + len])
                    ++len;
                if (len > best) {
                    best = len;
                    matchAt = c;
                    if (best == limit)
                        break;
                }
            }
            cand = prev[c & kRingMask];
        }
        return best >= kMinMatch ? best : 0;
    };

    std::size_t flagAt = 0;
    int bit = 8;
    auto beginItem = [&]() {
        if (bit == 8) {
            flagAt = out.size();
            out.push_back('\0');
            bit = 0;
        }
    };
    auto literal = [&](unsigned char c) {
        beginItem();
        out[flagAt] = static_cast<char>(static_cast<unsigned char>(out[flagAt]) | (1u << bit));
        out.push_back(static_cast<char>(c));
        ++bit;
    };
    auto match = [&](std::size_t at, int len) {
        beginItem();
        const std::size_t ringPos = (at + kRingStart) & kRingMask;
        out.push_back(static_cast<char>(ringPos & 0xFF));
        out.push_back(static_cast<char>(((ringPos >> 4) & 0xF0) | std::size_t(len - kMinMatch)));
        ++bit;
    };

    std::size_t i = 0;
    int curLen = -1;
    std::size_t curAt = 0;
    while (i < n) {
        if (curLen < 0)
            curLen = findMatch(i, curAt);
        insert(i);
        if (curLen >= kMinMatch) {
            // One step of lazy matching: a longer match one byte later wins
            // over this one, at the price of a literal.
            if (curLen < kMaxMatch && i + 1 < n) {
                std::size_t nextAt = 0;
                const int nextLen = findMatch(i + 1, nextAt);
                if (nextLen > curLen) {
                    literal(p[i]);
                    ++i;
                    curLen = nextLen;
                    curAt = nextAt;
                    continue;
                }
            }
            match(curAt, curLen);
            for (int k = 1; k < curLen; ++k)
                insert(i + std::size_t(k));
            i += std::size_t(curLen);
        } else {
            literal(p[i]);
            ++i;
        }
        curLen = -1;
    }
    return out;
}

} // namespace kelbrin::szdd
