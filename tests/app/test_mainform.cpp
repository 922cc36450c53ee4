// The program's first working slice, driven through its real windows: the
// main window, the extraction dialog, the input assistant and the group editor.
#include "app/application.h"
#include "app/mainform.h"
#include "bank/floppyform.h"
#include "controls/buttons.h"
#include "controls/editex.h"
#include "controls/labelex.h"
#include "controls/spinedit.h"
#include "controls/strcolgridview.h"
#include "foundation/datafile.h"
#include "foundation/settings.h"
#include "foundation/sjis.h"
#include "masters/files/masterfiles.h"
#include "masters/groupform.h"
#include "platform/keyboard.h"
#include "platform/messages.h"
#include "platform/screen.h"
#include "apptest.h"
#include "modalscript.h"
#include "testdir.h"
#include "typetext.h"
#include "platform/clock.h"
#include "workspace/inputform.h"
#include "workspace/selectform.h"

#include <QAction>
#include <QApplication>
#include <QProcess>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>
#include <functional>
#include <gtest/gtest.h>

using namespace kelbrin;
using kelbrin::test::ProgramDir;
using kelbrin::test::ReadBytes;
using kelbrin::testing::distinctCustomer;
using kelbrin::testing::focused;
using kelbrin::testing::focusInto;
using kelbrin::testing::ModalScript;
using kelbrin::testing::sampleCompany;
using kelbrin::testing::savePicture;
using kelbrin::testing::sj;

namespace {

// The clock of these tests: Saturday 15 March 1997, 9:05.
QDateTime testNow() { return QDateTime(QDate(1997, 3, 15), QTime(9, 5)); }

// One tick of a timer, as its timer event delivers it.
void tick(QTimer* timer)
{
    QTimerEvent e(timer->timerId());
    QCoreApplication::sendEvent(timer, &e);
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const CompanyMaster company = sampleCompany();
        SaveCompanyMaster(dir.data("Regist"), company);
        customers = {distinctCustomer("A1", "1000", {3}), distinctCustomer("A2", "500", {1}),
                     distinctCustomer("A3", "", {3}, QStringLiteral("当座")), distinctCustomer("A4", "0", {3}),
                     distinctCustomer("A5", "2500", {3, 10})};
        SaveCustomerMaster(dir.data("Custom"), customers);
        GroupTable names;
        names[2] = sj(QStringLiteral("毎月25日"));
        SaveGroupTable(dir.data("Group"), names);
        start();
    }
    // Creates and shows the program's windows.
    void start()
    {
        windows = CreateProgramWindows();
        QObject::connect(main(), &TMainForm::Closed, [this] { closed = true; });
        main()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main()));
    }
    // Ends the program's windows and starts them again; the files stay.
    void restart()
    {
        windows.reset();
        start();
        messages.clear();
    }
    void TearDown() override
    {
        if (windows && windows->input)
            windows->input->hide();
        windows.reset();
    }

    TMainForm* main() const { return windows->main.get(); }
    TStrColGridView* grid() const { return main()->DataStrColGrid; }
    TStrColGrid& data() const { return main()->DataSet.DataStrColGrid; }
    std::string total(int col) const { return main()->DataSet.TotalStrColGrid.Cell(col, 1); }

    // Extracts group n (0 = all) through the dialog.
    void extract(int n)
    {
        ModalScript dialog([n](QWidget* w) {
            auto* form = qobject_cast<TSelectForm*>(w);
            ASSERT_NE(form, nullptr);
            // A click on the radio button's circle.
            auto* rb = form->findChild<QRadioButton*>(QStringLiteral("RadioButton%1").arg(n));
            ASSERT_NE(rb, nullptr);
            QTest::mouseClick(rb, Qt::LeftButton, {}, QPoint(rb->height() / 2, rb->height() / 2));
            ASSERT_TRUE(rb->isChecked());
            QTest::mouseClick(form->StartBitBtn, Qt::LeftButton);
        });
        QTest::mouseClick(main()->SelectBitBtn, Qt::LeftButton);
    }

    // Puts the focus into the detail grid's amount cell of the row, as a
    // click does; the in-place editor then has it.
    QWidget* focusAmount(int row)
    {
        EXPECT_TRUE(focusInto(grid()));
        clickCell(5, row);
        EXPECT_EQ(data().Row(), row);
        EXPECT_TRUE(grid()->EditorVisible());
        QWidget* w = focused();
        EXPECT_EQ(w, grid()->editor());
        return w;
    }

    // The close question as the user meets it: the exit button, answered No.
    void expectCloseQuestion(const char* what)
    {
        closed = false;
        messages.clear();
        messages.queueAnswer(false);
        QTest::mouseClick(main()->ExitBitBtn, Qt::LeftButton);
        ASSERT_EQ(messages.count(), 1u) << what;
        EXPECT_EQ(messages.last().lines(),
                  QStringList({QStringLiteral("保存もフロッピー作成もせずに終了しようとしています。"),
                               QStringLiteral("このまま終了していいですか？")}))
            << what;
        EXPECT_TRUE(main()->isVisible()) << what;
        EXPECT_FALSE(closed) << what;
    }

    // The floppy command on a set that passes its check: the confirmation
    // opens and is closed without writing.
    void expectFloppyConfirmation()
    {
        ModalScript confirm([](QWidget* w) {
            auto* form = qobject_cast<TFloppyForm*>(w);
            ASSERT_NE(form, nullptr) << w->objectName().toStdString();
            QTest::mouseClick(form->StopBitBtn, Qt::LeftButton);
        });
        QTest::mouseClick(main()->FloppyBitBtn, Qt::LeftButton);
    }

    void clickCell(int col, int row)
    {
        const QRect r = grid()->cellRect(col, row);
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, r.center());
    }

    ScreenOverride screen{QSize(1024, 768)};
    ProgramDir dir;
    FixedClock clock{testNow()};
    ScriptedMessages messages;
    FakeKeyboard keyboard;
    std::vector<CustomerRecord> customers;
    std::unique_ptr<ProgramWindows> windows;
    bool closed = false; // the main window said the program ends
};

} // namespace

