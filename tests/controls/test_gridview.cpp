// The on-screen column grid: fitting, scroll bars, cell drawing, moves that go
// through the grid's selection check and change detection, and the in-place
// editor. Real widgets on the offscreen platform.
#include "controls/strcolgridview.h"

#include "controls/sizableform.h"

#include "foundation/errors.h"
#include "foundation/sjis.h"
#include "platform/messages.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <string>
#include <tuple>
#include <vector>

using namespace kelbrin;

namespace {

std::string cp932(const QString& s) { return sjis::fromUnicode(s); }

const std::vector<int> kDetailWidths{98, 184, 262, 99, 80, 106, 75, 75, 146, 146, 70};

// The detail grid of the request set: a title column "#n", ten data columns,
// the amount in column 5 right-aligned with the amount format.
void MakeDetailGrid(TStrColGridView* grid, int dataRows)
{
    TStrColGrid& m = grid->model();
    m.SetColCount(11);
    m.SetRowCount(dataRows + 1);
    grid->setColWidths(kDetailWidths);
    m.SetColTitles({cp932(QStringLiteral("ﾃﾞｰﾀ番号")), cp932(QStringLiteral("顧客番号")),
                    cp932(QStringLiteral("預金者名")), cp932(QStringLiteral("預金種目")),
                    cp932(QStringLiteral("口座番号")), cp932(QStringLiteral("ご請求金額")),
                    cp932(QStringLiteral("銀行ｺｰﾄﾞ")), cp932(QStringLiteral("支店ｺｰﾄﾞ")),
                    cp932(QStringLiteral("銀行名")), cp932(QStringLiteral("支店名")), cp932(QStringLiteral("新規"))});
    for (int r = 1; r <= dataRows; ++r)
        m.SetCell(0, r, "#" + std::to_string(r));
    m.SetDefaultColCount(6);
    m.SetFixedAlignment(taCenter);
    m.SetCellAlignment(3, 0, taCenter);
    m.SetCellAlignment(4, 0, taCenter);
    m.SetCellAlignment(10, 0, taCenter);
    m.SetCellAlignment(5, 0, taRightJustify);
    m.SetCellFormat(5, 0, 1);
}

class GridViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->resize(1000, 620);
        other = new QLineEdit(window.get());
        other->setObjectName(QStringLiteral("OtherEdit"));
        other->setGeometry(0, 580, 100, 24);
        grid = new TStrColGridView(window.get());
        grid->setObjectName(QStringLiteral("DataStrColGrid"));
        grid->setGeometry(0, 0, 900, 500);
    }
    void TearDown() override { window.reset(); }

    void ShowWindow()
    {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    TStrColGrid& m() { return grid->model(); }
    void Click(int col, int row)
    {
        const QRect r = grid->cellRect(col, row);
        ASSERT_FALSE(r.isEmpty()) << col << "," << row;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    }
    // Editing with the editor always shown, like the amount column.
    void EditAmounts()
    {
        m().SetOptions(m().Options() | goEditing | goAlwaysShowEditor);
        m().PlaceCurrentCell(5, 1);
    }
    QColor PixelIn(int col, int row)
    {
        const QImage img = grid->viewport()->grab().toImage();
        const QRect r = grid->cellRect(col, row);
        // Bottom right inside the cell: clear of the text and of a raised edge.
        return img.pixelColor(r.right() - 2, r.bottom() - 2);
    }

    std::unique_ptr<QWidget> window;
    QLineEdit* other = nullptr;
    TStrColGridView* grid = nullptr;
};

struct CellEvent {
    int col;
    int row;
    std::string value;
    friend bool operator==(const CellEvent&, const CellEvent&) = default;
};

void PrintTo(const CellEvent& e, std::ostream* os) { *os << "(" << e.col << "," << e.row << ",\"" << e.value << "\")"; }

} // namespace

// ---------------------------------------------------------------------------
// Fitting

TEST_F(GridViewTest, DefaultColCountFitsTheLeadingColumnsAndScalesTheRest)
{
    MakeDetailGrid(grid, 3);
    grid->setAutoAspect(asFull); // switches AutoColWidth on: DefaultColCount is 6
    EXPECT_TRUE(grid->AutoColWidth());
    EXPECT_FALSE(grid->AutoRowCount());
    ShowWindow();
    // 900 wide, 3-D border 4, 5 lines: 891, of which the title column keeps 98.
    EXPECT_EQ(grid->ColWidths(), (std::vector<int>{98, 200, 284, 107, 87, 115, 81, 81, 158, 158, 76}));
}

