// Long lists in the preview: the first page shows before the list is
// counted, the page count grows to the right one, a page is laid out when it
// is looked at (and only the page shown is kept), paging and jumping to the
// end, every page printed and saved, and a long save stopped with キャンセル.
// A report with nothing but NeedData (no SkipData, no bookmarks) goes the
// same way.
#include "controls/buttons.h"
#include "platform/messages.h"
#include "reports/engine/customerreport.h"
#include "reports/engine/listbands.h"
#include "reports/engine/transferreport.h"
#include "reports/pageview.h"
#include "reports/printform.h"
#include "reports/reportpreview.h"
#include "tests/reports/reportfixture.h"
#include "tests/reports/reporttools.h"
#include "tests/support/deadline.h"
#include "tests/support/tempdir.h"

#include <QFileInfo>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>
#include <numeric>

namespace kelbrin {
namespace {

namespace fs = std::filesystem;
using testing::WaitFor;

const QDateTime kNow(QDate(2026, 4, 5), QTime(9, 5, 7));

// More lines than the preview counts before it shows the first page.
constexpr int kLongList = 12000;

const TransferDataSet& longSet()
{
    static const auto set = test::makeSet(test::payableRows(kLongList));
    return *set;
}

const TStrColGrid& longCustomerList()
{
    static const auto list = [] {
        std::vector<test::Customer> customers;
        for (int i = 1; i <= 6000; ++i)
            customers.push_back({QStringLiteral("K%1").arg(i, 5, 10, QLatin1Char('0')), QString::number(i), {1}});
        return test::makeCustomerList(customers);
    }();
    return *list;
}

// A report of n lines that answers nothing but NeedData, with the request
// list's bands.
BandedReport needDataOnly(int n)
{
    BandedReport r = TransferReport(longSet(), kNow);
    r.SkipData = nullptr;
    r.GetBookmark = nullptr;
    r.GotoBookmark = nullptr;
    auto next = std::make_shared<int>(0);
    r.BeforePrint = [next] { *next = 0; };
    r.NeedData = [next, n](std::vector<QString>& v) {
        if (*next >= n)
            return false;
        v[lfCustomNo] = QStringLiteral("N%1").arg(++*next);
        return true;
    };
    return r;
}

std::unique_ptr<TReportPreview> previewOf(BandedReport report)
{
    TReportPreview::Setup s;
    s.report = std::make_shared<BandedReport>(std::move(report));
    s.caption = TransferPreviewCaption();
    s.progressCaption = TransferProgressCaption();
    s.title = s.report->title;
    return std::make_unique<TReportPreview>(std::move(s));
}

bool shown(TReportPreview& p)
{
    p.show();
    return WaitFor([&] { return p.PreviewWidget->pagesPainted() > 0; }, "the first page painted");
}

bool counted(TReportPreview& p)
{
    return WaitFor([&] { return p.Pages().Counted(); }, "the list counted");
}

QString pageLabel(int page, int count) { return QStringLiteral("%1 / %2 ページ").arg(page).arg(count); }

TEST(LongLists, TheFirstPageShowsAtOnceAndThePageCountGrowsToTheRightOne)
{
    const PageModel whole = GenerateReport(TransferReport(longSet(), kNow), DefaultPrintableSize());
    const int count = int(whole.pages.size());
    const auto preview = previewOf(TransferReport(longSet(), kNow));
    // Before the first page is on the screen only its part of the list is
    // counted: the pages known so far, and more to come.
    const int known = preview->PageCount();
    EXPECT_LT(known, count);
    EXPECT_EQ(preview->PageLabel->text(), QStringLiteral("1 / %1+ ページ").arg(known));
    EXPECT_TRUE(preview->NextBitBtn->isEnabled());
    EXPECT_TRUE(preview->LastBitBtn->isEnabled());
    // Painted as the user first sees it, while the rest is counted.
    preview->grab().save(test::screenshotPath(QStringLiteral("preview_long_list_counting")));
    ASSERT_TRUE(shown(*preview));
    ASSERT_NE(preview->PreviewWidget->PageShown(), nullptr);
    EXPECT_EQ(*preview->PreviewWidget->PageShown(), whole.pages[0]);
    ASSERT_TRUE(counted(*preview));
    EXPECT_EQ(preview->PageCount(), count);
    EXPECT_EQ(preview->PageLabel->text(), pageLabel(1, count));
    EXPECT_EQ(preview->CurrentPage(), 1);
    preview->grab().save(test::screenshotPath(QStringLiteral("preview_long_list")));
    // Only the page shown was laid out for the screen.
    EXPECT_EQ(preview->PreviewWidget->pagesLaidOut(), 1);
}

TEST(LongLists, TheLastPageBeforeTheListIsCountedCountsItAndShowsTheLastPage)
{
    const PageModel whole = GenerateReport(TransferReport(longSet(), kNow), DefaultPrintableSize());
    const int count = int(whole.pages.size());
    struct Case {
        const char* name;
        std::function<void(TReportPreview&)> toTheEnd;
    };
    const Case cases[] = {
        {"the button ▶|", [](TReportPreview& p) { QTest::mouseClick(p.LastBitBtn, Qt::LeftButton); }},
        {"Ctrl+End", [](TReportPreview& p) { QTest::keyClick(p.PreviewWidget, Qt::Key_End, Qt::ControlModifier); }},
    };
    for (const Case& c : cases) {
        const auto preview = previewOf(TransferReport(longSet(), kNow));
        ASSERT_FALSE(preview->Pages().Counted()) << c.name;
        c.toTheEnd(*preview);
        EXPECT_TRUE(preview->Pages().Counted()) << c.name;
        EXPECT_EQ(preview->CurrentPage(), count) << c.name;
        EXPECT_EQ(preview->PageLabel->text(), pageLabel(count, count)) << c.name;
        EXPECT_FALSE(preview->NextBitBtn->isEnabled()) << c.name;
        EXPECT_FALSE(preview->LastBitBtn->isEnabled()) << c.name;
        ASSERT_TRUE(shown(*preview)) << c.name;
        EXPECT_EQ(*preview->PreviewWidget->PageShown(), whole.pages.back()) << c.name;
        EXPECT_EQ(test::customerNumbers(*preview->PreviewWidget->PageShown()).back(),
                  QStringLiteral("C%1").arg(kLongList))
            << c.name;
        // Back to the first page: page 1 is laid out again, nothing between.
        QTest::keyClick(preview->PreviewWidget, Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(preview->CurrentPage(), 1) << c.name;
        EXPECT_TRUE(WaitFor([&] { return preview->PreviewWidget->pagesLaidOut() == 2; }, "page 1 shown again"))
            << c.name;
        EXPECT_EQ(*preview->PreviewWidget->PageShown(), whole.pages[0]) << c.name;
    }
}

// Every page in turn with ▶ and PageDown, and back with ◀: each page shown
// is the page of the whole list, the number and the buttons follow.
TEST(LongLists, PagingToTheEndAndBackShowsEveryPage)
{
    const auto set = test::setOfPages(9);
    const PageModel whole = GenerateReport(TransferReport(*set, kNow), DefaultPrintableSize());
    const int count = 9;
    ASSERT_EQ(int(whole.pages.size()), count);
    const auto preview = previewOf(TransferReport(*set, kNow));
    ASSERT_TRUE(shown(*preview));
    for (int page = 1; page <= count; ++page) {
        ASSERT_TRUE(WaitFor([&] { return *preview->PreviewWidget->PageShown() == whole.pages[size_t(page - 1)]; },
                            "page " + std::to_string(page) + " shown"));
        EXPECT_EQ(preview->PageLabel->text(), pageLabel(page, count));
        EXPECT_EQ(preview->NextBitBtn->isEnabled(), page < count) << page;
        EXPECT_EQ(preview->PriorBitBtn->isEnabled(), page > 1) << page;
        // Odd pages turn with the button, even ones with the key (the page
        // fits the view, so PageDown has nothing to scroll).
        if (page % 2)
            QTest::mouseClick(preview->NextBitBtn, Qt::LeftButton);
        else
            QTest::keyClick(preview->PreviewWidget, Qt::Key_PageDown);
    }
    EXPECT_EQ(preview->CurrentPage(), count); // nothing past the last page
    for (int page = count; page > 1; --page)
        QTest::mouseClick(preview->PriorBitBtn, Qt::LeftButton);
    EXPECT_EQ(preview->CurrentPage(), 1);
    EXPECT_EQ(preview->PageLabel->text(), pageLabel(1, count));
    ASSERT_TRUE(WaitFor([&] { return *preview->PreviewWidget->PageShown() == whole.pages[0]; }, "page 1 shown"));
}

// The customer list's 登録数 stands on its first page: shown at once, the
// page gets it as soon as the list is counted.
TEST(LongLists, TheCustomerCountComesOntoTheFirstPageOnceTheListIsCounted)
{
    const TStrColGrid& list = longCustomerList();
    const PageModel whole = GenerateReport(CustomerReport(list, 1, kNow), DefaultPrintableSize());
    const auto preview = previewOf(CustomerReport(list, 1, kNow));
    ASSERT_FALSE(preview->Pages().Counted());
    ASSERT_TRUE(shown(*preview));
    ASSERT_TRUE(counted(*preview));
    ASSERT_TRUE(
        WaitFor([&] { return *preview->PreviewWidget->PageShown() == whole.pages[0]; }, "page 1 with the count shown"));
    EXPECT_EQ(test::textsAt(*preview->PreviewWidget->PageShown(), 481), QStringList({"6000"}));
}

// Every page reaches the PDF and the printer's file, for the request list
// and for a report without SkipData and bookmarks.
TEST(LongLists, SavingAndPrintingGiveEveryPage)
{
    test::TempDir dir;
    struct Case {
        const char* name;
        std::function<BandedReport()> report;
        QString lastLine;
    };
    const int needDataLines = 3000;
    const Case cases[] = {
        {"request list", [] { return TransferReport(longSet(), kNow); }, QStringLiteral("C%1").arg(kLongList)},
        {"NeedData only", [&] { return needDataOnly(needDataLines); }, QStringLiteral("N%1").arg(needDataLines)},
    };
    for (const Case& c : cases) {
        const int count = int(GenerateReport(c.report(), DefaultPrintableSize()).pages.size());
        std::vector<int> numbers(static_cast<size_t>(count));
        std::iota(numbers.begin(), numbers.end(), 1);
        test::FakeReportDialogs dialogs;
        dialogs.pdfPath = QString::fromStdString(dir.file(std::string(c.name) + " saved.pdf"));
        dialogs.printTo = QString::fromStdString(dir.file(std::string(c.name) + " printed.pdf"));
        ScriptedMessages messages;
        const auto preview = previewOf(c.report());
        ASSERT_TRUE(shown(*preview)) << c.name;
        QTest::mouseClick(preview->PdfBitBtn, Qt::LeftButton);
        EXPECT_EQ(preview->StatusBar->text(), QStringLiteral("PDFファイルに保存しました：") + dialogs.pdfPath)
            << c.name;
        QTest::mouseClick(preview->PrintBitBtn, Qt::LeftButton);
        EXPECT_EQ(messages.count(), 0u) << c.name;
        for (const QString& pdf : {dialogs.pdfPath, dialogs.printTo}) {
            ASSERT_TRUE(QFileInfo::exists(pdf)) << c.name;
            EXPECT_EQ(test::pdfFootNumbers(pdf), numbers) << c.name << " " << pdf.toStdString();
            EXPECT_TRUE(test::pdfLayoutLines(pdf).join(QLatin1Char(' ')).contains(c.lastLine))
                << c.name << " " << pdf.toStdString();
        }
        // The pages were laid out for the output, not kept for the screen.
        EXPECT_EQ(preview->PreviewWidget->pagesLaidOut(), 1) << c.name;
    }
}

// キャンセル in the progress window of a long save or print: the file saved
// to stays as it was (or is not there), nothing is left beside it, and the
// status line says the output was cancelled.
TEST(LongLists, ALongSaveOrPrintStoppedWithCancelLeavesNoFile)
{
    struct Case {
        const char* name;
        bool print;
        bool fileBefore;
        QString status;
    };
    const Case cases[] = {
        {"save, no file before", false, false, QStringLiteral("PDF保存をキャンセルしました")},
        {"save over an older file", false, true, QStringLiteral("PDF保存をキャンセルしました")},
        {"print to a file", true, false, QStringLiteral("印刷をキャンセルしました")},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        const std::string file = dir.file("list.pdf");
        if (c.fileBefore)
            test::writeBytes(file, "older list");
        test::FakeReportDialogs dialogs;
        dialogs.pdfPath = dialogs.printTo = QString::fromStdString(file);
        ScriptedMessages messages;
        const auto preview = previewOf(TransferReport(longSet(), kNow));
        ASSERT_TRUE(shown(*preview)) << c.name;
        std::vector<int> pages;
        QString caption, cancelText, label;
        preview->OnPrintProgress = [&](QProgressDialog& progress, int page, int count) {
            pages.push_back(page);
            if (page < 2)
                return;
            caption = progress.windowTitle();
            label = progress.labelText();
            auto* cancel = progress.findChild<QPushButton*>();
            ASSERT_NE(cancel, nullptr);
            cancelText = cancel->text();
            EXPECT_EQ(progress.maximum(), count);
            EXPECT_EQ(progress.value(), page);
            if (!c.fileBefore && !c.print)
                progress.grab().save(test::screenshotPath(QStringLiteral("progress_long_save")));
            QTest::mouseClick(cancel, Qt::LeftButton);
        };
        QTest::mouseClick(c.print ? preview->PrintBitBtn : preview->PdfBitBtn, Qt::LeftButton);
        EXPECT_EQ(pages, std::vector<int>({0, 1, 2})) << c.name;
        EXPECT_EQ(caption, QStringLiteral("口座振替データの印刷中")) << c.name;
        EXPECT_EQ(cancelText, QStringLiteral("キャンセル")) << c.name;
        const int count = preview->PageCount();
        EXPECT_EQ(label, QStringLiteral("3 / %1 ページを%2")
                             .arg(count)
                             .arg(c.print ? QStringLiteral("印刷しています") : QStringLiteral("保存しています")))
            << c.name;
        EXPECT_EQ(preview->StatusBar->text(), c.status) << c.name;
        EXPECT_EQ(messages.count(), 0u) << c.name;
        EXPECT_EQ(fs::exists(file), c.fileBefore) << c.name;
        if (c.fileBefore) {
            EXPECT_EQ(test::readBytes(file), "older list") << c.name;
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), c.fileBefore ? 1 : 0)
            << c.name;
    }
}

} // namespace
} // namespace kelbrin