TEST_F(MainWindowTest, StartsEmptyWithItsCommandsAndLeavesTheKeyboardLocksAlone)
{
    EXPECT_EQ(main()->windowTitle(), QStringLiteral("Kelbrin"));
    EXPECT_EQ(main()->SelectBitBtn->text(), QStringLiteral("抽出(&N)…"));
    EXPECT_EQ(main()->ExitBitBtn->toolTip(), QStringLiteral("Kelbrinを終了します"));
    EXPECT_EQ(main()->findChild<QAction*>(QStringLiteral("KN1"))->text(), QStringLiteral("抽出(&N)..."));
    EXPECT_TRUE(main()->KanaMenu->isChecked());
    EXPECT_TRUE(keyboard.presses.empty());
    EXPECT_EQ(main()->NamePanel->text(), QString());
    EXPECT_EQ(main()->ChangePanel->text(), QString());
    EXPECT_EQ(main()->MonthSpinEdit->text(), QString());
    EXPECT_EQ(main()->DaySpinEdit->text(), QString());
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(dir.data("Group"))));
    EXPECT_EQ(messages.count(), 0u);
}

TEST_F(MainWindowTest, TheClockIsEmptyUntilItsFirstTickAndThenShowsTheTime)
{
    // Windows made afresh, with no event handled since: no tick can have come.
    windows.reset();
    windows = CreateProgramWindows();
    EXPECT_EQ(main()->TimePanel->text(), QString());
    EXPECT_TRUE(main()->MainTimer->isActive());
    EXPECT_EQ(main()->MainTimer->interval(), 1000);

    tick(main()->MainTimer);
    EXPECT_EQ(main()->TimePanel->text(), QStringLiteral("3月15日(土) 9:5"));
    clock.set(QDateTime(QDate(1997, 4, 5), QTime(23, 59)));
    tick(main()->MainTimer);
    EXPECT_EQ(main()->TimePanel->text(), QStringLiteral("4月5日(土) 23:59"));
}