TEST_F(GridViewTest, AsScrollLeavesRoomForTheVerticalBarAndHiddenColumnsStayHidden)
{
    MakeDetailGrid(grid, 3);
    grid->setColWidth(2, 0);
    grid->setColWidth(7, 0);
    grid->setTag(-1); // keeps the unneeded vertical bar on screen, disabled
    ShowWindow();
    grid->setAutoAspect(asScroll);
    const auto& w = grid->ColWidths();
    EXPECT_EQ(w[2], 0);
    EXPECT_EQ(w[7], 0);
    EXPECT_EQ(w[0], 98);
    ASSERT_TRUE(grid->verticalScrollBar()->isVisible());
    EXPECT_FALSE(grid->verticalScrollBar()->isEnabled());
    // The fitted columns with the 5 lines between them fill the room beside
    // the bar exactly.
    const int fitted = std::accumulate(w.begin(), w.begin() + 6, 0) + 5;
    EXPECT_EQ(fitted, grid->viewport()->width());
    EXPECT_TRUE(grid->cellRect(2, 1).isEmpty());
    // Columns beyond the sixth are scrolled to: the horizontal bar is needed.
    EXPECT_TRUE(grid->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(grid->horizontalScrollBar()->isEnabled());
}

TEST_F(GridViewTest, FittingFollowsResizesAndRowsShareTheHeight)
{
    m().SetColCount(3);
    m().SetRowCount(5);
    grid->setScrollBars(ssNone);
    grid->setAutoColWidth(true);
    grid->setAutoRowCount(true);
    grid->resize(304, 104); // inner 300 x 100 with the 3-D border
    ShowWindow();
    // 300 - 2 lines = 298 over 3 columns of 64; 100 - 4 lines = 96 over 5 rows.
    EXPECT_EQ(std::accumulate(grid->ColWidths().begin(), grid->ColWidths().end(), 0), 298);
    EXPECT_EQ(grid->RowHeights(), (std::vector<int>{19, 20, 19, 19, 19}));
    EXPECT_EQ(grid->DefaultRowHeight(), 19);
    grid->resize(604, 204);
    QCoreApplication::processEvents();
    EXPECT_EQ(std::accumulate(grid->ColWidths().begin(), grid->ColWidths().end(), 0), 598);
    EXPECT_EQ(std::accumulate(grid->RowHeights().begin(), grid->RowHeights().end(), 0), 196);
    // A further call finds nothing to do.
    const auto before = grid->ColWidths();
    grid->FitToClient();
    EXPECT_EQ(grid->ColWidths(), before);
}

TEST_F(GridViewTest, AutoAspectSwitchesTheFittingOnAndOff)
{
    m().SetColCount(8);
    m().SetDefaultColCount(3);
    grid->setAutoAspect(asScroll);
    EXPECT_TRUE(grid->AutoColWidth());
    EXPECT_FALSE(grid->AutoRowCount()); // DefaultRowCount is 0
    m().SetDefaultRowCount(4);
    grid->setAutoAspect(asFull);
    EXPECT_TRUE(grid->AutoRowCount());
    grid->setAutoAspect(asNone);
    EXPECT_FALSE(grid->AutoColWidth());
    EXPECT_FALSE(grid->AutoRowCount());
}

TEST_F(GridViewTest, ScaleByScalesEveryWidthAndHeight)
{
    MakeDetailGrid(grid, 2);
    grid->ScaleBy(5, 4);
    EXPECT_EQ(grid->ColWidths(), (std::vector<int>{122, 230, 328, 124, 100, 132, 94, 94, 182, 182, 88}));
    EXPECT_EQ(grid->RowHeights(), (std::vector<int>{30, 30, 30}));
    EXPECT_EQ(grid->DefaultRowHeight(), 30);
    // With fitting on, the scaled widths are fitted to the control at once.
    grid->setAutoColWidth(true);
    grid->ScaleBy(4, 5);
    EXPECT_EQ(std::accumulate(grid->ColWidths().begin(), grid->ColWidths().begin() + 6, 0), 900 - 4 - 5);
}

TEST_F(GridViewTest, TheWindowsScalingReachesTheGrid)
{
    MakeDetailGrid(grid, 2);
    ScaleControls(window.get(), 5, 4); // a 1,280 x 1,024 screen
    EXPECT_EQ(grid->ColWidths(), (std::vector<int>{122, 230, 328, 124, 100, 132, 94, 94, 182, 182, 88}));
    EXPECT_EQ(grid->DefaultRowHeight(), 30);
}

TEST_F(GridViewTest, WidthListsApplyUntilAnEntryIsNotANumber)
{
    m().SetColCount(5);
    grid->setColWidthList({QStringLiteral("50"), QStringLiteral(" 60"), QStringLiteral("7x"), QStringLiteral("70")});
    EXPECT_EQ(grid->ColWidths(), (std::vector<int>{50, 60, 64, 64, 64}));
    m().SetRowCount(3);
    grid->setRowHeightList({QStringLiteral("30"), QStringLiteral("-1"), QStringLiteral("40")});
    EXPECT_EQ(grid->RowHeights(), (std::vector<int>{30, 24, 24}));
    EXPECT_THROW(grid->setColWidth(5, 10), ERangeError);
}

// ---------------------------------------------------------------------------
// Scroll bars

TEST_F(GridViewTest, ANegativeTagKeepsAnUnneededBarDisabledAndTagZeroHidesIt)
{
    m().SetRowCount(3);
    grid->setScrollBars(ssVertical);
    grid->setTag(-1);
    ShowWindow();
    EXPECT_TRUE(grid->verticalScrollBar()->isVisible());
    EXPECT_FALSE(grid->verticalScrollBar()->isEnabled());
    EXPECT_FALSE(grid->horizontalScrollBar()->isVisible()); // not among ScrollBars

    grid->setTag(0);
    EXPECT_FALSE(grid->verticalScrollBar()->isVisible());

    m().SetRowCount(100); // now needed: shown and enabled whatever the Tag
    EXPECT_TRUE(grid->verticalScrollBar()->isVisible());
    EXPECT_TRUE(grid->verticalScrollBar()->isEnabled());
}

TEST_F(GridViewTest, KeyMovesScrollTheCurrentCellIntoView)
{
    m().SetRowCount(100);
    ShowWindow();
    grid->setFocus();
    m().PlaceCurrentCell(1, 1);
    for (int i = 0; i < 40; ++i)
        QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(m().Row(), 41);
    EXPECT_GT(grid->TopRow(), 1);
    const QRect r = grid->cellRect(1, 41);
    ASSERT_FALSE(r.isEmpty());
    EXPECT_LE(r.bottom(), grid->viewport()->height());
    QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(m().Row(), 1);
    EXPECT_EQ(grid->TopRow(), 1);
}

// ---------------------------------------------------------------------------
// Moves go through the model

TEST_F(GridViewTest, AClickRefusedBySelectCellDoesNotMove)
{
    MakeDetailGrid(grid, 3);
    std::vector<std::pair<int, int>> asked;
    m().OnSelectCell = [&](TStrColGrid&, int col, int row, bool& canSelect) {
        asked.emplace_back(col, row);
        canSelect = col == 5; // only the amount may be selected
    };
    m().PlaceCurrentCell(5, 1);
    ShowWindow();
    Click(2, 2);
    EXPECT_EQ(m().Col(), 5);
    EXPECT_EQ(m().Row(), 1);
    Click(5, 3);
    EXPECT_EQ(m().Col(), 5);
    EXPECT_EQ(m().Row(), 3);
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{2, 2}, {5, 3}}));
    // Title cells are never asked for.
    Click(0, 2);
    Click(3, 0);
    EXPECT_EQ(asked.size(), 2u);
}

