/*
 * Counts the rows below the fixed ones, leaving out the last row when it is empty.
 */
#include "masters/files/listchanges.h"

#include "controls/gridmodel/strcolgrid.h"

namespace kelbrin {

int ListChanges::ListRowCount(const TStrColGrid& grid)
{
    const int rows = grid.RowCount() - grid.FixedRows();
    if (rows > 0 && grid.IsRowEmpty(grid.RowCount() - 1))
        return rows - 1;
    return rows;
}

} // namespace kelbrin