TEST_F(MainWindowTest, ExtractingGroupThreeFillsTheSet)
{
    extract(3);
    EXPECT_EQ(main()->IraiCodeData->text(), QStringLiteral("1234567890"));
    EXPECT_EQ(main()->IraiNameData->text(), QStringLiteral("ｶ)ﾃｽﾄｼﾖｳｼﾞ"));
    EXPECT_EQ(main()->DaySpinEdit->text(), QStringLiteral("25"));
    EXPECT_EQ(main()->MonthSpinEdit->text(), QStringLiteral("3")); // the month of the test's clock

    // The whole company account row, hidden columns included.
    const std::vector<std::string> header = {sj(QStringLiteral("ﾐﾂﾋﾞｼ")),
                                             sj(QStringLiteral("ｼﾝｼﾞﾕｸ")),
                                             "0005",
                                             "123",
                                             sj(QStringLiteral("当座")),
                                             "7654321",
                                             "",
                                             "",
                                             "",
                                             "",
                                             "",
                                             "",
                                             "FD0001"};
    ASSERT_EQ(main()->DataSet.HeaderStrColGrid.ColCount(), int(header.size()));
    for (int c = 0; c < int(header.size()); ++c)
        EXPECT_EQ(main()->DataSet.HeaderStrColGrid.Cell(c, 1), header[size_t(c)]) << "header column " << c;

    // Every column of every row, from the customers of group #3 in master order.
    ASSERT_EQ(data().RowCount(), 5);
    const int members[] = {0, 2, 3, 4};
    const bool payable[] = {true, false, false, true};
    for (int r = 1; r <= 4; ++r) {
        const CustomerRecord& c = customers[size_t(members[r - 1])];
        const std::vector<std::string> row = {"#" + std::to_string(r),
                                              c.CustomNo,
                                              c.AccountName,
                                              c.Shubetsu,
                                              c.Account,
                                              c.Seikyuu,
                                              c.BankCode,
                                              c.ShitenCode,
                                              c.Bank,
                                              c.Shiten,
                                              sj(QStringLiteral("その他"))};
        for (int col = 0; col < 11; ++col)
            EXPECT_EQ(data().Cell(col, r), row[size_t(col)]) << "row " << r << " column " << col;
        // Every coloured column as the grid paints it.
        for (int col = 1; col <= 10; ++col)
            EXPECT_EQ(grid()->colorOf(data().CellBackColor(col, r)),
                      payable[r - 1] ? QColor(Qt::white) : QColor(Qt::cyan))
                << "row " << r << " column " << col;
    }
    EXPECT_EQ(total(0), "2");
    EXPECT_EQ(total(1), "3500");
    EXPECT_EQ(main()->TotalStrColGrid->DisplayText(1, 1), QStringLiteral("3,500"));
    EXPECT_EQ(grid()->DisplayText(5, 4), QStringLiteral("2,500"));
    EXPECT_EQ(main()->NamePanel->text(), QStringLiteral("抽出データ"));
    EXPECT_EQ(main()->ChangePanel->text(), QStringLiteral("変更"));
    EXPECT_EQ(data().Col(), 5);
    savePicture(main(), "mainform_extracted.png");
    // The day offered is written back.
    EXPECT_EQ(ReadInt("SELECT", "Date", 0), 25);
}

TEST_F(MainWindowTest, ExtractionAsksFirstWhenTheSetIsUnsaved)
{
    extract(0);
    ASSERT_EQ(data().RowCount(), 6);
    messages.queueAnswer(false);
    QTest::mouseClick(main()->SelectBitBtn, Qt::LeftButton);
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().lines(),
              QStringList({QStringLiteral("データが変更されていますが、保存もフロッピー作成もしていません。"),
                           QStringLiteral("このまま続けてもいいですか？")}));
    EXPECT_EQ(data().RowCount(), 6);

    // The dialog shows the group names and writes its day back, also on No.
    messages.queueAnswer(true);
    {
        ModalScript dialog([](QWidget* w) {
            auto* form = qobject_cast<TSelectForm*>(w);
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(form->GroupStrColGrid->DisplayText(1, 3), QStringLiteral("毎月25日"));
            EXPECT_EQ(form->RadioButtons[3]->property("tag").toInt(), 12);
            EXPECT_EQ(form->MonthSpinEdit->text(), QStringLiteral("3"));
            savePicture(form, "selectform.png");
            ASSERT_TRUE(focusInto(form->DaySpinEdit));
            QTest::keyClicks(focused(), "10");
            QTest::mouseClick(form->StopBitBtn, Qt::LeftButton);
        });
        QTest::mouseClick(main()->SelectBitBtn, Qt::LeftButton);
    }
    EXPECT_EQ(ReadInt("SELECT", "Date", 0), 10);
    EXPECT_EQ(data().RowCount(), 6);
}

TEST_F(MainWindowTest, TypingAnAmountWithCommasUpdatesRowAndTotals)
{
    extract(3);
    QWidget* field = focusAmount(2);
    ASSERT_NE(field, nullptr);
    QTest::keyClicks(field, "1,500");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(data().Row(), 3);
    EXPECT_EQ(data().Cell(5, 2), "1500");
    EXPECT_EQ(grid()->DisplayText(5, 2), QStringLiteral("1,500"));
    EXPECT_EQ(data().GetCellColor(2, 2), clWindow);
    EXPECT_EQ(total(0), "3");
    EXPECT_EQ(total(1), "5000");

    // A click on another column does not move the selection.
    clickCell(2, 4);
    EXPECT_EQ(data().Row(), 3);
    EXPECT_EQ(data().Col(), 5);
}

