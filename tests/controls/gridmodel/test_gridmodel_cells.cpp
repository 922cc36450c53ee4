// The column grid model: cells, leaving a cell, the automatic empty row,
// row operations and cell styles.
#include "controls/gridmodel/strcolgrid.h"
#include "foundation/errors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kelbrin;

namespace {

const char kRangeMessage[] = "パラメータ位置がグリッドの範囲外です。";

// Records every event in order as text.
struct EventLog {
    std::vector<std::string> events;
    bool refuse = false;

    void attach(TStrColGrid& g)
    {
        g.OnSelectCell = [this](TStrColGrid&, int c, int r, bool& can) {
            events.push_back("select " + std::to_string(c) + "," + std::to_string(r));
            if (refuse)
                can = false;
        };
        g.OnCellChanged = [this](TStrColGrid&, int c, int r, const std::string& v) {
            events.push_back("changed " + std::to_string(c) + "," + std::to_string(r) + " " + v);
        };
        g.OnNewRow = [this](TStrColGrid&, int r) { events.push_back("new " + std::to_string(r)); };
    }
};

// A grid titled like an entry table: column 0 holds "#1", "#2", ...
void titleRows(TStrColGrid& g)
{
    for (int r = 1; r < g.RowCount(); ++r)
        g.SetCell(0, r, "#" + std::to_string(r));
}

std::vector<std::string> column(const TStrColGrid& g, int c)
{
    std::vector<std::string> out;
    for (int r = 0; r < g.RowCount(); ++r)
        out.push_back(g.Cell(c, r));
    return out;
}

} // namespace

TEST(GridModel, FreshGridAndCells)
{
    TStrColGrid g(3, 4, 1, 1);
    EXPECT_EQ(g.ColCount(), 3);
    EXPECT_EQ(g.RowCount(), 4);
    EXPECT_EQ(g.Col(), 1);
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.Cell(2, 3), "");
    g.SetCell(2, 3, "abc");
    EXPECT_EQ(g.Cell(2, 3), "abc");
    EXPECT_EQ(g.Cell(3, 0), ""); // outside: empty, no throw
    EXPECT_EQ(g.Cell(-1, 0), "");
    EXPECT_THROW(g.SetCell(3, 0, "x"), ERangeError);
    EXPECT_THROW(TStrColGrid(2, 2, 2, 1), ERangeError);
    EXPECT_THROW(g.SetRowCount(1), ERangeError);
    EXPECT_THROW(g.SetFixedCols(3), ERangeError);
}

TEST(GridModel, TitlesGoIntoRowZeroAndColumnZero)
{
    TStrColGrid g(3, 3, 1, 1);
    g.SetColTitles({"NO", "名前"});
    g.SetRowTitles({"", "#1", "#2", "#3 beyond the grid"});
    EXPECT_EQ(column(g, 0), (std::vector<std::string>{"NO", "#1", "#2"}));
    EXPECT_EQ(g.Cell(1, 0), "名前");
    EXPECT_EQ(g.Cell(2, 0), "");
}

TEST(GridModel, LeavingAChangedCellFiresCellChangedOnce)
{
    TStrColGrid g(3, 4, 1, 1);
    g.SetCell(1, 1, "abc");
    g.PlaceCurrentCell(1, 1);
    EXPECT_EQ(g.EnteredText, "abc");
    EventLog log;
    log.attach(g);

    // Typing "ABC" (letter case only) in the in-place editor and leaving.
    const std::string typed = "ABC";
    EXPECT_TRUE(g.MoveTo(2, 1, &typed));
    EXPECT_EQ(log.events, (std::vector<std::string>{"select 2,1", "changed 1,1 ABC"}));
    EXPECT_EQ(g.Cell(1, 1), "ABC");
    EXPECT_EQ(g.Col(), 2);
    EXPECT_EQ(g.EnteredText, "");

    // Leaving an unchanged cell fires nothing but the selection check.
    log.events.clear();
    EXPECT_TRUE(g.MoveTo(2, 2));
    EXPECT_EQ(log.events, (std::vector<std::string>{"select 2,2"}));

    // A change written through the cell (no editor) counts as well.
    log.events.clear();
    g.SetCell(2, 2, "x");
    EXPECT_TRUE(g.MoveTo(2, 3));
    EXPECT_EQ(log.events, (std::vector<std::string>{"select 2,3", "changed 2,2 x"}));

    // Typing and deleting back to the entered text is no change.
    log.events.clear();
    g.SetCell(2, 3, "tmp");
    const std::string back;
    EXPECT_TRUE(g.MoveTo(1, 3, &back));
    EXPECT_EQ(log.events, (std::vector<std::string>{"select 1,3"}));
}

