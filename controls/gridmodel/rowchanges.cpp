#include "controls/gridmodel/rowchanges.h"

#include "controls/gridmodel/strcolgrid.h"

#include <algorithm>
#include <cstring>

namespace kelbrin {
namespace {

// A saved record whose length does not fit its field keeps it in the eight
// bytes before the record (in own_).
constexpr std::uint64_t kLongRecord = (std::uint64_t(1) << 20) - 1;

// The record as the grid writes a row of `columns` columns: its first
// `columns` fields (a missing one empty), each followed by CR LF. A record
// read from a file may end without a line end, hold lone CRs or LFs, or
// fewer or more fields.
std::string_view canonicalRecord(std::string_view record, int columns, std::string& out)
{
    // Most records are in that form already.
    int ends = 0;
    bool plain = record.size() >= 2 && record.back() == '\n';
    for (std::size_t i = 0; plain && i < record.size(); ++i) {
        if (record[i] == '\r') {
            plain = i + 1 < record.size() && record[i + 1] == '\n';
            ++ends;
            ++i;
        } else if (record[i] == '\n') {
            plain = false;
        }
    }
    if (plain && ends == columns)
        return record;
    out.clear();
    const char* p = record.data();
    const char* const end = p + record.size();
    for (int f = 0; f < columns; ++f) {
        const char* q = p;
        while (q < end && *q != '\r' && *q != '\n')
            ++q;
        out.append(p, static_cast<std::size_t>(q - p));
        out += "\r\n";
        if (q < end)
            q += (*q == '\r' && q + 1 < end && q[1] == '\n') ? 2 : 1;
        p = q;
    }
    return out;
}

} // namespace

RowChanges::RowChanges() = default;

RowChanges::RowChanges(RowKey key) : key_(std::move(key)) { }

std::string_view RowChanges::savedRecord(const SavedRow& s) const
{
    const char* base = s.own ? own_.data() : held_->data();
    if (s.length != kLongRecord)
        return std::string_view(base + s.offset, s.length);
    std::uint64_t length;
    std::memcpy(&length, base + s.offset, sizeof length);
    return std::string_view(base + s.offset + sizeof length, length);
}

bool RowChanges::rowDiffers(const TStrColGrid& grid, int index) const
{
    const int row = grid.FixedRows() + index;
    const SavedRow& s = saved_[std::size_t(index)];
    // A row the grid still reads from the same record is the same.
    if (!s.own) {
        const std::string_view read = grid.RowAsRead(row);
        if (read.data() == held_->data() + s.offset && read.size() == s.length)
            return false;
    }
    const std::string_view now = grid.RowRecord(row, scratch_[0]);
    const std::string_view was = canonicalRecord(savedRecord(s), columns_, scratch_[1]);
    if (!key_)
        return now != was;
    return key_(now, scratch_[2]) != key_(was, scratch_[3]);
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
    count = std::max(count, 0);
    held_ = grid.LoadedBytes();
    own_.clear();
    saved_.clear();
    saved_.reserve(std::size_t(count));
    const char* const base = held_ ? held_->data() : nullptr;
    const std::size_t size = held_ ? held_->size() : 0;
    bool holds = false;
    for (int i = 0; i < count; ++i) {
        const int row = grid.FixedRows() + i;
        const std::string_view read = grid.RowAsRead(row);
        if (!read.empty() && base && read.data() >= base && read.data() + read.size() <= base + size &&
            read.size() < kLongRecord) {
            saved_.push_back(SavedRow{std::uint64_t(read.data() - base), 0, read.size()});
            holds = true;
            continue;
        }
        // Texts of the grid's own: their record is kept here.
        const std::string_view record = grid.RowRecord(row, scratch_[0]);
        const std::uint64_t at = own_.size();
        if (record.size() < kLongRecord) {
            saved_.push_back(SavedRow{at, 1, record.size()});
        } else {
            const std::uint64_t length = record.size();
            own_.append(reinterpret_cast<const char*>(&length), sizeof length);
            saved_.push_back(SavedRow{at, 1, kLongRecord});
        }
        own_.append(record);
    }
    if (!holds)
        held_.reset();
    rowDiffers_.assign(saved_.size(), false);
    differing_ = 0;
    checked_ = saved_.size();
    countDiffers_ = false;
    columns_ = grid.ColCount();
    grid_ = &grid;
    count_ = count;
    fresh_ = true;
}

void RowChanges::Clear()
{
    held_.reset();
    std::string().swap(own_);
    std::vector<SavedRow>().swap(saved_);
    std::vector<bool>().swap(rowDiffers_);
    for (std::string& s : scratch_)
        std::string().swap(s);
    differing_ = 0;
    checked_ = 0;
    countDiffers_ = false;
    grid_ = nullptr;
    count_ = 0;
    fresh_ = false;
}

void RowChanges::RowEdited(const TStrColGrid& grid, int row, int count)
{
    grid_ = &grid;
    count_ = count;
    fresh_ = false;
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
    fresh_ = false;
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
