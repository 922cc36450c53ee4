// The company master from the main window: the registration command, the
// change of the company account of a request set, and the check of the set
// before a request file is made, each through the real windows.
#include "app/application.h"
#include "app/mainform.h"
#include "bank/floppyform.h"
#include "controls/buttons.h"
#include "controls/editex.h"
#include "controls/labelex.h"
#include "controls/spinedit.h"
#include "controls/strcolgridview.h"
#include "foundation/sjis.h"
#include "masters/files/masterfiles.h"
#include "masters/registform.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/messages.h"
#include "platform/screen.h"
#include "apptest.h"
#include "modalscript.h"
#include "testdir.h"
#include "typetext.h"
#include "workspace/inputform.h"
#include "workspace/selectform.h"

#include <QApplication>
#include <QRadioButton>
#include <QTest>

#include <filesystem>
#include <gtest/gtest.h>

using namespace kelbrin;
using kelbrin::test::ProgramDir;
using kelbrin::test::WriteBytes;
using kelbrin::testing::distinctCustomer;
using kelbrin::testing::focused;
using kelbrin::testing::focusInto;
using kelbrin::testing::ModalScript;
using kelbrin::testing::sj;

namespace {

// Builds a company record that differs from its neighbours in the digit n, so a test can tell from
// a value which slot it came from. For n = 1 the requester code is "1234567891", the account
// "7654321", the floppy name "FD000001" and the branch code "121". Keep n to a single digit: a
// second one would lengthen these values, and the set check refuses values that are too long.
CompanyRecord companySlot(int n)
{
    CompanyRecord r;
    r.IraiCode = "123456789" + std::to_string(n);
    r.IraiName = sj(QStringLiteral("ｶ)ﾃｽﾄｼﾖｳｼﾞ") + QString::number(n));
    r.Bank = sj(QStringLiteral("ﾐﾂﾋﾞｼ"));
    r.Shiten = sj(QStringLiteral("ｼﾝｼﾞﾕｸ"));
    r.Shubetsu = sj(QStringLiteral("当座"));
    r.Account = "765432" + std::to_string(n);
    r.FileName = "FD00000" + std::to_string(n);
    r.BankCode = "0005";
    r.ShitenCode = "12" + std::to_string(n);
    return r;
}

class CompanyAccountTest : public ::testing::Test {
protected:
    // Array index and slot number differ by one: company[0] is slot 1, which the editor shows as
    // row 1.
    void SetUp() override
    {
        company[0] = companySlot(1);
        company[1] = companySlot(2);
        // An empty floppy name is what makes the header show "FD" once slot 2 is chosen in the
        // change test.
        company[1].FileName.clear();
        SaveCompanyMaster(dir.data("Regist"), company);
        SaveCustomerMaster(dir.data("Custom"),
                           {distinctCustomer("A1", "1000", {1}), distinctCustomer("A2", "500", {1})});
    }
    // The null test covers a test that ended before start(). The windows go here, while the
    // folder, clock and messages they were started with still exist.
    void TearDown() override
    {
        if (windows && windows->input)
            windows->input->hide();
        windows.reset();
    }
    // The masters a test needs must be on disk before this call, and main() and header() may be
    // used only after it.
    void start()
    {
        windows = CreateProgramWindows();
        main()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main()));
    }
    TMainForm* main() const { return windows->main.get(); }
    // Row 1 of the header grid holds the set's values. They come back as stored byte strings, so
    // they compare directly with the fields of a CompanyRecord.
    const std::string& header(int col) const { return main()->DataSet.HeaderStrColGrid.Cell(col, 1); }

    void extractAll() { kelbrin::testing::extractAll(main()); }

    ScreenOverride screen{QSize(1024, 768)};
    ProgramDir dir;
    // A fixed date keeps the date checks independent of the day the tests run.
    FixedClock clock{QDateTime(QDate(1997, 3, 15), QTime(9, 5))};
    ScriptedMessages messages;
    FakeKeyboard keyboard;
    CompanyMaster company;
    std::unique_ptr<ProgramWindows> windows;
};

} // namespace

