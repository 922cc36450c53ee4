// The fitting arithmetic of the column grid: widths spread over the client
// width from the right, heights shared evenly, sizes scaled with the window;
// every rounding to the nearest integer with halves to even.
#include "controls/gridfit.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

using namespace kelbrin;
using namespace kelbrin::gridfit;

namespace {

// The detail grid of the request set: a title column and ten data columns,
// of which the first six are spread over the width.
const std::vector<int> kDetailWidths{98, 184, 262, 99, 80, 106, 75, 75, 146, 146, 70};

FitFrame frame(TAutoAspect aspect, TScrollStyle bars, int border = 4, int vbar = 16, int hbar = 16)
{
    FitFrame f;
    f.gridLineWidth = 1;
    f.border = border;
    f.autoAspect = aspect;
    f.scrollBars = bars;
    f.verticalBarWidth = vbar;
    f.horizontalBarHeight = hbar;
    return f;
}

} // namespace

TEST(GridFitTest, RoundDivRoundsHalvesToEven)
{
    struct Case {
        long long num, den, expected;
    };
    const Case cases[] = {
        {5, 2, 2},  {7, 2, 4},   {3, 2, 2},   {1, 2, 0},   {9, 2, 4},   {10, 4, 2}, {14, 4, 4},    {9, 4, 2},
        {11, 4, 3}, {-5, 2, -2}, {-3, 2, -2}, {-7, 4, -2}, {5, -2, -2}, {0, 3, 0},  {878, 3, 293}, {7, 7, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoundDiv(c.num, c.den), c.expected) << c.num << "/" << c.den;
}

TEST(GridFitTest, BorderWidths)
{
    EXPECT_EQ(BorderWidth(false, true), 0);
    EXPECT_EQ(BorderWidth(false, false), 0);
    EXPECT_EQ(BorderWidth(true, false), 2);
    EXPECT_EQ(BorderWidth(true, true), 4);
}

TEST(GridFitTest, AvailableWidthTakesTheVerticalBarOnlyWithAsScroll)
{
    // 900 wide, 6 columns (5 lines), 3-D border (4), bar 16.
    EXPECT_EQ(AvailableWidth(900, 6, frame(asScroll, ssBoth)), 875);
    EXPECT_EQ(AvailableWidth(900, 6, frame(asScroll, ssVertical)), 875);
    EXPECT_EQ(AvailableWidth(900, 6, frame(asScroll, ssHorizontal)), 891);
    EXPECT_EQ(AvailableWidth(900, 6, frame(asScroll, ssNone)), 891);
    EXPECT_EQ(AvailableWidth(900, 6, frame(asFull, ssBoth)), 891);
    EXPECT_EQ(AvailableWidth(900, 6, frame(asFull, ssBoth, 0)), 895);
}

TEST(GridFitTest, DefaultColCountSpreadsTheLeadingColumnsAndScalesTheRest)
{
    struct Case {
        const char* name;
        FitFrame frame;
        std::vector<int> expected;
    };
    const Case cases[] = {
        // W = 900 - 5 - 4 - 16 = 875; fixed column 98 keeps its width, so 777
        // is spread over 731 (columns 1..5) and columns 6..10 scale by 777/731.
        {"asScroll", frame(asScroll, ssBoth), {98, 196, 278, 105, 85, 113, 80, 80, 155, 155, 74}},
        // W = 891: 793 over 731.
        {"asFull", frame(asFull, ssBoth), {98, 200, 284, 107, 87, 115, 81, 81, 158, 158, 76}},
    };
    for (const Case& c : cases) {
        std::vector<int> w = kDetailWidths;
        EXPECT_TRUE(FitColumns(w, 1, 6, 900, c.frame)) << c.name;
        EXPECT_EQ(w, c.expected) << c.name;
        const int n = 6;
        EXPECT_EQ(std::accumulate(w.begin(), w.begin() + n, 0), AvailableWidth(900, n, c.frame)) << c.name;
    }
}

TEST(GridFitTest, HiddenColumnsStayHidden)
{
    // Columns 2 and 7 hidden: W = 875 (fixed 98 off: 777) over S = 567 - 98 = 469.
    std::vector<int> w{98, 184, 0, 99, 80, 106, 75, 0, 146, 146, 70};
    EXPECT_TRUE(FitColumns(w, 1, 6, 900, frame(asScroll, ssBoth)));
    EXPECT_EQ(w, (std::vector<int>{98, 305, 0, 164, 132, 176, 124, 0, 242, 242, 116}));
}

TEST(GridFitTest, WithoutDefaultColCountAllColumnsAreSpread)
{
    // 3 columns, no title column, no border: W = 302 - 2 = 300 over 150.
    std::vector<int> w{50, 50, 50};
    EXPECT_TRUE(FitColumns(w, 0, 0, 302, frame(asFull, ssNone, 0)));
    EXPECT_EQ(w, (std::vector<int>{100, 100, 100}));
    // A DefaultColCount not below ColCount counts as ColCount.
    std::vector<int> w2{50, 50, 50};
    EXPECT_TRUE(FitColumns(w2, 0, 3, 302, frame(asFull, ssNone, 0)));
    EXPECT_EQ(w2, w);
}

TEST(GridFitTest, SharesRoundHalvesToEvenAndTheFirstDataColumnTakesTheRest)
{
    // Column 1 gets 3 * 1 / 2 = 1.5 -> 2, column 0 the rest.
    std::vector<int> a{1, 1};
    EXPECT_TRUE(FitColumnWidths(a, 0, 2, 3));
    EXPECT_EQ(a, (std::vector<int>{1, 2}));
    // 5 * 1 / 2 = 2.5 -> 2.
    std::vector<int> b{1, 1};
    EXPECT_TRUE(FitColumnWidths(b, 0, 2, 5));
    EXPECT_EQ(b, (std::vector<int>{3, 2}));
    // Columns beyond n: 75 * 10 / 4 = 187.5 -> 188, 65 * 10 / 4 = 162.5 -> 162.
    std::vector<int> c{2, 2, 75, 65};
    EXPECT_TRUE(FitColumnWidths(c, 0, 2, 10));
    EXPECT_EQ(c, (std::vector<int>{5, 5, 188, 162}));
}

TEST(GridFitTest, NothingChangesWhenAlreadyFittedOrEmptyOrTooSmall)
{
    std::vector<int> w = kDetailWidths;
    ASSERT_TRUE(FitColumns(w, 1, 6, 900, frame(asScroll, ssBoth)));
    const std::vector<int> fitted = w;
    EXPECT_FALSE(FitColumns(w, 1, 6, 900, frame(asScroll, ssBoth)));
    EXPECT_EQ(w, fitted);

    std::vector<int> zero{0, 0, 0};
    EXPECT_FALSE(FitColumnWidths(zero, 0, 3, 300));
    EXPECT_EQ(zero, (std::vector<int>{0, 0, 0}));

    // A control with no room keeps the widths instead of hiding columns.
    std::vector<int> tiny = kDetailWidths;
    EXPECT_FALSE(FitColumns(tiny, 1, 6, 0, frame(asScroll, ssBoth)));
    EXPECT_EQ(tiny, kDetailWidths);
}

TEST(GridFitTest, OnlyTitleColumnsLeaveTheWidthsAlone)
{
    std::vector<int> w{80, 367};
    EXPECT_FALSE(FitColumnWidths(w, 1, 1, 500));
    EXPECT_EQ(w, (std::vector<int>{80, 367}));
}

TEST(GridFitTest, AHiddenFirstDataColumnStaysHidden)
{
    // S = 250, W = 350; without the title column 300 over 200.
    std::vector<int> w{50, 0, 100, 100};
    EXPECT_TRUE(FitColumnWidths(w, 1, 4, 350));
    EXPECT_EQ(w, (std::vector<int>{50, 0, 150, 150}));
}

TEST(GridFitTest, RowHeightsShareTheHeightWithTheRemainderGoingUp)
{
    struct Case {
        const char* name;
        std::vector<int> heights;
        int defaultRowCount;
        int controlHeight;
        FitFrame frame;
        std::vector<int> expected;
        int expectedDefault;
    };
    const Case cases[] = {
        // H = 100 - 4 = 96 over 5 rows: 96/5 -> 19, 77/4 -> 19, 58/3 -> 19,
        // 39/2 = 19.5 -> 20, 19.
        {"five rows", {24, 24, 24, 24, 24}, 0, 100, frame(asFull, ssBoth, 0), {19, 20, 19, 19, 19}, 19},
        // H = 98 over 3 of 5 rows: 33, 65/2 = 32.5 -> 32, 33; rows 3 and 4
        // take the default 98/3 -> 33.
        {"three of five", {24, 24, 24, 24, 24}, 3, 100, frame(asFull, ssBoth, 0), {33, 32, 33, 33, 33}, 33},
        // The detail grid: 21 rows (title + 20) of which 2 exist; H = 490 - 20
        // - 4 = 466; default 466/21 -> 22; row 1 gets 45/2 = 22.5 -> 22, row 0 23.
        {"rows not there yet", {24, 24}, 21, 490, frame(asFull, ssBoth), {23, 22}, 22},
        // asScroll with a horizontal bar: H = 490 - 20 - 4 - 16 = 450.
        {"asScroll", {24, 24}, 21, 490, frame(asScroll, ssHorizontal), {21, 22}, 21},
    };
    for (const Case& c : cases) {
        std::vector<int> h = c.heights;
        int def = 24;
        EXPECT_TRUE(FitRows(h, def, c.defaultRowCount, c.controlHeight, c.frame)) << c.name;
        EXPECT_EQ(h, c.expected) << c.name;
        EXPECT_EQ(def, c.expectedDefault) << c.name;
    }
}

TEST(GridFitTest, FittedRowsAreNotFittedAgain)
{
    std::vector<int> h{24, 24, 24, 24, 24};
    int def = 24;
    ASSERT_TRUE(FitRows(h, def, 0, 100, frame(asFull, ssBoth, 0)));
    const std::vector<int> fitted = h;
    EXPECT_FALSE(FitRows(h, def, 0, 100, frame(asFull, ssBoth, 0)));
    EXPECT_EQ(h, fitted);
    // Too small a control keeps the heights.
    std::vector<int> small{24, 24, 24};
    int def2 = 24;
    EXPECT_FALSE(FitRows(small, def2, 0, 2, frame(asFull, ssBoth, 0)));
    EXPECT_EQ(small, (std::vector<int>{24, 24, 24}));
    EXPECT_EQ(def2, 24);
}

TEST(GridFitTest, ScalingRoundsHalvesToEven)
{
    // 1,280 x 1,024 screen: 5/4.
    std::vector<int> w = kDetailWidths;
    ScaleSizes(w, 5, 4);
    // 98 -> 122.5 -> 122, 262 -> 327.5 -> 328, 99 -> 123.75 -> 124, 106 -> 132.5 -> 132.
    EXPECT_EQ(w, (std::vector<int>{122, 230, 328, 124, 100, 132, 94, 94, 182, 182, 88}));
    // 800 x 600: 25/32.
    EXPECT_EQ(ScaleSize(24, 25, 32), 19); // 18.75
    EXPECT_EQ(ScaleSize(64, 25, 32), 50);
    EXPECT_EQ(ScaleSize(0, 5, 4), 0);
}
