// The program's first working slice, driven through its real windows: the
// main window, the extraction dialog, the input assistant and the group editor.
#include "app/application.h"
#include "app/mainform.h"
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
#include "testdir.h"
#include "typetext.h"
#include "workspace/inputform.h"
#include "workspace/selectform.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace kelbrin;
using kelbrin::test::ProgramDir;
using kelbrin::test::ReadBytes;

namespace {

std::string sj(const QString& s) { return sjis::fromUnicode(s); }

// Runs f on the modal window as soon as it is open.
void whenModal(std::function<void(QWidget*)> f)
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, f] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            f(w);
        }
    });
    timer->start();
}

void savePicture(QWidget* w, const char* name)
{
    w->grab().save(QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(name));
}

CustomerRecord customer(const char* no, const char* amount, std::initializer_list<int> groups)
{
    CustomerRecord r;
    r.CustomNo = no;
    r.AccountName = sj(QStringLiteral("ﾔﾏﾀﾞ ﾀﾛｳ"));
    r.Shubetsu = sj(QStringLiteral("普通"));
    r.Account = "1234567";
    r.Seikyuu = amount;
    r.Bank = sj(QStringLiteral("ﾐｽﾞﾎ"));
    r.BankCode = "0001";
    r.Shiten = sj(QStringLiteral("ﾎﾝﾃﾝ"));
    r.ShitenCode = "001";
    for (int g : groups)
        r.SetMember(g, true);
    return r;
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CompanyMaster company;
        company[0].IraiCode = "1234567890";
        company[0].IraiName = sj(QStringLiteral("ｶ)ﾃｽﾄｼｮｳｼﾞ"));
        company[0].Bank = sj(QStringLiteral("ﾐﾂﾋﾞｼ"));
        company[0].Shiten = sj(QStringLiteral("ｼﾝｼﾞｭｸ"));
        company[0].Shubetsu = sj(QStringLiteral("当座"));
        company[0].Account = "7654321";
        company[0].FileName = "FD0001";
        company[0].BankCode = "0005";
        company[0].ShitenCode = "123";
        SaveCompanyMaster(dir.data("Regist"), company);
        SaveCustomerMaster(dir.data("Custom"),
                           {customer("A1", "1000", {3}), customer("A2", "500", {1}), customer("A3", "", {3}),
                            customer("A4", "0", {3}), customer("A5", "2500", {3, 10})});
        GroupTable names;
        names[2] = sj(QStringLiteral("毎月25日"));
        SaveGroupTable(dir.data("Group"), names);
        windows = CreateProgramWindows();
        main()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main()));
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
        whenModal([n](QWidget* w) {
            auto* form = qobject_cast<TSelectForm*>(w);
            ASSERT_NE(form, nullptr);
            form->findChild<QRadioButton*>(QStringLiteral("RadioButton%1").arg(n))->setChecked(true);
            QTest::mouseClick(form->StartBitBtn, Qt::LeftButton);
        });
        QTest::mouseClick(main()->SelectBitBtn, Qt::LeftButton);
    }

    void clickCell(int col, int row)
    {
        const QRect r = grid()->cellRect(col, row);
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, r.center());
    }

    ScreenOverride screen{QSize(1024, 768)};
    ProgramDir dir;
    ScriptedMessages messages;
    FakeKeyboard keyboard;
    std::unique_ptr<ProgramWindows> windows;
};

} // namespace

TEST_F(MainWindowTest, StartsEmptyWithItsCommandsAndCapsLockOn)
{
    EXPECT_EQ(main()->windowTitle(), QStringLiteral("Kelbrin"));
    EXPECT_EQ(main()->SelectBitBtn->text(), QStringLiteral("抽出(&N)…"));
    EXPECT_EQ(main()->ExitBitBtn->toolTip(), QStringLiteral("Kelbrinを終了します"));
    EXPECT_EQ(main()->findChild<QAction*>(QStringLiteral("KN1"))->text(), QStringLiteral("抽出(&N)..."));
    EXPECT_TRUE(main()->KanaMenu->isChecked());
    EXPECT_TRUE(keyboard.capsLock);
    EXPECT_EQ(main()->NamePanel->text(), QString());
    EXPECT_EQ(main()->ChangePanel->text(), QString());
    EXPECT_EQ(main()->MonthSpinEdit->text(), QString());
    EXPECT_EQ(main()->TimePanel->text(), QString());
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(dir.data("Group"))));
    // The clock starts a second after start.
    QTRY_VERIFY_WITH_TIMEOUT(!main()->TimePanel->text().isEmpty(), 3000);
    EXPECT_TRUE(main()->TimePanel->text().contains(QStringLiteral("月")));
}

