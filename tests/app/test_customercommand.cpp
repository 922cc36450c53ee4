// The customer command of the main window: the editor opens with the group
// names of the group editor and prints through the customer list's dialog,
// and a master that cannot be read opens nothing.
#include "app/application.h"
#include "app/mainform.h"
#include "controls/buttons.h"
#include "controls/editex.h"
#include "masters/customform.h"
#include "masters/files/masterfiles.h"
#include "platform/keyboard.h"
#include "platform/messages.h"
#include "platform/screen.h"
#include "apptest.h"
#include "modalscript.h"
#include "testdir.h"
#include "workspace/inputform.h"

#include <QTest>

#include <filesystem>
#include <gtest/gtest.h>

using namespace kelbrin;
using kelbrin::test::ProgramDir;
using kelbrin::testing::distinctCustomer;
using kelbrin::testing::ModalScript;
using kelbrin::testing::sj;

// Uses one set of windows for both halves: first the readable master, then the same command after
// the file has been spoiled. The second half therefore also shows that the command reads the
// master again at each click.
TEST(CustomerCommand, OpensTheEditorWithTheGroupNamesAndNothingForAnUnreadableMaster)
{
    ScreenOverride screen{QSize(1024, 768)};
    ProgramDir dir;
    ScriptedMessages messages;
    FakeKeyboard keyboard;
    GroupTable names;
    // Index 1 is group 2, the group customer A1 belongs to.
    names[1] = sj(QStringLiteral("集金"));
    SaveGroupTable(dir.data("Group"), names);
    SaveCustomerMaster(dir.data("Custom"), {distinctCustomer("A1", "100", {2})});
    auto windows = CreateProgramWindows();
    windows->main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(windows->main.get()));
    {
        ModalScript editor([](QWidget* w) {
            auto* form = qobject_cast<TCustomForm*>(w);
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(form->CustomNoEdit->text(), QStringLiteral("A1"));
            // Box index 1 stands for group 2, so A1's membership ticks it. The name is looked up
            // in the tip of box 0, which therefore covers more than its own group.
            EXPECT_TRUE(form->CheckBoxEx[1]->isChecked());
            EXPECT_TRUE(form->CheckBoxEx[0]->toolTip().contains(QStringLiteral("#2  集金")));
            // 印刷 opens the customer list's print dialog over the editor.
            {
                // A second script nested in the first: the print dialog opens while the editor is
                // still up, and must be closed before the editor's own close button is clicked.
                ModalScript print([](QWidget* p) {
                    EXPECT_EQ(p->objectName(), QStringLiteral("CustomPri"));
                    ModalScript::forceClose(p);
                });
                QTest::mouseClick(form->PrintBitBtn, Qt::LeftButton);
            }
            QTest::mouseClick(form->CloseBitBtn, Qt::LeftButton);
        });
        QTest::mouseClick(windows->main->CustomerBitBtn, Qt::LeftButton);
    }
    EXPECT_EQ(messages.count(), 0u);

    // A directory in place of the file makes the master exist but be unreadable.
    std::filesystem::remove(dir.data("Custom"));
    std::filesystem::create_directory(dir.data("Custom"));
    {
        // Runs only if a dialog opens, which is the failure here.
        ModalScript none([](QWidget* w) { ADD_FAILURE() << "opened " << w->objectName().toStdString(); },
                         kelbrin::testing::WaitLimitMs(), false);
        QTest::mouseClick(windows->main->CustomerBitBtn, Qt::LeftButton);
    }
    ASSERT_GE(messages.count(), 1u);
    EXPECT_EQ(messages.last().lines().value(0), QStringLiteral("請求先マスタデータを読み込めません"));
    // Done by hand, since this test has no fixture whose TearDown would hide the input window
    // before the windows are destroyed.
    windows->input->hide();
}
