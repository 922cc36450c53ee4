// The banded layout on its own: where bands go on a page, when a page
// breaks, and that any band heights give a report that ends.
#include "reports/engine/bandedreport.h"
#include "tests/reports/reportfixture.h"

#include <gtest/gtest.h>

namespace kelbrin {
namespace {

BandedReport numbered(int n, double title = 20, double header = 10, double detail = 10, double footer = 10)
{
    return test::numberedReport(n, title, header, detail, footer);
}

struct Placed {
    QString text;
    double top;
};

std::vector<Placed> placed(const ReportPage& page)
{
    std::vector<Placed> out;
    for (const ReportText& t : page.texts)
        out.push_back({t.text, t.rect.top()});
    return out;
}

TEST(BandedReport, BandsStackAndBreakBeforeTheFooter)
{
    // Page 100 high: header 10, title 20, column header 10, footer 10 -> 5
    // lines of 10 on the first page (40 .. 90), 7 on later ones (20 .. 90).
    const PageModel m = GenerateReport(numbered(13, 20, 10, 10, 10), QSizeF(200, 100));
    ASSERT_EQ(m.pages.size(), 3u);
    const std::vector<Placed> first = placed(m.pages[0]);
    ASSERT_EQ(first.size(), 8u);
    EXPECT_EQ(first[0].text, "T");
    EXPECT_EQ(first[0].top, 10);
    EXPECT_EQ(first[1].text, "H");
    EXPECT_EQ(first[1].top, 30);
    EXPECT_EQ(first[2].text, "1");
    EXPECT_EQ(first[2].top, 40);
    EXPECT_EQ(first[6].text, "5");
    EXPECT_EQ(first[6].top, 80);
    EXPECT_EQ(first[7].text, "P1");
    EXPECT_EQ(first[7].top, 90);
    const std::vector<Placed> second = placed(m.pages[1]);
    ASSERT_EQ(second.size(), 9u);
    EXPECT_EQ(second[0].text, "H");
    EXPECT_EQ(second[0].top, 10);
    EXPECT_EQ(second[1].text, "6");
    EXPECT_EQ(second[1].top, 20);
    EXPECT_EQ(second[7].text, "12");
    EXPECT_EQ(second[8].text, "P2");
    EXPECT_EQ(placed(m.pages[2]).size(), 3u); // H, 13, P3
    const LinesPerPage per = DetailLinesPerPage(numbered(0, 20, 10, 10, 10), QSizeF(200, 100));
    EXPECT_EQ(per.first, 5);
    EXPECT_EQ(per.later, 7);
}

TEST(BandedReport, AnyBandHeightsGiveAReportThatEnds)
{
    struct Case {
        const char* name;
        double title, header, detail, footer;
        int lines;
        size_t pages;
    };
    const Case cases[] = {
        {"no lines", 20, 10, 10, 10, 0, 1},
        {"a line taller than a page", 20, 10, 500, 10, 3, 3},
        {"a title that fills the page", 100, 10, 10, 10, 2, 2},
        {"no room for lines at all", 20, 10, 10, 95, 4, 4},
        {"bands of no height", 0, 0, 0, 0, 1000, 1},
    };
    for (const Case& c : cases) {
        const PageModel m = GenerateReport(numbered(c.lines, c.title, c.header, c.detail, c.footer), QSizeF(200, 100));
        EXPECT_EQ(m.pages.size(), c.pages) << c.name;
        int shown = 0;
        for (const ReportPage& p : m.pages)
            for (const ReportText& t : p.texts)
                shown += t.rect.left() == 100 ? 1 : 0;
        EXPECT_EQ(shown, c.lines) << c.name;
    }
}

TEST(BandedReport, WithoutNeedDataThereIsOnePage)
{
    BandedReport r = numbered(0, 20, 10, 10, 10);
    r.NeedData = nullptr;
    const PageModel m = GenerateReport(r, QSizeF(200, 100));
    ASSERT_EQ(m.pages.size(), 1u);
    EXPECT_EQ(m.pages[0].texts.size(), 3u);
}

} // namespace
} // namespace kelbrin
