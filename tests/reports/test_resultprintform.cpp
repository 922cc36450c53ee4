// The result list from the user's side: the choice of rows in the print
// dialog, the preview, and the list saved as a PDF, read back with poppler.
#include "controls/buttons.h"
#include "platform/clock.h"
#include "reports/resultprintform.h"
#include "reports/reportpreview.h"
#include "tests/bank/core/test_resultfixture.h"
#include "tests/reports/reporttools.h"
#include "tests/support/tempdir.h"

#include <QFileInfo>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace kelbrin {
namespace {

// The single-digit hour matters: the PDF is expected to show "9:30:00" without a leading zero, so
// this value and that text change together.
const QDateTime kNow(QDate(2027, 1, 26), QTime(9, 30, 0));

// The texts of the preview's pages, in order.
QStringList pageTexts(TReportPreview& preview)
{
    QStringList out;
    // Each text stays an entry of its own, so contains() and indexOf() on the result match a whole
    // printed text, not a part of one.
    for (const ReportPage& p : preview.Pages().AllPages().pages)
        for (const ReportText& t : p.texts)
            if (!t.text.isEmpty())
                out << t.text;
    return out;
}

TEST(ResultPrintForm, TheFailedRowsFirstOrAloneAsChosenAndThePdfReadsBack)
{
    FixedClock clock(kNow);
    test::TempDir dir;
    test::FakeReportDialogs dialogs;
    dialogs.pdfPath = QString::fromStdString(dir.file("kekka.pdf"));
    // Each digit string pairs with the amounts before it, 0 being a transferred row. "010" makes
    // only #2 (2,000) of group 1 fail, with 資金不足; "20" makes #1 (500) of group 2 fail, with 預金取引無.
    auto file = std::make_shared<const ResultFile>(
        DecodeResultFile(test::TwoGroupResultBytes({"1000", "2000", "3000"}, "010", {"500", "700"}, "20")));
    // The name is only a label here, since the content was decoded from bytes in memory; the
    // preview and the PDF must both show it.
    TResultPrintForm form(file, QStringLiteral("kekka_20270125.txt"));
    form.show();
    EXPECT_TRUE(form.FailedFirstRadioButton->isChecked());

    // All rows, the failed ones first in each group.
    test::withPreview(form, [&](TReportPreview& preview) {
        EXPECT_EQ(preview.windowTitle(), QStringLiteral("口座振替結果の印刷プレビュー"));
        const QStringList texts = pageTexts(preview);
        EXPECT_TRUE(texts.contains(QStringLiteral("ファイル：kekka_20270125.txt")));
        EXPECT_TRUE(texts.contains(QStringLiteral("振替済")));
        // Group 1 starts with a transferred row, so in file order 振替済 would come first; this holds
        // only if the failed rows are moved up.
        EXPECT_LT(texts.indexOf(QStringLiteral("資金不足")), texts.indexOf(QStringLiteral("振替済")));
    });

    // The failed rows only, saved as a PDF.
    QTest::mouseClick(form.FailedOnlyRadioButton, Qt::LeftButton);
    EXPECT_EQ(form.SelectedRows(), ResultListRows::FailedOnly);
    test::withPreview(form, [&](TReportPreview& preview) {
        const QStringList texts = pageTexts(preview);
        EXPECT_FALSE(texts.contains(QStringLiteral("振替済")));
        EXPECT_TRUE(texts.contains(QStringLiteral("預金取引無")));
        QTest::mouseClick(preview.PdfBitBtn, Qt::LeftButton);
    });
    const QString pdf = dialogs.pdfPath;
    ASSERT_TRUE(QFileInfo::exists(pdf));
    EXPECT_EQ(dialogs.suggestedPdfName, QStringLiteral("口座振替結果.pdf"));
    const QString text = test::pdfLayoutLines(pdf).join(QLatin1Char('\n'));
    const QStringList inOrder = {"口座振替結果", "kekka_20270125.txt", "2027/01/26 9:30:00",
                                 "振替不可のみ", "グループ1",          "1234567890",
                                 "銀行の合計",   "明細の集計",         "#2",
                                 "2,000",        "資金不足",           "再振替か翌月に請求",
                                 "グループ2",    "9876543210",         "#1",
                                 "500",          "預金取引無",         "ﾍﾟｰｼﾞ 1"};
    // Each search starts where the last match ended, so the list checks order as well as presence.
    // A match of 6 characters at 0 makes the next search start at 6, and "#1" counts only after
    // the heading of group 2.
    qsizetype at = 0;
    for (const QString& t : inOrder) {
        const qsizetype found = text.indexOf(t, at);
        ASSERT_GE(found, 0) << "\"" << t.toStdString() << "\" after position " << at << " in\n" << text.toStdString();
        at = found + t.size();
    }
    EXPECT_FALSE(text.contains(QStringLiteral("3,000"))); // row #3 of group 1 was transferred
    ASSERT_FALSE(test::pdfFontLines(pdf, QStringLiteral("IPAGothic")).isEmpty());
    test::renderFirstPage(pdf, QStringLiteral("result_report"));
}

} // namespace
} // namespace kelbrin