// Follows one value the whole way: typed into the editor, confirmed in the question, then read
// back from the file instead of from the window.
TEST_F(CompanyAccountTest, TheRegistrationCommandOpensTheEditorAndItsRegistrationReachesTheFile)
{
    // Gives slot 2 back the floppy name SetUp cleared, so both filled slots are complete. It has
    // to be saved before start().
    company[1].FileName = "FD000002";
    SaveCompanyMaster(dir.data("Regist"), company);
    start();
    {
        // The script is set up before the click because the click does not return until the editor
        // has closed; the steps run inside it.
        ModalScript editor([](QWidget* w) {
            auto* form = qobject_cast<TRegistForm*>(w);
            ASSERT_NE(form, nullptr);
            // Requester code open and selection button disabled mark the registration mode. The
            // change command opens the same form the other way round.
            EXPECT_TRUE(form->IraiCodeEdit->isEnabled());
            EXPECT_FALSE(form->SelectBitBtn->isEnabled());
            ASSERT_EQ(focused(), form->IraiCodeEdit);
            // Selecting the old code first makes the typed digits replace "1234567891" instead of
            // adding to it.
            QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(focused(), "5555555555");
            QTest::keyClick(focused(), Qt::Key_Return);
            QTest::mouseClick(form->RegistBitBtn, Qt::LeftButton);
            QTest::mouseClick(form->CloseBitBtn, Qt::LeftButton);
        });
        // The question appears while the click below is still running, so its answer must be
        // waiting beforehand.
        messages.queueAnswer(true);
        QTest::mouseClick(main()->RegistBitBtn, Qt::LeftButton);
    }
    // Exactly one message: the question itself, with nothing further asked or reported on closing.
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().text, QStringLiteral("貴社マスタデータを登録します。いいですか？"));
    EXPECT_EQ(LoadCompanyMaster(dir.data("Regist"))[0].IraiCode, "5555555555");
}

// An unreadable company master is reported and neither command opens the
// editor; the request set stays as it was.
TEST_F(CompanyAccountTest, AnUnreadableCompanyMasterOpensNoEditor)
{
    // The set is extracted while the master is still readable, so there is a header that the
    // failing change command could damage.
    start();
    extractAll();
    // A directory under the file's name exists but cannot be read as a file. The file has to go
    // first, or the directory could not be created.
    std::filesystem::remove(dir.data("Regist"));
    std::filesystem::create_directory(dir.data("Regist"));
    for (TColorBitBtn* command : {main()->RegistBitBtn}) {
        messages.clear();
        // Here the script is the failure: it runs only if some dialog opens, and then names it.
        ModalScript none([](QWidget* w) { ADD_FAILURE() << "opened " << w->objectName().toStdString(); },
                         kelbrin::testing::WaitLimitMs(), false);
        QTest::mouseClick(command, Qt::LeftButton);
        // Only the first line of the last message is compared, so further lines or messages do not
        // matter.
        ASSERT_GE(messages.count(), 1u);
        EXPECT_EQ(messages.last().lines().value(0), QStringLiteral("貴社マスタデータを読み込めません"));
    }
    messages.clear();
    {
        ModalScript none([](QWidget* w) { ADD_FAILURE() << "opened " << w->objectName().toStdString(); },
                         kelbrin::testing::WaitLimitMs(), false);
        QTest::mouseClick(main()->ChangeBitBtn, Qt::LeftButton);
    }
    ASSERT_GE(messages.count(), 1u);
    EXPECT_EQ(messages.last().lines().value(0), QStringLiteral("貴社マスタデータを読み込めません"));
    // Still the account of slot 1, which the extraction put there.
    EXPECT_EQ(header(hcAccount), "7654321");
}