TEST_F(MainWindowTest, AnAmountTakesAtMostTenDigits)
{
    extract(3);
    QWidget* field = focusAmount(2);
    ASSERT_NE(field, nullptr);
    QTest::keyClicks(field, "123456789012345678901234567890");
    EXPECT_EQ(grid()->EditorText(), QStringLiteral("1234567890"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(data().Cell(5, 2), "1234567890");
    EXPECT_EQ(grid()->DisplayText(5, 2), QStringLiteral("1,234,567,890"));
    EXPECT_EQ(total(0), "3");
    EXPECT_EQ(total(1), "1234571390");
}

TEST_F(MainWindowTest, EnterOnTheLastRowCommitsWithoutMoving)
{
    extract(3);
    QWidget* field = focusAmount(4);
    ASSERT_NE(field, nullptr);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(data().EditorMode());
    EXPECT_EQ(total(1), "3500");

    // A click on the cell shows the editor again.
    clickCell(5, 4);
    ASSERT_TRUE(grid()->EditorVisible());
    field = focused();
    ASSERT_EQ(field, grid()->editor());
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, "4000");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(data().Row(), 4);
    EXPECT_EQ(total(1), "5000");
    EXPECT_FALSE(data().EditorMode());
}

TEST_F(MainWindowTest, TheAssistantFollowsTheGridAndTypesIntoIt)
{
    extract(3);
    TInputForm* input = windows->input.get();
    EXPECT_EQ(input->DataNoLabel->text(), QStringLiteral("#1"));
    QTest::mouseClick(main()->InputBitBtn, Qt::LeftButton);
    ASSERT_TRUE(input->isVisible());
    EXPECT_EQ(main()->InputBitBtn->text(), QStringLiteral("閉じる"));
    EXPECT_FALSE(input->FirstBitBtn->isEnabled());
    EXPECT_FALSE(input->PriorBitBtn->isEnabled());
    EXPECT_TRUE(input->NextBitBtn->isEnabled());
    savePicture(input, "inputform.png");

    QTest::mouseClick(input->NextBitBtn, Qt::LeftButton);
    QTest::mouseClick(input->NextBitBtn, Qt::LeftButton);
    EXPECT_EQ(data().Row(), 3);
    EXPECT_EQ(input->DataNoLabel->text(), QStringLiteral("#3"));
    EXPECT_EQ(input->CustomNoLabel->text(), QStringLiteral("A4"));

    // Every keystroke shows in the grid at once; Enter moves both on.
    ASSERT_TRUE(focusInto(input->SeikyuuEdit));
    QWidget* amount = focused();
    QTest::keyClick(amount, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(amount, "5000");
    EXPECT_EQ(grid()->EditorText(), QStringLiteral("5000"));
    QTest::keyClick(amount, Qt::Key_Return);
    EXPECT_EQ(data().Row(), 4);
    EXPECT_EQ(input->DataNoLabel->text(), QStringLiteral("#4"));
    EXPECT_EQ(data().GetCellColor(2, 3), clWindow);
    EXPECT_EQ(total(1), "8500");
    EXPECT_FALSE(input->NextBitBtn->isEnabled());
    EXPECT_FALSE(input->LastBitBtn->isEnabled());

    // Arrows walk the rows and stop at the ends.
    QTest::keyClick(amount, Qt::Key_Down);
    EXPECT_EQ(data().Row(), 4);
    QTest::keyClick(amount, Qt::Key_Up);
    EXPECT_EQ(data().Row(), 3);
    QTest::mouseClick(input->FirstBitBtn, Qt::LeftButton);
    EXPECT_EQ(data().Row(), 1);
    QTest::keyClick(amount, Qt::Key_Up);
    EXPECT_EQ(data().Row(), 1);

    // On the last row Enter commits, keeps the row and hides the grid's editor.
    QTest::mouseClick(input->LastBitBtn, Qt::LeftButton);
    EXPECT_EQ(focused(), amount);
    QTest::keyClick(amount, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(amount, "100");
    QTest::keyClick(amount, Qt::Key_Return);
    EXPECT_EQ(data().Row(), 4);
    EXPECT_EQ(total(1), "6100");
    EXPECT_FALSE(grid()->EditorVisible());

    // Selecting in the grid shows the row in the assistant.
    clickCell(5, 2);
    EXPECT_EQ(input->DataNoLabel->text(), QStringLiteral("#2"));

    QTest::mouseClick(main()->InputBitBtn, Qt::LeftButton);
    EXPECT_FALSE(input->isVisible());
    EXPECT_EQ(main()->InputBitBtn->text(), QStringLiteral("入力(&I)…"));
}

TEST_F(MainWindowTest, ClosingWithUnsavedChangesAsks)
{
    extract(3);
    bool closed = false;
    QObject::connect(main(), &TMainForm::Closed, [&] { closed = true; });
    messages.queueAnswer(false);
    main()->close();
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().kind, MessageKind::Question);
    EXPECT_EQ(messages.last().lines(),
              QStringList({QStringLiteral("保存もフロッピー作成もせずに終了しようとしています。"),
                           QStringLiteral("このまま終了していいですか？")}));
    EXPECT_TRUE(main()->isVisible());
    EXPECT_FALSE(closed);
    EXPECT_EQ(data().RowCount(), 5);

    messages.queueAnswer(true);
    QTest::mouseClick(main()->ExitBitBtn, Qt::LeftButton);
    EXPECT_FALSE(main()->isVisible());
    EXPECT_TRUE(closed);
    EXPECT_FALSE(keyboard.kanaLock);
}

TEST_F(MainWindowTest, ClosingWithoutChangesAsksNothing)
{
    main()->close();
    EXPECT_EQ(messages.count(), 0u);
    EXPECT_FALSE(main()->isVisible());
}

// An amount typed and not yet left is a change: closing and extracting ask
// first, and the amount is committed as leaving its cell would (commas
// removed, colour, totals, "変更").
TEST_F(MainWindowTest, AnAmountTypedAndNotLeftCountsAsUnsaved)
{
    enum Where { Grid, Assistant };
    enum Command { Close, Extract };
    struct Case {
        const char* name;
        Where where;
        Command command;
    } const cases[] = {
        {"grid, then close", Grid, Close},
        {"grid, then extract", Grid, Extract},
        {"assistant, then close", Assistant, Close},
        {"assistant, then extract", Assistant, Extract},
    };
    for (const Case& c : cases) {
        restart();
        QWidget* field = nullptr;
        if (c.where == Grid) {
            field = focusAmount(1);
        } else {
            QTest::mouseClick(main()->InputBitBtn, Qt::LeftButton);
            ASSERT_TRUE(focusInto(windows->input->SeikyuuEdit)) << c.name;
            field = focused();
        }
        ASSERT_NE(field, nullptr) << c.name;
        QTest::keyClicks(field, "1,500");
        ASSERT_EQ(data().Cell(5, 1), "1,500") << c.name;
        EXPECT_FALSE(main()->DataSet.HeaderChanged) << c.name; // the amount is the only change

        if (c.command == Close) {
            expectCloseQuestion(c.name);
        } else {
            messages.clear();
            messages.queueAnswer(false);
            {
                // No answers the question: the dialog must not open.
                ModalScript guard(
                    [&](QWidget* w) {
                        ADD_FAILURE() << c.name << ": the extraction dialog opened";
                        ModalScript::forceClose(w);
                    },
                    10000, false);
                QTest::mouseClick(main()->SelectBitBtn, Qt::LeftButton);
            }
            ASSERT_EQ(messages.count(), 1u) << c.name;
            EXPECT_EQ(messages.last().lines(),
                      QStringList({QStringLiteral("データが変更されていますが、保存もフロッピー作成もしていません。"),
                                   QStringLiteral("このまま続けてもいいですか？")}))
                << c.name;
        }
        EXPECT_EQ(data().Cell(5, 1), "1500") << c.name;
        EXPECT_EQ(data().EnteredText, "1500") << c.name;
        EXPECT_EQ(total(0), "1") << c.name;
        EXPECT_EQ(total(1), "1500") << c.name;
        EXPECT_EQ(grid()->colorOf(data().CellBackColor(2, 1)), QColor(Qt::white)) << c.name;
        EXPECT_EQ(main()->ChangePanel->text(), QStringLiteral("変更")) << c.name;
        EXPECT_EQ(windows->input->SeikyuuEdit->text(), QStringLiteral("1500")) << c.name;
    }
}

// The month and the day belong to the header: changing only them makes the
// set unsaved, and closing asks.
TEST_F(MainWindowTest, ChangingOnlyTheMonthOrTheDayCountsAsAChange)
{
    struct Case {
        const char* name;
        bool month;
        const char* typed;    // typed into the focused field, or
        Qt::Key key;          // a key pressed there
        const char* expected; // the field's text afterwards
    } const cases[] = {
        {"month typed", true, "4", Qt::Key_unknown, "4"},
        {"day typed", false, "10", Qt::Key_unknown, "10"},
        {"month stepped up", true, "", Qt::Key_Up, "1"},
    };
    for (const Case& c : cases) {
        restart();
        TSpinEdit* field = c.month ? main()->MonthSpinEdit : main()->DaySpinEdit;
        ASSERT_TRUE(focusInto(field)) << c.name;
        if (*c.typed)
            QTest::keyClicks(focused(), c.typed);
        else
            QTest::keyClick(focused(), c.key);
        EXPECT_EQ(field->text(), QString::fromLatin1(c.expected)) << c.name;
        EXPECT_EQ(main()->ChangePanel->text(), QStringLiteral("変更")) << c.name;
        EXPECT_TRUE(main()->DataSet.HeaderChanged) << c.name;
        EXPECT_FALSE(main()->DataSet.DetailsChanged) << c.name; // the header is the only change
        expectCloseQuestion(c.name);
    }
}

// A customer master whose third record is longer than the record reader
// takes: the extraction stops with an error, and what is on display is
// still consistent.
// The floppy command first checks the set. A row that lacks a value (here row
// 35 of 40, without its account number and with no amount) is brought to the
// top of the grid and selected, and the user is told in an error box; a set
// without gaps goes on to the writing of the file.
TEST_F(MainWindowTest, FloppyReportsTheFirstGapAndShowsTheRowThatLacksAValue)
{
    std::vector<CustomerRecord> forty;
    for (int i = 1; i <= 40; ++i) {
        const std::string no = "A" + std::to_string(i);
        forty.push_back(distinctCustomer(no.c_str(), i == 35 ? "0" : "100", {}));
    }
    forty[34].Account.clear();
    SaveCustomerMaster(dir.data("Custom"), forty);
    extract(0);
    ASSERT_EQ(data().RowCount(), 41);
    ASSERT_EQ(data().Row(), 1);
    ASSERT_EQ(grid()->TopRow(), 1);

    messages.clear();
    QTest::mouseClick(main()->FloppyBitBtn, Qt::LeftButton);
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().kind, MessageKind::Error);
    EXPECT_EQ(messages.last().text, QStringLiteral("ご請求先データに入力されていない箇所があります"));
    EXPECT_EQ(data().Row(), 35);
    // As far up as the grid can scroll: row 35 at the top, or the last rows
    // filling the grid.
    const int lastTop = std::max(1, data().RowCount() - grid()->VisibleRowCount());
    EXPECT_EQ(grid()->TopRow(), std::min(35, lastTop));
    EXPECT_GE(35, grid()->TopRow());
    EXPECT_LT(35, grid()->TopRow() + grid()->VisibleRowCount());

    // The row gets its account number: the set passes and the command goes on.
    forty[34].Account = "1234567";
    SaveCustomerMaster(dir.data("Custom"), forty);
    main()->DataSet.HeaderChanged = main()->DataSet.DetailsChanged = false; // no question before extracting
    extract(0);
    messages.clear();
    expectFloppyConfirmation();
    EXPECT_EQ(messages.count(), 0u);
}

// An amount typed and not yet left counts before the check: the only payable
// amount of a set, typed into the focused cell, lets the set pass.
TEST_F(MainWindowTest, FloppyCountsTheAmountBeingTyped)
{
    std::vector<CustomerRecord> one = {distinctCustomer("A1", "", {})};
    SaveCustomerMaster(dir.data("Custom"), one);
    extract(0);
    messages.clear();
    QTest::mouseClick(main()->FloppyBitBtn, Qt::LeftButton);
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().text, QStringLiteral("口座振替するデータがありません"));

    QTest::keyClicks(focusAmount(1), "1,500");
    messages.clear();
    expectFloppyConfirmation();
    EXPECT_EQ(messages.count(), 0u);
    EXPECT_EQ(data().Cell(5, 1), "1500");
    EXPECT_EQ(total(0), "1");
    EXPECT_EQ(total(1), "1500");
}

