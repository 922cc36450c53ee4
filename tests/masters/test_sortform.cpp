// The sort dialog driven on a real customer editor (the orders themselves:
// tests/masters/files/test_customersort.cpp).
#include "controls/buttons.h"
#include "controls/editex.h"
#include "controls/strcolgridview.h"
#include "foundation/sjis.h"
#include "masters/customform.h"
#include "masters/files/masterfiles.h"
#include "masters/sortform.h"
#include "platform/messages.h"
#include "platform/screen.h"
#include "testdir.h"
#include "modalscript.h"

#include <QApplication>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>

using namespace kelbrin;
using kelbrin::test::ProgramDir;

namespace {

// The rows by their customer number.
std::string order(const TStrColGrid& g)
{
    std::string out;
    for (int r = 1; r < g.RowCount(); ++r)
        out += (r > 1 ? " " : "") + g.Cell(ufCustomNo, r);
    return out;
}

// The bank, branch, type and account are the same for each customer made here, so a test can tell
// the rows apart by number and name, and by any group it adds afterwards.
CustomerRecord customer(const char* no, const char* name)
{
    CustomerRecord r;
    r.CustomNo = no;
    r.AccountName = sjis::fromUnicode(QString::fromUtf8(name));
    r.Shubetsu = sjis::fromUnicode(QStringLiteral("普通"));
    r.Account = "1234567";
    r.BankCode = "0001";
    r.ShitenCode = "001";
    return r;
}

} // namespace

// The dialog on a real editor: a click on a group box chooses the group
// order; Start sorts the editor's list and leaves the dialog open; the
// editor counts the new order as a change, which its Cancel undoes.
TEST(SortForm, SortsTheEditorsListWhichCancelRestores)
{
    ScreenOverride screen{QSize(1024, 768)};
    ProgramDir dir;
    ScriptedMessages messages;
    std::vector<CustomerRecord> master{customer("3", "ｳｴﾀﾞ"), customer("1", "ｱｵｷ"), customer("2", "ｲﾄｳ")};
    master[2].SetMember(7, true);
    SaveCustomerMaster(dir.data("Custom"), master);
    GroupTable groups;
    groups[6] = sjis::fromUnicode(QStringLiteral("七月"));
    TCustomForm editor(nullptr, groups);
    ASSERT_TRUE(editor.Loaded());
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));

    bool ran = false;
    kelbrin::testing::ModalScript modal1([&](QWidget*) {
        auto* sort = qobject_cast<TSortForm*>(QApplication::activeModalWidget());
        ASSERT_NE(sort, nullptr);
        ran = true;
        EXPECT_TRUE(sort->CustomRadioButton->isChecked());
        EXPECT_EQ(sort->CheckBoxEx[6]->toolTip(), QStringLiteral("七月"));
        std::filesystem::create_directories(QCoreApplication::applicationDirPath().toStdString() + "/screenshots");
        sort->grab().save(QCoreApplication::applicationDirPath() + "/screenshots/sortform.png");
        QTest::mouseClick(sort->StartBitBtn, Qt::LeftButton);
        EXPECT_TRUE(sort->isVisible());
        EXPECT_EQ(order(editor.Grid()), "1 2 3");
        EXPECT_EQ(editor.CustomNoEdit->text(), QStringLiteral("1"));
        EXPECT_TRUE(editor.Modified());
        EXPECT_TRUE(editor.RegistBitBtn->isEnabled());
        EXPECT_TRUE(editor.CancelBitBtn->isEnabled());
        EXPECT_TRUE(editor.PrintBitBtn->isEnabled()); // left as it was

        QWidget* box = sort->CheckBoxEx[6];
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        EXPECT_TRUE(sort->GroupRadioButton->isChecked());
        // Enter where the focus is (the check box just clicked) presses the default button.
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        ASSERT_EQ(focus->window(), sort);
        ASSERT_NE(focus, sort->StartBitBtn);
        QTest::keyClick(focus, Qt::Key_Return);
        EXPECT_EQ(order(editor.Grid()), "2 1 3");
        QTest::mouseClick(sort->StopBitBtn, Qt::LeftButton);
    });
    QTest::mouseClick(editor.SortBitBtn, Qt::LeftButton);
    ASSERT_TRUE(ran);

    messages.queueAnswer(true);
    QTest::mouseClick(editor.CancelBitBtn, Qt::LeftButton);
    EXPECT_EQ(order(editor.Grid()), "3 1 2"); // the file's order
    EXPECT_FALSE(editor.Modified());
    messages.clear();
    EXPECT_TRUE(editor.close());
}

