// The open dialog driven as the user drives it, and the round trip through
// both dialogs: what the set shows afterwards (rows, colours, totals) and
// that a slot whose files cannot be read leaves the set as it was.
#include "controls/buttons.h"
#include "controls/labelex.h"
#include "controls/strcolgridview.h"
#include "foundation/datafile.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/screen.h"
#include "test_saveform_support.h"
#include "testdir.h"
#include "tests/support/modalscript.h"
#include "typetext.h"
#include "workspace/openform.h"
#include "workspace/saveform.h"

#include <gtest/gtest.h>
#include <memory>

using namespace kelbrin;
using namespace kelbrin::slotstest;
using kelbrin::test::ProgramDir;
using kelbrin::test::ReadBytes;
using kelbrin::test::WriteBytes;
using kelbrin::testing::ModalScript;

namespace {

// The field order matters to the tests below: "555" is read back as IraiCode, "04" and "27" as the
// month and day. "9" and "999999" stand where the count and amount belong and are made wrong on
// purpose.
const std::string kHeader3 =
    record({"BANK", "SHITEN", "0001", "002", "T", "1234567", "555", "NAME", "04", "27", "9", "999999", "F.DAT"});

// Slot #3 holds four rows: two payable (100, 200), two not; its saved
// totals (9 rows, 999,999 yen) disagree with them.
std::string detail3()
{
    // Row r gets the number "#r" and the customer number "Cr", so "C4" in the grid proves that the
    // fourth record arrived. The amount is the sixth field; "abc" and "0" are the two rows that
    // must not count towards the totals.
    std::string out;
    const char* amounts[] = {"100", "abc", "200", "0"};
    for (int r = 0; r < 4; ++r)
        out += record(
            {"#" + std::to_string(r + 1), "C" + std::to_string(r + 1), "N", "T", "A", amounts[r], "", "", "", "", ""});
    return out;
}

// Holds one set and one dialog per test. Open() builds the dialog on the set, GoToSlot() moves its
// selection with Enter, and answers queued in messages settle the questions. Slot #3 is the stored
// slot; the row in the set is a marker showing whether opening touched it.
class OpenFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The mark is in small letters on purpose: tests that open slot #3 pass only if the in-use
        // check ignores case.
        WriteBytes(dir.data("Save"), indexWith({{3, {"SLOT3", "97/03/15 14:05", "04/27", "inuse"}}}));
        WriteBytes(dir.data("Header03"), kHeader3);
        WriteBytes(dir.data("Detail03"), detail3());
        // A single row of 5000, an amount that slot #3 does not contain, so finding it afterwards
        // means the set was not replaced.
        fillSet(set, {"5000"});
    }
    void TearDown() override { form.reset(); }

    // Leaves the focus in the list, which the later key presses depend on. A failing ASSERT
    // returns from this helper only, not from the test that called it.
    void Open()
    {
        form = std::make_unique<TOpenForm>(set);
        form->show();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        ASSERT_EQ(focused(), form->OpenStrColGrid);
    }
    // The reference belongs to the current form, so it must not be kept past form.reset().
    TStrColGrid& list() { return form->OpenStrColGrid->model(); }
    void GoToSlot(int n)
    {
        // The selection wraps, so kSlotCount presses go once round the list, and the limit ends
        // the loop if Enter stops working. From the first row, slot #3 takes two presses.
        for (int i = 0; i < kSlotCount && list().Row() != n; ++i)
            key(Qt::Key_Return);
        ASSERT_EQ(list().Row(), n);
    }
    void Click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

    // Members are built in this order and destroyed in reverse, so the screen size, directory,
    // messages and set exist before a form does and outlive it.
    ScreenOverride screen{QSize(1024, 768)};
    ProgramDir dir;
    ScriptedMessages messages;
    TransferDataSet set;
    std::unique_ptr<TOpenForm> form;
};

} // namespace

// The dialog's fixed texts are in tests/app/test_windowtexts.cpp.
TEST_F(OpenFormTest, TheListShowsTheSlotsAndCannotBeEdited)
{
    Open();
    // The row index equals the slot number because row 0 holds the headings.
    EXPECT_EQ(list().Cell(scName, 3), "SLOT3");
    EXPECT_EQ(form->OpenStrColGrid->DisplayText(scSavedAt, 3), QStringLiteral("97/03/15 14:05"));
    // The list cannot be edited: typing changes no name.
    GoToSlot(3);
    kelbrin::testing::typeText(focused(), QStringLiteral("X"));
    EXPECT_EQ(list().Cell(scName, 3), "SLOT3");
}

