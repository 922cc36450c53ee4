/*
 * Checks that a TransferDataSet keeps its detail rows, totals, row colours and changed flags in
 * step while amounts are typed, committed, cleared or compared with the saved state. The tests
 * that need details begin with fill, which writes the rows and then takes them as the saved state,
 * so a flag found set later comes from the test's own action. An amount reaches the set by leaving
 * a cell, by the Enter key or by an explicit commit, and each path must store plain digits and
 * refresh the totals. Lambdas put into the set's callbacks record whether the window would have
 * been told.
 */
#include "foundation/sjis.h"
#include "workspace/set/transferdataset.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kelbrin;

namespace {

// A set with three detail rows holding the given amounts.
void fill(TransferDataSet& set, std::initializer_list<const char*> amounts)
{
    TStrColGrid& g = set.DataStrColGrid;
    // Row 0 holds the headings, so three amounts need four rows and the data starts at row 1.
    g.SetRowCount(int(amounts.size()) + 1);
    int r = 1;
    for (const char* a : amounts) {
        g.SetCell(dcDataNo, r, "#" + std::to_string(r));
        g.SetCell(dcAccountName, r, "NAME");
        g.SetCell(dcSeikyuu, r, a);
        ++r;
    }
    g.PlaceCurrentCell(dcSeikyuu, 1);
    // This comes last because writing cells counts as a change: the filled rows become the state
    // that later edits are compared with. Totals are not calculated here, so a test that reads
    // them calls RecalcTotals itself.
    set.MarkUnchanged(); // as opened
}

std::string total(const TransferDataSet& set, int col) { return set.TotalStrColGrid.Cell(col, 1); }

} // namespace

TEST(TransferDataSet, LayoutOfTheThreeTables)
{
    TransferDataSet set;
    EXPECT_EQ(set.HeaderStrColGrid.ColCount(), 13);
    EXPECT_EQ(set.HeaderStrColGrid.RowCount(), 2);
    EXPECT_EQ(set.DataStrColGrid.ColCount(), 12);
    EXPECT_EQ(set.DataStrColGrid.FixedCols(), 1);
    // The cells hold Shift-JIS bytes, so a heading is converted to Unicode before it is compared
    // with a QString literal.
    EXPECT_EQ(sjis::toUnicode(set.DataStrColGrid.Cell(dcSeikyuu, 0)), QStringLiteral("ご請求金額"));
    EXPECT_EQ(sjis::toUnicode(set.DataStrColGrid.Cell(dcShinki, 0)), QStringLiteral("新規"));
    EXPECT_EQ(sjis::toUnicode(set.HeaderStrColGrid.Cell(hcShubetsu, 0)), QStringLiteral("種目"));
    EXPECT_EQ(sjis::toUnicode(set.TotalStrColGrid.Cell(tcAmount, 0)), QStringLiteral("合計金額"));
    // A new set already has one numbered, empty detail row, the same shape that ClearWorkspace
    // goes back to.
    EXPECT_EQ(set.DataStrColGrid.Cell(dcDataNo, 1), "#1");
    EXPECT_EQ(set.DataStrColGrid.Col(), dcSeikyuu);
    EXPECT_EQ(set.DataStrColGrid.CellFormat(dcSeikyuu, 3), 0); // no such row yet: defaults
    EXPECT_EQ(set.DataStrColGrid.CellAlignment(dcSeikyuu, 1), taRightJustify);
    EXPECT_EQ(set.DataStrColGrid.CellFormat(dcSeikyuu, 1), 1);
    EXPECT_EQ(set.DataStrColGrid.CellAlignment(dcShubetsu, 1), taCenter);
    EXPECT_FALSE(set.IsUnsaved());
}

