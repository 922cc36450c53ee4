// The save dialog driven as the user drives it: names typed into the focused
// editor of the slot list, Enter to the focused widget, the buttons clicked,
// the questions answered through the scripted message service; then what the
// list shows and what is on disk.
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

// Appears in the index as "97/03/15 14:05".
const QDateTime kNow{QDate(1997, 3, 15), QTime(14, 5)};
// In the column order of the list from scName on: name, time of saving, transfer date, in-use
// mark. Comparisons with row() and the indexes [1] and [2] further down rely on this order.
const std::vector<std::string> kOldSlot2 = {"OLD", "96/01/01 09:00", "01/05", "INUSE"};

// Like the fixture for opening, but with a fixed clock, because saving writes the time into the
// index. SetUp writes no index: a test that needs one puts it in place before the dialog is
// opened. Tests of RunSaveCommand leave form empty and reach the dialog through ModalScript.
class SaveFormTest : public ::testing::Test {
protected:
    // Two of the three amounts are payable, so a saved header must show the count 2 and the total
    // 1500 + 200 = 1700.
    void SetUp() override { fillSet(set, {"1500", "0", "200"}); }
    void TearDown() override { form.reset(); }

    // Here the focus must be in the cell editor rather than the grid, since Type() sends its text
    // to whichever widget has the focus.
    void Open()
    {
        form = std::make_unique<TSaveForm>(set);
        form->show();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        ASSERT_EQ(focused(), form->SaveStrColGrid->editor());
    }
    // Moves the selection to slot n with Enter, as the user would.
    void GoToSlot(int n)
    {
        // Each Enter also leaves the cell, so a name typed just before is taken into the list on
        // the way. The limit allows one full round with the wrap.
        for (int i = 0; i < kSlotCount && list().Row() != n; ++i)
            key(Qt::Key_Return);
        ASSERT_EQ(list().Row(), n);
    }
    void Type(const QString& text) { kelbrin::testing::typeText(focused(), text); }
    TStrColGrid& list() { return form->SaveStrColGrid->model(); }
    // Four cells, from the name to the in-use mark; what stands before scName is skipped so that
    // the result compares directly with kOldSlot2.
    std::vector<std::string> row(int n)
    {
        std::vector<std::string> out;
        for (int c = scName; c < kSlotColumns; ++c)
            out.push_back(list().Cell(c, n));
        return out;
    }
    void Click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

    // Built before form and destroyed after it, so a dialog never outlives the set, the clock or
    // the messages it works with.
    ScreenOverride screen{QSize(1024, 768)};
    ProgramDir dir;
    ScriptedMessages messages;
    FixedClock clock{kNow};
    TransferDataSet set;
    std::unique_ptr<TSaveForm> form;
};

} // namespace

// The dialog's fixed texts are in tests/app/test_windowtexts.cpp.
TEST_F(SaveFormTest, NoButtonTakesTheFocus)
{
    Open();
    // Qt::StrongFocus and Qt::WheelFocus include the TabFocus bit, so the test with & catches
    // those policies too.
    for (TColorBitBtn* button : {form->SaveBitBtn, form->CancelBitBtn, form->DeleteBitBtn})
        EXPECT_FALSE(button->focusPolicy() & Qt::TabFocus) << button->text().toStdString();
    // Tab stays in the list: no button takes the focus.
    key(Qt::Key_Tab);
    // Either is accepted: Tab may leave the editor open or hand the focus back to the grid around
    // it.
    EXPECT_TRUE(focused() == form->SaveStrColGrid || focused() == form->SaveStrColGrid->editor());
}

TEST_F(SaveFormTest, EnterMovesToTheNextSlotAndWrapsFromTwelveToOne)
{
    Open();
    for (int expected = 2; expected <= kSlotCount; ++expected) {
        key(Qt::Key_Return);
        ASSERT_EQ(list().Row(), expected);
    }
    key(Qt::Key_Return);
    EXPECT_EQ(list().Row(), 1);
    // Besides the row, the column must stay on the name and the editor must be open again, or the
    // next name could not be typed straight away.
    EXPECT_EQ(list().Col(), scName);
    EXPECT_EQ(focused(), form->SaveStrColGrid->editor());
}