TEST_F(OpenFormTest, EnterMovesToTheNextSlotAndWrapsFromTwelveToOne)
{
    Open();
    // The selection starts on row 1, so the first Enter must give 2. After the loop it stands on
    // the last slot, and one more press has to bring it back to 1.
    for (int expected = 2; expected <= kSlotCount; ++expected) {
        key(Qt::Key_Return);
        ASSERT_EQ(list().Row(), expected);
    }
    key(Qt::Key_Return);
    EXPECT_EQ(list().Row(), 1);
    // Enter may only move the selection. Had it also pressed the open button, there would be a
    // message about a free slot or a question.
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(messages.count(), 0u);
}

TEST_F(OpenFormTest, FreeSlotWarns)
{
    Open();
    GoToSlot(4);
    Click(form->OpenBitBtn);
    // Exactly one message: the warning replaces the question, so no answer is queued for this
    // click.
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().kind, MessageKind::Warning);
    EXPECT_EQ(messages.last().text, QStringLiteral("#4に口座振替データは保存されていません"));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(set.DataStrColGrid.Cell(dcSeikyuu, 1), "5000");
}

// "INUSE" in any letter case marks a used slot; opening it restores the
// colours and shows totals computed from its rows, not the saved ones.
TEST_F(OpenFormTest, OpeningASlotRestoresColoursAndRecomputesTotals)
{
    int shownRow = 0;
    // shownRow starts at 0, which is no detail row, so the 1 checked at the end can only come from
    // this callback.
    set.OnShowDetailRow = [&](int row) { shownRow = row; };
    Open();
    GoToSlot(3);
    // Queue the answer before the click: the question is asked and answered while the click is
    // being handled, and the checks follow directly.
    messages.queueAnswer(true);
    Click(form->OpenBitBtn);
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().text, QStringLiteral("#3の口座振替データを取出します。いいですか？"));
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), mrOk);

    // Four detail rows plus the heading row.
    EXPECT_EQ(set.DataStrColGrid.RowCount(), 5);
    EXPECT_EQ(set.DataStrColGrid.Cell(dcCustomNo, 4), "C4");
    // Only "100" and "200" are payable, so the count is 2 and the amount 300; the header's 9 and
    // 999999 must not show up here.
    EXPECT_EQ(set.TotalStrColGrid.Cell(tcCount, 1), "2");
    EXPECT_EQ(set.TotalStrColGrid.Cell(tcAmount, 1), "300");
    // Rows 2 ("abc") and 4 ("0") are the ones not payable and take clAqua.
    const TColor expected[] = {clWindow, clAqua, clWindow, clAqua};
    for (int r = 1; r <= 4; ++r)
        EXPECT_EQ(set.DataStrColGrid.CellBackColor(dcAccountName, r), expected[r - 1]) << "row " << r;
    EXPECT_EQ(set.IraiCode, "555");
    // The header holds "04"; the set shows the month without its leading zero.
    EXPECT_EQ(set.MonthText, QStringLiteral("4"));
    EXPECT_EQ(set.DayText, QStringLiteral("27"));
    // After opening, the cursor stands in the amount column and the first row has been announced
    // through OnShowDetailRow.
    EXPECT_EQ(set.DataStrColGrid.Col(), dcSeikyuu);
    EXPECT_EQ(shownRow, 1);
}

TEST_F(OpenFormTest, AnsweringNoOpensNothing)
{
    Open();
    GoToSlot(3);
    messages.queueAnswer(false);
    Click(form->OpenBitBtn);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(set.DataStrColGrid.Cell(dcSeikyuu, 1), "5000");
}

// A slot whose files cannot be read: the message, the dialog stays open and
// the set is as it was (not cleared).
TEST_F(OpenFormTest, UnreadableSlotFilesLeaveTheSetAsItWas)
{
    struct Case {
        const char* name;
        const char* broken;
        bool directory; // a directory where the file is expected, else missing
        const char16_t* message;
    } cases[] = {
        {"header missing", "Header03", false, u"ヘッダーファイルが見つかりません"},
        {"detail missing", "Detail03", false, u"データファイルが見つかりません"},
        {"detail a directory", "Detail03", true, u"データファイルが見つかりません"},
    };
    for (const Case& c : cases) {
        // Both files are written anew in each round, so exactly one of them is broken at a time.
        WriteBytes(dir.data("Header03"), kHeader3);
        WriteBytes(dir.data("Detail03"), detail3());
        const std::string path = dir.data(c.broken);
        ::unlink(path.c_str());
        // A directory makes the name exist while reading it as a file fails, which is a different
        // failure from a missing file but must give the same message.
        if (c.directory) {
            ASSERT_TRUE(makeDirectory(path));
        }
        messages.clear();
        Open();
        GoToSlot(3);
        messages.queueAnswer(true);
        Click(form->OpenBitBtn);
        // The first message is the question answered with yes, the second the error.
        ASSERT_EQ(messages.count(), 2u) << c.name;
        EXPECT_EQ(messages.last().kind, MessageKind::Error) << c.name;
        EXPECT_EQ(messages.last().text, QString::fromUtf16(c.message)) << c.name;
        EXPECT_TRUE(form->isVisible()) << c.name;
        // In the detail cases the header of slot #3 is readable, yet its "555" must not be left in
        // the set: a slot is taken over whole or not at all.
        EXPECT_EQ(set.IraiCode, "1234567890") << c.name;
        EXPECT_EQ(set.DataStrColGrid.Cell(dcSeikyuu, 1), "5000") << c.name;
        EXPECT_EQ(set.TotalStrColGrid.Cell(tcAmount, 1), "5000") << c.name;
        // Open() builds the new form before the assignment would free the old one, so the old
        // dialog is removed here first.
        form.reset();
        // unlink() does not remove a directory, and WriteBytes could not put a file at this name
        // in a further round.
        if (c.directory)
            QDir(QString::fromStdString(path)).removeRecursively();
    }
}

