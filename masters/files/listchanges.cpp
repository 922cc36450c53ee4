#include "masters/files/listchanges.h"

#include "controls/gridmodel/strcolgrid.h"

#include <string_view>

namespace kelbrin {

namespace {

// A row's texts joined by NUL, which no field holds.
void AppendKey(const TStrColGrid& grid, int row, std::string& out)
{
    std::vector<std::string_view> texts;
    grid.RowTexts(row, texts);
    for (std::string_view t : texts) {
        out += t;
        out += '\0';
    }
}

} // namespace

int ListChanges::ListRowCount(const TStrColGrid& grid)
{
    const int rows = grid.RowCount() - grid.FixedRows();
    if (rows > 0 && grid.IsRowEmpty(grid.RowCount() - 1))
        return rows - 1;
    return rows;
}

std::string ListChanges::rowKey(const TStrColGrid& grid, int index) const
{
    std::string key;
    AppendKey(grid, grid.FixedRows() + index, key);
    return key;
}

bool ListChanges::rowDiffers(const TStrColGrid& grid, int index) const
{
    const std::string_view saved(saved_.data() + offsets_[std::size_t(index)],
                                 offsets_[std::size_t(index) + 1] - offsets_[std::size_t(index)]);
    return rowKey(grid, index) != saved;
}

void ListChanges::setDiffers(std::size_t index, bool differs)
{
    if (rowDiffers_[index] == differs)
        return;
    rowDiffers_[index] = differs;
    if (differs)
        ++differing_;
    else
        --differing_;
}

void ListChanges::Reset(const TStrColGrid& grid)
{
    const int count = ListRowCount(grid);
    saved_.clear();
    offsets_.assign(1, 0);
    for (int i = 0; i < count; ++i) {
        AppendKey(grid, grid.FixedRows() + i, saved_);
        offsets_.push_back(saved_.size());
    }
    rowDiffers_.assign(std::size_t(count), false);
    differing_ = 0;
    countDiffers_ = false;
}

void ListChanges::RowEdited(const TStrColGrid& grid, int row)
{
    const int count = ListRowCount(grid);
    countDiffers_ = std::size_t(count) != rowDiffers_.size();
    const int index = row - grid.FixedRows();
    if (index < 0 || std::size_t(index) >= rowDiffers_.size())
        return;
    // A row beyond the list (the entry row) is no row of it; the count
    // tells of it.
    setDiffers(std::size_t(index), index < count && rowDiffers(grid, index));
}

void ListChanges::Rescan(const TStrColGrid& grid)
{
    const int count = ListRowCount(grid);
    countDiffers_ = std::size_t(count) != rowDiffers_.size();
    for (std::size_t i = 0; i < rowDiffers_.size(); ++i)
        setDiffers(i, int(i) < count && rowDiffers(grid, int(i)));
}

} // namespace kelbrin
