// The request list's page model: which rows it lists, how it breaks into
// pages, what the title band shows, and that nothing on a page overlaps.
#include "reports/engine/listbands.h"
#include "reports/engine/transferreport.h"
#include "tests/reports/reportfixture.h"

#include <gtest/gtest.h>

namespace kelbrin {
namespace {

using test::DetailRow;
using test::makeSet;

const QDateTime kPrintedAt(QDate(2026, 4, 5), QTime(9, 5, 7));

PageModel build(const TransferDataSet& set, QSizeF printable = DefaultPrintableSize())
{
    return GenerateReport(TransferReport(set, kPrintedAt), printable);
}

TEST(TransferReport, ListsExactlyThePayableRowsInGridOrder)
{
    struct Case {
        const char* amount;
        bool listed;
        const char* shown;
    };
    const Case cases[] = {
        {"1500", true, "1,500"},
        {"0", false, ""},
        {"", false, ""},
        {"-5", false, ""},
        {"abc", false, ""},
        {"2147483648", false, ""}, // beyond 32 bits: not payable
        {"2147483647", true, "2,147,483,647"},
        {"1", true, "1"},
        {"1234567", true, "1,234,567"},
        {"12a", false, ""},
        {"1000000", true, "1,000,000"},
    };
    std::vector<DetailRow> rows;
    QStringList expectedNumbers, expectedAmounts;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const QString no = QStringLiteral("N%1").arg(i);
        rows.push_back({no, QString::fromLatin1(cases[i].amount)});
        if (cases[i].listed) {
            expectedNumbers << no;
            expectedAmounts << QString::fromLatin1(cases[i].shown);
        }
    }
    const auto set = makeSet(rows);
    const PageModel model = build(*set);
    ASSERT_EQ(model.pages.size(), 1u);
    EXPECT_EQ(test::customerNumbers(model.pages[0]), expectedNumbers);
    QStringList amounts = test::textsAt(model.pages[0], 640);
    amounts.removeAll(QStringLiteral("ご請求額"));
    EXPECT_EQ(amounts, expectedAmounts);
    // Every amount ends on one right edge.
    for (const ReportText& t : model.pages[0].texts)
        if (t.rect.left() == 640 && t.text != QStringLiteral("ご請求額")) {
            EXPECT_EQ(t.align, TextAlign::Right) << t.text.toStdString();
            EXPECT_DOUBLE_EQ(t.rect.right(), 729) << t.text.toStdString();
        }
}

TEST(TransferReport, DetailLineShowsTheRowsColumnsInTheirPlaces)
{
    const auto set = makeSet({{"C0007", "1234567"}});
    const PageModel model = build(*set);
    const ReportPage& page = model.pages.at(0);
    struct Case {
        double left;
        double width;
        QString text;
        TextAlign align;
    };
    const Case cases[] = {
        {48, 76, "C0007", TextAlign::Left},       {127, 173, "ﾔﾏﾀﾞ ﾀﾛｳ C0007", TextAlign::Left},
        {303, 103, "ﾐｽﾞﾎ", TextAlign::Left},      {407, 103, "ﾎﾝﾃﾝ", TextAlign::Left},
        {511, 73, "普通", TextAlign::Center},     {584, 57, "123451", TextAlign::Center},
        {640, 89, "1,234,567", TextAlign::Right},
    };
    for (const Case& c : cases) {
        const ReportText* t = test::findLastText(page, c.text);
        ASSERT_NE(t, nullptr) << c.text.toStdString();
        EXPECT_EQ(t->rect.left(), c.left) << c.text.toStdString();
        EXPECT_EQ(t->rect.width(), c.width) << c.text.toStdString();
        EXPECT_EQ(t->align, c.align) << c.text.toStdString();
        EXPECT_EQ(t->fontHeight, 13) << c.text.toStdString();
    }
}

TEST(TransferReport, TitleBandShowsTheSetsValues)
{
    const auto set = makeSet({{"A", "1000"}, {"B", "234567"}, {"C", "0"}}, "04", "07");
    const PageModel model = build(*set);
    const ReportPage& page = model.pages.at(0);
    struct Case {
        QString text;
        double left;
        TextAlign align;
    };
    const Case cases[] = {
        {"口座振替データ", 34, TextAlign::Left},
        {"依頼人お名前：", 230, TextAlign::Left},
        {"ｶ)ｹﾙﾌﾞﾘﾝｼｮｳｼﾞ", 345, TextAlign::Left},
        {"2026/04/05 9:05:07", 552, TextAlign::Right},
        {"ﾐﾂﾋﾞｼ", 26, TextAlign::Left},
        {"ｼﾝｼﾞｭｸ", 154, TextAlign::Left},
        {"7654321", 354, TextAlign::Center},
        {"2", 442, TextAlign::Center},       // the count as the totals show it
        {"235,567", 514, TextAlign::Center}, // the sum in the amount format
        {"4", 634, TextAlign::Center},       // month without leading zero
        {"月", 654, TextAlign::Left},
        {"7", 670, TextAlign::Center},
        {"日", 690, TextAlign::Left},
        {"(火)", 706, TextAlign::Left}, // 7 April 2026, printed on the 5th
    };
    for (const Case& c : cases) {
        const ReportText* t = test::findText(page, c.text);
        ASSERT_NE(t, nullptr) << c.text.toStdString();
        EXPECT_EQ(t->rect.left(), c.left) << c.text.toStdString();
        EXPECT_EQ(t->align, c.align) << c.text.toStdString();
    }
    const ReportText* title = test::findText(page, QStringLiteral("口座振替データ"));
    EXPECT_TRUE(title->bold);
    EXPECT_EQ(title->fontHeight, 24);
    EXPECT_EQ(test::findText(page, QStringLiteral("ﾐﾂﾋﾞｼ"))->fontHeight, 16);
    // The box around the account and the thick line under it.
    ASSERT_EQ(page.boxes.size(), 1u);
    EXPECT_EQ(page.boxes[0].rect.left(), 23);
    EXPECT_EQ(page.boxes[0].rect.width(), 716);
    ASSERT_EQ(page.lines.size(), 1u);
    EXPECT_EQ(page.lines[0].from.x(), 16);
    EXPECT_EQ(page.lines[0].to.x(), 16 + 729);
    EXPECT_EQ(page.lines[0].penWidth, 2);
    EXPECT_GT(page.lines[0].from.y(), page.boxes[0].rect.bottom());
}

TEST(TransferReport, MonthAndDayPrintTheSpinEditsValue)
{
    struct Case {
        QString text;
        QString printed;
    };
    const Case cases[] = {
        {"4", "4"}, {"04", "4"}, {"12", "12"}, {"", ""}, {" 5", "5"}, {"x", "1"},
    };
    for (const Case& c : cases) {
        const auto set = makeSet({{"A", "1"}}, c.text, c.text);
        const TransferReportTitle title = TransferReportTitleOf(*set, kPrintedAt);
        EXPECT_EQ(title.month, c.printed) << "month " << c.text.toStdString();
        EXPECT_EQ(title.day, c.printed) << "day " << c.text.toStdString();
    }
}

// The weekday of the day the month and day stand for when printed: this
// year's, or next year's once it has passed (the day of printing included).
TEST(TransferReport, TheDateIsFollowedByItsWeekday)
{
    struct Case {
        const char* name;
        QString month, day;
        QDate printed;
        QString weekday;
    } const cases[] = {
        {"later this year", "04", "07", QDate(2026, 4, 5), "(火)"},
        {"the day of printing", "12", "20", QDate(2026, 12, 20), "(日)"},
        {"January, printed in December", "1", "5", QDate(2026, 12, 20), "(火)"},
        {"29 February of a leap year", "2", "29", QDate(2028, 1, 10), "(火)"},
        {"29 February of a year without one", "2", "29", QDate(2027, 1, 10), ""},
        {"no date", "2", "30", QDate(2026, 4, 5), ""},
        {"no day", "4", "", QDate(2026, 4, 5), ""},
    };
    for (const Case& c : cases) {
        const auto set = makeSet({{"A", "1"}}, c.month, c.day);
        const QDateTime printedAt(c.printed, QTime(9, 0));
        EXPECT_EQ(TransferReportTitleOf(*set, printedAt).weekday, c.weekday) << c.name;
        const PageModel model = GenerateReport(TransferReport(*set, printedAt), DefaultPrintableSize());
        EXPECT_EQ(test::textsAt(model.pages.at(0), 706), QStringList{c.weekday}) << c.name;
    }
}

TEST(TransferReport, EmptyTotalAmountPrintsEmpty)
{
    auto set = makeSet({});
    set->TotalStrColGrid.SetCell(tcCount, 1, "");
    set->TotalStrColGrid.SetCell(tcAmount, 1, "");
    const TransferReportTitle title = TransferReportTitleOf(*set, kPrintedAt);
    EXPECT_EQ(title.total, QString());
    EXPECT_EQ(title.number, QString());
}

TEST(TransferReport, SetWithoutPayableRowsGivesOnePageWithTitleAndColumnHeader)
{
    const auto set = makeSet({{"A", "0"}, {"B", ""}, {"C", "-1"}});
    const PageModel model = build(*set);
    ASSERT_EQ(model.pages.size(), 1u);
    const ReportPage& page = model.pages[0];
    EXPECT_NE(test::findText(page, QStringLiteral("口座振替データ")), nullptr);
    EXPECT_NE(test::findText(page, QStringLiteral("顧客番号")), nullptr);
    EXPECT_NE(test::findText(page, QStringLiteral("ﾍﾟｰｼﾞ 1")), nullptr);
    EXPECT_TRUE(test::customerNumbers(page).isEmpty());
    // 合計件数 shows what the totals grid shows.
    const ReportText* count = test::findText(page, QStringLiteral("0"));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->rect.left(), 442);
}

