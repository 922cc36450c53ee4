#include "reports/engine/rowsource.h"

#include <memory>

namespace kelbrin {

void SetRowSource(BandedReport& report, int firstRow, std::function<int()> rowCount,
                  std::function<bool(int row)> listed, std::function<void(int row, std::vector<QString>& values)> fill)
{
    struct Source {
        int first;
        int cursor;
        std::function<int()> rowCount;
        std::function<bool(int)> listed;
        std::function<void(int, std::vector<QString>&)> fill;
        // The next listed row from the cursor, the cursor put after it; -1
        // (the cursor at the end) when there is none.
        int next()
        {
            const int rows = rowCount();
            for (int row = cursor; row < rows; ++row)
                if (listed(row)) {
                    cursor = row + 1;
                    return row;
                }
            cursor = rows;
            return -1;
        }
    };
    auto s =
        std::make_shared<Source>(Source{firstRow, firstRow, std::move(rowCount), std::move(listed), std::move(fill)});
    report.BeforePrint = [s] { s->cursor = s->first; };
    report.NeedData = [s](std::vector<QString>& values) {
        const int row = s->next();
        if (row < 0)
            return false;
        s->fill(row, values);
        return true;
    };
    report.SkipData = [s] { return s->next() >= 0; };
    report.GetBookmark = [s] { return std::int64_t(s->cursor); };
    report.GotoBookmark = [s](std::int64_t bookmark) { s->cursor = int(bookmark); };
}

} // namespace kelbrin
