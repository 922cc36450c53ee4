// Rows coloured with SetRowColor keep their colour once for the row, not in a
// record per cell. Random sequences of colourings, style changes and row and
// column operations must leave such a grid with every cell's style exactly
// as in a grid whose cells were coloured one by one.
#include "controls/gridmodel/strcolgrid.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace kelbrin;

namespace {

void expectSameStyles(const TStrColGrid& rows, const TStrColGrid& cells, int step)
{
    ASSERT_EQ(rows.RowCount(), cells.RowCount()) << "step " << step;
    ASSERT_EQ(rows.ColCount(), cells.ColCount()) << "step " << step;
    for (int r = 0; r < rows.RowCount(); ++r)
        for (int c = 0; c < rows.ColCount(); ++c) {
            const std::string at =
                "step " + std::to_string(step) + " cell " + std::to_string(c) + "," + std::to_string(r);
            ASSERT_EQ(rows.HasCellStyle(c, r), cells.HasCellStyle(c, r)) << at;
            if (const CellStyle* s = rows.FindCellStyle(c, r)) {
                EXPECT_EQ(*s, *cells.FindCellStyle(c, r)) << at;
            }
            EXPECT_EQ(rows.GetCellColor(c, r), cells.GetCellColor(c, r)) << at;
            EXPECT_EQ(rows.CellBackColor(c, r), cells.CellBackColor(c, r)) << at;
            EXPECT_EQ(rows.CellFontColor(c, r), cells.CellFontColor(c, r)) << at;
            EXPECT_EQ(rows.CellAlignment(c, r), cells.CellAlignment(c, r)) << at;
            EXPECT_EQ(rows.CellFormat(c, r), cells.CellFormat(c, r)) << at;
        }
}

} // namespace

TEST(GridRowColors, ARowsColourBehavesAsAColourOfEachOfItsCells)
{
    std::mt19937 rng(20240607);
    // Mostly the few colours of a table, now and then one of very many, so
    // that the distinct row styles run past what is kept per row.
    auto colour = [&] {
        static const TColor few[] = {clWindow, clAqua, clWhite, clRed};
        return rng() % 4 != 0 ? few[rng() % 4] : RGBColor(int(rng() % 256), int(rng() % 256), int(rng() % 8));
    };
    for (int round = 0; round < 30; ++round) {
        const int fixedCols = int(rng() % 2);
        const int cols = fixedCols + 2 + int(rng() % 4);
        TStrColGrid rows(cols, 4, fixedCols, 1), cells(cols, 4, fixedCols, 1);
        auto both = [&](auto&& f) {
            f(rows);
            f(cells);
        };
        for (int step = 0; step < 120; ++step) {
            const int r = int(rng() % unsigned(rows.RowCount()));
            const int dataRow = 1 + int(rng() % unsigned(rows.RowCount() - 1));
            const int c = int(rng() % unsigned(rows.ColCount()));
            const int c2 = int(rng() % unsigned(rows.ColCount()));
            switch (rng() % 16) {
            case 0:
            case 1:
            case 2: {
                const int first = std::min(c, c2), last = std::max(c, c2);
                const TColor col = colour();
                rows.SetRowColor(r, first, last, col);
                for (int k = first; k <= last; ++k)
                    cells.SetCellColor(k, r, col);
                break;
            }
            case 3: {
                const TColor col = colour();
                both([&](TStrColGrid& g) { g.SetCellColor(c, r, col); });
                break;
            }
            case 4: {
                const TAlignment a = TAlignment(rng() % 3);
                both([&](TStrColGrid& g) { g.SetCellAlignment(c, r, a); });
                break;
            }
            case 5: {
                const int f = int(rng() % 2);
                both([&](TStrColGrid& g) { g.SetCellFormat(c, r, f); });
                break;
            }
            case 6: {
                const TColor col = colour();
                both([&](TStrColGrid& g) { g.SetCellFontColor(c, r, col); });
                break;
            }
            case 7: {
                // The grid's own values, which new records take.
                const TAlignment a = TAlignment(rng() % 3);
                const TColor back = colour(), font = colour();
                both([&](TStrColGrid& g) {
                    g.SetAlignment(a);
                    g.SetColor(back);
                    g.SetFontColor(font);
                });
                break;
            }
            case 8:
                both([&](TStrColGrid& g) { g.DeleteRow(dataRow); });
                break;
            case 9:
                both([&](TStrColGrid& g) { g.DeleteDataRow(dataRow); });
                break;
            case 10: {
                const int n = 2 + int(rng() % 6);
                both([&](TStrColGrid& g) { g.SetRowCount(n); });
                break;
            }
            case 11:
                both([&](TStrColGrid& g) { g.AddRow(); });
                break;
            case 12: {
                const int n = fixedCols + 1 + int(rng() % 5);
                both([&](TStrColGrid& g) { g.SetColCount(n); });
                break;
            }
            case 13: {
                // Texts move; styles stay where they are.
                const std::string t(1, char('A' + rng() % 3));
                both([&](TStrColGrid& g) {
                    g.SetCell(g.ColCount() - 1, dataRow, t);
                    g.SortByColumn(g.ColCount() - 1);
                });
                break;
            }
            case 14: {
                // A load keeps the styles of the rows it keeps.
                std::string bytes;
                const int records = 1 + int(rng() % 6);
                for (int i = 0; i < records; ++i)
                    bytes += "x\r\ny\r\n" + std::string(1, '\0');
                both([&](TStrColGrid& g) { g.LoadFromBytes(bytes, false); });
                break;
            }
            case 15: {
                // A record made for a coloured cell starts from the row's style.
                const TColor col = colour();
                both([&](TStrColGrid& g) { g.EnsureCellStyle(c, r).FontColor = col; });
                break;
            }
            }
            expectSameStyles(rows, cells, step);
            if (::testing::Test::HasFailure()) {
                ADD_FAILURE() << "round " << round;
                return;
            }
        }
    }
}

// A table coloured row by row, as the request set of a large office is:
// every row's cells show the colour, the titles keep theirs, and a record
// made for one cell later is that cell's alone.
TEST(GridRowColors, EveryCellOfARowColouredRowByRowShowsItsColour)
{
    TStrColGrid g(11, 1001, 1, 1);
    for (int r = 1; r <= 1000; ++r)
        g.SetRowColor(r, 1, 10, r % 7 == 0 ? clAqua : clWhite);
    for (int r = 1; r <= 1000; ++r)
        for (int c = 1; c <= 10; ++c)
            ASSERT_EQ(g.GetCellColor(c, r), r % 7 == 0 ? clAqua : clWhite) << c << "," << r;
    EXPECT_EQ(g.CellBackColor(0, 7), g.FixedColor()); // the title keeps the fixed colour
    // The records of a cell are its own: none was made for these rows.
    g.SetCellAlignment(3, 7, taCenter);
    EXPECT_EQ(g.GetCellColor(3, 7), clAqua);
    EXPECT_EQ(g.CellAlignment(3, 7), taCenter);
    EXPECT_EQ(g.CellAlignment(4, 7), g.Alignment());
}
