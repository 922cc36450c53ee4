// Pages laid out one at a time against the whole report laid out in one
// pass: the same pages whatever page is asked for first and however far the
// lines were counted, for the two lists and for a report that has nothing
// but NeedData (no SkipData, no bookmarks).
#include "reports/engine/customerreport.h"
#include "reports/engine/reportpages.h"
#include "reports/engine/transferreport.h"
#include "tests/reports/reportfixture.h"

#include <gtest/gtest.h>

namespace kelbrin {
namespace {

const QDateTime kPrintedAt(QDate(2026, 4, 5), QTime(9, 5, 7));

BandedReport numbered(int n, double title = 20, double header = 10, double detail = 10, double footer = 10)
{
    return test::numberedReport(n, title, header, detail, footer);
}

// A request set of n payable rows with a row that is not payable after
// every fourth.
std::unique_ptr<TransferDataSet> requestSet(int n)
{
    std::vector<test::DetailRow> rows;
    for (int i = 1; rows.size() < size_t(n) + size_t(n / 4); ++i)
        rows.push_back({QStringLiteral("C%1").arg(i, 5, 10, QLatin1Char('0')),
                        i % 5 == 0 ? QStringLiteral("0") : QString::number(1000 + i)});
    return test::makeSet(rows);
}

// A customer list of n customers of group #2 among others of group #1.
std::unique_ptr<TStrColGrid> customerList(int n)
{
    std::vector<test::Customer> customers;
    for (int i = 1; int(customers.size()) < n + n / 3; ++i)
        customers.push_back(
            {QStringLiteral("K%1").arg(i, 5, 10, QLatin1Char('0')), QString::number(i * 10), {i % 4 == 0 ? 1 : 2}});
    return test::makeCustomerList(customers);
}

enum class Kind { Request, Customer, NeedDataOnly };
const char* nameOf(Kind k)
{
    return k == Kind::Request ? "request list" : k == Kind::Customer ? "customer list (group #2)" : "NeedData only";
}

// The lines of a size, worked out for the request list's bands on A4.
struct Size {
    const char* name;
    int lines;
};

std::vector<Size> sizes()
{
    const auto probe = test::makeSet(test::payableRows(1));
    const LinesPerPage per = DetailLinesPerPage(TransferReport(*probe, kPrintedAt), DefaultPrintableSize());
    const int f = per.first, l = per.later;
    return {{"an empty list", 0},
            {"one line", 1},
            {"a line short of a full first page", f - 1},
            {"a full first page", f},
            {"one line on the second page", f + 1},
            {"two full pages", f + l},
            {"one line on the third page", f + l + 1},
            {"five full pages", f + 4 * l}};
}

TEST(ReportPages, EveryPageLaidOutAloneIsThePageOfTheWholeReport)
{
    const double mm = 6.35;
    const QSizeF a5 =
        QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Portrait, QMarginsF(mm, mm, mm, mm), QPageLayout::Millimeter)
            .paintRect(QPageLayout::Inch)
            .size() *
        96;
    for (const Kind kind : {Kind::Request, Kind::Customer, Kind::NeedDataOnly}) {
        for (const Size& size : sizes()) {
            for (const QSizeF paper : {DefaultPrintableSize(), a5}) {
                const std::string name =
                    std::string(nameOf(kind)) + ", " + size.name + ", " + (paper == a5 ? "A5" : "A4");
                const auto set = requestSet(size.lines);
                const auto list = customerList(size.lines);
                // Two reports over the same data: one for the whole pass, one
                // for the pages, so that neither moves the other's cursor.
                auto make = [&] {
                    switch (kind) {
                    case Kind::Request:
                        return TransferReport(*set, kPrintedAt);
                    case Kind::Customer:
                        return CustomerReport(*list, 2, kPrintedAt);
                    case Kind::NeedDataOnly:
                        break;
                    }
                    return numbered(size.lines, 104, 24, 20, 24);
                };
                const PageModel whole = GenerateReport(make(), paper);
                ReportPages pages(std::make_shared<BandedReport>(make()), paper);
                const int count = int(whole.pages.size());
                ASSERT_GE(count, 1) << name;
                // The last page first, counted as far as it needs, then page
                // 1, then every page in order.
                EXPECT_EQ(pages.Page(count - 1), whole.pages.back()) << name << ": the last page";
                EXPECT_TRUE(pages.Counted()) << name;
                EXPECT_EQ(pages.PageCount(), count) << name;
                EXPECT_EQ(pages.LineCount(), size.lines) << name;
                EXPECT_FALSE(pages.HasPage(count)) << name;
                EXPECT_EQ(pages.Page(count), ReportPage()) << name << ": past the last page";
                EXPECT_EQ(pages.Page(0), whole.pages.front()) << name << ": page 1";
                EXPECT_EQ(pages.AllPages(), whole) << name;
                EXPECT_EQ(test::allCustomerNumbers(pages.AllPages()).size(),
                          size_t(kind == Kind::NeedDataOnly ? 0 : size.lines))
                    << name;
            }
        }
    }
}

// Counted in small steps with pages laid out between them, the pages are
// still those of the whole report; the page count grows until it is known.
TEST(ReportPages, PagesLaidOutWhileTheListIsCountedAreTheSame)
{
    const int lines = 400;
    const auto set = requestSet(lines);
    const PageModel whole = GenerateReport(TransferReport(*set, kPrintedAt), DefaultPrintableSize());
    ReportPages pages(std::make_shared<BandedReport>(TransferReport(*set, kPrintedAt)), DefaultPrintableSize());
    EXPECT_FALSE(pages.Counted());
    EXPECT_EQ(pages.PageCount(), 1);
    int known = 1;
    for (int step = 0; !pages.CountSome(7); ++step) {
        EXPECT_GE(pages.PageCount(), known);
        known = pages.PageCount();
        const int page = step % known;
        EXPECT_EQ(pages.Page(page), whole.pages[size_t(page)]) << "page " << page + 1 << " at step " << step;
    }
    EXPECT_EQ(pages.PageCount(), int(whole.pages.size()));
    EXPECT_EQ(pages.AllPages(), whole);
}

// The customer list's 登録数 is the number of its lines: empty on page 1
// while the list is not counted to its end, right once it is.
TEST(ReportPages, TheNumberOfLinesShowsOnceTheListIsCounted)
{
    const auto list = customerList(300);
    ReportPages pages(std::make_shared<BandedReport>(CustomerReport(*list, 2, kPrintedAt)), DefaultPrintableSize());
    pages.CountSome(10);
    EXPECT_EQ(test::textsAt(pages.Page(0), 481), QStringList({QString()}));
    pages.CountAll();
    EXPECT_EQ(test::textsAt(pages.Page(0), 481), QStringList({"300"}));
    EXPECT_EQ(CountCustomers(*list, 2), 300);
}

// Pages whose breaks lie at the fractions of a unit: the arithmetic of the
// pages agrees with the bands added up one by one.
TEST(ReportPages, PageBreaksAgreeWithTheWholePassAtEveryPaperHeight)
{
    struct Bands {
        const char* name;
        double title, header, detail, footer;
    };
    const Bands bands[] = {
        {"tens", 20, 10, 10, 10},
        {"thirds", 20.3333, 10.1, 3.3333, 9.7},
        {"a line taller than a page", 20, 10, 500, 10},
        {"a title that fills the page", 100, 10, 10, 10},
        {"no room for lines at all", 20, 10, 10, 95},
        {"bands of no height", 0, 0, 0, 0},
    };
    for (const Bands& b : bands)
        for (double height = 95; height <= 131; height += 0.25)
            for (const int lines : {0, 1, 13, 40}) {
                const QSizeF paper(200, height);
                const PageModel whole = GenerateReport(numbered(lines, b.title, b.header, b.detail, b.footer), paper);
                ReportPages pages(
                    std::make_shared<BandedReport>(numbered(lines, b.title, b.header, b.detail, b.footer)), paper);
                EXPECT_EQ(pages.AllPages(), whole) << b.name << ", height " << height << ", " << lines << " lines";
            }
}

} // namespace
} // namespace kelbrin