// Clearing empties the tables for the request but leaves the totals as they were: 100 and 200
// count, 0 does not, so "2" and "300" are still shown over an empty row. A caller that wants
// totals to match the cleared rows has to recalculate them.
TEST(TransferDataSet, ClearWorkspaceKeepsMonthDayTotalsAndFlags)
{
    TransferDataSet set;
    fill(set, {"100", "200", "0"});
    set.IraiCode = "1234567890";
    set.HeaderStrColGrid.SetCell(hcBank, 1, "BANK");
    set.MonthText = "3";
    set.DayText = "27";
    set.RecalcTotals();
    set.DetailsChanged = true;
    // Row 3 is gone after the clear, which leaves the headings and one row, so the current cell
    // starts on a row that cannot be kept.
    set.DataStrColGrid.PlaceCurrentCell(dcSeikyuu, 3);

    set.ClearWorkspace();
    EXPECT_EQ(set.DataStrColGrid.RowCount(), 2);
    EXPECT_EQ(set.DataStrColGrid.Cell(dcDataNo, 1), "#1");
    EXPECT_TRUE(set.DataStrColGrid.IsRowEmpty(1));
    EXPECT_EQ(set.DataStrColGrid.Col(), dcSeikyuu);
    EXPECT_EQ(set.IraiCode, "");
    EXPECT_EQ(set.HeaderStrColGrid.Cell(hcBank, 1), "");
    EXPECT_EQ(set.MonthText, "3");
    EXPECT_EQ(set.DayText, "27");
    EXPECT_EQ(total(set, tcCount), "2");
    EXPECT_EQ(total(set, tcAmount), "300");
    EXPECT_TRUE(set.DetailsChanged);
}

TEST(TransferDataSet, RecalcTotalsCountsOnlyPayableRowsAndColoursTheOthersAqua)
{
    TransferDataSet set;
    // Only 1500 and 7 are payable, which gives a count of 2 and a sum of 1507. 2147483648 is one
    // above the largest signed 32-bit value and makes its row unpayable, just as zero, a negative
    // amount, letters or an empty cell do.
    fill(set, {"1500", "0", "-5", "abc", "", "2147483648", "7"});
    set.RecalcTotals();
    EXPECT_EQ(total(set, tcCount), "2");
    EXPECT_EQ(total(set, tcAmount), "1507");
    const bool payable[] = {true, false, false, false, false, false, true};
    for (int r = 1; r <= 7; ++r) {
        for (int c = dcCustomNo; c < kDetailColumns; ++c)
            EXPECT_EQ(set.DataStrColGrid.GetCellColor(c, r), payable[r - 1] ? clWindow : clAqua) << r << "," << c;
        // The data number column is fixed and keeps the fixed colour whether or not its row is
        // payable.
        EXPECT_EQ(set.DataStrColGrid.CellBackColor(dcDataNo, r), set.DataStrColGrid.FixedColor());
    }
}

TEST(TransferDataSet, TotalsAboveTheThirtyTwoBitRangeAreNotWrapped)
{
    TransferDataSet set;
    // Each amount fits in a signed 32-bit integer, but the sum does not: 2000000000 + 2000000000 +
    // 147483648 = 4147483648, which would wrap to -147483648. The limit applies to a row, not to
    // the total.
    fill(set, {"2000000000", "2000000000", "147483648"});
    set.RecalcTotals();
    EXPECT_EQ(total(set, tcAmount), "4147483648");
    EXPECT_EQ(set.TotalAmount(), 4147483648LL);
}

TEST(TransferDataSet, TypingAnAmountWithCommasStoresDigitsAndUpdatesTotals)
{
    TransferDataSet set;
    fill(set, {"", "300"});
    set.RecalcTotals();
    int states = 0;
    set.OnStateChanged = [&] { ++states; };
    TStrColGrid& g = set.DataStrColGrid;
    const std::string typed = "1,500";
    // Moving to row 2 leaves row 1 with the typed text, and that is what commits it: "1,500" is
    // stored as "1500" and the total becomes 1500 + 300 = 1800.
    ASSERT_TRUE(g.MoveTo(dcSeikyuu, 2, &typed));
    EXPECT_EQ(g.Cell(dcSeikyuu, 1), "1500");
    EXPECT_EQ(g.GetCellColor(dcAccountName, 1), clWindow);
    EXPECT_EQ(total(set, tcCount), "2");
    EXPECT_EQ(total(set, tcAmount), "1800");
    EXPECT_TRUE(set.DetailsChanged);
    EXPECT_EQ(set.ChangePanel, QStringLiteral("変更"));
    EXPECT_GT(states, 0);

    for (const char* bad : {"0", "-5", "abc", ""}) {
        const std::string t = bad;
        g.PlaceCurrentCell(dcSeikyuu, 1);
        ASSERT_TRUE(g.MoveTo(dcSeikyuu, 2, &t));
        EXPECT_EQ(g.GetCellColor(dcAccountName, 1), clAqua) << bad;
        EXPECT_EQ(total(set, tcCount), "1") << bad;
        EXPECT_EQ(total(set, tcAmount), "300") << bad;
        // A payable amount is put back so that the next bad text has something to undo; otherwise
        // the aqua row and the total of 300 could be left over from the text before it.
        const std::string again = "1500";
        g.PlaceCurrentCell(dcSeikyuu, 1);
        g.MoveTo(dcSeikyuu, 2, &again);
    }
}

