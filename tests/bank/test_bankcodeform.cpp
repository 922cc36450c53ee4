// The bank code dialog driven as the user drives it: keys go to the widget
// that has the focus, buttons are clicked, questions are answered through the
// scripted message service, and BankCode.dat is a real file in a program
// directory of the test's own.
#include "bank/bankcodeform.h"
#include "controls/buttons.h"
#include "controls/editex.h"
#include "controls/labelex.h"
#include "controls/strcolgridview.h"
#include "foundation/errors.h"
#include "foundation/settings.h"
#include "foundation/sjis.h"
#include "platform/beep.h"
#include "platform/messages.h"
#include "platform/screen.h"
#include "guards.h"
#include "testdir.h"
#include "tests/support/modalscript.h"
#include "typetext.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

using namespace kelbrin;
using kelbrin::test::ProgramDir;
using kelbrin::test::ReadBytes;
using kelbrin::test::WriteBytes;

namespace {

std::string sj(const QString& s) { return sjis::fromUnicode(s); }

std::string Record(const BankCodeEntry& e)
{
    // Four lines ended by CR LF and a NUL to close the record. An empty entry still gives four
    // line ends and the NUL, nine bytes.
    return e.Bank + "\r\n" + e.BankCode + "\r\n" + e.Shiten + "\r\n" + e.ShitenCode + "\r\n" + '\0';
}

const BankCodeEntry kYucho{sj(QStringLiteral("ﾕｳﾁﾖ")), "9900", sj(QStringLiteral("ｾﾞﾛｲﾁｷﾞ")), "019"};
// Shares bank name and code with kMizuhoGinza, so telling the two apart takes the branch.
const BankCodeEntry kMizuho{sj(QStringLiteral("ﾐｽﾞﾎ")), "0001", sj(QStringLiteral("ﾄｳｷﾖｳ")), "001"};
const BankCodeEntry kMizuhoGinza{sj(QStringLiteral("ﾐｽﾞﾎ")), "0001", sj(QStringLiteral("ｷﾞﾝｻﾞ")), "123"};
const BankCodeEntry kMitsui{sj(QStringLiteral("ﾐﾂｲｽﾐﾄﾓ")), "0009", sj(QStringLiteral("ﾎﾝﾃﾝ")), "100"};
// Has no bank code; it serves to show where such an entry goes when sorting by code.
const BankCodeEntry kNoCode{sj(QStringLiteral("ｱｵｿﾞﾗ")), "", sj(QStringLiteral("ﾎﾝﾃﾝ")), "001"};

std::string Records(const std::vector<BankCodeEntry>& entries)
{
    std::string out;
    for (const BankCodeEntry& e : entries)
        out += Record(e);
    return out;
}

// Null while no window of the program is active, which is why Open() waits for activation.
QWidget* focused() { return QApplication::focusWidget(); }

class BankCodeFormTest : public ::testing::Test {
protected:
    // Takes the window down while the directory, the messages and the beep counter are still
    // there.
    void TearDown() override { form.reset(); }

    // Has to come before the form is created, as the table is read then. Tests that run several
    // cases therefore reset the form after writing.
    void WriteTable(const std::vector<BankCodeEntry>& entries) { WriteBytes(Path(), Records(entries)); }
    std::string Path() const { return dir.data("BankCode"); }

    // Created as the program creates it at start.
    void Create() { form = std::make_unique<TBankCodeForm>(); }
    // Shown as an editor shows it (the modal loop aside).
    void Open()
    {
        if (!form)
            Create();
        form->show();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        ASSERT_EQ(focused(), form->BankCodeStrColGrid) << "showing puts the focus in the list";
    }
    // Each key goes to the widget that has the focus when it is pressed.
    void Type(const QString& text)
    {
        for (QChar c : text)
            kelbrin::testing::typeText(focused(), QString(c));
    }
    void Key(Qt::Key key) { QTest::keyClick(focused(), key); }
    void Click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    int CurrentRow() const { return form->BankCodeStrColGrid->model().Row(); }
    BankCodeEntry CurrentEntry() const { return BankCodeEntryAt(form->BankCodeStrColGrid->model(), CurrentRow()); }
    std::vector<BankCodeEntry> Rows() const
    {
        std::vector<BankCodeEntry> rows;
        const TStrColGrid& g = form->BankCodeStrColGrid->model();
        for (int r = g.FixedRows(); r < g.RowCount(); ++r)
            rows.push_back(BankCodeEntryAt(g, r));
        return rows;
    }
    bool CurrentRowOnScreen() const
    {
        const TStrColGridView* v = form->BankCodeStrColGrid;
        return CurrentRow() >= v->TopRow() && CurrentRow() < v->TopRow() + v->VisibleRowCount();
    }
    QString Status() const { return form->StatusPanel->text(); }

