#include "controls/gridmodel/rowchanges.h"

#include "controls/gridmodel/strcolgrid.h"

#include <string_view>

namespace kelbrin {

RowChanges::RowChanges() : RowChanges(&RowChanges::AppendTexts) {}

RowChanges::RowChanges(RowKey key) : key_(std::move(key)) {}

void RowChanges::AppendTexts(const TStrColGrid& grid, int row, std::string& out)
{
    std::vector<std::string_view> texts;
    grid.RowTexts(row, texts);
    for (std::string_view t : texts) {
        out += t;
        out += '\0';
    }
}

bool RowChanges::rowDiffers(const TStrColGrid& grid, int index) const
{
    const std::size_t i = std::size_t(index);
    const std::string_view saved(saved_.data() + offsets_[i], offsets_[i + 1] - offsets_[i]);
    std::string key;
    key_(grid, grid.FixedRows() + index, key);
    return key != saved;
}

void RowChanges::setDiffers(std::size_t index, bool differs)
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
    offsets_.assign(1, 0);
    for (int i = 0; i < count; ++i) {
        key_(grid, grid.FixedRows() + i, saved_);
        offsets_.push_back(saved_.size());
    }
    rowDiffers_.assign(std::size_t(count), false);
    differing_ = 0;
    countDiffers_ = false;
}

void RowChanges::Clear()
{
    std::string().swap(saved_);
    std::vector<std::size_t>(1, 0).swap(offsets_);
    std::vector<bool>().swap(rowDiffers_);
    differing_ = 0;
    countDiffers_ = false;
}

void RowChanges::RowEdited(const TStrColGrid& grid, int row, int count)
{
    countDiffers_ = std::size_t(count) != rowDiffers_.size();
    const int index = row - grid.FixedRows();
    if (index < 0 || std::size_t(index) >= rowDiffers_.size())
        return;
    // A row beyond those that count is no row of the list; the count tells
    // of it.
    setDiffers(std::size_t(index), index < count && rowDiffers(grid, index));
}

void RowChanges::Rescan(const TStrColGrid& grid, int count)
{
    countDiffers_ = std::size_t(count) != rowDiffers_.size();
    for (std::size_t i = 0; i < rowDiffers_.size(); ++i)
        setDiffers(i, int(i) < count && rowDiffers(grid, int(i)));
}

} // namespace kelbrin
