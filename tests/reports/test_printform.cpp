// The request list from the user's side: the print dialog, the preview with
// its page navigation, printing through the print dialog with the progress
// window, and saving the list as a PDF, read back with poppler's tools.
#include "controls/buttons.h"
#include "controls/labelex.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "reports/engine/transferreport.h"
#include "reports/printform.h"
#include "reports/reportpreview.h"
#include "tests/support/modalscript.h"
#include "tests/reports/reportfixture.h"
#include "tests/reports/reporttools.h"
#include "tests/support/guards.h"
#include "tests/support/tempdir.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include "reports/pageview.h"
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <optional>
#include <gtest/gtest.h>

namespace kelbrin {
namespace {

using testing::ModalScript;
namespace fs = std::filesystem;

// The month, day, hour, minute and second are single digits, so the printed stamp shows which are
// padded: it reads 2026/04/05 9:05:07, with a zero before each except the hour.
const QDateTime kNow(QDate(2026, 4, 5), QTime(9, 5, 7));

using test::withPreview;

// The dialog's fixed texts and size are in tests/app/test_windowtexts.cpp.
TEST(PrintForm, TheEntryPointOpensTheDialogAndEscClosesIt)
{
    ScriptedMessages messages;
    const auto set = test::makeSet(test::payableRows(3));
    // The script is handed the window that opens, so it has to exist before RunTransferReport is
    // called, which holds the test until the dialog closes.
    ModalScript script([&](QWidget* w) {
        auto* form = qobject_cast<TPrintForm*>(w);
        // A failed ASSERT inside a lambda leaves that lambda and not the test, so the lines after
        // RunTransferReport still run.
        ASSERT_NE(form, nullptr);
        form->grab().save(test::screenshotPath(QStringLiteral("printform")));
        // Esc to the focused widget closes the dialog.
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    RunTransferReport(nullptr, *set);
    EXPECT_EQ(messages.count(), 0u);
}

// Checks the preview by clicking its buttons while it is open, and afterwards by comparing the
// pages taken from it with a report generated directly from the same set. One of the 60 rows is
// left out, so 59 lines spread over two A4 pages, 45 on the first and 14 on the second.
TEST(PrintForm, PreviewShowsTheListAndStaysOnTheDialogAfterwards)
{
    // The report carries the time it was made. With the clock held at kNow, the preview's stamp
    // equals that of the report built with kNow below, and the second preview equals the first.
    FixedClock clock(kNow);
    auto rows = test::payableRows(60);
    rows[4].amount = "0"; // not payable: left out
    const auto set = test::makeSet(rows);
    TPrintForm form(*set);
    form.show();
    QApplication::setActiveWindow(&form);
    PageModel seen;
    withPreview(form, [&](TReportPreview& preview) {
        EXPECT_EQ(preview.windowTitle(), QStringLiteral("口座振替データの印刷プレビュー"));
        EXPECT_EQ(preview.PageCount(), 2);
        EXPECT_EQ(preview.PageLabel->text(), QStringLiteral("1 / 2 ページ"));
        seen = preview.Pages().AllPages();
        // Navigation: next, last, prior, first.
        struct Step {
            TColorBitBtn* button;
            int page;
        };
        // The steps build on one another: from page 1, Next gives 2, Prior 1, Last 2 and First 1.
        // The last step has to end on page 1, because the enabled checks after the loop rely on
        // it.
        const Step steps[] = {
            {preview.NextBitBtn, 2}, {preview.PriorBitBtn, 1}, {preview.LastBitBtn, 2}, {preview.FirstBitBtn, 1}};
        for (const Step& s : steps) {
            QTest::mouseClick(s.button, Qt::LeftButton);
            EXPECT_EQ(preview.CurrentPage(), s.page) << s.button->objectName().toStdString();
            EXPECT_EQ(preview.PageLabel->text(), QStringLiteral("%1 / 2 ページ").arg(s.page));
        }
        EXPECT_FALSE(preview.PriorBitBtn->isEnabled());
        EXPECT_TRUE(preview.NextBitBtn->isEnabled());
        const qreal zoom = preview.PreviewWidget->zoomFactor();
        QTest::mouseClick(preview.ZoomInBitBtn, Qt::LeftButton);
        EXPECT_GT(preview.PreviewWidget->zoomFactor(), zoom);
        QTest::mouseClick(preview.ZoomOutBitBtn, Qt::LeftButton);
        QTest::mouseClick(preview.FitPageBitBtn, Qt::LeftButton);
        preview.grab().save(test::screenshotPath(QStringLiteral("transfer_preview")));
    });
    EXPECT_TRUE(form.isVisible());
    QStringList expected;
    // The expected numbers are taken from the rows in their own order, skipping index 4, whose
    // amount was set to 0.
    for (size_t i = 0; i < rows.size(); ++i)
        if (i != 4)
            expected << rows[i].customNo;
    EXPECT_EQ(test::allCustomerNumbers(seen), expected);
    // Compares the complete pages and not just the customer numbers, so the preview must have used
    // both the time kNow and the default printable size.
    EXPECT_EQ(seen, GenerateReport(TransferReport(*set, kNow), DefaultPrintableSize()));

    // A second preview gives the same report.
    PageModel again;
    withPreview(form, [&](TReportPreview& preview) { again = preview.Pages().AllPages(); });
    EXPECT_EQ(again, seen);
}

// Works by keyboard alone: Return goes to the focused button, then Esc to the widget focused in
// the preview. The script is created before Return is sent, because that key click comes back once
// the preview has closed.
TEST(PrintForm, EnterOnTheFocusedButtonOpensThePreviewAndEscClosesIt)
{
    const auto set = test::makeSet(test::payableRows(2));
    TPrintForm form(*set);
    form.show();
    // Keyboard focus belongs to the active window, so the form is activated before its button is
    // focused. Otherwise QApplication::focusWidget() could be null and the key click would have no
    // target.
    QApplication::setActiveWindow(&form);
    form.PreviewBitBtn->setFocus();
    bool opened = false;
    ModalScript script([&](QWidget* w) {
        opened = qobject_cast<TReportPreview*>(w) != nullptr;
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // Esc takes effect within the key click, so the window is already hidden here.
        EXPECT_FALSE(w->isVisible());
    });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(form.isVisible());
}

// Prints to a PDF and reads that file back. Of the 60 rows 59 are payable, because the second has
// the amount abc. The total 1,294,394 is the first row's 1,234,567 plus 59,827 for rows 3 to 60,
// each of which is 1,000 plus its row number.
TEST(PrintForm, PrintingShowsThePrintDialogFirstThenPrintsWithProgress)
{
    FixedClock clock(kNow);
    test::TempDir dir;
    test::FakeReportDialogs dialogs;
    dialogs.printTo = QString::fromStdString(dir.file("printed.pdf"));
    auto rows = test::payableRows(60);
    rows[0].amount = "1234567";
    rows[1].amount = "abc";
    // The month is given as 04 and has to be printed as 4, which is checked further down.
    const auto set = test::makeSet(rows, "04", "7");
    // A depositor name as long as the field holds is narrowed into its column.
    const QString longName = QString(30, QChar(0xFF75)); // ｵ
    // A half-width katakana letter takes one byte in code page 932, so the 30 characters make 30
    // bytes.
    set->DataStrColGrid.SetCell(dcAccountName, 3, test::cp932(longName));
    TPrintForm form(*set);
    form.show();
    QStringList captions;
    std::vector<int> pages;
    withPreview(form, [&](TReportPreview& preview) {
        // Called once for each page printed, with the page counted from 0, so two pages give 0 and
        // 1. The progress window must already be visible at that moment.
        preview.OnPrintProgress = [&](QProgressDialog& progress, int page, int count) {
            captions << progress.windowTitle();
            pages.push_back(page);
            EXPECT_TRUE(progress.isVisible());
            EXPECT_EQ(count, 2);
        };
        QTest::mouseClick(preview.PrintBitBtn, Qt::LeftButton);
    });
    EXPECT_EQ(dialogs.printCalls, 1);
    EXPECT_EQ(captions, QStringList({"口座振替データの印刷中", "口座振替データの印刷中"}));
    EXPECT_EQ(pages, std::vector<int>({0, 1}));
    const QString pdf = dialogs.printTo;
    ASSERT_TRUE(QFileInfo::exists(pdf));

    EXPECT_EQ(test::pdfPageCount(pdf), 2);
    // The texts in reading order.
    const QStringList lines = test::pdfLayoutLines(pdf);
    const QString text = lines.join(QLatin1Char('\n'));
    // C0002 is not printed, so the 45 lines of page 1 are C0001 and C0003 to C0046, and C0047
    // opens page 2. The heading 顧客番号 is listed twice, once for each page.
    const QStringList inOrder = {"口座振替データ",
                                 "依頼人お名前：",
                                 "ｶ)ｹﾙﾌﾞﾘﾝｼｮｳｼﾞ",
                                 "2026/04/05 9:05:07",
                                 "銀行名",
                                 "合計金額",
                                 "お指定日",
                                 "ﾐﾂﾋﾞｼ",
                                 "1,294,394",
                                 "4",
                                 "月",
                                 "7",
                                 "日",
                                 "(火)",
                                 "顧客番号",
                                 "ご請求額",
                                 "C0001",
                                 "1,234,567",
                                 "C0003",
                                 "1,003",
                                 "ﾍﾟｰｼﾞ 1",
                                 "顧客番号",
                                 "C0047",
                                 "ﾍﾟｰｼﾞ 2"};
    // Each search starts behind the text found before it. That fixes the order and keeps short
    // entries meaningful: the 4 of the month cannot match inside 1,294,394, and the second 顧客番号
    // has to come after the foot of page 1.
    qsizetype at = 0;
    for (const QString& t : inOrder) {
        const qsizetype found = text.indexOf(t, at);
        ASSERT_GE(found, 0) << "\"" << t.toStdString() << "\" after position " << at << " in\n" << text.toStdString();
        at = found + t.size();
    }
    EXPECT_FALSE(text.contains(QStringLiteral("C0002"))); // "abc" is not payable
    EXPECT_FALSE(text.contains(QStringLiteral("04月")));

    // The amounts share one right edge on both pages.
    const QRegularExpression amount(QStringLiteral("^\\d{1,3}(,\\d{3})+$"));
    // Minus 1 means that no amount has been seen yet; the first one found sets the edge that the
    // others are held to.
    double right = -1;
    int amounts = 0;
    for (const test::PdfWord& w : test::pdfWords(pdf)) {
        // The pattern wants at least one comma group, so 1,003 matches while the 4 and 7 of the
        // date do not. Words that begin left of 300 pt lie outside the amount column, whose right
        // edge is near 565 pt.
        if (!amount.match(w.text).hasMatch() || w.xMin < 300)
            continue;
        // The height test is limited to page 1 because page 2 has no title band and its rows can
        // start higher. Without the page check, amounts of page 2 could be dropped and the count
        // would fall below 59.
        if (w.yMin < 120 && w.page == 1)
            continue; // the title band's total
        if (right < 0)
            right = w.xMax;
        EXPECT_NEAR(w.xMax, right, 0.6) << w.text.toStdString() << " on page " << w.page;
        ++amounts;
    }
    // One amount for each payable row. The count also notices rows that the filters above passed
    // over, which the edge comparison alone would not.
    EXPECT_EQ(amounts, 59);
    // The long name stays between the customer number and the bank columns
    // (127 + 173 = 300 units, a quarter inch in: 243 pt).
    bool longNameSeen = false;
    // Comparing the whole word means the 30 letters must be there uncut, just narrower. One unit
    // is 0.75 pt, so the limits are 18 + 95.25 = 113.25 pt on the left and 243 pt on the right,
    // each with half a point of tolerance.
    for (const test::PdfWord& w : test::pdfWords(pdf))
        if (w.text == longName) {
            longNameSeen = true;
            EXPECT_GE(w.xMin, 18 + 127 * 0.75 - 0.5);
            EXPECT_LE(w.xMax, 18 + 300 * 0.75 + 0.5);
        }
    // A name that was cut or split would match no word and skip the position checks, so the flag
    // is needed.
    EXPECT_TRUE(longNameSeen);
    // 729 units = 546.75 pt from the printable area's left edge (a quarter inch in).
    EXPECT_NEAR(right, 18 + 546.75, 1.0);

    // The Japanese font travels with the file.
    const QStringList fonts = test::pdfFontLines(pdf, QStringLiteral("IPAGothic"));
    // With an empty list the loop below would pass without checking anything.
    ASSERT_FALSE(fonts.isEmpty());
    for (const QString& f : fonts)
        EXPECT_TRUE(f.contains(QStringLiteral(" yes "))) << f.toStdString();
}

// Refusing the print dialog has to stop the job before anything is shown or written: the dialog is
// asked for once, no progress call comes and no file appears.
TEST(PrintForm, CancellingThePrintDialogPrintsNothing)
{
    test::TempDir dir;
    test::FakeReportDialogs dialogs;
    dialogs.printTo = QString::fromStdString(dir.file("printed.pdf"));
    dialogs.acceptPrint = false;
    const auto set = test::makeSet(test::payableRows(3));
    TPrintForm form(*set);
    form.show();
    int progressShown = 0;
    withPreview(form, [&](TReportPreview& preview) {
        preview.OnPrintProgress = [&](QProgressDialog&, int, int) { ++progressShown; };
        QTest::mouseClick(preview.PrintBitBtn, Qt::LeftButton);
        EXPECT_TRUE(preview.isVisible());
    });
    EXPECT_EQ(dialogs.printCalls, 1);
    EXPECT_EQ(progressShown, 0);
    EXPECT_FALSE(QFileInfo::exists(dialogs.printTo));
}

// The failure is told twice, as a short text in the status line and as one error message; the two
// texts differ by the closing 。
TEST(PrintForm, APrinterThatCannotBeWrittenIsReported)
{
    test::TempDir dir;
    fs::create_directory(dir.file("taken"));
    test::FakeReportDialogs dialogs;
    // A directory where the printer's output file should go.
    dialogs.printTo = QString::fromStdString(dir.file("taken"));
    ScriptedMessages messages;
    const auto set = test::makeSet(test::payableRows(3));
    TPrintForm form(*set);
    form.show();
    withPreview(form, [&](TReportPreview& preview) {
        QTest::mouseClick(preview.PrintBitBtn, Qt::LeftButton);
        EXPECT_TRUE(preview.isVisible());
        EXPECT_EQ(preview.StatusBar->text(), QStringLiteral("印刷できませんでした"));
    });
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().kind, MessageKind::Error);
    EXPECT_EQ(messages.last().text, QStringLiteral("印刷できませんでした。"));
    EXPECT_TRUE(fs::is_directory(dir.file("taken")));
}

// The PDF button saves without the print dialog, so printCalls stays 0. The 70 rows fill 45 and 25
// lines, which puts C0070 at the end of page 2.
TEST(PrintForm, PdfButtonSavesTheListAsAPdf)
{
    FixedClock clock(kNow);
    test::TempDir dir;
    test::FakeReportDialogs dialogs;
    dialogs.pdfPath = QString::fromStdString(dir.file("口座振替 4月.pdf"));
    ScriptedMessages messages;
    auto rows = test::payableRows(70);
    // The largest signed 32-bit value. Together with the other rows it takes the list's total
    // beyond that range.
    rows[2].amount = "2147483647";
    const auto set = test::makeSet(rows);
    TPrintForm form(*set);
    form.show();
    withPreview(form, [&](TReportPreview& preview) { QTest::mouseClick(preview.PdfBitBtn, Qt::LeftButton); });
    EXPECT_EQ(messages.count(), 0u);
    EXPECT_EQ(dialogs.suggestedPdfName, QStringLiteral("口座振替データ.pdf"));
    EXPECT_EQ(dialogs.printCalls, 0);
    ASSERT_TRUE(QFileInfo::exists(dialogs.pdfPath));
    EXPECT_EQ(test::pdfPageCount(dialogs.pdfPath), 2);
    const QString text = test::pdfLayoutLines(dialogs.pdfPath).join(QLatin1Char('\n'));
    for (const char* t : {"口座振替データ", "2,147,483,647", "C0070", "ﾍﾟｰｼﾞ 2"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << t;
    test::renderFirstPage(dialogs.pdfPath, QStringLiteral("transfer_report"));
}

// The first three targets cannot be written at all, and the last two break off while the pages are
// being written. Each must give one error message with the path, keep the preview open and leave
// the directory as it was.
TEST(PrintForm, APdfThatCannotBeSavedIsReportedAndLeavesNoFile)
{
    test::TempDir dir;
    // These three entries are the directory's whole content before the cases run. The count at the
    // end expects 3, so adding an entry here means changing it.
    fs::create_directory(dir.file("folder.pdf"));
    test::writeBytes(dir.file("plain"), "x");
    test::writeBytes(dir.file("older.pdf"), "older list");
    struct Case {
        const char* name;
        std::string path;
        bool diskFills = false; // the disk fills up while the pages are written
    };
    const Case cases[] = {
        {"a folder where the file goes", dir.file("folder.pdf")},
        {"a path through a regular file", dir.file("plain") + "/list.pdf"},
        {"a folder that does not exist", dir.file("missing") + "/list.pdf"},
        {"a disk that fills up, no file before", dir.file("new.pdf"), true},
        {"a disk that fills up, an older file", dir.file("older.pdf"), true},
    };
    const auto set = test::makeSet(test::payableRows(3));
    for (const Case& c : cases) {
        test::FakeReportDialogs dialogs;
        dialogs.pdfPath = QString::fromStdString(c.path);
        ScriptedMessages messages;
        TPrintForm form(*set);
        form.show();
        withPreview(form, [&](TReportPreview& preview) {
            // The optional lets the limit apply just to the cases that ask for it. It ends with
            // the callback, so the checks on messages and files run without a limit.
            std::optional<test::FileSizeLimitGuard> limit;
            if (c.diskFills)
                limit.emplace(4096);
            QTest::mouseClick(preview.PdfBitBtn, Qt::LeftButton);
            EXPECT_TRUE(preview.isVisible()) << c.name;
        });
        ASSERT_EQ(messages.count(), 1u) << c.name;
        EXPECT_EQ(messages.last().kind, MessageKind::Error) << c.name;
        EXPECT_EQ(messages.last().text, QStringLiteral("PDFファイルを保存できませんでした。\r") + dialogs.pdfPath)
            << c.name;
        // Asks for a regular file and not for mere existence, because in the first case a folder
        // of that name is there and has to stay. The older file is left out, as it must survive;
        // its bytes are compared after the loop.
        if (c.path != dir.file("older.pdf")) {
            EXPECT_FALSE(fs::is_regular_file(c.path)) << c.name;
        }
    }
    EXPECT_TRUE(fs::is_directory(dir.file("folder.pdf")));
    EXPECT_EQ(fs::file_size(dir.file("plain")), 1u);
    EXPECT_EQ(test::readBytes(dir.file("older.pdf")), "older list");
    // Nothing was left beside the files.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 3);
}

TEST(PrintForm, CancellingTheFileChooserSavesNothing)
{
    test::FakeReportDialogs dialogs; // pdfPath stays empty: cancelled
    ScriptedMessages messages;
    const auto set = test::makeSet(test::payableRows(3));
    TPrintForm form(*set);
    form.show();
    withPreview(form, [&](TReportPreview& preview) { QTest::mouseClick(preview.PdfBitBtn, Qt::LeftButton); });
    EXPECT_EQ(dialogs.pdfCalls, 1);
    EXPECT_EQ(messages.count(), 0u);
}

} // namespace
} // namespace kelbrin

namespace kelbrin {
namespace {

using test::withPreview;

// Paper chosen in the set-up has to change the open preview at once. On A5 the 70 rows take 28, 33
// and the remaining 9 lines, so two pages become three.
TEST(PrintForm, PaperChosenInTheSetUpLaysTheListOutAgain)
{
    test::TempDir dir;
    test::FakeReportDialogs dialogs;
    dialogs.printTo = QString::fromStdString(dir.file("printed.pdf"));
    const double mm = 6.35;
    // A margin of 6.35 mm is a quarter inch. A5 is 210 mm high, which leaves 197.3 mm, or about
    // 745.7 units of 1/96 inch, as the printable height.
    dialogs.layout = QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Portrait, QMarginsF(mm, mm, mm, mm),
                                 QPageLayout::Millimeter);
    const auto set = test::makeSet(test::payableRows(70));
    TPrintForm form(*set);
    form.show();
    withPreview(form, [&](TReportPreview& preview) {
        EXPECT_EQ(preview.PageCount(), 2); // A4: 45 + 25 lines
        EXPECT_NEAR(preview.Pages().PrintableSize().height(), DefaultPrintableSize().height(), 0.5);
        QTest::mouseClick(preview.SetupBitBtn, Qt::LeftButton);
        EXPECT_EQ(dialogs.setupCalls, 1);
        EXPECT_EQ(dialogs.printCalls, 0);
        EXPECT_FALSE(QFileInfo::exists(dialogs.printTo)); // the set-up prints nothing
        // A5: 28 lines under the title, then 33 a page.
        EXPECT_EQ(preview.PageCount(), 3);
        EXPECT_EQ(preview.PageLabel->text(), QStringLiteral("1 / 3 ページ"));
        EXPECT_NEAR(preview.Pages().PrintableSize().height(), (210 - 2 * mm) / 25.4 * 96, 0.5);
        // The expected counts come from the report's own layout for the new size. Page 3 is partly
        // filled and is not compared.
        const LinesPerPage per = DetailLinesPerPage(TransferReport(*set, kNow), preview.Pages().PrintableSize());
        EXPECT_EQ(test::customerNumbers(preview.Pages().Page(0)).size(), per.first);
        EXPECT_EQ(test::customerNumbers(preview.Pages().Page(1)).size(), per.later);
    });
}

// Cancels on the second of four pages, first with no file at the target and then with an older
// one. Both cases use the same path, so the order matters: the first must leave nothing behind.
TEST(PrintForm, PrintingToAFileStoppedHalfWayLeavesTheFileAsItWas)
{
    test::TempDir dir;
    test::FakeReportDialogs dialogs;
    dialogs.printTo = QString::fromStdString(dir.file("printed.pdf"));
    struct Case {
        const char* name;
        bool fileBefore;
    };
    const Case cases[] = {{"no file before", false}, {"an older file", true}};
    const auto set = test::makeSet(test::payableRows(150));
    for (const Case& c : cases) {
        if (c.fileBefore)
            test::writeBytes(dir.file("printed.pdf"), "older list");
        ScriptedMessages messages;
        TPrintForm form(*set);
        form.show();
        std::vector<int> pages;
        withPreview(form, [&](TReportPreview& preview) {
            preview.OnPrintProgress = [&](QProgressDialog& progress, int page, int) {
                // The page is recorded before the button is pressed, so the list ends with 1, and
                // a later page would show that printing went on.
                pages.push_back(page);
                if (page == 1) // the user presses キャンセル while page 2 prints
                    QTest::mouseClick(progress.findChild<QPushButton*>(), Qt::LeftButton);
            };
            QTest::mouseClick(preview.PrintBitBtn, Qt::LeftButton);
            EXPECT_TRUE(preview.isVisible()) << c.name;
            EXPECT_EQ(preview.StatusBar->text(), QStringLiteral("印刷をキャンセルしました")) << c.name;
        });
        EXPECT_EQ(pages, std::vector<int>({0, 1})) << c.name;
        EXPECT_EQ(messages.count(), 0u) << c.name;
        EXPECT_EQ(fs::exists(dir.file("printed.pdf")), c.fileBefore) << c.name;
        if (c.fileBefore) {
            EXPECT_EQ(test::readBytes(dir.file("printed.pdf")), "older list") << c.name;
        }
        // Counting the entries also notices a partial or temporary file left under another name.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), c.fileBefore ? 1 : 0)
            << c.name;
    }
    // Printed to the end, the list replaces the older file.
    TPrintForm form(*set);
    form.show();
    withPreview(form, [&](TReportPreview& preview) { QTest::mouseClick(preview.PrintBitBtn, Qt::LeftButton); });
    // The text older list is no PDF, so a page count of 4 shows that the file was replaced.
    EXPECT_EQ(test::pdfPageCount(dialogs.printTo), 4);
}

} // namespace
} // namespace kelbrin