TEST_F(MainWindowTest, AFailedExtractionStillUpdatesTotalsAndTheAssistant)
{
    extract(3);
    clickCell(5, 3);
    ASSERT_EQ(windows->input->DataNoLabel->text(), QStringLiteral("#3"));

    std::string bytes;
    AppendRecord(bytes, distinctCustomer("B1", "700", {}).ToFields());
    AppendRecord(bytes, distinctCustomer("B2", "0", {}).ToFields());
    AppendRecord(bytes, {std::string(2000, 'x')});
    AppendRecord(bytes, distinctCustomer("B4", "900", {}).ToFields());
    kelbrin::test::WriteBytes(dir.data("Custom"), bytes);

    // What the user sees while the error is reported.
    struct Seen {
        std::string count, amount, entered, current;
        QString assistantNo, assistantAmount;
    } seen;
    messages.onShow = [&](const ScriptedMessages::Shown& shown) {
        if (shown.kind != MessageKind::Error)
            return;
        seen = {total(0),
                total(1),
                data().EnteredText,
                data().Cell(5, data().Row()),
                windows->input->DataNoLabel->text(),
                windows->input->SeikyuuEdit->text()};
    };
    messages.clear();
    messages.queueAnswer(true); // go on although the set is unsaved
    extract(0);
    messages.onShow = nullptr;
    ASSERT_EQ(messages.count(MessageKind::Error), 1u);
    EXPECT_EQ(seen.count, "1");
    EXPECT_EQ(seen.amount, "700");
    EXPECT_EQ(seen.entered, seen.current);
    EXPECT_EQ(seen.assistantNo, QStringLiteral("#1"));
    EXPECT_EQ(seen.assistantAmount, QStringLiteral("700"));

    // The two rows read are on display, and everything describes them.
    ASSERT_EQ(data().RowCount(), 3);
    EXPECT_EQ(data().Cell(1, 1), "B1");
    EXPECT_EQ(data().Cell(1, 2), "B2");
    EXPECT_EQ(total(0), "1");
    EXPECT_EQ(total(1), "700");
    EXPECT_EQ(data().Col(), 5);
    EXPECT_EQ(data().EnteredText, data().Cell(5, data().Row()));
    TInputForm* input = windows->input.get();
    EXPECT_EQ(input->DataNoLabel->text(), QString::fromStdString(data().Cell(0, data().Row())));
    EXPECT_EQ(input->CustomNoLabel->text(), QString::fromStdString(data().Cell(1, data().Row())));
    EXPECT_EQ(input->SeikyuuEdit->text(), QString::fromStdString(data().Cell(5, data().Row())));

    // Typing in the assistant writes into the row it shows.
    QTest::mouseClick(main()->InputBitBtn, Qt::LeftButton);
    ASSERT_TRUE(focusInto(input->SeikyuuEdit));
    QTest::keyClicks(focused(), "55");
    EXPECT_EQ(data().Cell(5, data().Row()), input->SeikyuuEdit->text().toStdString());
}