// The column of choices: a click on a cell of it opens the list over that
// cell (the current cell stays), a pick writes the cell, Esc changes
// nothing; F4 and Alt+Down open the current row's, also from the editor.
TEST_F(GridViewTest, AChoiceColumnIsPickedFromAListOverTheCell)
{
    MakeDetailGrid(grid, 3);
    const QStringList items{QStringLiteral("新規"), QStringLiteral("変更"), QStringLiteral("その他")};
    grid->setChoiceColumn(10, items);
    m().OnSelectCell = [](TStrColGrid&, int col, int, bool& canSelect) { canSelect = col == 5; };
    EditAmounts();
    for (int r = 1; r <= 3; ++r)
        m().SetCell(10, r, cp932(QStringLiteral("その他")));
    std::vector<std::pair<int, int>> changed;
    struct Watch : TStrColGridObserver {
        std::vector<std::pair<int, int>>* out;
        void cellChanged(int col, int row) override { out->emplace_back(col, row); }
    } watch;
    watch.out = &changed;
    m().AddObserver(&watch);
    ShowWindow();
    grid->ScrollToCell(10, 1); // the column is the last one, beyond the first six
    auto pick = [&](int index) {
        QComboBox* box = grid->choiceBox();
        ASSERT_NE(box, nullptr);
        QAbstractItemView* list = box->view();
        ASSERT_TRUE(list->isVisible());
        for (int i = list->currentIndex().row(); i < index; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        for (int i = list->currentIndex().row(); i > index; --i)
            QTest::keyClick(list, Qt::Key_Up);
        QTest::keyClick(list, index < 0 ? Qt::Key_Escape : Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_FALSE(list->isVisible());
    };

    Click(10, 2);
    EXPECT_EQ(grid->choiceBox()->geometry(), grid->cellRect(10, 2));
    EXPECT_EQ(grid->choiceBox()->currentText(), QStringLiteral("その他"));
    pick(0);
    EXPECT_EQ(m().Cell(10, 2), cp932(QStringLiteral("新規")));
    EXPECT_EQ(m().Col(), 5);
    EXPECT_EQ(m().Row(), 1);
    EXPECT_EQ(changed, (std::vector<std::pair<int, int>>{{10, 2}}));
    QApplication::processEvents();
    EXPECT_FALSE(grid->choiceBox()->isVisible());

    // Esc, and the same choice again, change nothing.
    changed.clear();
    Click(10, 3);
    pick(-1);
    Click(10, 3);
    pick(2);
    EXPECT_TRUE(changed.empty());

    // F4 in the amount's editor: the current row's list.
    grid->editor()->setFocus();
    QTest::keyClick(grid->editor(), Qt::Key_F4);
    EXPECT_EQ(grid->choiceBox()->geometry(), grid->cellRect(10, 1));
    pick(1);
    EXPECT_EQ(m().Cell(10, 1), cp932(QStringLiteral("変更")));
    m().MoveTo(5, 3);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Down, Qt::AltModifier);
    pick(0);
    EXPECT_EQ(m().Cell(10, 3), cp932(QStringLiteral("新規")));
    EXPECT_EQ(m().Row(), 3);
    m().RemoveObserver(&watch);
}

TEST_F(GridViewTest, TypingAndLeavingFiresCellChangedOnceAndLeavingUnchangedNothing)
{
    MakeDetailGrid(grid, 3);
    m().SetCell(5, 1, "100");
    m().SetCell(5, 2, "200");
    std::vector<CellEvent> events;
    m().OnCellChanged = [&](TStrColGrid&, int col, int row, const std::string& v) { events.push_back({col, row, v}); };
    EditAmounts();
    ShowWindow();
    grid->setFocus();
    ASSERT_TRUE(grid->EditorVisible());
    ASSERT_TRUE(grid->editor()->hasFocus());
    EXPECT_EQ(grid->editor()->text(), QStringLiteral("100"));
    EXPECT_EQ(grid->editor()->geometry(), grid->cellRect(5, 1));

    QTest::keyClicks(grid->editor(), QStringLiteral("1500"));
    EXPECT_EQ(m().Cell(5, 1), "1500"); // the editor writes through
    QTest::keyClick(grid->editor(), Qt::Key_Down);
    EXPECT_EQ(events, (std::vector<CellEvent>{{5, 1, "1500"}}));
    EXPECT_EQ(m().Row(), 2);
    EXPECT_EQ(grid->editor()->text(), QStringLiteral("200"));

    QTest::keyClick(grid->editor(), Qt::Key_Up); // row 2 left unchanged
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(m().Row(), 1);

    // A click moves the same way.
    QTest::keyClicks(grid->editor(), QStringLiteral("7"));
    Click(5, 3);
    EXPECT_EQ(events.back(), (CellEvent{5, 1, "7"}));
    EXPECT_EQ(events.size(), 2u);
    EXPECT_EQ(m().Row(), 3);
}

TEST_F(GridViewTest, AutoNewRowAppendsOnDownAndDropsTheEmptyRowOnUp)
{
    MakeDetailGrid(grid, 1);
    m().AutoNewRow = true;
    int newRows = 0;
    m().OnNewRow = [&](TStrColGrid&, int row) {
        ++newRows;
        EXPECT_EQ(row, 2);
    };
    EditAmounts();
    ShowWindow();
    grid->setFocus();
    QTest::keyClicks(grid->editor(), QStringLiteral("1"));
    QTest::keyClick(grid->editor(), Qt::Key_Down);
    EXPECT_EQ(m().RowCount(), 3);
    EXPECT_EQ(m().Row(), 2);
    EXPECT_EQ(newRows, 1);
    EXPECT_EQ(grid->RowHeights().size(), 3u);
    EXPECT_TRUE(grid->EditorVisible());
    EXPECT_EQ(grid->editor()->geometry(), grid->cellRect(5, 2));

    QTest::keyClick(grid->editor(), Qt::Key_Down); // the last row is empty: nothing
    EXPECT_EQ(m().RowCount(), 3);
    EXPECT_EQ(newRows, 1);

    QTest::keyClick(grid->editor(), Qt::Key_Up);
    EXPECT_EQ(m().RowCount(), 2);
    EXPECT_EQ(m().Row(), 1);
    EXPECT_EQ(grid->RowHeights().size(), 2u);
    EXPECT_EQ(grid->editor()->text(), QStringLiteral("1"));
}

// ---------------------------------------------------------------------------
// Drawing

TEST_F(GridViewTest, FormatOneShowsAmountsWithSeparators)
{
    MakeDetailGrid(grid, 4);
    m().SetCell(5, 1, "1234567");
    m().SetCell(5, 2, "abc");
    m().SetCell(5, 3, cp932(QStringLiteral("預金")));
    m().SetCell(4, 1, "1234567"); // no format in that column
    EXPECT_EQ(grid->DisplayText(5, 1), QStringLiteral("1,234,567"));
    EXPECT_EQ(grid->DisplayText(5, 2), QStringLiteral("abc"));
    EXPECT_EQ(grid->DisplayText(5, 3), QStringLiteral("預金"));
    EXPECT_EQ(grid->DisplayText(5, 4), QString());
    EXPECT_EQ(grid->DisplayText(4, 1), QStringLiteral("1234567"));
    EXPECT_EQ(grid->DisplayText(2, 0), QStringLiteral("預金者名"));
}

TEST_F(GridViewTest, SetCellColorAndInvalidateCellShowTheColour)
{
    MakeDetailGrid(grid, 3);
    ShowWindow();
    for (int c = 1; c < 11; ++c) {
        m().SetCellColor(c, 2, clAqua);
        grid->InvalidateCell(c, 2);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(PixelIn(3, 2), QColor(0, 255, 255));
    EXPECT_EQ(PixelIn(5, 2), QColor(0, 255, 255));
    EXPECT_EQ(PixelIn(3, 1), grid->palette().color(QPalette::Base));
    EXPECT_EQ(PixelIn(0, 2), grid->palette().color(QPalette::Button)); // the title column keeps its colour
    // Plain colours are 0x00BBGGRR.
    m().SetCellColor(4, 3, RGBColor(10, 20, 30));
    EXPECT_EQ(PixelIn(4, 3), QColor(10, 20, 30));
}

TEST_F(GridViewTest, RowSelectionIsHighlightedWithFocusOrAlwaysShowSelection)
{
    MakeDetailGrid(grid, 3);
    m().SetOption(goRowSelect, true);
    m().PlaceCurrentCell(1, 2);
    ShowWindow();
    other->setFocus();
    const QColor highlight = grid->palette().color(QPalette::Highlight);
    EXPECT_NE(PixelIn(3, 2), highlight);
    grid->setAlwaysShowSelection(true);
    EXPECT_EQ(PixelIn(3, 2), highlight);
    EXPECT_NE(PixelIn(3, 1), highlight);
    grid->setAlwaysShowSelection(false);
    grid->setFocus();
    EXPECT_EQ(PixelIn(4, 2), highlight);
}

TEST_F(GridViewTest, HiddenColumnsTakeNoRoom)
{
    MakeDetailGrid(grid, 2);
    grid->setColWidth(3, 0);
    ShowWindow();
    EXPECT_TRUE(grid->cellRect(3, 1).isEmpty());
    const QRect r2 = grid->cellRect(2, 1);
    const QRect r4 = grid->cellRect(4, 1);
    EXPECT_EQ(r4.left(), r2.left() + r2.width() + 1);
    EXPECT_EQ(grid->cellAt(r4.center()), QPoint(4, 1));
    EXPECT_EQ(grid->cellAt(QPoint(5000, 5)), QPoint(-1, -1));
}

// ---------------------------------------------------------------------------
// The in-place editor

TEST_F(GridViewTest, EscUndoesTheLastEditSelectsAllAndGoesOnAsAKey)
{
    MakeDetailGrid(grid, 2);
    m().SetCell(5, 1, "100");
    std::vector<QChar> keys;
    grid->OnKeyPress = [&](QObject* sender, QChar& key) {
        EXPECT_EQ(sender, grid);
        keys.push_back(key);
        if (key.unicode() == 27) {
            EXPECT_EQ(grid->editor()->text(), QStringLiteral("100")); // undone before the key goes on
        }
    };
    EditAmounts();
    ShowWindow();
    grid->setFocus();
    QTest::keyClicks(grid->editor(), QStringLiteral("25"));
    EXPECT_EQ(grid->editor()->text(), QStringLiteral("25"));
    QTest::keyClick(grid->editor(), Qt::Key_Escape);
    EXPECT_EQ(grid->editor()->text(), QStringLiteral("100"));
    EXPECT_EQ(grid->editor()->selectedText(), QStringLiteral("100"));
    EXPECT_EQ(m().Cell(5, 1), "100");
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys.back().unicode(), 27);
    EXPECT_TRUE(grid->EditorVisible());
}

TEST_F(GridViewTest, KeyPressHookCanConsumeOrReplaceKeys)
{
    MakeDetailGrid(grid, 3);
    int enters = 0;
    grid->OnKeyPress = [&](QObject*, QChar& key) {
        if (key.unicode() == 13) {
            ++enters;
            key = QChar(); // the window handles Enter itself
        } else if (key == QLatin1Char('a')) {
            key = QLatin1Char('A');
        }
    };
    EditAmounts();
    ShowWindow();
    grid->setFocus();
    QTest::keyClicks(grid->editor(), QStringLiteral("xa"));
    EXPECT_EQ(grid->editor()->text(), QStringLiteral("xA"));
    QTest::keyClick(grid->editor(), Qt::Key_Return);
    EXPECT_EQ(enters, 1);
    EXPECT_TRUE(grid->EditorVisible());
    EXPECT_EQ(m().Row(), 1);

    // The window hides the editor; typing on the grid goes through the hook
    // and starts editing with the typed character.
    grid->HideEditor();
    EXPECT_FALSE(grid->EditorVisible());
    EXPECT_TRUE(grid->hasFocus());
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(enters, 2);
    QTest::keyClicks(grid, QStringLiteral("7"));
    EXPECT_TRUE(grid->EditorVisible());
    EXPECT_EQ(grid->editor()->text(), QStringLiteral("7"));
    EXPECT_EQ(m().Cell(5, 1), "7");
}

TEST_F(GridViewTest, EnterTogglesTheEditorWhenItIsNotAlwaysShown)
{
    MakeDetailGrid(grid, 2);
    m().SetOption(goEditing, true);
    m().PlaceCurrentCell(2, 1);
    ShowWindow();
    grid->setFocus();
    EXPECT_FALSE(grid->EditorVisible());
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_TRUE(grid->EditorVisible());
    EXPECT_TRUE(m().EditorMode());
    QTest::keyClick(grid->editor(), Qt::Key_Return);
    EXPECT_FALSE(grid->EditorVisible());
    EXPECT_FALSE(m().EditorMode());
    EXPECT_TRUE(grid->hasFocus());
}

TEST_F(GridViewTest, TextThatShiftJisCannotHoldIsRefusedWithAMessage)
{
    MakeDetailGrid(grid, 2);
    m().SetCell(2, 1, cp932(QStringLiteral("山田")));
    m().SetOptions(m().Options() | goEditing | goAlwaysShowEditor);
    m().PlaceCurrentCell(2, 1);
    ScriptedMessages messages;
    ShowWindow();
    grid->setFocus();
    grid->editor()->end(false);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("한"));
    QApplication::sendEvent(grid->editor(), &press);
    grid->editor()->insert(QStringLiteral("太郎"));
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->editor()->text(), QStringLiteral("山田太郎"));
    EXPECT_EQ(m().Cell(2, 1), cp932(QStringLiteral("山田太郎")));
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().kind, MessageKind::Error);
    EXPECT_EQ(messages.last().text, QStringLiteral("「한」(U+D55C) はシフトJISで扱えない文字のため入力できません。"));
    EXPECT_FALSE(grid->setEditorText(QStringLiteral("x한")));
    EXPECT_EQ(m().Cell(2, 1), cp932(QStringLiteral("山田太郎")));
}