// The worked example through the dialog: a name typed into slot #2 and a
// name typed into slot #5 both reach Save.dat.
TEST_F(SaveFormTest, SaveIntoAFreeSlotWritesTheNamesAndCloses)
{
    // An empty file is a valid index without slots, so no error message comes up on opening.
    WriteBytes(dir.data("Save"), "");
    Open();
    GoToSlot(5);
    Type(QStringLiteral("来月分"));
    key(Qt::Key_Return); // the name is left: a change
    EXPECT_TRUE(form->SlotNamesChanged());
    // The Enter above moved on to slot #6, so the way to #2 leads over the end of the list: six
    // presses to #12 and two more to #2.
    GoToSlot(2);
    // This name is still in the editor when the button is clicked, so saving has to fetch it from
    // there.
    Type(QStringLiteral("月末分"));
    messages.queueAnswer(true);
    Click(form->SaveBitBtn);

    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().kind, MessageKind::Question);
    EXPECT_EQ(messages.last().text, QStringLiteral("口座振替データを #2に保存します。いいですか？"));
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), mrOk);
    // Slot #5 has a name but no time, date or mark: names of slots without data are kept in the
    // index as well.
    EXPECT_EQ(ReadBytes(dir.data("Save")),
              indexWith({{2, {sj(QStringLiteral("月末分")), "97/03/15 14:05", "03/25", "INUSE"}},
                         {5, {sj(QStringLiteral("来月分")), "", "", ""}}}));
    // The seven leading values come from the set as filled, the month is padded to "03", and 2 and
    // 1700 are the computed totals.
    EXPECT_EQ(ReadBytes(dir.data("Header02")),
              record({"H0", "H1", "H2", "H3", "H4", "H5", "1234567890", "ABC", "03", "25", "2", "1700", "FD.DAT"}));
    // Each field ends with CR LF. Only the start is compared, enough to show that the first row
    // leads the file.
    EXPECT_TRUE(ReadBytes(dir.data("Detail02")).starts_with("#1\r\nR1C1\r\n"));
}

TEST_F(SaveFormTest, OverwriteAnsweredNoLeavesTheSlotAsItWas)
{
    const std::string index = indexWith({{2, kOldSlot2}});
    WriteBytes(dir.data("Save"), index);
    Open();
    GoToSlot(2);
    std::vector<std::string> shownWhileAsking;
    // Runs while the question is being shown, which is the moment the list already carries the new
    // values but nothing has been decided.
    messages.onShow = [&](const ScriptedMessages::Shown&) { shownWhileAsking = row(2); };
    messages.queueAnswer(false);
    Click(form->SaveBitBtn);

    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().lines(),
              (QStringList{QStringLiteral("口座振替データを #2に保存します。"),
                           QStringLiteral("保存先の既存データは上書きされます。いいですか？")}));
    // While asking the list shows the new date; after No the old one.
    EXPECT_EQ(shownWhileAsking, (std::vector<std::string>{"OLD", "97/03/15 14:05", "03/25", "INUSE"}));
    EXPECT_EQ(row(2), kOldSlot2);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(ReadBytes(dir.data("Save")), index);
    // With the answer no, not even the first data file may have been started.
    EXPECT_FALSE(FileExists(dir.data("Header02")));
}

TEST_F(SaveFormTest, CancelAfterTypingAsksAndDiscardsTheNames)
{
    const std::string index = indexWith({{2, kOldSlot2}});
    WriteBytes(dir.data("Save"), index);
    Open();
    GoToSlot(5);
    Type(QStringLiteral("来月分")); // still in the editor: counts all the same
    messages.queueAnswer(false);
    Click(form->CancelBitBtn);
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().text, QStringLiteral("入力した保存名を全て取消します。いいですか？"));
    EXPECT_TRUE(form->isVisible());
    // After no, the typed name is still there and has moved from the editor into the list cell.
    EXPECT_EQ(list().Cell(scName, 5), sj(QStringLiteral("来月分")));

    messages.queueAnswer(true);
    key(Qt::Key_Escape); // Esc presses 取消
    EXPECT_EQ(messages.count(), 2u);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), mrCancel);
    // The closed form still exists, so its list can be read: cancelling takes the name out of the
    // list too, not just off the disk.
    EXPECT_EQ(list().Cell(scName, 5), "");
    EXPECT_EQ(ReadBytes(dir.data("Save")), index);
}