TEST(GridModel, RefusedMoveChangesNothing)
{
    TStrColGrid g(3, 4, 1, 1);
    g.SetCell(1, 1, "old");
    g.PlaceCurrentCell(1, 1);
    EventLog log;
    log.attach(g);
    log.refuse = true;
    const std::string typed = "new";
    EXPECT_FALSE(g.MoveTo(2, 2, &typed));
    EXPECT_EQ(log.events, (std::vector<std::string>{"select 2,2"}));
    EXPECT_EQ(g.Col(), 1);
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.EnteredText, "old");
    // The editor's text stays with its cell and is reported on the next real move.
    log.refuse = false;
    log.events.clear();
    EXPECT_TRUE(g.MoveTo(2, 2));
    EXPECT_EQ(log.events, (std::vector<std::string>{"select 2,2", "changed 1,1 new"}));
}

TEST(GridModel, FixedOrOutsideTargetsAreNoMove)
{
    TStrColGrid g(3, 4, 1, 1);
    EventLog log;
    log.attach(g);
    EXPECT_FALSE(g.MoveTo(0, 2));
    EXPECT_FALSE(g.MoveTo(1, 0));
    EXPECT_FALSE(g.MoveTo(3, 1));
    EXPECT_FALSE(g.MoveTo(1, 4));
    EXPECT_TRUE(g.MoveTo(1, 1)); // the current cell itself
    EXPECT_TRUE(log.events.empty());
    EXPECT_THROW(g.PlaceCurrentCell(0, 1), ERangeError);
}

TEST(GridModel, RowSelectionLeavesTheCurrentCell)
{
    // The save-slot list: whole-row selection, only column 1 edited.
    TStrColGrid g(5, 13, 1, 1);
    g.SetOption(goRowSelect, true);
    g.PlaceCurrentCell(1, 3);
    EXPECT_EQ(g.Selection(), (TGridRect{1, 3, 4, 3}));
    EventLog log;
    log.attach(g);
    const std::string typed = "給与";
    EXPECT_TRUE(g.MoveTo(1, 4, &typed));
    EXPECT_EQ(log.events, (std::vector<std::string>{"select 1,4", "changed 1,3 給与"}));
    EXPECT_EQ(g.Selection(), (TGridRect{1, 4, 4, 4}));
}

TEST(GridModel, HandlerMayRewriteTheCellItLeaves)
{
    // As the main window does with amounts: commas are removed in the handler.
    TStrColGrid g(3, 3, 1, 1);
    g.PlaceCurrentCell(2, 1);
    int calls = 0;
    g.OnCellChanged = [&](TStrColGrid& s, int c, int r, const std::string& v) {
        ++calls;
        std::string t;
        for (char ch : v)
            if (ch != ',')
                t += ch;
        s.SetCell(c, r, t);
    };
    const std::string typed = "1,500";
    EXPECT_TRUE(g.MoveTo(2, 2, &typed));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(g.Cell(2, 1), "1500");
    EXPECT_EQ(g.Row(), 2);
}