TEST_F(GridViewTest, EditorTakesTheCellsPlacementAndColour)
{
    MakeDetailGrid(grid, 2);
    m().SetCellColor(5, 1, clAqua);
    EditAmounts();
    ShowWindow();
    EXPECT_TRUE(grid->EditorVisible());
    EXPECT_TRUE(grid->editor()->alignment() & Qt::AlignRight);
    EXPECT_EQ(grid->editor()->palette().color(QPalette::Base), QColor(0, 255, 255));
    // A colour set while the editor shows the cell reaches the editor.
    m().SetCellColor(5, 1, clWindow);
    EXPECT_EQ(grid->editor()->palette().color(QPalette::Base), grid->palette().color(QPalette::Base));
    // Text changed by the window under the editor shows in it.
    m().SetCell(5, 1, "1500");
    EXPECT_EQ(grid->EditorText(), QStringLiteral("1500"));
}

namespace {
// The box around the pixels of a rectangle that differ from its background.
QRect InkBox(const QImage& img, const QRect& r, const QColor& background)
{
    QRect box;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (img.pixelColor(x, y) != background)
                box |= QRect(x - r.left(), y - r.top(), 1, 1);
    return box;
}
} // namespace

TEST_F(GridViewTest, EditorTextStandsWhereTheCellDrawsIt)
{
    struct Case {
        TAlignment alignment;
        TArrangement arrangement;
    };
    const Case cases[] = {
        {taRightJustify, arCenter}, {taLeftJustify, arTop}, {taCenter, arBottom}, {taLeftJustify, arCenter}};
    for (const Case& c : cases) {
        MakeDetailGrid(grid, 2);
        m().SetCellAlignment(5, 0, c.alignment);
        m().SetCellFormat(5, 0, 0); // the same text in the cell and in the editor
        m().SetArrangement(c.arrangement);
        m().SetCell(5, 1, "15000");
        m().SetCell(5, 2, "15000");
        EditAmounts();
        ShowWindow();
        other->setFocus(); // no caret in the picture
        grid->editor()->deselect();
        const QImage img = grid->viewport()->grab().toImage();
        const QColor base = grid->palette().color(QPalette::Base);
        const QRect inEditor = InkBox(img, grid->cellRect(5, 1), base);
        const QRect inCell = InkBox(img, grid->cellRect(5, 2), base);
        ASSERT_FALSE(inCell.isEmpty());
        EXPECT_EQ(inEditor.top(), inCell.top()) << c.alignment << "/" << c.arrangement;
        EXPECT_EQ(inEditor.left(), inCell.left()) << c.alignment << "/" << c.arrangement;
        EXPECT_EQ(inEditor.bottom(), inCell.bottom()) << c.alignment << "/" << c.arrangement;
        EXPECT_EQ(inEditor.right(), inCell.right()) << c.alignment << "/" << c.arrangement;
        grid->HideEditor();
    }
}

