#pragma once
// Whether an editor's list differs from what was last read or registered.
// The list counts as its data rows without the empty row for a new entry at
// the end (and a single empty row as no rows at all), every column, the
// data number included: what registering would write. Editing one row costs
// the comparison of that row; rows that moved, went or came cost one pass
// over the list.
#include <string>
#include <vector>

namespace kelbrin {

class TStrColGrid;

class ListChanges {
public:
    // The grid's list becomes the state it is compared with.
    void Reset(const TStrColGrid& grid);
    // The cells of one row changed.
    void RowEdited(const TStrColGrid& grid, int row);
    // Rows were reordered, removed or added.
    void Rescan(const TStrColGrid& grid);
    bool Differs() const { return countDiffers_ || differing_ != 0; }

    // The rows of the list as registering would write them.
    static int ListRowCount(const TStrColGrid& grid);

private:
    std::string rowKey(const TStrColGrid& grid, int index) const;
    bool rowDiffers(const TStrColGrid& grid, int index) const;
    void setDiffers(std::size_t index, bool differs);

    std::string saved_;                // the rows' keys, one after another
    std::vector<std::size_t> offsets_; // where each row's key starts; one more at the end
    std::vector<bool> rowDiffers_;     // per saved row
    std::size_t differing_ = 0;
    bool countDiffers_ = false;
};

} // namespace kelbrin
