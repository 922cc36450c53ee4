#pragma once
// The arithmetic that fits a column grid's columns and rows to the size of
// its control, and scales them with their window. Plain integers, no widgets:
// the grid view (strcolgridview.h) feeds in its sizes and applies the result.
//
// All rounding is to the nearest integer with halves going to the even
// neighbour (2.5 -> 2, 3.5 -> 4), computed exactly on integers.
#include <cstdint>
#include <vector>

namespace kelbrin {

// Which scroll bars a grid has.
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// Fitting mode: asScroll leaves room for the scroll bars the grid has.
enum TAutoAspect { asNone, asFull, asScroll };

constexpr bool HasVerticalBar(TScrollStyle s) { return s == ssVertical || s == ssBoth; }
constexpr bool HasHorizontalBar(TScrollStyle s) { return s == ssHorizontal || s == ssBoth; }

namespace gridfit {

// num / den rounded to the nearest integer, halves to even. den must not be 0.
std::int64_t RoundDiv(std::int64_t num, std::int64_t den);

// The width the frame takes from both sides together: 0 without a border,
// 2 with a single border, 4 when that border is drawn in 3-D.
int BorderWidth(bool hasBorder, bool ctl3d);

// What the fitting needs to know about the control besides its size.
struct FitFrame {
    int gridLineWidth = 1;
    int border = 0; // BorderWidth(...)
    TAutoAspect autoAspect = asNone;
    TScrollStyle scrollBars = ssBoth;
    int verticalBarWidth = 0;    // the system's vertical scroll bar width
    int horizontalBarHeight = 0; // the system's horizontal scroll bar height
};

// ---- Width ------------------------------------------------------------------
// The number of leading columns spread over the width: colCount, or
// defaultColCount when that is above 0 and below colCount.
int FittedColumnCount(int colCount, int defaultColCount);
// W = control width - (n - 1) * grid line width - border, and with asScroll
// and a vertical bar also minus the bar's width.
int AvailableWidth(int controlWidth, int n, const FitFrame& frame);
// Spreads columns 0 .. n-1 over W (widths holds every column of the grid):
// fixed columns keep their widths; going from column n-1 down, each shown
// column gets its share R * w / T of what is left; the first shown data column
// gets the rest; columns n and beyond are scaled by the same ratio. Columns
// of width 0 stay hidden. Nothing changes when the widths already add up to W
// or add up to nothing, or when W is too small to give each shown data
// column a pixel (a grid laid out at no size keeps its proportions). A shown
// column never rounds away to width 0. Returns true when a width changed.
bool FitColumnWidths(std::vector<int>& widths, int fixedCols, int n, int availableWidth);
// Both steps for a grid of widths.size() columns.
bool FitColumns(std::vector<int>& widths, int fixedCols, int defaultColCount, int controlWidth, const FitFrame& frame);

// ---- Height -----------------------------------------------------------------
// The number of leading rows spread over the height: defaultRowCount when
// above 0, else rowCount.
int FittedRowCount(int rowCount, int defaultRowCount);
// H = control height - (n - 1) * grid line width - border, and with asScroll
// and a horizontal bar also minus the bar's height.
int AvailableHeight(int controlHeight, int n, const FitFrame& frame);
// Spreads rows 0 .. n-1 over H (heights holds the rows that exist; rows
// 0 .. n-1 that do not exist yet count with defaultRowHeight): the default
// row height becomes H / n rounded and every existing row takes it, then
// going from row n-1 down to row 0 each row i gets H / (i + 1) rounded and H
// loses that. Nothing changes when the heights already add up to H or add up
// to nothing, or when H is smaller than n. Returns true when it fitted.
bool FitRowHeights(std::vector<int>& heights, int& defaultRowHeight, int n, int availableHeight);
bool FitRows(std::vector<int>& heights, int& defaultRowHeight, int defaultRowCount, int controlHeight,
             const FitFrame& frame);

// ---- Scaling ----------------------------------------------------------------
// v * m / d rounded (d must not be 0).
int ScaleSize(int v, int m, int d);
void ScaleSizes(std::vector<int>& sizes, int m, int d);

} // namespace gridfit
} // namespace kelbrin