TEST_F(GridViewTest, OnEnterFiresWhenTheFocusComesFromAnotherControl)
{
    MakeDetailGrid(grid, 2);
    EditAmounts();
    int enters = 0, exits = 0;
    grid->OnEnter = [&](QObject* sender) {
        EXPECT_EQ(sender, grid);
        ++enters;
    };
    grid->OnExit = [&](QObject*) { ++exits; };
    ShowWindow();
    other->setFocus();
    enters = exits = 0;
    grid->setFocus(); // the editor takes the focus from the grid: still one enter
    EXPECT_TRUE(grid->editor()->hasFocus());
    EXPECT_EQ(enters, 1);
    grid->HideEditor();
    grid->ShowEditor();
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(exits, 0);
    other->setFocus();
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(enters, 1);
}

TEST(GridViewModelTest, AnExternalModelOutlivesItsView)
{
    TStrColGrid model(3, 3, 1, 1);
    {
        TStrColGridView view(&model);
        EXPECT_EQ(&view.model(), &model);
        model.SetCell(1, 1, "x");
        model.SetRowCount(6);
        EXPECT_EQ(view.RowHeights().size(), 6u);
        view.setModel(nullptr); // back to a model of its own
        EXPECT_NE(&view.model(), &model);
        view.setModel(&model);
    }
    model.SetCell(1, 1, "y"); // no view listens any more
    model.SetRowCount(2);
    EXPECT_EQ(model.Cell(1, 1), "y");
}