TEST_F(MainWindowTest, CommandsOfLaterWorkSayTheyAreNotAvailable)
{
    for (TColorBitBtn* b : {main()->OpenBitBtn, main()->SaveBitBtn, main()->PrintBitBtn, main()->FloppyBitBtn,
                            main()->AnswerBitBtn, main()->RegistBitBtn, main()->CustomerBitBtn}) {
        messages.clear();
        QTest::mouseClick(b, Qt::LeftButton);
        ASSERT_EQ(messages.count(), 1u) << b->objectName().toStdString();
        EXPECT_EQ(messages.last().kind, MessageKind::Information);
    }
}

TEST_F(MainWindowTest, ExtractingGroupThreeFillsTheSet)
{
    extract(3);
    EXPECT_EQ(main()->IraiCodeData->text(), QStringLiteral("1234567890"));
    EXPECT_EQ(main()->IraiNameData->text(), QStringLiteral("ｶ)ﾃｽﾄｼｮｳｼﾞ"));
    EXPECT_EQ(main()->DaySpinEdit->text(), QStringLiteral("25"));
    EXPECT_EQ(main()->MonthSpinEdit->text(), QString::number(QDate::currentDate().month()));
    ASSERT_EQ(data().RowCount(), 5);
    const char* numbers[] = {"A1", "A3", "A4", "A5"};
    const bool payable[] = {true, false, false, true};
    for (int r = 1; r <= 4; ++r) {
        EXPECT_EQ(data().Cell(0, r), "#" + std::to_string(r));
        EXPECT_EQ(data().Cell(1, r), numbers[r - 1]);
        EXPECT_EQ(grid()->colorOf(data().GetCellColor(2, r)), payable[r - 1] ? QColor(Qt::white) : QColor(Qt::cyan));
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
    whenModal([](QWidget* w) {
        auto* form = qobject_cast<TSelectForm*>(w);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->GroupStrColGrid->DisplayText(1, 3), QStringLiteral("毎月25日"));
        EXPECT_EQ(form->RadioButtons[3]->property("tag").toInt(), 12);
        savePicture(form, "selectform.png");
        form->DaySpinEdit->setText(QStringLiteral("10"));
        QTest::mouseClick(form->StopBitBtn, Qt::LeftButton);
    });
    QTest::mouseClick(main()->SelectBitBtn, Qt::LeftButton);
    EXPECT_EQ(ReadInt("SELECT", "Date", 0), 10);
    EXPECT_EQ(data().RowCount(), 6);
}