    // A fixed screen size keeps the window's geometry the same on different machines. The form
    // comes last in this list, so it is built after the others and would be destroyed before them.
    ScreenOverride screen{QSize(1024, 768)};
    ProgramDir dir;
    ScriptedMessages messages;
    BeepCounter beeps;
    std::unique_ptr<TBankCodeForm> form;
};

const QString kNormalStatus = QStringLiteral("カーソルを移動し、選択ボタンを押してください");
const QString kDeleteQuestion = QStringLiteral("選択している銀行データを削除します。いいですか？");

} // namespace

TEST_F(BankCodeFormTest, IsLaidOutAsDesigned)
{
    WriteTable({kMizuho, kMitsui});
    Open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("銀行ｺｰﾄﾞ選択"));
    EXPECT_EQ(form->TitleLabel->text(), QStringLiteral("★ 銀行ｺｰﾄﾞ・支店ｺｰﾄﾞの入力を補助します"));
    EXPECT_EQ(form->size(), QSize(551, 435));
    EXPECT_EQ(form->maxWidth(), form->width());
    EXPECT_EQ(Status(), kNormalStatus);
    struct Button {
        TColorBitBtn* button;
        const char* name;
        QString caption;
        QString hint;
    } buttons[] = {
        {form->SelectBitBtn, "SelectBitBtn", QStringLiteral("選択(&S)"),
         QStringLiteral("銀行ｺｰﾄﾞ・支店ｺｰﾄﾞを選択します")},
        {form->CancelBitBtn, "CancelBitBtn", QStringLiteral("取消(&C)"), QStringLiteral("選択を取消します")},
        {form->DeleteBitBtn, "DeleteBitBtn", QStringLiteral("削除(&D)"),
         QStringLiteral("選択している銀行ｺｰﾄﾞ・支店ｺｰﾄﾞを削除します")},
        {form->SortBitBtn, "SortBitBtn", QStringLiteral("並替(&T)"), QStringLiteral("コードまたは名前で並替えします")},
    };
    for (const Button& b : buttons) {
        SCOPED_TRACE(b.name);
        ASSERT_EQ(form->findChild<TColorBitBtn*>(QString::fromLatin1(b.name)), b.button);
        EXPECT_EQ(b.button->text(), b.caption);
        EXPECT_EQ(b.button->toolTip(), b.hint);
        EXPECT_TRUE(b.button->isVisible());
    }
    EXPECT_EQ(form->CodeRadioButton->text(), QStringLiteral("ｺｰﾄﾞ"));
    EXPECT_EQ(form->NameRadioButton->text(), QStringLiteral("名前"));
    EXPECT_TRUE(form->CodeRadioButton->isChecked()) << "without a settings file the sort is by code";
    EXPECT_EQ(form->CodeRadioButton->parentWidget(), form->NameRadioButton->parentWidget());
    EXPECT_TRUE(qobject_cast<QGroupBox*>(form->CodeRadioButton->parentWidget()));
    EXPECT_EQ(form->SearchLabel->text(), QStringLiteral("検索"));
    EXPECT_TRUE(form->SearchEdit->BankCharacters());

    TStrColGridView* grid = form->BankCodeStrColGrid;
    const TStrColGrid& g = grid->model();
    EXPECT_EQ(g.ColCount(), 4);
    EXPECT_EQ(g.FixedCols(), 0);
    EXPECT_EQ(g.FixedRows(), 1);
    EXPECT_EQ(grid->DisplayText(0, 0), QStringLiteral("銀行名"));
    EXPECT_EQ(grid->DisplayText(1, 0), QStringLiteral("銀行ｺｰﾄﾞ"));
    EXPECT_EQ(grid->DisplayText(2, 0), QStringLiteral("支店名"));
    EXPECT_EQ(grid->DisplayText(3, 0), QStringLiteral("支店ｺｰﾄﾞ"));
    EXPECT_TRUE(g.HasOption(goRowSelect));
    EXPECT_FALSE(g.HasOption(goEditing));
    EXPECT_TRUE(grid->AlwaysShowSelection());
    EXPECT_EQ(grid->ScrollBars(), ssVertical);
    // All rows fit: the vertical bar stays, disabled; there is no horizontal one.
    EXPECT_TRUE(grid->verticalScrollBar()->isVisible());
    EXPECT_FALSE(grid->verticalScrollBar()->isEnabled());
    EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
    // The widths keep the proportions 182 : 70 : 183 : 70.
    const std::vector<int>& w = grid->ColWidths();
    ASSERT_EQ(w.size(), 4u);
    EXPECT_NEAR(double(w[0]) / w[1], 182.0 / 70, 0.1);
    EXPECT_NEAR(double(w[2]) / w[3], 183.0 / 70, 0.1);
}