TEST(GridModel, AutoNewRowDownOnNonEmptyLastRowAppends)
{
    TStrColGrid g(3, 2, 1, 1);
    g.AutoNewRow = true;
    g.SetCell(0, 1, "#1");
    g.PlaceCurrentCell(2, 1);
    EventLog log;
    log.attach(g);
    g.OnNewRow = [&](TStrColGrid& s, int r) {
        log.events.push_back("new " + std::to_string(r));
        s.SetCell(0, r, "#" + std::to_string(r));
    };

    // Down on an empty last row does nothing.
    EXPECT_TRUE(g.KeyDown(TGridKey::Down));
    EXPECT_EQ(g.RowCount(), 2);
    EXPECT_TRUE(log.events.empty());

    // Typing and pressing Down appends a row and moves onto it.
    const std::string typed = "ﾔﾏﾀﾞ";
    EXPECT_TRUE(g.KeyDown(TGridKey::Down, 1, &typed));
    EXPECT_EQ(g.RowCount(), 3);
    EXPECT_EQ(g.Row(), 2);
    EXPECT_EQ(g.Col(), 2);
    EXPECT_EQ(g.Cell(0, 2), "#2");
    EXPECT_EQ(log.events, (std::vector<std::string>{"select 2,2", "changed 2,1 ﾔﾏﾀﾞ", "new 2"}));
    EXPECT_EQ(g.GetCellColor(1, 2), g.Color());

    // Down on the new, empty last row: nothing more.
    log.events.clear();
    EXPECT_TRUE(g.KeyDown(TGridKey::Down));
    EXPECT_EQ(g.RowCount(), 3);
    EXPECT_TRUE(log.events.empty());

    // Up from the empty last row removes it.
    EXPECT_TRUE(g.KeyDown(TGridKey::Up));
    EXPECT_EQ(g.RowCount(), 2);
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.EnteredText, "ﾔﾏﾀﾞ");
}

TEST(GridModel, AutoNewRowKeepsNonEmptyLastRowAndOnlyRemovesOnMovingUp)
{
    TStrColGrid g(3, 4, 1, 1);
    g.AutoNewRow = true;
    g.SetCell(1, 1, "a");
    g.SetCell(1, 2, "b");
    g.PlaceCurrentCell(1, 3);
    g.SetCell(2, 3, "c");
    EXPECT_TRUE(g.MoveTo(1, 1));
    EXPECT_EQ(g.RowCount(), 4); // not empty: kept

    TStrColGrid h(3, 4, 1, 1);
    h.AutoNewRow = true;
    h.SetCell(0, 3, "#3"); // a title alone does not make the row non-empty
    h.PlaceCurrentCell(1, 3);
    EXPECT_TRUE(h.MoveTo(2, 3)); // sideways on the last row: kept
    EXPECT_EQ(h.RowCount(), 4);
    EXPECT_TRUE(h.MoveTo(2, 1)); // up, two rows at once: removed
    EXPECT_EQ(h.RowCount(), 3);
    EXPECT_EQ(h.Row(), 1);

    TStrColGrid off(3, 3, 1, 1);
    off.PlaceCurrentCell(1, 2);
    off.SetCell(1, 2, "x");
    EXPECT_TRUE(off.KeyDown(TGridKey::Down));
    EXPECT_EQ(off.RowCount(), 3); // without AutoNewRow nothing is appended
}

// Columns past EmptyTestColumns hold what belongs to a row once it holds
// anything else: a row with texts there alone counts as empty, for the
// question and for AutoNewRow, whether its texts are its own or as read.
TEST(GridModel, OnlyTheColumnsBeforeTheEmptyTestCountForAnEmptyRow)
{
    TStrColGrid g(5, 2, 1, 1);
    g.SetEmptyTestColumns(3);
    g.AutoNewRow = true;
    g.SetCell(1, 1, "a");
    g.SetCell(3, 1, "x");
    EXPECT_FALSE(g.IsRowEmpty(1));
    g.SetCell(1, 1, "");
    EXPECT_TRUE(g.IsRowEmpty(1));
    g.SetCell(2, 1, "b");
    EXPECT_FALSE(g.IsRowEmpty(1));

    g.LoadFromBytes(std::string("#1\r\n\r\n\r\nx\r\ny\r\n\0#2\r\n\r\nb\r\n\r\n\r\n\0", 29), true);
    EXPECT_TRUE(g.IsRowEmpty(1));
    EXPECT_FALSE(g.IsRowEmpty(2));

    // The last row with texts only past the test: Down appends nothing, Up removes it.
    g.SetCell(2, 2, "");
    g.SetCell(4, 2, "z");
    g.PlaceCurrentCell(1, 2);
    EXPECT_TRUE(g.KeyDown(TGridKey::Down));
    EXPECT_EQ(g.RowCount(), 3);
    EXPECT_TRUE(g.KeyDown(TGridKey::Up));
    EXPECT_EQ(g.RowCount(), 2);

    g.SetEmptyTestColumns(0); // every column again
    EXPECT_FALSE(g.IsRowEmpty(1));
}

