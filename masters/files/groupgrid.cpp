/*
 * Lays out a two-column grid of group numbers and names, and fills it from a file. SetUpGroupGrid
 * gives the shape that LoadGroupGrid restores after reading, whether or not the read succeeded.
 */
#include "masters/files/groupgrid.h"

#include "controls/gridmodel/strcolgrid.h"
#include "foundation/errors.h"
#include "foundation/sjis.h"
#include "masters/files/masterfiles.h"

namespace kelbrin {
namespace {

void numberRows(TStrColGrid& grid)
{
    for (int n = 1; n <= kGroupCount; ++n)
        grid.SetCell(0, n, "#" + std::to_string(n));
}

} // namespace

void SetUpGroupGrid(TStrColGrid& grid)
{
    grid.SetColCount(2);
    grid.SetRowCount(kGroupCount + 1);
    grid.SetFixedCols(1);
    grid.SetFixedRows(1);
    grid.SetColTitles(
        {sjis::fromUnicode(QStringLiteral("ｸﾞﾙｰﾌﾟNO")), sjis::fromUnicode(QStringLiteral("グ　ル　ー　プ　名"))});
    grid.SetFixedAlignment(taCenter);
    numberRows(grid);
}

bool LoadGroupGrid(TStrColGrid& grid, const std::string& path)
{
    // A file of fewer records shortens the grid for a moment; the group the
    // user is on stays current.
    const int col = grid.Col(), row = grid.Row();
    bool loaded = true;
    try {
        grid.LoadFromFile(path, false);
    } catch (const Error&) {
        loaded = false;
    }
    // The names are taken out before the row count changes and put back afterwards, so resizing
    // cannot lose them.
    if (grid.RowCount() != kGroupCount + 1) {
        const GroupTable names = GroupTableFromGrid(grid);
        grid.SetRowCount(kGroupCount + 1);
        GroupTableToGrid(grid, names);
    }
    numberRows(grid);
    if (grid.Col() != col || grid.Row() != row)
        grid.PlaceCurrentCell(col, row);
    // Runs last, so that EnteredText matches the cell that is current after the load.
    grid.EnteredText = grid.Cell(grid.Col(), grid.Row());
    return loaded;
}

} // namespace kelbrin