// The change: the slot holding the set's data is preselected, the chosen
// slot replaces requester and account (a slot without floppy name gives
// "FD"), and the next change finds that slot again.
TEST_F(CompanyAccountTest, ChangingTheAccountTakesTheChosenSlotAndFindsItAgain)
{
    start();
    extractAll();
    // Clears the change marks left by the extraction, so the marks checked below can come only
    // from the change of account.
    main()->DataSet.MarkUnchanged(); // as saved
    {
        ModalScript editor([](QWidget* w) {
            auto* form = qobject_cast<TRegistForm*>(w);
            ASSERT_NE(form, nullptr);
            // The set was extracted with slot 1's data, so the editor must start on row 1. Entry,
            // registration and deletion are locked in this mode; only moving and selecting remain.
            EXPECT_EQ(form->RegistStrColGrid->model().Row(), 1);
            EXPECT_FALSE(form->DataPanel->isEnabled());
            EXPECT_FALSE(form->RegistBitBtn->isEnabled());
            EXPECT_FALSE(form->DeleteBitBtn->isEnabled());
            EXPECT_EQ(form->StatusPanel->text(),
                      QStringLiteral("変更したい貴社データを選択して、選択ボタンを押してください"));
            // One step on from row 1 reaches slot 2, whose data the selection button then hands to
            // the set.
            QTest::mouseClick(form->NextBitBtn, Qt::LeftButton);
            QTest::mouseClick(form->SelectBitBtn, Qt::LeftButton);
        });
        QTest::mouseClick(main()->ChangeBitBtn, Qt::LeftButton);
    }
    EXPECT_EQ(messages.count(), 0u);
    const CompanyRecord& two = company[1];
    EXPECT_EQ(main()->IraiCodeData->text(), QStringLiteral("1234567892"));
    EXPECT_EQ(main()->IraiNameData->text(), QStringLiteral("ｶ)ﾃｽﾄｼﾖｳｼﾞ2"));
    EXPECT_EQ(header(hcBank), two.Bank);
    EXPECT_EQ(header(hcShiten), two.Shiten);
    EXPECT_EQ(header(hcBankCode), two.BankCode);
    // "12" followed by the slot number 2; slot 1 would give "121".
    EXPECT_EQ(header(hcShitenCode), "122");
    EXPECT_EQ(header(hcShubetsu), two.Shubetsu);
    EXPECT_EQ(header(hcAccount), "7654322");
    EXPECT_EQ(header(hcFileName), "FD");
    EXPECT_EQ(main()->ChangePanel->text(), QStringLiteral("変更"));
    // Only the header counts as changed: the account is replaced, while the customers' details are
    // untouched.
    EXPECT_TRUE(main()->DataSet.HeaderChanged);
    EXPECT_FALSE(main()->DataSet.DetailsChanged);
    // Two customers and one further row.
    EXPECT_EQ(main()->DataSet.DataStrColGrid.RowCount(), 3); // the rows stay

    // Again: slot 2 is found through "FD"; closing the editor changes nothing.
    main()->DataSet.MarkUnchanged();
    {
        // The header now says "FD" while slot 2 in the master has an empty name, so the search
        // must treat the two as equal to land on row 2.
        ModalScript editor([](QWidget* w) {
            auto* form = qobject_cast<TRegistForm*>(w);
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(form->RegistStrColGrid->model().Row(), 2);
            // Moves to slot 1 before closing, which shows that moving alone takes nothing over:
            // the header keeps slot 2's values.
            QTest::mouseClick(form->FirstBitBtn, Qt::LeftButton);
            QTest::mouseClick(form->CloseBitBtn, Qt::LeftButton);
        });
        QTest::mouseClick(main()->ChangeBitBtn, Qt::LeftButton);
    }
    EXPECT_EQ(main()->IraiCodeData->text(), QStringLiteral("1234567892"));
    EXPECT_EQ(header(hcFileName), "FD");
    EXPECT_EQ(main()->ChangePanel->text(), QString());
    EXPECT_FALSE(main()->DataSet.HeaderChanged);
}