TEST_F(BankCodeFormTest, ResizingKeepsTheWidthAndFitsTheListToTheHeight)
{
    WriteTable({kMizuho, kMitsui});
    Open();
    // Measured before the change, so the checks below compare differences and not fixed pixel
    // positions.
    const int listHeight = form->BankCodeStrColGrid->height();
    const int statusBottom = form->StatusPanel->geometry().bottom();
    // Asks for 100 more in width and 60 more in height. The width is held at its limit, and the 60
    // go to the list.
    form->setGeometryLimited(QRect(form->pos(), QSize(form->width() + 100, form->height() + 60)));
    QApplication::processEvents();
    EXPECT_EQ(form->width(), form->maxWidth());
    EXPECT_EQ(form->BankCodeStrColGrid->height(), listHeight + 60);
    EXPECT_EQ(form->StatusPanel->geometry().bottom(), statusBottom + 60);
    // The buttons have to stay between the list and the status line, overlapping neither.
    EXPECT_LT(form->SelectBitBtn->geometry().bottom(), form->StatusPanel->y());
    EXPECT_GT(form->SelectBitBtn->y(), form->BankCodeStrColGrid->geometry().bottom());
}

TEST_F(BankCodeFormTest, TheSearchFieldChoosesByCodeOrByName)
{
    // Not in sorted order: kYucho is the first and current row, so in each case but its own the
    // search has to move to a different row.
    const std::vector<BankCodeEntry> table{kYucho, kMizuho, kMizuhoGinza, kMitsui};
    // typed is matched from the start against the codes or the names, with bank and branch run
    // together: 0001123 is bank 0001 and branch 123. 00 fits both 0001 and 0009, and the first row
    // that fits is taken.
    struct Case {
        const char* name;
        QString typed;
        BankCodeEntry chosen;
    } cases[] = {
        {"bank code", QStringLiteral("0001"), kMizuho},
        {"bank code and branch code", QStringLiteral("0001123"), kMizuhoGinza},
        {"first digits", QStringLiteral("00"), kMizuho},
        {"bank name", QStringLiteral("ﾐﾂ"), kMitsui},
        {"bank name and branch name", QStringLiteral("ﾐｽﾞﾎｷ"), kMizuhoGinza},
        // What an input method gives: full-width kana, turned into bank characters.
        {"full-width katakana", QStringLiteral("ミズホギ"), kMizuhoGinza},
        {"hiragana", QStringLiteral("ゆうちよ"), kYucho},
        {"full-width digits", QStringLiteral("９９"), kYucho},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteTable(table);
        // Without this Open() would show the old form, still on the row chosen in the case before.
        form.reset();
        Open();
        Key(Qt::Key_Tab);
        ASSERT_EQ(focused(), form->SearchEdit);
        Type(c.typed);
        EXPECT_EQ(CurrentEntry(), c.chosen) << "the row found becomes current while typing";
        // Enter in the search field accepts the current row, just as it does in the list.
        Key(Qt::Key_Return);
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(form->result(), mrOk);
        EXPECT_EQ(form->SelectedEntry(), c.chosen);
        // The counter runs through all cases, so a single beep in one of them also fails those
        // after it.
        EXPECT_EQ(beeps.count(), 0);
    }
}

TEST_F(BankCodeFormTest, TypingInTheListSearches)
{
    WriteTable({kYucho, kMizuho, kMitsui});
    Open();
    // The first character arrives in the list, the second in the search field. Both must be in the
    // text, so the one that moved the focus is not lost.
    Type(QStringLiteral("ﾐﾂ"));
    EXPECT_EQ(focused(), form->SearchEdit);
    EXPECT_EQ(form->SearchEdit->text(), QStringLiteral("ﾐﾂ"));
    EXPECT_EQ(CurrentEntry(), kMitsui);
}

TEST_F(BankCodeFormTest, NoMatchBeepsAndSaysSoUntilTheNextKey)
{
    WriteTable({kYucho, kMizuho, kMitsui});
    Open();
    Key(Qt::Key_Tab);
    Type(QStringLiteral("ﾐｽﾞ"));
    EXPECT_EQ(CurrentEntry(), kMizuho);
    // Turns the text into one that no row begins with.
    Type(QStringLiteral("X"));
    EXPECT_EQ(beeps.count(), 1);
    EXPECT_EQ(Status(), QStringLiteral("該当する銀行がありません"));
    EXPECT_EQ(CurrentEntry(), kMizuho) << "the row stays where the last match was";
    // Back to ﾐｽﾞ, which has a match again: the usual status returns and no second beep is heard.
    Key(Qt::Key_Backspace);
    EXPECT_EQ(Status(), kNormalStatus);
    EXPECT_EQ(beeps.count(), 1);
    EXPECT_EQ(CurrentEntry(), kMizuho);
}