TEST(TransferReport, ManyRowsBreakIntoPages)
{
    const LinesPerPage per = DetailLinesPerPage(TransferReport(*makeSet({}), kPrintedAt), DefaultPrintableSize());
    EXPECT_EQ(per.first, 45);
    EXPECT_EQ(per.later, 50);

    struct Case {
        int rows;
        std::vector<int> linesPerPage;
    };
    const Case cases[] = {
        {0, {0}}, {1, {1}}, {45, {45}}, {46, {45, 1}}, {95, {45, 50}}, {96, {45, 50, 1}}, {120, {45, 50, 25}},
    };
    for (const Case& c : cases) {
        const auto set = makeSet(test::payableRows(c.rows));
        const PageModel model = build(*set);
        ASSERT_EQ(model.pages.size(), c.linesPerPage.size()) << c.rows << " rows";
        QStringList all;
        for (size_t p = 0; p < model.pages.size(); ++p) {
            const ReportPage& page = model.pages[p];
            const QString where = QStringLiteral("%1 rows, page %2").arg(c.rows).arg(p + 1);
            EXPECT_EQ(test::customerNumbers(page).size(), c.linesPerPage[p]) << where.toStdString();
            // Title on the first page only; column header and page number on every page.
            EXPECT_EQ(test::findText(page, QStringLiteral("口座振替データ")) != nullptr, p == 0) << where.toStdString();
            EXPECT_EQ(page.boxes.size(), p == 0 ? 1u : 0u) << where.toStdString();
            EXPECT_NE(test::findText(page, QStringLiteral("ご請求額")), nullptr) << where.toStdString();
            const ReportText* number = test::findText(page, QStringLiteral("ﾍﾟｰｼﾞ %1").arg(p + 1));
            ASSERT_NE(number, nullptr) << where.toStdString();
            EXPECT_EQ(number->align, TextAlign::Right);
            EXPECT_EQ(number->rect.left(), 576);
            EXPECT_EQ(number->rect.width(), 118);
            EXPECT_GE(number->rect.top(), model.printableSize.height() - kPageFooterHeight);
            all << test::customerNumbers(page);
        }
        QStringList expected;
        for (const DetailRow& r : test::payableRows(c.rows))
            expected << r.customNo;
        EXPECT_EQ(all, expected) << c.rows << " rows";
    }
}

