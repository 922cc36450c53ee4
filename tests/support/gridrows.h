#pragma once
// Rows of a table for the tests of the change trackers: as the bytes of a
// data file (each text followed by CR LF, each record by NUL) and typed into
// a grid cell by cell.
#include "controls/gridmodel/strcolgrid.h"

#include <string>
#include <vector>

namespace kelbrin::test {

using Rows = std::vector<std::vector<std::string>>;

inline std::string RecordsOf(const Rows& rows)
{
    std::string bytes;
    for (const auto& row : rows) {
        for (const std::string& text : row)
            bytes += text + "\r\n";
        bytes += '\0';
    }
    return bytes;
}

// The texts into the row's cells from column 0.
inline void TypeRow(TStrColGrid& g, int row, const std::vector<std::string>& texts)
{
    for (int c = 0; c < int(texts.size()); ++c)
        g.SetCell(c, row, texts[std::size_t(c)]);
}

} // namespace kelbrin::test