TEST(TransferDataSet, OnlyTheAmountColumnCanBeSelected)
{
    TransferDataSet set;
    fill(set, {"1", "2"});
    int shown = -1;
    set.OnShowDetailRow = [&](int r) { shown = r; };
    TStrColGrid& g = set.DataStrColGrid;
    EXPECT_FALSE(g.MoveTo(dcAccountName, 2));
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(shown, -1);
    // The editor is hidden first, so that finding it open afterwards shows that the move opened
    // it.
    g.HideEditor();
    EXPECT_TRUE(g.MoveTo(dcSeikyuu, 2));
    EXPECT_EQ(shown, 2);
    EXPECT_TRUE(g.EditorMode());
}

TEST(TransferDataSet, EnterMovesDownOrCommitsOnTheLastRow)
{
    TransferDataSet set;
    fill(set, {"100", "200"});
    set.RecalcTotals();
    std::string assistant = "untouched";
    set.OnAssistantAmount = [&](int, const std::string& t) { assistant = t; };
    TStrColGrid& g = set.DataStrColGrid;

    // The handler sets the key to 0 once it has used it, so the variable is given Enter again
    // before each further press.
    char16_t key = u'\r';
    set.DataStrColGridKeyPress(key);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(g.Row(), 2);

    // The last row without a change only hides the editor.
    g.ShowEditor();
    key = u'\r';
    set.DataStrColGridKeyPress(key);
    EXPECT_FALSE(g.EditorMode());
    EXPECT_EQ(assistant, "untouched");
    EXPECT_FALSE(set.DetailsChanged);

    // With a change it commits without leaving the row.
    g.ShowEditor();
    const std::string typed = "2,500";
    key = u'\r';
    // Row 2 is the last, so there is no row to move to and the commit happens in place: 100 + 2500
    // = 2600.
    set.DataStrColGridKeyPress(key, &typed);
    EXPECT_EQ(g.Row(), 2);
    EXPECT_EQ(g.Cell(dcSeikyuu, 2), "2500");
    EXPECT_EQ(g.EnteredText, "2500");
    EXPECT_EQ(assistant, "2500");
    EXPECT_EQ(total(set, tcAmount), "2600");
    EXPECT_FALSE(g.EditorMode());
    EXPECT_TRUE(set.DetailsChanged);

    char16_t other = u'5';
    set.DataStrColGridKeyPress(other);
    EXPECT_EQ(other, u'5');
}

TEST(TransferDataSet, APendingAmountIsCommittedAsLeavingTheCellWould)
{
    TransferDataSet set;
    fill(set, {"100", ""});
    set.RecalcTotals();
    std::string assistant = "untouched";
    set.OnAssistantAmount = [&](int, const std::string& t) { assistant = t; };
    TStrColGrid& g = set.DataStrColGrid;
    g.PlaceCurrentCell(dcSeikyuu, 2);

    // Nothing typed: nothing to commit.
    EXPECT_FALSE(set.CommitPendingEdit());
    EXPECT_FALSE(set.IsUnsaved());
    EXPECT_EQ(assistant, "untouched");

    // The in-place editor wrote "2,500" into the cell, which was not left.
    g.SetCell(dcSeikyuu, 2, "2,500");
    // Unlike a move, this keeps row 2 current, yet it has the same effects: digits stored, the row
    // no longer aqua, totals and flags updated and the assistant told.
    EXPECT_TRUE(set.CommitPendingEdit());
    EXPECT_EQ(g.Cell(dcSeikyuu, 2), "2500");
    EXPECT_EQ(g.EnteredText, "2500");
    EXPECT_EQ(g.Row(), 2);
    EXPECT_EQ(g.GetCellColor(dcAccountName, 2), clWindow);
    EXPECT_EQ(total(set, tcCount), "2");
    EXPECT_EQ(total(set, tcAmount), "2600");
    EXPECT_TRUE(set.DetailsChanged);
    EXPECT_FALSE(set.HeaderChanged);
    EXPECT_TRUE(set.IsUnsaved());
    EXPECT_EQ(set.ChangePanel, QStringLiteral("変更"));
    EXPECT_EQ(assistant, "2500");
    // Once committed, it is no longer pending.
    EXPECT_FALSE(set.CommitPendingEdit());
}