// Month and day typed into the extraction dialog and confirmed without
// leaving the field reach the main window within their limits.
TEST_F(MainWindowTest, MonthAndDayReachTheMainWindowWithinTheirLimits)
{
    struct Case {
        bool month;
        const char* typed;
        bool altY; // Alt+Y instead of Enter
        const char* expected;
    } const cases[] = {
        {false, "45", false, "31"}, {false, "45", true, "31"}, {true, "13", false, "12"}, {true, "13", true, "12"},
        {false, "0", false, "1"},   {false, "-5", true, "1"},  {true, "0", false, "1"},   {false, "7", false, "7"},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.month ? "month " : "day ") + c.typed + (c.altY ? " Alt+Y" : " Enter");
        messages.clear();
        if (main()->DataSet.IsUnsaved())
            messages.queueAnswer(true); // go on although the set is unsaved
        {
            ModalScript dialog([&](QWidget* w) {
                auto* form = qobject_cast<TSelectForm*>(w);
                ASSERT_NE(form, nullptr);
                TSpinEdit* field = c.month ? form->MonthSpinEdit : form->DaySpinEdit;
                ASSERT_TRUE(focusInto(field)) << name;
                // Getting the focus selected the whole text: typing replaces it.
                QTest::keyClicks(focused(), c.typed);
                ASSERT_EQ(field->text(), QString::fromLatin1(c.typed)) << name;
                if (c.altY)
                    QTest::keyClick(focused(), Qt::Key_Y, Qt::AltModifier);
                else
                    QTest::keyClick(focused(), Qt::Key_Return);
            });
            QTest::mouseClick(main()->SelectBitBtn, Qt::LeftButton);
        }
        TSpinEdit* shown = c.month ? main()->MonthSpinEdit : main()->DaySpinEdit;
        EXPECT_EQ(shown->text(), QString::fromLatin1(c.expected)) << name;
        EXPECT_EQ(main()->NamePanel->text(), QStringLiteral("抽出データ")) << name;
        if (!c.month) {
            EXPECT_EQ(ReadInt("SELECT", "Date", 0), QString::fromLatin1(c.expected).toInt()) << name;
        }
    }
}

