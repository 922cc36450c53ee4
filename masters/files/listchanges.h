#pragma once
// Whether an editor's list differs from what was last read or registered.
// The list counts as its data rows without the empty row for a new entry at
// the end (and a single empty row as no rows at all), every column, the
// data number included: what registering would write.
#include "controls/gridmodel/rowchanges.h"

namespace kelbrin {

class TStrColGrid;

class ListChanges {
public:
    // The grid's list becomes the state it is compared with.
    void Reset(const TStrColGrid& grid) { rows_.Reset(grid, ListRowCount(grid)); }
    // The cells of one row changed.
    void RowEdited(const TStrColGrid& grid, int row) { rows_.RowEdited(grid, row, ListRowCount(grid)); }
    // Rows were reordered, removed or added.
    void Rescan(const TStrColGrid& grid) { rows_.Rescan(grid, ListRowCount(grid)); }
    bool Differs() const { return rows_.Differs(); }

    // The rows of the list as registering would write them.
    static int ListRowCount(const TStrColGrid& grid);

private:
    RowChanges rows_;
};

} // namespace kelbrin