TEST(TransferDataSet, TheMonthAndTheDayBelongToTheHeader)
{
    struct Case {
        const char* name;
        // Pointers to the setter and to its field let the same checks run for the month and the
        // day.
        void (TransferDataSet::*set)(const QString&);
        QString TransferDataSet::*text;
    } const cases[] = {
        {"month", &TransferDataSet::SetMonthText, &TransferDataSet::MonthText},
        {"day", &TransferDataSet::SetDayText, &TransferDataSet::DayText},
    };
    for (const Case& c : cases) {
        TransferDataSet set;
        int states = 0;
        set.OnStateChanged = [&] { ++states; };
        (set.*c.set)(QString());
        EXPECT_FALSE(set.IsUnsaved()) << c.name << ": the same text is no change";
        (set.*c.set)(QStringLiteral("4"));
        EXPECT_EQ(set.*c.text, QStringLiteral("4")) << c.name;
        EXPECT_TRUE(set.HeaderChanged) << c.name;
        EXPECT_FALSE(set.DetailsChanged) << c.name;
        EXPECT_TRUE(set.IsUnsaved()) << c.name;
        EXPECT_EQ(set.ChangePanel, QStringLiteral("変更")) << c.name;
        EXPECT_GT(states, 0) << c.name;
    }
}

// "Changed" says whether the set differs from what was last saved or opened:
// each step is an edit the user makes, with the flags it must leave.
TEST(TransferDataSet, ChangedIsWhetherTheSetDiffersFromWhatWasSaved)
{
    TransferDataSet set;
    fill(set, {"1000", "", "300"});
    set.MonthText = QStringLiteral("3");
    set.DayText = QStringLiteral("25");
    // The dates were assigned straight to the fields after fill had marked the set, so it is
    // marked again to make 3 and 25 part of the saved state.
    set.MarkUnchanged();
    TStrColGrid& g = set.DataStrColGrid;
    // The steps share one set and build on each other, so their order matters. The 301 in row 3
    // keeps the details changed through both date steps until 300 is put back. After MarkExtracted
    // there is no saved state to return to, and both flags stay set.
    struct Step {
        const char* name;
        std::function<void()> edit;
        bool header, details;
    } const steps[] = {
        {"an amount typed", [&] { g.SetCell(dcSeikyuu, 2, "5"); }, false, true},
        {"typed away again", [&] { g.SetCell(dcSeikyuu, 2, ""); }, false, false},
        {"the same amount with commas", [&] { g.SetCell(dcSeikyuu, 1, "1,000"); }, false, false},
        {"another row", [&] { g.SetCell(dcSeikyuu, 3, "301"); }, false, true},
        {"the month as 03", [&] { set.SetMonthText(QStringLiteral("03")); }, false, true},
        {"another day", [&] { set.SetDayText(QStringLiteral("26")); }, true, true},
        {"both back", [&] { set.SetDayText(QStringLiteral("25")), g.SetCell(dcSeikyuu, 3, "300"); }, false, false},
        {"a row less", [&] { g.SetRowCount(3); }, false, true},
        {"saved so", [&] { set.MarkUnchanged(); }, false, false},
        {"extracted", [&] { set.MarkExtracted(); }, true, true},
        {"an edit of an extracted set", [&] { g.SetCell(dcSeikyuu, 1, "7"); }, true, true},
    };
    for (const Step& s : steps) {
        s.edit();
        EXPECT_EQ(set.HeaderChanged, s.header) << s.name;
        EXPECT_EQ(set.DetailsChanged, s.details) << s.name;
        EXPECT_EQ(set.ChangePanel, s.header || s.details ? QStringLiteral("変更") : QString()) << s.name;
    }
}