TEST_F(MainWindowTest, GroupEditorRegistersAndAsksBeforeDroppingChanges)
{
    TGroupForm* group = windows->group.get();
    auto typeName = [](TGroupForm* form, int row, const QString& name) {
        TStrColGridView* g = form->GroupStrColGrid;
        ASSERT_TRUE(focusInto(g));
        const QRect r = g->cellRect(1, row);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
        QWidget* editor = focused();
        ASSERT_EQ(editor, g->editor());
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        kelbrin::testing::typeText(editor, name);
        QTest::keyClick(editor, Qt::Key_Return);
    };

    messages.queueAnswer(true);
    {
        ModalScript dialog([&](QWidget* w) {
            ASSERT_EQ(w, group);
            EXPECT_FALSE(group->RegistBitBtn->isEnabled());
            typeName(group, 1, QStringLiteral("東京"));
            EXPECT_EQ(group->GroupStrColGrid->model().Row(), 2);
            EXPECT_TRUE(group->RegistBitBtn->isEnabled());
            savePicture(group, "groupform.png");
            QTest::mouseClick(group->RegistBitBtn, Qt::LeftButton);
        });
        QTest::mouseClick(main()->GroupBitBtn, Qt::LeftButton);
    }
    EXPECT_FALSE(group->isVisible());
    EXPECT_EQ(messages.last().text, QStringLiteral("グループ名を登録します。いいですか？"));
    EXPECT_EQ(LoadGroupTable(dir.data("Group"))[0], sj(QStringLiteral("東京")));
    EXPECT_EQ(ParseRecords(ReadBytes(dir.data("Group"))).size(), 10u);
    EXPECT_EQ(group->GroupName(1), sj(QStringLiteral("東京")));

    // Enter on #10 wraps to #1; closing with a change asks, and No drops it.
    messages.clear();
    messages.queueAnswer(false);
    {
        ModalScript dialog([&](QWidget*) {
            typeName(group, 10, QStringLiteral("大阪"));
            EXPECT_EQ(group->GroupStrColGrid->model().Row(), 1);
            group->close();
        });
        QTest::mouseClick(main()->GroupBitBtn, Qt::LeftButton);
    }
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().lines(), QStringList({QStringLiteral("グループ名を登録せずに終了しようとしています。"),
                                                    QStringLiteral("登録しますか？")}));
    EXPECT_EQ(group->GroupName(10), "");
    EXPECT_EQ(LoadGroupTable(dir.data("Group"))[9], "");
}