// ---------------------------------------------------------------------------
// A sample for the eye: <build>/tests/gridview_sample.png

TEST_F(GridViewTest, RendersASampleDetailGrid)
{
    MakeDetailGrid(grid, 6);
    struct Row {
        const char* number;
        const char* name;
        const char* type;
        const char* account;
        const char* amount;
        const char* bank;
    };
    const Row rows[] = {
        {"000123", "ﾔﾏﾀﾞ ﾀﾛｳ", "普通", "1234567", "1234567", "ﾐﾂﾋﾞｼ"},
        {"000124", "ｽｽﾞｷ ﾊﾅｺ", "当座", "7654321", "0", "ﾐｽﾞﾎ"},
        {"000125", "ﾀﾅｶ ｲﾁﾛｳ", "普通", "0001234", "15000", "ﾘｿﾅ"},
        {"000126", "預金者名のとても長い例です、列の幅に収まらない名前", "その他", "1111111", "2147483647", "ﾕｳﾁｮ"},
        {"000127", "ｻﾄｳ ｼﾞﾛｳ", "普通", "2222222", "abc", "ｼｽﾞｵｶ"},
        {"000128", "ｺﾊﾞﾔｼ ﾐﾎ", "普通", "3333333", "980", "ﾁﾊﾞ"},
    };
    for (int i = 0; i < 6; ++i) {
        const int r = i + 1;
        m().SetCell(1, r, rows[i].number);
        m().SetCell(2, r, cp932(QString::fromUtf8(rows[i].name)));
        m().SetCell(3, r, cp932(QString::fromUtf8(rows[i].type)));
        m().SetCell(4, r, rows[i].account);
        m().SetCell(5, r, rows[i].amount);
        m().SetCell(6, r, "0005");
        m().SetCell(7, r, "001");
        m().SetCell(8, r, cp932(QString::fromUtf8(rows[i].bank)));
        m().SetCell(9, r, cp932(QStringLiteral("ﾎﾝﾃﾝ")));
        m().SetCell(10, r, cp932(QStringLiteral("その他")));
    }
    // rows whose amount is not positive are shown in aqua
    for (int c = 1; c < 11; ++c) {
        m().SetCellColor(c, 2, clAqua);
        m().SetCellColor(c, 5, clAqua);
    }
    m().SetDefaultRowCount(21);
    grid->resize(860, 460);
    grid->setAutoAspect(asScroll);
    grid->setAutoRowCount(true);
    EditAmounts();
    m().PlaceCurrentCell(5, 3);
    ShowWindow();
    grid->setFocus();
    const QImage img = grid->grab().toImage();
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("gridview_sample.png"));
    ASSERT_TRUE(img.save(path));
    EXPECT_EQ(grid->DisplayText(5, 4), QStringLiteral("2,147,483,647"));
    EXPECT_EQ(std::accumulate(grid->ColWidths().begin(), grid->ColWidths().begin() + 6, 0) + 5,
              860 - 4 - grid->verticalScrollBar()->sizeHint().width());
}
