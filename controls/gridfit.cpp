#include "controls/gridfit.h"

#include <algorithm>
#include <cassert>

namespace kelbrin::gridfit {

std::int64_t RoundDiv(std::int64_t num, std::int64_t den)
{
    assert(den != 0);
    if (den < 0) {
        num = -num;
        den = -den;
    }
    // Floor division, then look at the remainder (0 <= r < den).
    std::int64_t q = num / den;
    std::int64_t r = num % den;
    if (r < 0) {
        --q;
        r += den;
    }
    const std::int64_t twice = 2 * r;
    if (twice > den || (twice == den && (q % 2 != 0)))
        ++q;
    return q;
}

int BorderWidth(bool hasBorder, bool ctl3d)
{
    if (!hasBorder)
        return 0;
    return ctl3d ? 4 : 2;
}

int FittedColumnCount(int colCount, int defaultColCount)
{
    return (defaultColCount > 0 && defaultColCount < colCount) ? defaultColCount : colCount;
}

int AvailableWidth(int controlWidth, int n, const FitFrame& frame)
{
    int w = controlWidth - (n - 1) * frame.gridLineWidth - frame.border;
    if (frame.autoAspect == asScroll && HasVerticalBar(frame.scrollBars))
        w -= frame.verticalBarWidth;
    return w;
}

bool FitColumnWidths(std::vector<int>& widths, int fixedCols, int n, int availableWidth)
{
    const int colCount = static_cast<int>(widths.size());
    n = std::clamp(n, 0, colCount);
    fixedCols = std::clamp(fixedCols, 0, n);
    std::int64_t W = availableWidth;
    std::int64_t S = 0;
    for (int c = 0; c < n; ++c)
        S += std::max(0, widths[c]);
    if (W == S || S <= 0)
        return false;

    // Fixed columns keep their widths.
    for (int c = 0; c < fixedCols; ++c) {
        W -= std::max(0, widths[c]);
        S -= std::max(0, widths[c]);
    }
    if (S <= 0)
        return false; // no shown data column among the fitted ones

    // The first shown data column takes what is left after the others; in
    // every grid of the program that is column FixedCols itself.
    int first = fixedCols;
    while (first < n && widths[first] <= 0)
        ++first;
    int shown = 0;
    for (int c = first; c < n; ++c)
        shown += widths[c] > 0 ? 1 : 0;
    if (W < shown)
        return false; // too small to show anything sensible: keep the proportions

    const std::vector<int> before = widths;
    std::int64_t R = W;
    std::int64_t T = S;
    for (int c = n - 1; c > first; --c) {
        const int w = widths[c];
        if (w <= 0)
            continue; // hidden columns stay hidden
        const int nw = static_cast<int>(std::max<std::int64_t>(1, RoundDiv(R * w, T)));
        widths[c] = nw;
        R -= nw;
        T -= w;
    }
    widths[first] = static_cast<int>(std::max<std::int64_t>(1, R));

    for (int c = n; c < colCount; ++c) {
        const int w = widths[c];
        if (w > 0)
            widths[c] = static_cast<int>(std::max<std::int64_t>(1, RoundDiv(std::int64_t(w) * W, S)));
    }
    return widths != before;
}

bool FitColumns(std::vector<int>& widths, int fixedCols, int defaultColCount, int controlWidth, const FitFrame& frame)
{
    const int n = FittedColumnCount(static_cast<int>(widths.size()), defaultColCount);
    return FitColumnWidths(widths, fixedCols, n, AvailableWidth(controlWidth, n, frame));
}

int FittedRowCount(int rowCount, int defaultRowCount) { return defaultRowCount > 0 ? defaultRowCount : rowCount; }

int AvailableHeight(int controlHeight, int n, const FitFrame& frame)
{
    int h = controlHeight - (n - 1) * frame.gridLineWidth - frame.border;
    if (frame.autoAspect == asScroll && HasHorizontalBar(frame.scrollBars))
        h -= frame.horizontalBarHeight;
    return h;
}

bool FitRowHeights(std::vector<int>& heights, int& defaultRowHeight, int n, int availableHeight)
{
    if (n <= 0)
        return false;
    const int rowCount = static_cast<int>(heights.size());
    std::int64_t H = availableHeight;
    std::int64_t T = 0;
    for (int r = 0; r < n; ++r)
        T += r < rowCount ? std::max(0, heights[r]) : std::max(0, defaultRowHeight);
    if (H == T || T <= 0)
        return false;
    if (H < n)
        return false; // too small to give every row a pixel: keep the heights

    defaultRowHeight = static_cast<int>(RoundDiv(H, n));
    std::fill(heights.begin(), heights.end(), defaultRowHeight);
    for (int r = n - 1; r >= 0; --r) {
        const std::int64_t h = RoundDiv(H, r + 1);
        if (r < rowCount)
            heights[r] = static_cast<int>(h);
        H -= h;
    }
    return true;
}

bool FitRows(std::vector<int>& heights, int& defaultRowHeight, int defaultRowCount, int controlHeight,
             const FitFrame& frame)
{
    const int n = FittedRowCount(static_cast<int>(heights.size()), defaultRowCount);
    return FitRowHeights(heights, defaultRowHeight, n, AvailableHeight(controlHeight, n, frame));
}

int ScaleSize(int v, int m, int d) { return static_cast<int>(RoundDiv(std::int64_t(v) * m, d)); }

void ScaleSizes(std::vector<int>& sizes, int m, int d)
{
    for (int& v : sizes)
        v = ScaleSize(v, m, d);
}

} // namespace kelbrin::gridfit