TEST_F(MainWindowTest, KanaOptionAndAssistantPlaceSurviveARestart)
{
    EXPECT_EQ(windows->input->pos(), QPoint(0, 0));
    main()->KanaMenu->trigger();
    EXPECT_FALSE(KanaMode);
    windows->input->move(120, 80);
    windows.reset();
    EXPECT_EQ(ReadInt("OPTION", "Kana", 5), 0);
    EXPECT_FALSE(ImeControlActive);

    windows = CreateProgramWindows();
    EXPECT_FALSE(main()->KanaMenu->isChecked());
    EXPECT_EQ(windows->input->pos(), QPoint(120, 80));
}

TEST_F(MainWindowTest, AboutBoxShowsTheVersion)
{
    {
        ModalScript box([](QWidget* w) {
            EXPECT_EQ(w->windowTitle(), QStringLiteral("バージョン情報"));
            auto* version = w->findChild<TLabelEx*>(QStringLiteral("Version"));
            ASSERT_NE(version, nullptr);
            EXPECT_EQ(version->text(), QStringLiteral("ﾊﾞｰｼﾞｮﾝ 1.2 (32ﾋﾞｯﾄ)"));
            savePicture(w, "aboutbox.png");
            QWidget* button = focused();
            ASSERT_NE(button, nullptr);
            ASSERT_EQ(button->window(), w); // Enter must not go to the main window
            QTest::keyClick(button, Qt::Key_Return);
        });
        main()->VersionMenu->trigger();
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The real program in a folder of its own, started for a measurement: it
// creates its group file, shows its window, ends at once and normally, and
// writes its settings at the end. No message box comes up.
TEST(TovaneProgram, StartsAndCreatesTheGroupFileBesideItself)
{
    ProgramDir dir;
    const QString exe = QString::fromStdString(dir.path("Tovane"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TOVANE_BINARY), exe));
    const kelbrin::testing::ProbeRun run = kelbrin::testing::runProbe(exe);
    EXPECT_EQ(run.exitCode, 0);
    QStringList said;
    for (const QString& line : run.lines)
        if (line == QStringLiteral("shown") || line.startsWith(QStringLiteral("message: ")))
            said << line;
    EXPECT_EQ(said, QStringList({QStringLiteral("shown")}));
    const QString group = QString::fromStdString(dir.data("Group"));
    EXPECT_TRUE(QFileInfo::exists(group));
    EXPECT_EQ(QFileInfo(group).size(), 0);
    const std::string ini = ReadBytes(dir.path("Tovane.ini"));
    EXPECT_NE(ini.find("Kana=1"), std::string::npos) << ini;
    EXPECT_NE(ini.find("[INPUTPOSITION]"), std::string::npos) << ini;
}
