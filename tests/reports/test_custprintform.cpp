// The customer list from the user's side: the group choice in the print
// dialog, the preview of the chosen customers, and printing to the default
// printer (the print dialog only when there is none).
#include "controls/buttons.h"
#include "controls/labelex.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "reports/custprintform.h"
#include "reports/engine/customerreport.h"
#include "reports/reportpreview.h"
#include "tests/support/modalscript.h"
#include "tests/reports/reportfixture.h"
#include "tests/reports/reporttools.h"
#include "tests/support/tempdir.h"

#include <QApplication>
#include <QFileInfo>
#include <QProgressDialog>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace kelbrin {
namespace {

using test::Customer;
using testing::ModalScript;

const QDateTime kNow(QDate(2026, 12, 15), QTime(13, 45, 0));

GroupTable groupNames()
{
    GroupTable names;
    for (int n = 1; n <= kGroupCount; ++n)
        names[size_t(n - 1)] = test::cp932(QStringLiteral("グループ%1番").arg(n));
    return names;
}

using test::withPreview;

QRadioButton* groupButton(TCustomPri& form, int group)
{
    return group == 0 ? form.AllRadioButton : form.GroupRadioButton[size_t(group - 1)];
}

TEST(CustPrintForm, ShowsItsTextsAndTheGroupsAsHints)
{
    const auto list = test::makeCustomerList({{"K1", "1", {1}}});
    ModalScript script([&](QWidget* w) {
        auto* form = qobject_cast<TCustomPri*>(w);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("請求先マスタの印刷"));
        EXPECT_EQ(form->findChild<TLabelEx*>(QStringLiteral("TitleLabel"))->text(),
                  QStringLiteral("★ グループを指定して請求先マスタを印刷します"));
        EXPECT_EQ(form->StatusPanel->text(), QStringLiteral("グループを選択して \"ﾌﾟﾚﾋﾞｭｰ\" を押してください\n"
                                                            "ﾌﾟﾚﾋﾞｭｰ画面で印刷とプリンタの設定ができます"));
        EXPECT_TRUE(form->AllRadioButton->isChecked());
        EXPECT_EQ(form->AllRadioButton->text(), QStringLiteral("全て"));
        for (int n = 1; n <= kGroupCount; ++n) {
            QRadioButton* b = form->GroupRadioButton[size_t(n - 1)];
            EXPECT_EQ(b->text(), QStringLiteral("#%1").arg(n));
            EXPECT_EQ(b->toolTip(), QStringLiteral("グループ%1番").arg(n));
            EXPECT_EQ(b->property("tag").toInt(), 9 + n);
        }
        // "#1" to "#5" share the first row with "全て", "#6" to "#10" stand under them.
        EXPECT_EQ(form->GroupRadioButton[0]->y(), form->AllRadioButton->y());
        EXPECT_GT(form->GroupRadioButton[5]->y(), form->GroupRadioButton[0]->y());
        EXPECT_EQ(form->GroupRadioButton[5]->x(), form->GroupRadioButton[0]->x());
        EXPECT_TRUE(form->PreviewBitBtn->isDefault());
        EXPECT_EQ(form->maximumSize(), form->size());
        form->grab().save(test::screenshotPath(QStringLiteral("custprintform")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    RunCustomerReport(nullptr, *list, groupNames());
}

TEST(CustPrintForm, TheChosenGroupIsPreviewed)
{
    FixedClock clock(kNow);
    const auto list = test::makeCustomerList({
        {"K1", "100", {1, 3}},
        {"K2", "0", {2}},
        {"K3", "", {1}},
    });
    struct Case {
        int group;
        QString caption;
        QStringList listed;
    };
    const Case cases[] = {
        {0, "全て", {"K1", "K2", "K3"}},
        {1, "#1", {"K1", "K3"}},
        {3, "#3", {"K1"}},
        {5, "#5", {}},
    };
    TCustomPri form(*list, groupNames());
    form.show();
    for (const Case& c : cases) {
        QTest::mouseClick(groupButton(form, c.group), Qt::LeftButton);
        EXPECT_EQ(form.SelectedGroup(), c.group);
        PageModel seen;
        withPreview(form, [&](TReportPreview& preview) {
            EXPECT_EQ(preview.windowTitle(), QStringLiteral("請求先マスタの印刷プレビュー"));
            seen = preview.Pages().AllPages();
        });
        ASSERT_EQ(seen.pages.size(), 1u) << c.caption.toStdString();
        EXPECT_EQ(test::allCustomerNumbers(seen), c.listed) << c.caption.toStdString();
        EXPECT_EQ(test::textsAt(seen.pages[0], 360), QStringList({c.caption})) << c.caption.toStdString();
        EXPECT_EQ(test::textsAt(seen.pages[0], 481), QStringList({QString::number(c.listed.size())}))
            << c.caption.toStdString();
        EXPECT_TRUE(form.isVisible());
    }
}

TEST(CustPrintForm, AReorderedListIsPrintedInItsNewOrder)
{
    auto list = test::makeCustomerList({{"K3", "1", {}, "ｳｴﾉ"}, {"K1", "1", {}, "ｱｵｷ"}, {"K2", "1", {}, "ｲﾄｳ"}});
    TCustomPri form(*list, groupNames());
    form.show();
    list->SortByColumn(clAccountName); // the editor's sort, not registered
    PageModel seen;
    withPreview(form, [&](TReportPreview& preview) { seen = preview.Pages().AllPages(); });
    // The sort puts the empty entry row first; it is still no customer.
    EXPECT_EQ(test::allCustomerNumbers(seen), QStringList({"K1", "K2", "K3"}));
}

TEST(CustPrintForm, PrintsToTheDefaultPrinterAndAsksOnlyWhenThereIsNone)
{
    test::TempDir dir;
    const auto list = test::makeCustomerList({{"K1", "100", {1}}, {"K2", "", {}}});
    struct Case {
        const char* name;
        bool defaultPrinter;
        bool setUpFirst;
        int printDialogs;
    };
    const Case cases[] = {
        {"no default printer", false, false, 1},
        {"a printer chosen in the set-up", false, true, 0},
        {"a default printer, set up", true, true, 0},
    };
    for (const Case& c : cases) {
        test::FakeReportDialogs dialogs;
        dialogs.system.defaultName = c.defaultPrinter ? QStringLiteral("Office") : QString();
        dialogs.printTo = QString::fromStdString(dir.file(std::string(c.name) + ".pdf"));
        TCustomPri form(*list, groupNames());
        form.show();
        QStringList captions;
        withPreview(form, [&](TReportPreview& preview) {
            preview.OnPrintProgress = [&](QProgressDialog& p, int, int) { captions << p.windowTitle(); };
            if (c.setUpFirst)
                QTest::mouseClick(preview.SetupBitBtn, Qt::LeftButton);
            QTest::mouseClick(preview.PrintBitBtn, Qt::LeftButton);
        });
        EXPECT_EQ(dialogs.printCalls, c.printDialogs) << c.name;
        EXPECT_EQ(captions, QStringList({"請求先マスタの印刷中"})) << c.name;
        ASSERT_TRUE(QFileInfo::exists(dialogs.printTo)) << c.name;
        EXPECT_EQ(test::pdfPageCount(dialogs.printTo), 1) << c.name;
    }
}

TEST(CustPrintForm, PrintedListReadsBackFromThePdf)
{
    FixedClock clock(kNow);
    test::TempDir dir;
    test::FakeReportDialogs dialogs;
    dialogs.printTo = QString::fromStdString(dir.file("customers.pdf"));
    std::vector<Customer> customers;
    for (int i = 1; i <= 60; ++i)
        customers.push_back({QStringLiteral("K%1").arg(i, 3, 10, QLatin1Char('0')),
                             i == 2 ? QString() : QString::number(i * 1000),
                             {i <= 55 ? 2 : 4}});
    const auto list = test::makeCustomerList(customers);
    TCustomPri form(*list, groupNames());
    form.show();
    QTest::mouseClick(form.GroupRadioButton[1], Qt::LeftButton);
    withPreview(form, [&](TReportPreview& preview) { QTest::mouseClick(preview.PrintBitBtn, Qt::LeftButton); });
    const QString pdf = dialogs.printTo;
    ASSERT_TRUE(QFileInfo::exists(pdf));
    EXPECT_EQ(test::pdfPageCount(pdf), 2);
    const QString text = test::pdfLayoutLines(pdf).join(QLatin1Char('\n'));
    const QStringList inOrder = {"請求先マスタ", "グループ：", "#2",    "登録数：", "55",     "2026/12/15 13:45:00",
                                 "顧客番号",     "K001",       "1,000", "K002",     "K003",   "3,000",
                                 "ﾍﾟｰｼﾞ 1",      "顧客番号",   "K048",  "K055",     "55,000", "ﾍﾟｰｼﾞ 2"};
    qsizetype at = 0;
    for (const QString& t : inOrder) {
        const qsizetype found = text.indexOf(t, at);
        ASSERT_GE(found, 0) << "\"" << t.toStdString() << "\" after position " << at << " in\n" << text.toStdString();
        at = found + t.size();
    }
    EXPECT_FALSE(text.contains(QStringLiteral("K056")));
    ASSERT_FALSE(test::pdfFontLines(pdf, QStringLiteral("IPAGothic")).isEmpty());
    test::renderFirstPage(pdf, QStringLiteral("customer_report"));
}

} // namespace
} // namespace kelbrin