TEST_F(OpenFormTest, UnreadableIndexIsReportedAndOpensNothing)
{
    ::unlink(dir.data("Save").c_str());
    // The index exists but cannot be read as a file, so the error appears while the dialog opens,
    // before a slot is chosen.
    ASSERT_TRUE(makeDirectory(dir.data("Save")));
    Open();
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().text, QStringLiteral("保存データの一覧を読み込めません"));
    EXPECT_FALSE(form->OpenBitBtn->isEnabled());
}

TEST_F(OpenFormTest, OpenCommandAsksFirstWhenTheSetIsUnsaved)
{
    set.DetailsChanged = true;
    messages.queueAnswer(false);
    // Starts as true so that the false checked below has to come from the command.
    bool opened = true;
    {
        // A guard: no dialog is expected after the answer no, but if one came up the script would
        // close it instead of leaving the test stuck in it.
        ModalScript none([](QWidget* w) { ModalScript::forceClose(w); }, kelbrin::testing::WaitLimitMs(), false);
        opened = RunOpenCommand(nullptr, set);
        EXPECT_FALSE(none.ran());
    }
    EXPECT_FALSE(opened);
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().lines(),
              (QStringList{QStringLiteral("データが変更されていますが、保存もフロッピー作成もしていません。"),
                           QStringLiteral("このまま続けてもいいですか？")}));
    EXPECT_TRUE(set.DetailsChanged);
}

TEST_F(OpenFormTest, OpenCommandClearsTheChangeStateAndFocusesTheDetailGrid)
{
    set.HeaderChanged = true;
    set.ChangePanel = QStringLiteral("変更");
    QWidget detailGrid;
    // A plain QWidget has the policy Qt::NoFocus, so it is given one that accepts the focus before
    // it stands in for the detail grid.
    detailGrid.setFocusPolicy(Qt::StrongFocus);
    detailGrid.show();
    bool opened = false;
    {
        // The script is set up first because RunOpenCommand does not return until the dialog is
        // closed. Its own queued answer is for the question about slot #3.
        ModalScript dialog([&](QWidget*) {
            key(Qt::Key_Return);
            key(Qt::Key_Return); // slot #3
            messages.queueAnswer(true);
            QTest::keyClick(focused(), Qt::Key_O, Qt::AltModifier); // 開く(&O)
        });
        // Used before the answer queued in the script, although it stands below it: the question
        // about unsaved data comes before the dialog.
        messages.queueAnswer(true); // go on although unsaved
        opened = RunOpenCommand(nullptr, set, &detailGrid);
    }
    EXPECT_TRUE(opened);
    EXPECT_FALSE(set.IsUnsaved());
    EXPECT_EQ(set.NamePanel, QStringLiteral("保存データ"));
    EXPECT_EQ(set.ChangePanel, QString());
    EXPECT_EQ(set.IraiCode, "555");
    // A widget has the focus only while its window is the active one, so the window is activated
    // before the check.
    QApplication::setActiveWindow(&detailGrid);
    EXPECT_TRUE(detailGrid.hasFocus());
}