TEST_F(BankCodeFormTest, DownAndUpInTheSearchFieldGoToTheNextAndPreviousMatch)
{
    // Bank code 0001 is in rows 1, 3 and 5, so the steps have to jump over rows 2 and 4.
    WriteTable({kMizuho, kYucho, kMizuhoGinza, kMitsui, {kMizuho.Bank, "0001", sj(QStringLiteral("ｵｵｻｶ")), "300"}});
    Open();
    Key(Qt::Key_Tab);
    Type(QStringLiteral("0001"));
    EXPECT_EQ(CurrentRow(), 1);
    // beeps is the total so far. At row 5 a further Down stays there and raises it to 1; at row 1
    // a further Up raises it to 2.
    struct Step {
        Qt::Key key;
        int row;
        int beeps;
    } steps[] = {
        {Qt::Key_Down, 3, 0}, {Qt::Key_Down, 5, 0}, {Qt::Key_Down, 5, 1}, // no further match: a beep
        {Qt::Key_Up, 3, 1},   {Qt::Key_Up, 1, 1},   {Qt::Key_Up, 1, 2},
    };
    for (const Step& s : steps) {
        Key(s.key);
        EXPECT_EQ(CurrentRow(), s.row);
        EXPECT_EQ(beeps.count(), s.beeps);
        EXPECT_EQ(focused(), form->SearchEdit);
    }
    // From row 1 to the next match in row 3, so Enter takes the row reached by stepping and not
    // the first one found.
    Key(Qt::Key_Down);
    Key(Qt::Key_Return);
    EXPECT_EQ(form->SelectedEntry(), kMizuhoGinza);
}

TEST_F(BankCodeFormTest, EnterInTheListSelectsTheCurrentRowAndEscCancels)
{
    WriteTable({kYucho, kMizuho, kMitsui});
    Open();
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    Key(Qt::Key_Return);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), mrOk);
    EXPECT_EQ(form->SelectedEntry(), kMitsui);

    // The form still exists, so this is a second showing of the same window.
    Open();
    EXPECT_EQ(CurrentEntry(), kMitsui) << "the current row is kept between showings";
    // Moves the current row to kMizuho, so that a cancel which took over the current row would be
    // noticed.
    Key(Qt::Key_Up);
    Key(Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), mrCancel);
    EXPECT_EQ(form->SelectedEntry(), kMitsui) << "a cancel leaves the last choice";
}

TEST_F(BankCodeFormTest, ShowingScrollsTheCurrentRowIntoView)
{
    std::vector<BankCodeEntry> many;
    for (int i = 0; i < 60; ++i)
        many.push_back({kMizuho.Bank, "0001", kMizuho.Shiten, std::to_string(100 + i)});
    WriteTable(many);
    Open();
    // The list has to be longer than the view, or there would be nothing to scroll.
    ASSERT_LT(form->BankCodeStrColGrid->VisibleRowCount(), 60);
    EXPECT_TRUE(form->BankCodeStrColGrid->verticalScrollBar()->isEnabled());
    Key(Qt::Key_Tab);
    Type(QStringLiteral("0001150"));
    // The branch codes run from 100 in row 1, so 150 is in row 51.
    ASSERT_EQ(CurrentRow(), 51);
    EXPECT_TRUE(CurrentRowOnScreen());
    Key(Qt::Key_Escape);
    // Scrolled away meanwhile (as a wheel would), the row comes back into view.
    form->BankCodeStrColGrid->setTopRow(1);
    Open();
    EXPECT_EQ(CurrentRow(), 51);
    EXPECT_TRUE(CurrentRowOnScreen());
    EXPECT_EQ(form->BankCodeStrColGrid->TopRow() + form->BankCodeStrColGrid->VisibleRowCount() - 1, 51)
        << "a row below the view becomes the last row shown";
    Key(Qt::Key_Escape);
    // The opposite case: the current row 5 lies above a view that begins at row 30.
    form->BankCodeStrColGrid->model().SetRow(5);
    form->BankCodeStrColGrid->setTopRow(30);
    Open();
    EXPECT_EQ(form->BankCodeStrColGrid->TopRow(), 5) << "a row above the view becomes the top row";
    EXPECT_EQ(form->SearchEdit->text(), QString()) << "a new showing starts without a search";
}