TEST(GridModel, AddRowClearsTheNewRowAndFiresNewRow)
{
    TStrColGrid g(3, 3, 1, 1);
    g.SetCell(0, 2, "#2");
    g.SetCell(1, 2, "old");
    g.SetCellColor(1, 2, clAqua);
    g.SetRowCount(2); // drops row 2 with its texts and styles
    EventLog log;
    log.attach(g);
    EXPECT_EQ(g.AddRow(), 2);
    EXPECT_EQ(g.RowCount(), 3);
    EXPECT_EQ(g.Row(), 2);
    EXPECT_EQ(g.Col(), 1);
    EXPECT_EQ(g.Cell(0, 2), "");
    EXPECT_EQ(g.Cell(1, 2), "");
    EXPECT_FALSE(g.HasCellStyle(1, 2));
    EXPECT_EQ(g.GetCellColor(1, 2), g.Color());
    EXPECT_EQ(log.events, (std::vector<std::string>{"select 1,2", "new 2"}));
}

// The two ways of removing a row, side by side: DeleteRow takes the row's
// title with it (later titles move up), DeleteDataRow leaves the titles in
// place; with both the texts and the styles of later rows move up, the
// current cell follows its content, the current last row removed leaves
// the new last row current, and the only data row is emptied, not removed.
TEST(GridModel, RemovingARowWithAndWithoutItsTitle)
{
    struct Case {
        const char* name;
        void (TStrColGrid::*remove)(int row);
        int removed;                     // from titles #1..#4, texts a1..a4
        int currentBefore;               // the current row before
        std::vector<std::string> titles; // column 0 afterwards
        std::vector<std::string> texts;  // column 1 afterwards
        int currentAfter;                // the current row afterwards
        const char* currentText;         // its text: the one it had, or the next row's
        int refused;                     // a row it refuses (ERangeError)
    } const cases[] = {
        {"DeleteRow", &TStrColGrid::DeleteRow, 1, 4, {"", "#2", "#3", "#4"}, {"", "a2", "a3", "a4"}, 3, "a4", 2},
        {"DeleteDataRow",
         &TStrColGrid::DeleteDataRow,
         2,
         2,
         {"", "#1", "#2", "#3"},
         {"", "a1", "a3", "a4"},
         2,
         "a3",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TStrColGrid g(3, 5, 1, 1);
        titleRows(g);
        for (int r = 1; r < 5; ++r) {
            g.SetCell(1, r, "a" + std::to_string(r));
            g.SetCell(2, r, "b" + std::to_string(r));
        }
        for (int col = 1; col < 3; ++col)
            g.SetCellColor(col, 3, clAqua);
        g.PlaceCurrentCell(1, c.currentBefore);
        (g.*c.remove)(c.removed);
        EXPECT_EQ(g.RowCount(), 4);
        EXPECT_EQ(column(g, 0), c.titles);
        EXPECT_EQ(column(g, 1), c.texts);
        std::vector<std::string> second = c.texts; // column 2 moves with column 1
        for (std::string& t : second)
            if (!t.empty())
                t[0] = 'b';
        EXPECT_EQ(column(g, 2), second);
        // The styles move up with their texts.
        for (int col = 1; col < 3; ++col) {
            EXPECT_EQ(g.GetCellColor(col, 2), clAqua);
            EXPECT_EQ(g.GetCellColor(col, 3), g.Color());
        }
        EXPECT_EQ(g.Row(), c.currentAfter);
        EXPECT_EQ(g.Cell(1, g.Row()), c.currentText);
        EXPECT_EQ(g.EnteredText, c.currentText);

        // The current last row removed: the new last row is current and
        // EnteredText is taken from it.
        g.SetCell(1, 2, "entered");
        g.PlaceCurrentCell(1, 3);
        (g.*c.remove)(3);
        EXPECT_EQ(g.RowCount(), 3);
        EXPECT_EQ(g.Row(), 2);
        EXPECT_EQ(g.EnteredText, "entered");

        // The only data row is emptied in its data columns; its title stays.
        TStrColGrid one(3, 2, 1, 1);
        one.SetCell(0, 1, "#1");
        one.SetCell(1, 1, "x");
        one.SetCell(2, 1, "y");
        (one.*c.remove)(1);
        EXPECT_EQ(one.RowCount(), 2);
        EXPECT_EQ(one.Cell(0, 1), "#1");
        EXPECT_TRUE(one.IsRowEmpty(1));
        EXPECT_THROW((one.*c.remove)(c.refused), ERangeError);
    }
}

TEST(GridModel, RowBlankTestAndClearRow)
{
    TStrColGrid g(4, 4, 1, 1);
    g.SetCell(0, 3, "#3");
    EXPECT_TRUE(g.IsRowEmpty(3));
    EXPECT_TRUE(IsRowBlank(g, 3));
    g.SetCell(3, 3, "x");
    EXPECT_FALSE(g.IsRowEmpty(3));
    ClearRow(g, 3);
    EXPECT_EQ(g.Cell(0, 3), "#3");
    EXPECT_TRUE(g.IsRowEmpty(3));
    EXPECT_THROW(ClearRow(g, 4), ERangeError);

    TStrColGrid nofixed(2, 2, 0, 1);
    nofixed.SetCell(0, 1, "x");
    EXPECT_FALSE(nofixed.IsRowEmpty(1));
}

TEST(GridModel, StyleOperationsRejectPositionsOutsideTheGrid)
{
    TStrColGrid g(3, 4, 1, 1);
    struct Case {
        int col, row;
    };
    for (const Case& c : {Case{3, 0}, Case{-1, 1}, Case{1, 4}, Case{0, -1}}) {
        SCOPED_TRACE(std::to_string(c.col) + "," + std::to_string(c.row));
        try {
            g.SetCellColor(c.col, c.row, clRed);
            FAIL() << "no error";
        } catch (const ERangeError& e) {
            EXPECT_STREQ(e.what(), kRangeMessage);
        }
        EXPECT_THROW(g.GetCellColor(c.col, c.row), ERangeError);
        EXPECT_THROW(g.SetCellAlignment(c.col, c.row, taCenter), ERangeError);
        EXPECT_THROW(g.SetCellFormat(c.col, c.row, 1), ERangeError);
    }
    EXPECT_NO_THROW(g.SetCellColor(2, 3, clRed));
}

TEST(GridModel, RowZeroStyleIsTheColumnDefault)
{
    TStrColGrid g(4, 4, 1, 1);
    g.SetAlignment(taLeftJustify);
    g.SetFixedAlignment(taCenter);
    // No records: the grid's alignment, format 0, grid colours.
    EXPECT_EQ(g.CellAlignment(2, 2), taLeftJustify);
    EXPECT_EQ(g.CellFormat(2, 2), 0);
    EXPECT_EQ(g.CellBackColor(2, 2), clWindow);
    EXPECT_EQ(g.CellBackColor(0, 2), clBtnFace);
    EXPECT_EQ(g.CellAlignment(0, 2), taCenter);

    g.SetCellAlignment(2, 3, taCenter); // own record
    EXPECT_EQ(g.CellAlignment(2, 3), taCenter);
    g.SetCellAlignment(2, 0, taRightJustify); // column default wins over own
    g.SetCellFormat(2, 0, 1);
    EXPECT_EQ(g.CellAlignment(2, 3), taRightJustify);
    EXPECT_EQ(g.CellAlignment(2, 1), taRightJustify);
    EXPECT_EQ(g.CellFormat(2, 1), 1);
    EXPECT_EQ(g.CellFormat(3, 1), 0);
    // The row-0 record gives no colour to the column.
    g.SetCellColor(2, 0, clRed);
    EXPECT_EQ(g.GetCellColor(2, 1), clWindow);
    g.SetCellColor(2, 1, clAqua);
    EXPECT_EQ(g.CellBackColor(2, 1), clAqua);
    EXPECT_EQ(g.CellFontColor(2, 1), clWindowText);

    // A new record takes the grid's values of the moment.
    g.SetFontColor(clBlack);
    g.SetColor(clWhite);
    g.SetCellFormat(3, 2, 1);
    const CellStyle* s = g.FindCellStyle(3, 2);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->FontColor, clBlack);
    EXPECT_EQ(s->BackColor, clWhite);
    EXPECT_EQ(s->Alignment, taLeftJustify);
    g.SetCellFormat(0, 1, 0);
    EXPECT_EQ(g.GetCellColor(0, 1), clBtnFace); // a fixed cell's record starts with FixedColor
}