TEST_F(SaveFormTest, CancelWithoutTypingClosesWithoutAQuestion)
{
    Open();
    Click(form->CancelBitBtn);
    EXPECT_EQ(messages.count(), 0u);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(SaveFormTest, CloseBoxAfterTypingAsks)
{
    WriteBytes(dir.data("Save"), "");
    Open();
    GoToSlot(3);
    Type(QStringLiteral("X"));
    // Leaves the cell, so the name counts as changed before the window is closed.
    key(Qt::Key_Return);
    messages.queueAnswer(false);
    // close() takes the way of the window's close box, which asks with a different text from the
    // cancel button.
    form->close();
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().text, QStringLiteral("保存名を変更して終了しようとしています。取消していいですか？"));
    EXPECT_TRUE(form->isVisible());
    messages.queueAnswer(true);
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(list().Cell(scName, 3), "");
    EXPECT_EQ(ReadBytes(dir.data("Save")), "");
}

TEST_F(SaveFormTest, DeleteAFreeSlotWarnsAndAUsedSlotIsRemoved)
{
    WriteBytes(dir.data("Save"), indexWith({{2, kOldSlot2}}));
    // The contents do not matter; the files are there so that their removal can be seen.
    WriteBytes(dir.data("Header02"), record({"H"}));
    WriteBytes(dir.data("Detail02"), record({"#1"}));
    Open();
    GoToSlot(3);
    Click(form->DeleteBitBtn);
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().kind, MessageKind::Warning);
    EXPECT_EQ(messages.last().text, QStringLiteral("#3に口座振替データは保存されていません"));

    // Going from #3 to #2 means nearly the whole round: nine presses to #12, then two more.
    GoToSlot(2);
    messages.queueAnswer(true);
    Click(form->DeleteBitBtn);
    ASSERT_EQ(messages.count(), 2u);
    EXPECT_EQ(messages.last().text, QStringLiteral("#2の口座振替データを削除します。いいですか？"));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(row(2), std::vector<std::string>(4));
    // The editor must be emptied along with the cell. If "OLD" stayed in it, leaving the cell
    // would put the name back.
    EXPECT_EQ(form->SaveStrColGrid->EditorText(), QString());
    // The index file itself remains, now with every slot empty.
    EXPECT_EQ(ReadBytes(dir.data("Save")), indexWith({}));
    EXPECT_FALSE(FileExists(dir.data("Header02")));
    EXPECT_FALSE(FileExists(dir.data("Detail02")));
    EXPECT_EQ(focused(), form->SaveStrColGrid->editor());
}

// An index that exists and cannot be read: writing it would drop every slot
// the list could not show.
TEST_F(SaveFormTest, UnreadableIndexRefusesSaveAndDelete)
{
    // A directory under the name of the index: it exists, but reading it as a file fails.
    ASSERT_TRUE(makeDirectory(dir.data("Save")));
    Open();
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().kind, MessageKind::Error);
    EXPECT_EQ(messages.last().text, QStringLiteral("保存データの一覧を読み込めません"));
    EXPECT_FALSE(form->SaveBitBtn->isEnabled());
    EXPECT_FALSE(form->DeleteBitBtn->isEnabled());
    QTest::keyClick(focused(), Qt::Key_S, Qt::AltModifier); // the mnemonic does nothing either
    EXPECT_EQ(messages.count(), 1u);
    EXPECT_TRUE(form->isVisible());
    // Slot #1 is the selected one, so a save that slipped through would have created this file.
    EXPECT_FALSE(FileExists(dir.data("Header01")));
}