TEST_F(MainWindowTest, TypingAnAmountWithCommasUpdatesRowAndTotals)
{
    extract(3);
    clickCell(5, 2);
    ASSERT_EQ(data().Row(), 2);
    ASSERT_TRUE(grid()->EditorVisible());
    grid()->editor()->selectAll();
    QTest::keyClicks(grid()->editor(), "1,500");
    QTest::keyClick(grid()->editor(), Qt::Key_Return);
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

TEST_F(MainWindowTest, EnterOnTheLastRowCommitsWithoutMoving)
{
    extract(3);
    clickCell(5, 4);
    ASSERT_EQ(data().Row(), 4);
    QTest::keyClick(grid()->editor(), Qt::Key_Return);
    EXPECT_FALSE(data().EditorMode());
    EXPECT_EQ(total(1), "3500");

    grid()->ShowEditor();
    ASSERT_TRUE(grid()->EditorVisible());
    grid()->editor()->selectAll();
    QTest::keyClicks(grid()->editor(), "4000");
    QTest::keyClick(grid()->editor(), Qt::Key_Return);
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
    input->SeikyuuEdit->selectAll();
    QTest::keyClicks(input->SeikyuuEdit, "5000");
    EXPECT_EQ(grid()->EditorText(), QStringLiteral("5000"));
    QTest::keyClick(input->SeikyuuEdit, Qt::Key_Return);
    EXPECT_EQ(data().Row(), 4);
    EXPECT_EQ(input->DataNoLabel->text(), QStringLiteral("#4"));
    EXPECT_EQ(data().GetCellColor(2, 3), clWindow);
    EXPECT_EQ(total(1), "8500");
    EXPECT_FALSE(input->NextBitBtn->isEnabled());
    EXPECT_FALSE(input->LastBitBtn->isEnabled());

    // Arrows walk the rows and stop at the ends.
    QTest::keyClick(input->SeikyuuEdit, Qt::Key_Down);
    EXPECT_EQ(data().Row(), 4);
    QTest::keyClick(input->SeikyuuEdit, Qt::Key_Up);
    EXPECT_EQ(data().Row(), 3);
    QTest::mouseClick(input->FirstBitBtn, Qt::LeftButton);
    EXPECT_EQ(data().Row(), 1);
    QTest::keyClick(input->SeikyuuEdit, Qt::Key_Up);
    EXPECT_EQ(data().Row(), 1);

    // On the last row Enter commits, keeps the row and hides the grid's editor.
    QTest::mouseClick(input->LastBitBtn, Qt::LeftButton);
    input->SeikyuuEdit->selectAll();
    QTest::keyClicks(input->SeikyuuEdit, "100");
    QTest::keyClick(input->SeikyuuEdit, Qt::Key_Return);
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
    EXPECT_EQ(messages.last().lines(), QStringList({QStringLiteral("保存もフロッピー作成もせずに終了しようとしています。"),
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

TEST_F(MainWindowTest, GroupEditorRegistersAndAsksBeforeDroppingChanges)
{
    TGroupForm* group = windows->group.get();
    auto typeName = [](TGroupForm* form, int row, const QString& name) {
        TStrColGridView* g = form->GroupStrColGrid;
        const QRect r = g->cellRect(1, row);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
        g->editor()->selectAll();
        kelbrin::testing::typeText(g->editor(), name);
        QTest::keyClick(g->editor(), Qt::Key_Return);
    };

    messages.queueAnswer(true);
    whenModal([&](QWidget* w) {
        ASSERT_EQ(w, group);
        EXPECT_FALSE(group->RegistBitBtn->isEnabled());
        typeName(group, 1, QStringLiteral("東京"));
        EXPECT_EQ(group->GroupStrColGrid->model().Row(), 2);
        EXPECT_TRUE(group->RegistBitBtn->isEnabled());
        savePicture(group, "groupform.png");
        QTest::mouseClick(group->RegistBitBtn, Qt::LeftButton);
    });
    QTest::mouseClick(main()->GroupBitBtn, Qt::LeftButton);
    EXPECT_FALSE(group->isVisible());
    EXPECT_EQ(messages.last().text, QStringLiteral("グループ名を登録します。いいですか？"));
    EXPECT_EQ(LoadGroupTable(dir.data("Group"))[0], sj(QStringLiteral("東京")));
    EXPECT_EQ(ParseRecords(ReadBytes(dir.data("Group"))).size(), 10u);
    EXPECT_EQ(group->GroupName(1), sj(QStringLiteral("東京")));

    // Enter on #10 wraps to #1; closing with a change asks, and No drops it.
    messages.clear();
    messages.queueAnswer(false);
    whenModal([&](QWidget*) {
        typeName(group, 10, QStringLiteral("大阪"));
        EXPECT_EQ(group->GroupStrColGrid->model().Row(), 1);
        group->close();
    });
    QTest::mouseClick(main()->GroupBitBtn, Qt::LeftButton);
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().lines(), QStringList({QStringLiteral("グループ名を登録せずに終了しようとしています。"),
                                                   QStringLiteral("登録しますか？")}));
    EXPECT_EQ(group->GroupName(10), "");
    EXPECT_EQ(LoadGroupTable(dir.data("Group"))[9], "");

    // Esc without changes closes without a question.
    messages.clear();
    whenModal([&](QWidget*) { QTest::keyClick(group, Qt::Key_Escape); });
    QTest::mouseClick(main()->GroupBitBtn, Qt::LeftButton);
    EXPECT_EQ(messages.count(), 0u);
    EXPECT_FALSE(group->isVisible());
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
    // CAPS LOCK was off at start: it is off again at the end.
    EXPECT_FALSE(keyboard.capsLock);

    // Started with CAPS LOCK on, the program leaves it on and never touches it.
    keyboard.capsLock = true;
    keyboard.clearLog();

    windows = CreateProgramWindows();
    EXPECT_FALSE(main()->KanaMenu->isChecked());
    EXPECT_EQ(windows->input->pos(), QPoint(120, 80));
    windows.reset();
    EXPECT_TRUE(keyboard.capsLock);
    EXPECT_EQ(std::count(keyboard.presses.begin(), keyboard.presses.end(), Key::CapsLock), 0);
}

TEST_F(MainWindowTest, AboutBoxShowsTheVersion)
{
    whenModal([](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("バージョン情報"));
        auto* version = w->findChild<TLabelEx*>(QStringLiteral("Version"));
        ASSERT_NE(version, nullptr);
        EXPECT_EQ(version->text(), QStringLiteral("ﾊﾞｰｼﾞｮﾝ 1.2 (32ﾋﾞｯﾄ)"));
        savePicture(w, "aboutbox.png");
        QTest::keyClick(w, Qt::Key_Return);
    });
    main()->VersionMenu->trigger();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(TovaneProgram, StartsAndCreatesTheGroupFileBesideItself)
{
    ProgramDir dir;
    const QString exe = QString::fromStdString(dir.path("Tovane"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TOVANE_BINARY), exe));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(exe, {});
    ASSERT_TRUE(p.waitForStarted(10000));
    const QString group = QString::fromStdString(dir.data("Group"));
    QElapsedTimer t;
    t.start();
    while (!QFileInfo::exists(group) && t.elapsed() < 60000)
        QTest::qWait(50);
    EXPECT_TRUE(QFileInfo::exists(group));
    EXPECT_EQ(QFileInfo(group).size(), 0);
    EXPECT_EQ(p.state(), QProcess::Running);
    p.kill();
    p.waitForFinished(10000);
}