TEST(GridModel, StyleTableFollowsTheCounts)
{
    TStrColGrid g(4, 4, 1, 1);
    g.SetCellColor(3, 3, clRed);
    g.SetCellColor(1, 1, clAqua);
    g.SetRowCount(3);
    g.SetRowCount(4);
    EXPECT_FALSE(g.HasCellStyle(3, 3));
    g.SetCellColor(3, 1, clRed);
    g.SetColCount(3);
    g.SetColCount(4);
    EXPECT_FALSE(g.HasCellStyle(3, 1));
    EXPECT_EQ(g.GetCellColor(1, 1), clAqua);
}

TEST(GridModel, ShrinkingMovesTheCurrentCellOntoTheGrid)
{
    TStrColGrid g(4, 6, 1, 1);
    g.SetCell(3, 2, "x");
    g.PlaceCurrentCell(3, 5);
    g.SetRowCount(3);
    EXPECT_EQ(g.Row(), 2);
    EXPECT_EQ(g.EnteredText, "x");
    g.SetDefaultColCount(3);
    g.SetColCount(2);
    EXPECT_EQ(g.Col(), 1);
    EXPECT_EQ(g.DefaultColCount(), 2);
    g.SetDefaultColCount(0); // ignored
    EXPECT_EQ(g.DefaultColCount(), 2);
}