// A failing step shows its message, gives the slot its old columns back,
// keeps the dialog open and loses nothing; the command reports no save.
TEST_F(SaveFormTest, FailedSaveKeepsTheDialogOpenAndTheSetUnsaved)
{
    struct Case {
        const char* name;
        const char* blocked; // a directory where this file is expected
        // Needed for the index: if it were blocked from the start, the dialog could not read it
        // and would disable the save button, so the failing write would never be reached.
        bool blockAfterOpening;
        const char16_t* message;
    } cases[] = {
        {"detail", "Detail02", false, u"データファイルを保存できません"},
        {"header", "Header02", false, u"ヘッダーファイルを保存できません"},
        {"index", "Save", true, u"保存データの一覧を保存できません"},
    };
    for (const Case& c : cases) {
        // A new directory for each case, so a directory left in place of a file does not carry
        // over into the next one.
        ProgramDir caseDir;
        const std::string index = indexWith({{2, kOldSlot2}});
        WriteBytes(caseDir.data("Save"), index);
        WriteBytes(caseDir.data("Header02"), record({"OLD H"}));
        WriteBytes(caseDir.data("Detail02"), record({"#1", "OLD D"}));
        const std::string blocked = caseDir.data(c.blocked);
        auto block = [&] {
            ::unlink(blocked.c_str());
            ASSERT_TRUE(makeDirectory(blocked));
        };
        // The lambda removes the existing file and puts a directory there. For the detail and
        // header cases this happens before the dialog opens, as they are not needed to show the
        // list.
        if (!c.blockAfterOpening)
            block();
        set.HeaderChanged = true;
        set.DetailsChanged = true;
        set.ChangePanel = QStringLiteral("変更");
        messages.clear();
        // Starts as true, so the false expected below must come from the command.
        bool saved = true;
        {
            ModalScript dialog([&](QWidget* w) {
                auto* f = qobject_cast<TSaveForm*>(w);
                ASSERT_NE(f, nullptr);
                if (c.blockAfterOpening)
                    block();
                key(Qt::Key_Return); // to slot #2
                messages.queueAnswer(true);
                QTest::mouseClick(f->SaveBitBtn, Qt::LeftButton);
                EXPECT_TRUE(f->isVisible()) << c.name;
                // The list shows the new time while the question is up; after the failure the old
                // time and date must be back.
                EXPECT_EQ(f->SaveStrColGrid->model().Cell(scSavedAt, 2), kOldSlot2[1]) << c.name;
                EXPECT_EQ(f->SaveStrColGrid->model().Cell(scDate, 2), kOldSlot2[2]) << c.name;
                // Closes the dialog so that RunSaveCommand can return. No name was typed, so no
                // further question comes and the count stays at two.
                QTest::mouseClick(f->CancelBitBtn, Qt::LeftButton);
            });
            saved = RunSaveCommand(nullptr, set);
        }
        EXPECT_FALSE(saved) << c.name;
        // The overwrite question and the error of the failing step.
        ASSERT_EQ(messages.count(), 2u) << c.name;
        EXPECT_EQ(messages.last().kind, MessageKind::Error) << c.name;
        EXPECT_EQ(messages.last().text, QString::fromUtf16(c.message)) << c.name;
        EXPECT_TRUE(set.HeaderChanged && set.DetailsChanged) << c.name;
        EXPECT_EQ(set.ChangePanel, QStringLiteral("変更")) << c.name;
        // The code is part of the saved header record, but a failed save must not leave it behind
        // in the set's own header grid.
        EXPECT_EQ(set.HeaderStrColGrid.Cell(hcIraiCode, 1), "") << c.name;
        const std::pair<const char*, std::string> files[] = {
            {"Save", index}, {"Header02", record({"OLD H"})}, {"Detail02", record({"#1", "OLD D"})}};
        // The blocked name is a directory and is skipped. The other files must hold their old
        // bytes whichever step failed, so a slot never mixes old and new data.
        for (const auto& [bare, old] : files) {
            if (std::string(c.blocked) != bare) {
                EXPECT_EQ(ReadBytes(caseDir.data(bare)), old) << c.name << ": " << bare;
            }
        }
    }
}

// After a save the set counts as saved: the status shows where it came
// from, and the close question of the main window no longer arises.
TEST_F(SaveFormTest, SaveCommandClearsTheChangeState)
{
    set.HeaderChanged = true;
    set.DetailsChanged = true;
    set.ChangePanel = QStringLiteral("変更");
    // An amount changed since the totals were computed: the save brings them up to date.
    set.DataStrColGrid.SetCell(dcSeikyuu, 2, "300");
    bool saved = false;
    {
        ModalScript dialog([&](QWidget* w) {
            auto* f = qobject_cast<TSaveForm*>(w);
            ASSERT_NE(f, nullptr);
            ASSERT_EQ(focused(), f->SaveStrColGrid->editor());
            // No Enter before typing, so the name belongs to slot #1, where the selection starts.
            kelbrin::testing::typeText(focused(), QStringLiteral("三月"));
            messages.queueAnswer(true);
            QTest::keyClick(focused(), Qt::Key_S, Qt::AltModifier); // 保存(&S)
        });
        saved = RunSaveCommand(nullptr, set);
    }
    EXPECT_TRUE(saved);
    EXPECT_FALSE(set.IsUnsaved());
    EXPECT_EQ(set.NamePanel, QStringLiteral("保存データ"));
    EXPECT_EQ(set.ChangePanel, QString());
    EXPECT_EQ(ReadBytes(dir.data("Save")),
              indexWith({{1, {sj(QStringLiteral("三月")), "97/03/15 14:05", "03/25", "INUSE"}}}));
    std::vector<std::string> fields;
    SplitFields(ReadBytes(dir.data("Header01")).c_str(), fields);
    ASSERT_EQ(fields.size(), 13u);
    EXPECT_EQ(fields[hcTotalCount], "3");
    EXPECT_EQ(fields[hcTotalAmount], "2000");
}