// The whole road: a set of 40 rows saved into slot #3 with a name, taken
// out again into another set; everything the user sees is the same.
TEST_F(OpenFormTest, SaveThenOpenThroughTheDialogsGivesTheSameSet)
{
    TransferDataSet saved;
    std::vector<std::string> amounts;
    // Every fifth amount is "0": rows 5, 10 and so on to 40, eight in all. That leaves 32 payable
    // rows with 640000 together.
    for (int r = 1; r <= 40; ++r)
        amounts.push_back(r % 5 == 0 ? "0" : std::to_string(r * 1000));
    fillSet(saved, amounts);
    // Cells hold Shift-JIS bytes, so the text goes through sj(). Half-width katakana are single
    // bytes above the ASCII range and must survive the files unchanged.
    saved.DataStrColGrid.SetCell(dcAccountName, 7, sj(QStringLiteral("ﾀﾅｶ ﾀﾛｳ")));
    saved.DetailsChanged = true;
    FixedClock clock(QDateTime(QDate(2026, 12, 15), QTime(9, 30)));
    {
        ModalScript dialog([&](QWidget*) {
            key(Qt::Key_Return);
            key(Qt::Key_Return);
            kelbrin::testing::typeText(focused(), QStringLiteral("年末")); // replaces the selected name
            messages.queueAnswer(true);                                    // overwrite slot #3
            QTest::keyClick(focused(), Qt::Key_S, Qt::AltModifier);
        });
        ASSERT_TRUE(RunSaveCommand(nullptr, saved));
    }
    // Slot #3 is already used by SetUp, so the question has a second line about overwriting.
    EXPECT_EQ(messages.last().lines().size(), 2); // the overwrite question
    {
        ModalScript dialog([&](QWidget*) {
            key(Qt::Key_Return);
            key(Qt::Key_Return);
            messages.queueAnswer(true);
            QTest::keyClick(focused(), Qt::Key_O, Qt::AltModifier);
        });
        messages.queueAnswer(true); // the set is unsaved: go on
        ASSERT_TRUE(RunOpenCommand(nullptr, set));
    }
    const TStrColGrid& a = saved.DataStrColGrid;
    const TStrColGrid& b = set.DataStrColGrid;
    ASSERT_EQ(b.RowCount(), a.RowCount());
    // Row 0 holds the headings and is left out.
    for (int r = 1; r < a.RowCount(); ++r)
        for (int c = 0; c < kDetailColumns; ++c) {
            ASSERT_EQ(b.Cell(c, r), a.Cell(c, r)) << "row " << r << " col " << c;
            // The detail records carry no colour, so equal colours mean that opening worked them
            // out again from the rows.
            ASSERT_EQ(b.CellBackColor(c, r), a.CellBackColor(c, r)) << "row " << r << " col " << c;
        }
    for (int c = 0; c < kHeaderColumns; ++c)
        EXPECT_EQ(set.HeaderStrColGrid.Cell(c, 1), saved.HeaderStrColGrid.Cell(c, 1)) << "header col " << c;
    EXPECT_EQ(set.TotalStrColGrid.Cell(tcCount, 1), "32");
    EXPECT_EQ(set.TotalStrColGrid.Cell(tcAmount, 1), saved.TotalStrColGrid.Cell(tcAmount, 1));
    // Month and day are those of the transfer in the set, not of the clock, which stands at 15
    // December.
    EXPECT_EQ(set.MonthText, QStringLiteral("3"));
    EXPECT_EQ(set.DayText, QStringLiteral("25"));
    EXPECT_EQ(set.IraiName, "ABC");
    // Compares the whole index: the name, time and date of slot #3 are replaced, and its mark is
    // now written in capitals.
    EXPECT_EQ(ReadBytes(dir.data("Save")),
              indexWith({{3, {sj(QStringLiteral("年末")), "26/12/15 09:30", "03/25", "INUSE"}}}));
}

// The dialog with a few used slots, grabbed for a look; nothing is cut.
TEST_F(OpenFormTest, ScreenshotWithUsedSlots)
{
    // Replaces the index from SetUp. Only the list is drawn and nothing is opened, so slots #1 and
    // #2 need no data files. Slot #3 has a date without a month.
    WriteBytes(dir.data("Save"),
               indexWith({{1, {sj(QStringLiteral("１月分　東京グループ")), "26/01/20 10:15", "01/27", "INUSE"}},
                          {2, {sj(QStringLiteral("２月分")), "26/02/18 16:40", "02/27", "INUSE"}},
                          {3, {"SLOT3", "97/03/15 14:05", "/27", "INUSE"}}}));
    Open();
    GoToSlot(2);
    QApplication::processEvents();
    const QString dirPath = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
    ASSERT_TRUE(QDir().mkpath(dirPath));
    EXPECT_TRUE(form->grab().save(dirPath + QStringLiteral("/openform.png")));
    // A button narrower than its size hint would cut its caption.
    for (QAbstractButton* b :
         {static_cast<QAbstractButton*>(form->OpenBitBtn), static_cast<QAbstractButton*>(form->CancelBitBtn)})
        EXPECT_LE(b->sizeHint().width(), b->width()) << b->objectName().toStdString();
    // DrawnText is what fits on the screen and DisplayText the full text, so a difference means a
    // cut cell. Row 0 checks the headings; the in-use column is left out.
    for (int r = 0; r <= kSlotCount; ++r)
        for (int c = 0; c < scInUse; ++c)
            EXPECT_EQ(form->OpenStrColGrid->DrawnText(c, r), form->OpenStrColGrid->DisplayText(c, r))
                << "col " << c << " row " << r;
}