TEST(GridModel, KeyNavigation)
{
    TStrColGrid g(4, 5, 1, 1);
    g.PlaceCurrentCell(1, 1);
    EXPECT_TRUE(g.KeyDown(TGridKey::Left)); // nowhere to go, still eaten
    EXPECT_EQ(g.Col(), 1);
    EXPECT_TRUE(g.KeyDown(TGridKey::End));
    EXPECT_EQ(g.Col(), 3);
    EXPECT_TRUE(g.KeyDown(TGridKey::PageDown, 10));
    EXPECT_EQ(g.Row(), 4);
    EXPECT_TRUE(g.KeyDown(TGridKey::CtrlHome));
    EXPECT_EQ(g.Col(), 1);
    EXPECT_EQ(g.Row(), 1);
    EXPECT_FALSE(g.KeyDown(TGridKey::Tab)); // no goTabs
    g.SetOption(goTabs, true);
    g.PlaceCurrentCell(3, 1);
    EXPECT_TRUE(g.KeyDown(TGridKey::Tab));
    EXPECT_EQ(g.Col(), 1);
    EXPECT_EQ(g.Row(), 2);
    g.SetOption(goRowSelect, true);
    EXPECT_FALSE(g.KeyDown(TGridKey::Right));
}

namespace {
struct CountingObserver : TStrColGridObserver {
    int cells = 0, styles = 0, structure = 0, current = 0, editor = 0, display = 0;
    void cellChanged(int, int) override { ++cells; }
    void styleChanged(int, int) override { ++styles; }
    void structureChanged() override { ++structure; }
    void currentCellChanged(int, int) override { ++current; }
    void editorModeChanged() override { ++editor; }
    void displayChanged() override { ++display; }
};
} // namespace

TEST(GridModel, ObserversAreToldOncePerBulkOperation)
{
    TStrColGrid g(3, 3, 1, 1);
    CountingObserver o;
    g.AddObserver(&o);
    g.SetCell(1, 1, "a");
    g.SetCell(1, 1, "a"); // no change: no notice
    g.SetCellColor(1, 1, clRed);
    g.ShowEditor();
    g.ShowEditor();
    g.SetColor(clWhite);
    EXPECT_EQ(o.cells, 1);
    EXPECT_EQ(o.styles, 1);
    EXPECT_EQ(o.editor, 1);
    EXPECT_EQ(o.display, 1);
    EXPECT_TRUE(g.EditorMode());
    g.HideEditor();
    EXPECT_FALSE(g.EditorMode());

    o = CountingObserver{};
    g.BeginUpdate();
    for (int r = 1; r < 3; ++r)
        for (int c = 1; c < 3; ++c)
            g.SetCell(c, r, "x");
    g.PlaceCurrentCell(2, 2);
    g.EndUpdate();
    EXPECT_EQ(o.cells, 0);
    EXPECT_EQ(o.structure, 1);
    EXPECT_EQ(o.current, 1);

    o = CountingObserver{};
    g.SortByColumn(1);
    EXPECT_EQ(o.structure, 1);
    EXPECT_EQ(o.cells, 0);

    g.RemoveObserver(&o);
    g.SetCell(1, 1, "b");
    EXPECT_EQ(o.cells, 0);
}