// A list already in the chosen order is as registered after Start; one with
// a field typed into stays changed, whether or not a row moved.
TEST(SortForm, AListAlreadyInOrderStaysAsItWasAndATypedChangeStillCounts)
{
    ScreenOverride screen{QSize(1024, 768)};
    ProgramDir dir;
    ScriptedMessages messages;
    SaveCustomerMaster(dir.data("Custom"), {customer("1", "ｱｵｷ"), customer("2", "ｲﾄｳ"), customer("3", "ｳｴﾀﾞ")});
    TCustomForm editor(nullptr, GroupTable{});
    ASSERT_TRUE(editor.Loaded());
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));

    auto start = [&] {
        kelbrin::testing::ModalScript modal([&](QWidget*) {
            auto* sort = qobject_cast<TSortForm*>(QApplication::activeModalWidget());
            ASSERT_NE(sort, nullptr);
            QTest::mouseClick(sort->StartBitBtn, Qt::LeftButton);
            QTest::mouseClick(sort->StopBitBtn, Qt::LeftButton);
        });
        QTest::mouseClick(editor.SortBitBtn, Qt::LeftButton);
    };
    start();
    EXPECT_EQ(order(editor.Grid()), "1 2 3");
    EXPECT_FALSE(editor.Modified());
    EXPECT_FALSE(editor.RegistBitBtn->isEnabled());

    // Keys go where the focus is: the editor active, the name field focused.
    auto focusName = [&] {
        QApplication::setActiveWindow(&editor);
        return QTest::qWaitForWindowActive(&editor) && (editor.AccountNameEdit->setFocus(), true) &&
               QApplication::focusWidget() == editor.AccountNameEdit;
    };

    // A name typed into the first customer: the order stays, the change counts.
    ASSERT_TRUE(focusName());
    QTest::keyClick(editor.AccountNameEdit, Qt::Key_End);
    QTest::keyClicks(editor.AccountNameEdit, QStringLiteral("X"));
    ASSERT_TRUE(editor.Modified());
    start();
    EXPECT_EQ(order(editor.Grid()), "1 2 3");
    EXPECT_TRUE(editor.Modified());
    EXPECT_TRUE(editor.RegistBitBtn->isEnabled());

    // Typed back to what is registered: no change again (entering the field
    // selected its text: End first, as before).
    ASSERT_TRUE(focusName());
    QTest::keyClick(editor.AccountNameEdit, Qt::Key_End);
    QTest::keyClick(editor.AccountNameEdit, Qt::Key_Backspace);
    EXPECT_FALSE(editor.Modified());
    messages.clear();
    EXPECT_TRUE(editor.close());
}

// The dialog sorts the list it is given, whoever holds it, and tells its
// owner after each sort whether a row moved.
TEST(SortForm, SortsTheListItIsGivenAndTellsWhetherARowMoved)
{
    ScreenOverride screen{QSize(1024, 768)};
    TStrColGrid list(CustomerRecord::kFieldCount, 4, 1, 1);
    const CustomerRecord rows[] = {customer("3", "ｳｴﾀﾞ"), customer("1", "ｱｵｷ"), customer("2", "ｲﾄｳ")};
    for (int r = 1; r <= 3; ++r)
        CustomerRecordToGrid(list, r, rows[r - 1]);
    std::vector<bool> told;
    TSortForm sort(list, GroupTable{}, [&told](bool rowsMoved) { told.push_back(rowsMoved); });
    sort.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sort));
    QTest::mouseClick(sort.StartBitBtn, Qt::LeftButton);
    EXPECT_EQ(order(list), "1 2 3");
    QTest::mouseClick(sort.AccountNameRadioButton, Qt::LeftButton);
    QTest::mouseClick(sort.StartBitBtn, Qt::LeftButton);
    EXPECT_EQ(order(list), "1 2 3");
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
}