TEST(TransferReport, NothingOnAPageOverlapsOrLeavesThePrintableArea)
{
    auto rows = test::payableRows(100);
    // The longest texts the fields hold: a 30-character depositor name, a
    // 15-character bank and branch, the largest amount.
    rows[3].amount = "2147483647";
    auto set = makeSet(rows);
    set->DataStrColGrid.SetCell(dcAccountName, 4, test::cp932(QString(30, QChar(0xFF71))));
    set->DataStrColGrid.SetCell(dcBank, 4, test::cp932(QString(15, QChar(0xFF76))));
    set->DataStrColGrid.SetCell(dcShiten, 4, test::cp932(QString(15, QChar(0xFF7B))));
    set->IraiName = test::cp932(QString(40, QChar(0xFF76)));
    set->RecalcTotals();
    const PageModel model = build(*set);
    ASSERT_EQ(model.pages.size(), 3u);
    for (size_t p = 0; p < model.pages.size(); ++p) {
        const ReportPage& page = model.pages[p];
        for (size_t i = 0; i < page.texts.size(); ++i) {
            const ReportText& a = page.texts[i];
            if (a.text.isEmpty())
                continue;
            const QRectF ia = test::inkRect(a);
            EXPECT_GE(ia.left(), 0) << a.text.toStdString();
            EXPECT_LE(ia.right(), model.printableSize.width()) << a.text.toStdString();
            EXPECT_LE(a.rect.bottom(), model.printableSize.height()) << a.text.toStdString();
            for (size_t j = i + 1; j < page.texts.size(); ++j) {
                const ReportText& b = page.texts[j];
                if (b.text.isEmpty())
                    continue;
                EXPECT_FALSE(ia.intersects(test::inkRect(b))) << "page " << p + 1 << ": \"" << a.text.toStdString()
                                                              << "\" and \"" << b.text.toStdString() << "\"";
            }
            // No text crosses a line or a box edge.
            for (const ReportLine& l : page.lines)
                EXPECT_FALSE(ia.contains(QPointF(ia.center().x(), l.from.y()))) << a.text.toStdString();
            for (const ReportBox& bx : page.boxes) {
                EXPECT_FALSE(ia.top() < bx.rect.top() && ia.bottom() > bx.rect.top()) << a.text.toStdString();
                EXPECT_FALSE(ia.top() < bx.rect.bottom() && ia.bottom() > bx.rect.bottom()) << a.text.toStdString();
            }
        }
    }
}

TEST(TransferReport, GeneratingAgainStartsAtTheFirstRowAndGivesTheSameModel)
{
    const auto set = makeSet(test::payableRows(60));
    const BandedReport report = TransferReport(*set, kPrintedAt);
    const PageModel first = GenerateReport(report, DefaultPrintableSize());
    const PageModel second = GenerateReport(report, DefaultPrintableSize());
    EXPECT_EQ(first, second);
    EXPECT_EQ(test::allCustomerNumbers(second).size(), 60);
    EXPECT_EQ(build(*set), first);
}

TEST(TransferReport, ReadsTheSetAsItStandsWhenGenerated)
{
    auto set = makeSet({{"A", "100"}, {"B", "0"}});
    const BandedReport report = TransferReport(*set, kPrintedAt);
    EXPECT_EQ(test::allCustomerNumbers(GenerateReport(report, DefaultPrintableSize())), QStringList({"A"}));
    set->DataStrColGrid.SetCell(dcSeikyuu, 2, "5");
    EXPECT_EQ(test::allCustomerNumbers(GenerateReport(report, DefaultPrintableSize())), QStringList({"A", "B"}));
}

} // namespace
} // namespace kelbrin