TEST_F(BankCodeFormTest, DeleteAsksThenRemovesTheCurrentRow)
{
    struct Case {
        const char* name;
        std::vector<BankCodeEntry> before;
        int downs; // Down keys from the first row
        bool yes;
        std::vector<BankCodeEntry> after;
        // The entry that moves up into the place of the deleted one, or the new last row if the
        // last was deleted. A deleted single entry leaves a blank one.
        BankCodeEntry currentAfter;
    } cases[] = {
        {"a middle row", {kYucho, kMizuho, kMitsui}, 1, true, {kYucho, kMitsui}, kMitsui},
        {"the last row", {kYucho, kMizuho, kMitsui}, 2, true, {kYucho, kMizuho}, kMizuho},
        {"answered No", {kYucho, kMizuho, kMitsui}, 1, false, {kYucho, kMizuho, kMitsui}, kMizuho},
        {"the only row", {kMizuho}, 0, true, {BankCodeEntry{}}, BankCodeEntry{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteTable(c.before);
        form.reset();
        messages.clear();
        Open();
        for (int i = 0; i < c.downs; ++i)
            Key(Qt::Key_Down);
        // Queued before the click, because the question is asked and answered while the click is
        // being handled.
        messages.queueAnswer(c.yes);
        Click(form->DeleteBitBtn);
        ASSERT_EQ(messages.count(), 1u);
        EXPECT_EQ(messages.last().kind, MessageKind::Question);
        EXPECT_EQ(messages.last().text, kDeleteQuestion);
        EXPECT_EQ(Rows(), c.after);
        EXPECT_EQ(CurrentEntry(), c.currentAfter);
        EXPECT_EQ(focused(), form->BankCodeStrColGrid);
        EXPECT_TRUE(form->isVisible()) << "deleting does not close the dialog";
        form->hide();
        // Writes the table, which deleting alone does not do. After a No the file must come out as
        // it was.
        form->FormDestroy();
        EXPECT_EQ(ReadBytes(Path()), Records(c.after));
    }
}

TEST_F(BankCodeFormTest, DeletingTheOnlyEntryLeavesAnEmptyRecordThatTheNextLearningFills)
{
    WriteTable({kMizuho});
    Open();
    messages.queueAnswer(true);
    Click(form->DeleteBitBtn);
    form->hide();
    form->FormDestroy();
    // The NUL is added as a character of its own, since a NUL inside the literal would end the
    // string there.
    EXPECT_EQ(ReadBytes(Path()), std::string("\r\n\r\n\r\n\r\n") + '\0');

    // The next run.
    form.reset();
    // Reads the file with its single blank record back in, as at a new start.
    Create();
    form->AddBankCodeEntry(kMitsui.Bank, kMitsui.BankCode, kMitsui.Shiten, kMitsui.ShitenCode);
    // The learned entry takes the place of the blank row; appended, it would leave two rows.
    EXPECT_EQ(Rows(), std::vector<BankCodeEntry>{kMitsui});
    form->FormDestroy();
    EXPECT_EQ(ReadBytes(Path()), Record(kMitsui));
}

TEST_F(BankCodeFormTest, SortByCodeOrByNameAndRememberTheChoice)
{
    struct Case {
        const char* name;
        bool byName;
        std::vector<BankCodeEntry> after;
        const char* nameSort;
    } cases[] = {
        // An empty bank code sorts as "9": after 0009, before 9900.
        {"by code", false, {kMizuho, kMizuhoGinza, kMitsui, kNoCode, kYucho}, "0"},
        {"by name", true, {kNoCode, kMizuhoGinza, kMizuho, kMitsui, kYucho}, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Neither of the two orders expected, so both sorts have something to move.
        WriteTable({kYucho, kNoCode, kMizuho, kMitsui, kMizuhoGinza});
        form.reset();
        Open();
        Click(c.byName ? form->NameRadioButton : form->CodeRadioButton);
        Click(form->SortBitBtn);
        EXPECT_EQ(Rows(), c.after);
        // A missing entry reads as the word missing, which makes the failure plain.
        EXPECT_EQ(ini::ReadString(SettingsPath(), "BANKDATA", "NameSort").value_or("missing"), c.nameSort);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the hourglass is gone after the sort";
        // Esc does not undo the sort; the new order is written at the end.
        Key(Qt::Key_Escape);
        form->FormDestroy();
        EXPECT_EQ(ReadBytes(Path()), Records(c.after));
        // The next run preselects the choice.
        form.reset();
        // Takes the choice from the settings file and the rows from BankCode.dat, both written by
        // the form before.
        Create();
        EXPECT_EQ(form->NameRadioButton->isChecked(), c.byName);
        EXPECT_EQ(form->CodeRadioButton->isChecked(), !c.byName);
        EXPECT_EQ(Rows(), c.after) << "creation does not sort";
    }
}

TEST_F(BankCodeFormTest, TheHourglassShowsDuringTheSort)
{
    WriteTable({kYucho, kMizuho});
    Open();
    bool busyDuringSort = false;
    // Settings written during the sort would be too late to see; a question is
    // not asked, so watch the grid's model change instead.
    struct Watch : TStrColGridObserver {
        bool* seen;
        // Stays true once the cursor was seen, as a later notification without it must not undo
        // the finding.
        void structureChanged() override { *seen = *seen || QApplication::overrideCursor() != nullptr; }
    } watch;
    watch.seen = &busyDuringSort;
    form->BankCodeStrColGrid->model().AddObserver(&watch);
    Click(form->SortBitBtn);
    // The observer is a local of this test while the form lives on until TearDown, so it has to be
    // taken off before it goes out of scope.
    form->BankCodeStrColGrid->model().RemoveObserver(&watch);
    EXPECT_TRUE(busyDuringSort);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(BankCodeFormTest, LearnedEntriesAreWrittenAtTheEndByteForByte)
{
    WriteTable({kMizuho, kMitsui});
    Create();
    // Offered in this order, seven entries add two rows: the new one and the last. The others
    // repeat a row, lack a name or break the rules for codes and names.
    struct Offer {
        const char* name;
        BankCodeEntry entry;
    } offers[] = {
        {"new", kYucho},
        {"duplicate of a row read", kMizuho},
        {"duplicate of a row learned", kYucho},
        {"empty branch name", {kMizuho.Bank, "0001", "", "002"}},
        {"branch code not digits", {kMizuho.Bank, "0001", kMizuho.Shiten, "0A2"}},
        {"bank name not bank characters", {sj(QStringLiteral("みずほ")), "0001", kMizuho.Shiten, "002"}},
        {"same codes, another branch name", {kMizuho.Bank, "0001", sj(QStringLiteral("ｼﾝｼﾞﾕｸ")), "001"}},
    };
    for (const Offer& o : offers)
        form->AddBankCodeEntry(o.entry.Bank, o.entry.BankCode, o.entry.Shiten, o.entry.ShitenCode);
    // An entry is a duplicate when it agrees in names as well as codes, so another branch name
    // under the same codes is learned.
    const BankCodeEntry shinjuku{kMizuho.Bank, "0001", sj(QStringLiteral("ｼﾝｼﾞﾕｸ")), "001"};
    EXPECT_EQ(Rows(), (std::vector<BankCodeEntry>{kMizuho, kMitsui, kYucho, shinjuku}));
    EXPECT_EQ(CurrentEntry(), shinjuku) << "the last row learned is current";
    // The dialog shows it at once.
    Open();
    EXPECT_TRUE(CurrentRowOnScreen());
    // Cancelling the dialog takes back no learned entry; the write below still has both.
    Key(Qt::Key_Escape);
    form->FormDestroy();
    EXPECT_EQ(ReadBytes(Path()), Records({kMizuho, kMitsui, kYucho, shinjuku}));
    // FormDestroy runs once.
    WriteBytes(Path(), "changed elsewhere");
    // The file was changed in between, so a second write would put the table back and be seen.
    form->FormDestroy();
    EXPECT_EQ(ReadBytes(Path()), "changed elsewhere");
}

TEST_F(BankCodeFormTest, NothingIsWrittenWhenNothingChanged)
{
    const std::string bytes = Records({kMizuho, kMitsui}) + "tail";
    WriteBytes(Path(), bytes);
    const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, Path().c_str(), old, 0), 0);
    Open();
    Key(Qt::Key_Down);
    messages.queueAnswer(false);
    Click(form->DeleteBitBtn); // answered No
    Key(Qt::Key_Return);
    form->AddBankCodeEntry(kMizuho.Bank, kMizuho.BankCode, kMizuho.Shiten, kMizuho.ShitenCode);
    form->FormDestroy();
    EXPECT_EQ(ReadBytes(Path()), bytes);
    struct stat st { };
    ASSERT_EQ(::stat(Path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
}

TEST_F(BankCodeFormTest, AnUnreadableFileIsNeverOverwritten)
{
    // A record over the longest record a table takes.
    const std::string bytes = Record(kMizuho) + std::string(TStrColGrid::kMaxRecordLength + 1, 'A') + '\0';
    WriteBytes(Path(), bytes);
    Open();
    EXPECT_EQ(Status(), QStringLiteral("銀行ｺｰﾄﾞデータを読み込めません。変更は保存されません"));
    // A file that cannot be read is told in the status line, without a message box.
    EXPECT_EQ(messages.count(), 0u);
    // The good record before the overlong one is not taken over either: the list starts with one
    // blank row.
    EXPECT_EQ(Rows(), std::vector<BankCodeEntry>{BankCodeEntry{}});
    form->AddBankCodeEntry(kYucho.Bank, kYucho.BankCode, kYucho.Shiten, kYucho.ShitenCode);
    EXPECT_EQ(Rows(), std::vector<BankCodeEntry>{kYucho}) << "learning goes on for the run";
    // The message stays after a search that found nothing and the next key.
    Key(Qt::Key_Tab);
    Type(QStringLiteral("X"));
    // The missed search covers the warning for a moment; the next key brings back the warning and
    // not the normal text.
    EXPECT_EQ(Status(), QStringLiteral("該当する銀行がありません"));
    Key(Qt::Key_Backspace);
    EXPECT_EQ(Status(), QStringLiteral("銀行ｺｰﾄﾞデータを読み込めません。変更は保存されません"));
    Key(Qt::Key_Escape);
    EXPECT_NO_THROW(form->FormDestroy());
    // Although an entry was learned, the file keeps its bytes, including the record that could not
    // be read.
    EXPECT_EQ(ReadBytes(Path()), bytes);
}

TEST_F(BankCodeFormTest, ADirectoryInPlaceOfTheFileIsLeftAlone)
{
    // Makes a directory with the very name of the data file, which can be neither read nor written
    // as one.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Path())));
    Create();
    EXPECT_EQ(messages.count(), 0u);
    form->AddBankCodeEntry(kYucho.Bank, kYucho.BankCode, kYucho.Shiten, kYucho.ShitenCode);
    // The learned entry cannot be stored, and closing must pass over that without an error.
    EXPECT_NO_THROW(form->FormDestroy());
    EXPECT_TRUE(QFileInfo(QString::fromStdString(Path())).isDir());
}

TEST_F(BankCodeFormTest, AFailedWriteAtTheEndIsReportedAndTheOldFileStays)
{
    const std::string old = Records({kMizuho, kMitsui});
    WriteBytes(Path(), old);
    Create();
    // With this entry the new table is longer than the old one, and so longer than the limit set
    // below.
    form->AddBankCodeEntry(kYucho.Bank, kYucho.BankCode, kYucho.Shiten, kYucho.ShitenCode);
    // A full disk: the process may not write more than the old file holds.
    std::string message;
    {
        // Lets through as many bytes as the old file has, so the write breaks off within the third
        // record. The block ends the limit before the file is read back.
        kelbrin::test::FileSizeLimitGuard limit(old.size());
        try {
            form->FormDestroy();
            // Reached when FormDestroy returns normally, which would hide the loss from the user.
            ADD_FAILURE() << "no error";
        } catch (const EInOutError& e) {
            message = e.what();
        }
    }
    // rfind with position 0 tests for the beginning alone; what follows the line break is left
    // open.
    EXPECT_EQ(message.rfind("銀行ｺｰﾄﾞデータを保存できません\r", 0), 0u) << message;
    EXPECT_EQ(ReadBytes(Path()), old);
}

TEST_F(BankCodeFormTest, AFileThatCannotBeCreatedIsReportedAtCreation)
{
    WriteBytes(dir.path("plain"), "x");
    // Makes the program believe it lies inside a plain file, so no data file can be created beside
    // it.
    kelbrin::test::ExecutablePathGuard inFile(dir.path("plain") + "/Tovane");
    Create();
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().kind, MessageKind::Error);
    EXPECT_EQ(messages.last().text, QStringLiteral("BankCodeが作成できません Code=-1"));
    // The form is still usable, with the one blank row of an empty table.
    EXPECT_EQ(Rows(), std::vector<BankCodeEntry>{BankCodeEntry{}});
    EXPECT_NO_THROW(form->FormDestroy()) << "nothing changed, nothing to write";
}

TEST_F(BankCodeFormTest, DeletingKeepsTheTopRowWithoutSpaceBelowTheLastRow)
{
    std::vector<BankCodeEntry> many;
    for (int i = 0; i < 60; ++i)
        many.push_back({kMizuho.Bank, "0001", kMizuho.Shiten, std::to_string(100 + i)});
    WriteTable(many);
    Open();
    TStrColGridView* v = form->BankCodeStrColGrid;
    // In the middle: the top row stays.
    v->model().SetRow(20);
    // The current row 20 holds branch code 119 and lies inside the view, so the deletion gives no
    // reason to scroll.
    v->setTopRow(15);
    messages.queueAnswer(true);
    Click(form->DeleteBitBtn);
    EXPECT_EQ(v->TopRow(), 15);
    EXPECT_EQ(CurrentRow(), 20);
    // Row 21 has moved up: 100 + 20 = 120 now stands in row 20.
    EXPECT_EQ(CurrentEntry().ShitenCode, "120");
    // At the end: the top row moves up just enough to fill the space.
    QTest::keyClick(focused(), Qt::Key_End, Qt::ControlModifier);
    // One of the 60 rows is gone already, so the last is 59.
    ASSERT_EQ(CurrentRow(), 59);
    const int top = v->TopRow();
    ASSERT_EQ(top + v->VisibleRowCount() - 1, 59);
    messages.queueAnswer(true);
    Click(form->DeleteBitBtn);
    EXPECT_EQ(CurrentRow(), 58) << "the new last row is current";
    // Row 59 no longer exists. Keeping the top row would leave a gap below 58, so the view starts
    // one row earlier.
    EXPECT_EQ(v->TopRow(), top - 1);
    EXPECT_EQ(v->TopRow() + v->VisibleRowCount() - 1, 58);
}

TEST_F(BankCodeFormTest, AnEditorShowsItModallyAndReadsTheChoice)
{
    WriteTable({kYucho, kMizuho, kMitsui});
    Create();
    // The form is shared, so each case starts where the one before ended: row 1, Down and Enter
    // take row 2; Down and Esc go to row 3 but leave kMizuho selected; Enter then takes row 3.
    struct Case {
        const char* name;
        std::vector<Qt::Key> keys;
        int result;
        BankCodeEntry selected;
    } cases[] = {
        {"Down, Enter", {Qt::Key_Down, Qt::Key_Return}, mrOk, kMizuho},
        {"Down, Esc", {Qt::Key_Down, Qt::Key_Escape}, mrCancel, kMizuho},
        {"Enter at once: the row kept from before", {Qt::Key_Return}, mrOk, kMitsui},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No result the dialog is expected to give, so a value left over cannot pass for one.
        int result = -1;
        {
            // Has to be in place before exec(), which returns only when a key has closed the
            // dialog.
            kelbrin::testing::ModalScript user([&](QWidget* w) {
                ASSERT_EQ(w, form.get());
                ASSERT_EQ(focused(), form->BankCodeStrColGrid);
                for (Qt::Key k : c.keys)
                    Key(k);
            });
            result = form->exec();
        }
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(form->SelectedEntry(), c.selected);
    }
}

TEST_F(BankCodeFormTest, ScreenshotWithRows)
{
    const char* banks[][2] = {{"ﾐｽﾞﾎ", "0001"}, {"ﾐﾂﾋﾞｼUFJ", "0005"}, {"ﾐﾂｲｽﾐﾄﾓ", "0009"}, {"ﾘｿﾅ", "0010"},
                              {"ﾖｺﾊﾏ", "0138"}, {"ｼｽﾞｵｶ", "0149"},    {"ﾕｳﾁﾖ", "9900"}};
    const char* branches[][2] = {{"ﾎﾝﾃﾝ", "100"}, {"ﾄｳｷﾖｳ", "001"}, {"ｼﾝｼﾞﾕｸ", "220"}};
    std::vector<BankCodeEntry> rows;
    for (auto& b : banks)
        for (auto& s : branches)
            rows.push_back({sj(QString::fromUtf8(b[0])), b[1], sj(QString::fromUtf8(s[0])), s[1]});
    WriteTable(rows);
    Open();
    Key(Qt::Key_Tab);
    Type(QStringLiteral("ﾘｿﾅｼ"));
    ASSERT_EQ(CurrentEntry().Shiten, sj(QStringLiteral("ｼﾝｼﾞﾕｸ")));
    QApplication::processEvents();
    const QString dirPath = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
    ASSERT_TRUE(QDir().mkpath(dirPath));
    EXPECT_TRUE(form->grab().save(dirPath + QStringLiteral("/bankcodeform.png")));
    // Nothing is cut: every text fits its control.
    for (QAbstractButton* b :
         {static_cast<QAbstractButton*>(form->SelectBitBtn), static_cast<QAbstractButton*>(form->CancelBitBtn),
          static_cast<QAbstractButton*>(form->DeleteBitBtn), static_cast<QAbstractButton*>(form->SortBitBtn),
          static_cast<QAbstractButton*>(form->CodeRadioButton), static_cast<QAbstractButton*>(form->NameRadioButton)})
        EXPECT_LE(b->sizeHint().width(), b->width()) << b->objectName().toStdString();
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(form->BankCodeStrColGrid->DrawnText(c, 0), form->BankCodeStrColGrid->DisplayText(c, 0)) << c;
    for (int r = 1; r <= int(rows.size()); ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(form->BankCodeStrColGrid->DrawnText(c, r), form->BankCodeStrColGrid->DisplayText(c, r));
}

TEST_F(BankCodeFormTest, ASettingThatCannotBeWrittenIsReportedAfterTheSort)
{
    WriteTable({kYucho, kMizuho});
    // The settings file is a directory: it can be neither read nor written.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(SettingsPath())));
    Open();
    Click(form->SortBitBtn);
    // The rows are sorted although the choice could not be stored.
    EXPECT_EQ(Rows(), (std::vector<BankCodeEntry>{kMizuho, kYucho}));
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().kind, MessageKind::Error);
    EXPECT_TRUE(messages.last().text.contains(QStringLiteral("Tovane.ini"))) << messages.last().text.toStdString();
    // The hourglass has to go on the way through the error as well.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(BankCodeFormTest, DownAndUpInAnEmptySearchFieldMoveInTheList)
{
    WriteTable({kYucho, kMizuho, kMitsui});
    Open();
    Key(Qt::Key_Tab);
    ASSERT_EQ(focused(), form->SearchEdit);
    const struct {
        Qt::Key key;
        int row;
    } steps[] = {{Qt::Key_Down, 2}, {Qt::Key_Down, 3}, {Qt::Key_Down, 3},
                 {Qt::Key_Up, 2},   {Qt::Key_Up, 1},   {Qt::Key_Up, 1}};
    for (const auto& s : steps) {
        Key(s.key);
        EXPECT_EQ(CurrentRow(), s.row);
        EXPECT_EQ(focused(), form->SearchEdit);
    }
    EXPECT_EQ(beeps.count(), 0);
}
