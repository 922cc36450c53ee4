#include "controls/gridmodel/rowchanges.h"

#include "controls/gridmodel/strcolgrid.h"

#include <cstring>
#include <string_view>

namespace kelbrin {

RowChanges::RowChanges() : RowChanges(&RowChanges::AppendTexts) {}

RowChanges::RowChanges(RowKey key) : key_(std::move(key)) {}

void RowChanges::AppendTexts(const TStrColGrid& grid, int row, std::string& out)
{
    thread_local std::vector<std::string_view> texts;
    grid.RowTexts(row, texts);
    std::size_t size = out.size() + texts.size();
    for (std::string_view t : texts)
        size += t.size();
    const std::size_t start = out.size();
    out.resize(size);
    char* p = out.data() + start;
    for (std::string_view t : texts) {
        if (!t.empty())
            std::memcpy(p, t.data(), t.size());
        p += t.size();
        *p++ = '\0';
    }
}

namespace {

// The high and low halves of a 128-bit product folded together: every bit of
// either operand reaches every bit of the result.
inline std::uint64_t fold(std::uint64_t a, std::uint64_t b)
{
    const unsigned __int128 r = static_cast<unsigned __int128>(a) * b;
    return static_cast<std::uint64_t>(r) ^ static_cast<std::uint64_t>(r >> 64);
}

inline std::uint64_t word(const char* p)
{
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// A 64-bit hash of a row key, sixteen bytes a step (a key is a few hundred
// bytes; the standard library's hash takes several times as long over a
// large list).
std::uint64_t keyHash(std::string_view key)
{
    constexpr std::uint64_t k0 = 0xa0761d6478bd642fULL, k1 = 0xe7037ed1a0b428dbULL, k2 = 0x8ebc6af09c88c6e3ULL;
    const char* p = key.data();
    std::size_t n = key.size();
    std::uint64_t h = k0 ^ n;
    for (; n >= 16; n -= 16, p += 16)
        h = fold(word(p) ^ k1, word(p + 8) ^ h ^ k2);
    char tail[16] = {};
    if (n != 0)
        std::memcpy(tail, p, n);
    h = fold(word(tail) ^ k1, word(tail + 8) ^ h ^ k2);
    return fold(h ^ k0, key.size() ^ k1);
}

} // namespace

RowChanges::SavedRow RowChanges::keyOf(const TStrColGrid& grid, int index) const
{
    scratch_.clear();
    key_(grid, grid.FixedRows() + index, scratch_);
    return {keyHash(scratch_), scratch_.size()};
}

bool RowChanges::rowDiffers(const TStrColGrid& grid, int index) const
{
    return !(keyOf(grid, index) == saved_[std::size_t(index)]);
}

void RowChanges::setDiffers(std::size_t index, bool differs) const
{
    if (rowDiffers_[index] == differs)
        return;
    rowDiffers_[index] = differs;
    if (differs)
        ++differing_;
    else
        --differing_;
}

void RowChanges::Reset(const TStrColGrid& grid, int count)
{
    saved_.clear();
    saved_.reserve(std::size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        saved_.push_back(keyOf(grid, i));
    rowDiffers_.assign(saved_.size(), false);
    differing_ = 0;
    checked_ = saved_.size();
    countDiffers_ = false;
    grid_ = &grid;
    count_ = count;
}

void RowChanges::Clear()
{
    std::vector<SavedRow>().swap(saved_);
    std::vector<bool>().swap(rowDiffers_);
    std::string().swap(scratch_);
    differing_ = 0;
    checked_ = 0;
    countDiffers_ = false;
    grid_ = nullptr;
    count_ = 0;
}

void RowChanges::RowEdited(const TStrColGrid& grid, int row, int count)
{
    grid_ = &grid;
    count_ = count;
    countDiffers_ = std::size_t(count) != saved_.size();
    const int index = row - grid.FixedRows();
    // A row not compared yet is compared when asked; one beyond those saved
    // is no row of the list (the count tells of it).
    if (index < 0 || std::size_t(index) >= checked_)
        return;
    setDiffers(std::size_t(index), index < count && rowDiffers(grid, index));
}

void RowChanges::Rescan(const TStrColGrid& grid, int count)
{
    grid_ = &grid;
    count_ = count;
    countDiffers_ = std::size_t(count) != saved_.size();
    rowDiffers_.assign(saved_.size(), false);
    differing_ = 0;
    checked_ = 0;
}

bool RowChanges::Differs() const
{
    if (countDiffers_ || differing_ != 0)
        return true;
    // The count is the saved one here, so every row not compared yet counts.
    while (checked_ < saved_.size()) {
        const std::size_t i = checked_++;
        if (rowDiffers(*grid_, int(i))) {
            setDiffers(i, true);
            return true;
        }
    }
    return false;
}

} // namespace kelbrin