// Each check before the request file on the real main window, in order.
TEST_F(CompanyAccountTest, TheFloppyCommandReportsTheFirstGapOfTheSet)
{
    // Each case spoils one thing in an otherwise complete set, so the expected message can have no
    // other cause.
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table must not capture anything.
        void (*spoilCompany)(CompanyRecord&);
        bool noCustomers;
        // Split at the comma: "0," gives "0" for the first customer and an empty amount for the
        // second, so neither can be debited. Ignored when noCustomers is set.
        const char* amounts; // amounts of the two customers, "a,b"
        const char* emptied; // "month" or "day": emptied by the user; "M/D": a date typed
        const char* message; // nullptr: the set passes
    };
    auto none = [](CompanyRecord&) {};
    const char* noDate = "お引落指定日が正しくありません";
    const char* fileName = "ﾌﾛｯﾋﾟｰﾌｧｲﾙ名を入力してください。\rﾌﾛｯﾋﾟｰﾌｧｲﾙ名はFDxxxxxxの形式です";
    // The passing cases mark the limits: a missing bank name is accepted although a missing branch
    // code is not, and February 29 passes although the clock stands in 1997, no leap year, while
    // February 30 fails.
    const Case cases[] = {
        {"no requester code", [](CompanyRecord& r) { r.IraiCode.clear(); }, false, "1000,500", "",
         "依頼人ｺｰﾄﾞが入力されていません"},
        {"no requester name", [](CompanyRecord& r) { r.IraiName.clear(); }, false, "1000,500", "",
         "依頼人お名前が入力されていません"},
        {"month emptied", none, false, "1000,500", "month", "お引落指定月が入力されていません"},
        {"day emptied", none, false, "1000,500", "day", "お引落指定日が入力されていません"},
        {"no branch code", [](CompanyRecord& r) { r.ShitenCode.clear(); }, false, "1000,500", "",
         "ご入金口座データが入力されていません"},
        {"no account type", [](CompanyRecord& r) { r.Shubetsu.clear(); }, false, "1000,500", "",
         "ご入金口座データが入力されていません"},
        {"no bank name alone passes", [](CompanyRecord& r) { r.Bank.clear(); }, false, "1000,500", "", nullptr},
        {"no customers", none, true, "", "", "ご請求先データが入力されていません"},
        {"nothing payable", none, false, "0,", "", "口座振替するデータがありません"},
        {"a company value too long", [](CompanyRecord& r) { r.BankCode = "00051"; }, false, "1000,500", "",
         "ご入金口座データに使用できない文字か桁数を超える値があります"},
        {"a slot holding only FD as its file name", [](CompanyRecord& r) { r.FileName = "FD"; }, false, "1000,500", "",
         fileName},
        {"a slot without a file name", [](CompanyRecord& r) { r.FileName.clear(); }, false, "1000,500", "", fileName},
        {"a file name with a path character", [](CompanyRecord& r) { r.FileName = "FD/0001"; }, false, "1000,500", "",
         fileName},
        {"February 30", none, false, "1000,500", "2/30", noDate},
        {"February 31", none, false, "1000,500", "2/31", noDate},
        {"April 31", none, false, "1000,500", "4/31", noDate},
        {"June 31", none, false, "1000,500", "6/31", noDate},
        {"September 31", none, false, "1000,500", "9/31", noDate},
        {"November 31", none, false, "1000,500", "11/31", noDate},
        {"February 29 passes", none, false, "1000,500", "2/29", nullptr},
        {"December 31 passes", none, false, "1000,500", "12/31", nullptr},
        {"a complete set", none, false, "1000,500", "", nullptr},
    };
    for (const Case& c : cases) {
        // A fresh master with slot 1 alone, so nothing from SetUp or the previous case remains.
        CompanyMaster m;
        m[0] = companySlot(1);
        c.spoilCompany(m[0]);
        SaveCompanyMaster(dir.data("Regist"), m);
        const QStringList amounts = QString::fromLatin1(c.amounts).split(QLatin1Char(','));
        std::vector<CustomerRecord> customers;
        if (!c.noCustomers)
            customers = {distinctCustomer("A1", amounts.value(0).toLatin1().constData(), {1}),
                         distinctCustomer("A2", amounts.value(1).toLatin1().constData(), {1})};
        SaveCustomerMaster(dir.data("Custom"), customers);
        // The old windows must go first. Assigning in start() alone would create the new set while
        // the old one still lived.
        windows.reset();
        start();
        extractAll();
        // Two parts mean a typed date: "2/30" gives "2" and "30". "month", "day" and the empty
        // string each give one part and fall to the branch below.
        const QStringList date = QString::fromLatin1(c.emptied).split(QLatin1Char('/'));
        if (date.size() == 2) {
            // Typed by the user into the month and day fields.
            for (int i = 0; i < 2; ++i) {
                TSpinEdit* field = i == 0 ? main()->MonthSpinEdit : main()->DaySpinEdit;
                ASSERT_TRUE(focusInto(field)) << c.what;
                QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(focused(), date[i]);
                // The field itself accepts a day such as 31 for April, so the refusal must come
                // from the command.
                ASSERT_EQ(field->text(), date[i]) << c.what;
            }
        } else if (*c.emptied) {
            TSpinEdit* field = std::string(c.emptied) == "month" ? main()->MonthSpinEdit : main()->DaySpinEdit;
            ASSERT_TRUE(focusInto(field)) << c.what;
            QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(focused(), Qt::Key_Delete);
            // Makes sure the field really is empty; otherwise the case would test a date that is
            // still there.
            ASSERT_EQ(field->text(), QString()) << c.what;
        }
        // Drops whatever came up during start and extraction, so the counts below belong to the
        // click on the floppy command.
        messages.clear();
        if (c.message) {
            QTest::mouseClick(main()->FloppyBitBtn, Qt::LeftButton);
            ASSERT_EQ(messages.count(), 1u) << c.what;
            EXPECT_EQ(messages.last().kind, MessageKind::Error) << c.what;
            EXPECT_EQ(messages.last().text, QString::fromUtf8(c.message)) << c.what;
        } else {
            // The set passes: the confirmation of the request file opens.
            ModalScript confirm([&c](QWidget* w) {
                auto* form = qobject_cast<TFloppyForm*>(w);
                ASSERT_NE(form, nullptr) << c.what;
                QTest::mouseClick(form->StopBitBtn, Qt::LeftButton);
            });
            QTest::mouseClick(main()->FloppyBitBtn, Qt::LeftButton);
            EXPECT_EQ(messages.count(), 0u) << c.what;
        }
    }
}
