// Whether an editor's list differs from what was read or registered: the
// entry row at the end is no row of the list, an edit undone is no change,
// rows moved are.
#include "controls/gridmodel/strcolgrid.h"
#include "masters/files/listchanges.h"

#include <gtest/gtest.h>

using namespace kelbrin;

namespace {

// A grid of one title row and column, and `rows` data rows "a<n>".
std::unique_ptr<TStrColGrid> Grid(int rows)
{
    auto g = std::make_unique<TStrColGrid>(3, rows + 1, 1, 1);
    for (int r = 1; r <= rows; ++r) {
        g->SetCell(0, r, "#" + std::to_string(r));
        g->SetCell(1, r, "a" + std::to_string(r));
    }
    return g;
}

} // namespace

TEST(ListChanges, TheEntryRowAndAnUndoneEditAreNoChange)
{
    auto g = Grid(2);
    ListChanges changes;
    changes.Reset(*g);
    EXPECT_FALSE(changes.Differs());

    g->SetCell(2, 1, "x");
    changes.RowEdited(*g, 1);
    EXPECT_TRUE(changes.Differs());
    g->SetCell(2, 1, "");
    changes.RowEdited(*g, 1);
    EXPECT_FALSE(changes.Differs()) << "the edit was undone";

    // An empty row for a new entry at the end is no row of the list ...
    g->AddRow();
    changes.RowEdited(*g, 3);
    EXPECT_FALSE(changes.Differs());
    // ... until something is typed into it, and again once it is emptied.
    g->SetCell(1, 3, "n");
    changes.RowEdited(*g, 3);
    EXPECT_TRUE(changes.Differs());
    g->SetCell(1, 3, "");
    changes.RowEdited(*g, 3);
    EXPECT_FALSE(changes.Differs());
}

TEST(ListChanges, RowsMovedOrRemovedDifferUntilTheyAreBack)
{
    auto g = Grid(3);
    ListChanges changes;
    changes.Reset(*g);
    g->SortByColumn(1); // already in order
    changes.Rescan(*g);
    EXPECT_FALSE(changes.Differs());
    g->SetCell(1, 1, "z");
    g->SortByColumn(1);
    changes.Rescan(*g);
    EXPECT_TRUE(changes.Differs());

    changes.Reset(*g);
    g->DeleteDataRow(2);
    changes.Rescan(*g);
    EXPECT_TRUE(changes.Differs());

    // A single empty row is no list at all: an empty file.
    auto empty = Grid(0 + 1);
    empty->SetCell(1, 1, "");
    ListChanges none;
    none.Reset(*empty);
    EXPECT_EQ(ListChanges::ListRowCount(*empty), 0);
    empty->SetCell(2, 1, "y");
    none.RowEdited(*empty, 1);
    EXPECT_TRUE(none.Differs());
}

TEST(ListChanges, AfterRowsMovedEveryRowCountsWhateverOrderTheEditsComeIn)
{
    auto g = Grid(4);
    ListChanges changes;
    changes.Reset(*g);

    // Rows 1 and 2 exchanged: the first difference is found ...
    g->SetCell(1, 1, "a2");
    g->SetCell(1, 2, "a1");
    changes.Rescan(*g);
    EXPECT_TRUE(changes.Differs());
    // ... and mending it leaves the second, not compared yet, to be found.
    g->SetCell(1, 1, "a1");
    changes.RowEdited(*g, 1);
    EXPECT_TRUE(changes.Differs());
    g->SetCell(1, 2, "a2");
    changes.RowEdited(*g, 2);
    EXPECT_FALSE(changes.Differs());

    // An edit far down after rows moved, before anything was asked.
    changes.Rescan(*g);
    g->SetCell(2, 4, "x");
    changes.RowEdited(*g, 4);
    EXPECT_TRUE(changes.Differs());
    g->SetCell(2, 4, "");
    changes.RowEdited(*g, 4);
    EXPECT_FALSE(changes.Differs());

    // A row added and emptied again after a rescan.
    changes.Rescan(*g);
    g->AddRow();
    g->SetCell(1, 5, "n");
    changes.RowEdited(*g, 5);
    EXPECT_TRUE(changes.Differs());
    g->DeleteDataRow(5);
    changes.Rescan(*g);
    EXPECT_FALSE(changes.Differs());
}
