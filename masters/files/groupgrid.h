#pragma once
// The grid of the ten group names as the group editor and the extraction
// dialog show it: a fixed column "ｸﾞﾙｰﾌﾟNO" with "#1" to "#10", and the names.
#include <string>

namespace kelbrin {

class TStrColGrid;

// Two columns, eleven rows, the titles and the group numbers.
void SetUpGroupGrid(TStrColGrid& grid);
// Loads the names from the file; an unreadable file keeps what the grid holds
// (false is returned). The grid keeps its ten group rows whatever the file held,
// and its current cell.
bool LoadGroupGrid(TStrColGrid& grid, const std::string& path);

} // namespace kelbrin
