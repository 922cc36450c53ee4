// From the main window to the bank's file: a folder chosen in the Options
// menu stands for the floppy, the floppy command writes the request file
// there, the set then counts as saved, and the choice survives a restart.
#include "app/application.h"
#include "app/mainform.h"
#include "bank/core/requestfile.h"
#include "bank/floppyform.h"
#include "controls/buttons.h"
#include "masters/files/masterfiles.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/messages.h"
#include "platform/removablemedia.h"
#include "platform/screen.h"
#include "apptest.h"
#include "modalscript.h"
#include "testdir.h"
#include "workspace/inputform.h"
#include "workspace/selectform.h"

#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <filesystem>
#include <gtest/gtest.h>

using namespace kelbrin;
using kelbrin::test::ProgramDir;
using kelbrin::test::ReadBytes;
using kelbrin::testing::distinctCustomer;
using kelbrin::testing::ModalScript;
using kelbrin::testing::sampleCompany;
using kelbrin::testing::sj;

// Drives the program's windows through two lives in one process. The first picks a folder,
// extracts the customers and writes the request file; the second finds the folder still chosen and
// takes it back with the same menu item. A ModalScript is set up before each click or trigger that
// opens a dialog, because that call does not return until the dialog has closed.
TEST(RequestFolder, TheFloppyCommandWritesIntoTheFolderChosenInTheOptionsMenu)
{
    ScreenOverride screen{QSize(1024, 768)};
    ProgramDir dir;
    FixedClock clock{QDateTime(QDate(1997, 3, 15), QTime(9, 5))};
    ScriptedMessages messages;
    FakeKeyboard keyboard;
    const CompanyMaster company = sampleCompany();
    SaveCompanyMaster(dir.data("Regist"), company);
    SaveCustomerMaster(dir.data("Custom"), {distinctCustomer("A1", "1000", {1}), distinctCustomer("A2", "2500", {1})});
    const std::string upload = dir.path("upload");
    std::filesystem::create_directory(upload);

    auto windows = CreateProgramWindows();
    TMainForm* main = windows->main.get();
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    ASSERT_FALSE(main->FolderMenu->isChecked());
    {
        ModalScript chooser([&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(dialog, nullptr);
            // fileNameEdit is the name field of Qt's own file dialog. A native chooser has no such
            // child, so the assertion after it would stop the script there.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(QString::fromStdString(upload));
            QTest::keyClick(name, Qt::Key_Return);
        });
        main->FolderMenu->trigger();
    }
    EXPECT_EQ(FloppyFolder(), upload);
    EXPECT_TRUE(main->FolderMenu->isChecked());

    kelbrin::testing::extractAll(main);
    ASSERT_TRUE(main->DataSet.IsUnsaved());
    // Emptied here so that the count of one below covers the floppy command alone.
    messages.clear();
    {
        ModalScript confirm([](QWidget* w) {
            auto* form = qobject_cast<TFloppyForm*>(w);
            ASSERT_NE(form, nullptr);
            QTest::mouseClick(form->StartBitBtn, Qt::LeftButton);
        });
        QTest::mouseClick(main->FloppyBitBtn, Qt::LeftButton);
    }
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().kind, MessageKind::Information);
    // The expected bytes are built from the same set, so this ties the file to the set and does
    // not pin the format itself.
    EXPECT_EQ(ReadBytes(upload + "/FD0001"), BuildRequestFile(main->DataSet).bytes);
    EXPECT_FALSE(main->DataSet.IsUnsaved());

    // Back to the floppy, after a restart.
    windows->input->hide();
    // The old windows go before the new ones are made, so the checked item below can only come
    // from what was kept outside them.
    windows.reset();
    windows = CreateProgramWindows();
    main = windows->main.get();
    EXPECT_TRUE(main->FolderMenu->isChecked());
    messages.clear();
    // Queued first because the question comes up while trigger() runs. With a folder chosen, the
    // item asks this and opens no chooser.
    messages.queueAnswer(true);
    main->FolderMenu->trigger();
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().lines().value(1), QStringLiteral("フロッピーを使うように戻しますか？"));
    EXPECT_EQ(FloppyFolder(), "");
    EXPECT_FALSE(main->FolderMenu->isChecked());
    windows->input->hide();
}
