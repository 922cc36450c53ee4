#pragma once
// The data source of a report whose lines are rows of a table in order:
// the rows from firstRow up to rowCount() that `listed` accepts, one line
// each, filled by `fill`. Sets the report's BeforePrint (the cursor to
// firstRow), NeedData, SkipData (the rows are only tested) and the bookmarks
// (the cursor's row), so that its pages can be laid out one at a time.
#include "reports/engine/bandedreport.h"

#include <functional>

namespace kelbrin {

void SetRowSource(BandedReport& report, int firstRow, std::function<int()> rowCount,
                  std::function<bool(int row)> listed, std::function<void(int row, std::vector<QString>& values)> fill);

} // namespace kelbrin