TEST_F(SaveFormTest, CancelledSaveCommandChangesNothing)
{
    set.DetailsChanged = true;
    set.ChangePanel = QStringLiteral("変更");
    bool saved = true;
    {
        // Nothing was typed, so Esc closes the dialog without a question and no answer is queued.
        ModalScript dialog([&](QWidget*) { key(Qt::Key_Escape); });
        saved = RunSaveCommand(nullptr, set);
    }
    EXPECT_FALSE(saved);
    EXPECT_TRUE(set.DetailsChanged);
    EXPECT_EQ(set.ChangePanel, QStringLiteral("変更"));
    // NamePanel would read 保存データ after a save; here it must stay empty.
    EXPECT_EQ(set.NamePanel, QString());
}

// The dialog with a few used slots, grabbed for a look; nothing is cut.
TEST_F(SaveFormTest, ScreenshotWithUsedSlots)
{
    WriteBytes(dir.data("Save"),
               indexWith({{1, {sj(QStringLiteral("１月分　東京グループ")), "26/01/20 10:15", "01/27", "INUSE"}},
                          {2, {sj(QStringLiteral("２月分")), "26/02/18 16:40", "02/27", "INUSE"}},
                          {5, {sj(QStringLiteral("予備")), "", "", ""}}}));
    Open();
    // The name typed next stays in the open editor, so the picture shows the dialog in the middle
    // of an entry.
    GoToSlot(3);
    Type(QStringLiteral("３月分　横浜"));
    QApplication::processEvents();
    const QString dirPath = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
    ASSERT_TRUE(QDir().mkpath(dirPath));
    EXPECT_TRUE(form->grab().save(dirPath + QStringLiteral("/saveform.png")));
    for (QAbstractButton* b :
         {static_cast<QAbstractButton*>(form->SaveBitBtn), static_cast<QAbstractButton*>(form->CancelBitBtn),
          static_cast<QAbstractButton*>(form->DeleteBitBtn)})
        EXPECT_LE(b->sizeHint().width(), b->width()) << b->objectName().toStdString();
    // Compares the text as drawn with the full text, headings in row 0 included; a difference
    // means that a column is too narrow.
    for (int r = 0; r <= kSlotCount; ++r)
        for (int c = 0; c < scInUse; ++c)
            EXPECT_EQ(form->SaveStrColGrid->DrawnText(c, r), form->SaveStrColGrid->DisplayText(c, r))
                << "col " << c << " row " << r;
}

// Only the name can be selected: a click on another column of a slot's row
// selects that slot's name.
TEST_F(SaveFormTest, ClickOnASlotsDateSelectsItsName)
{
    Open();
    const QRect cell = form->SaveStrColGrid->cellRect(scSavedAt, 4);
    // An empty rectangle would mean the cell is not on view, and the click below would hit
    // something else.
    ASSERT_FALSE(cell.isEmpty());
    // cellRect gives viewport coordinates, so the click goes to the viewport and not to the grid
    // widget around it.
    QTest::mouseClick(form->SaveStrColGrid->viewport(), Qt::LeftButton, {}, cell.center());
    QApplication::processEvents();
    EXPECT_EQ(list().Row(), 4);
    EXPECT_EQ(list().Col(), scName);
    // Typing proves where the editor really is: the X must land in the name, and the clicked date
    // cell must stay empty.
    Type(QStringLiteral("X"));
    key(Qt::Key_Return);
    EXPECT_EQ(list().Cell(scName, 4), "X");
    EXPECT_EQ(list().Cell(scSavedAt, 4), "");
}
