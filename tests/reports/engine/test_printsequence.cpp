// The pages a print job takes: the range chosen in the print dialog, the
// copies, collated or not.
#include "reports/engine/pagemodel.h"

#include <gtest/gtest.h>

namespace kelbrin {
namespace {

QPageRanges pages(std::initializer_list<std::pair<int, int>> ranges)
{
    QPageRanges r;
    for (const auto& [from, to] : ranges)
        r.addRange(from, to);
    return r;
}

TEST(PrintSequence, TakesTheChosenPagesAsOftenAsTheCopiesAsk)
{
    struct Case {
        const char* name;
        int pageCount;
        QPageRanges ranges;
        int copies;
        bool collate;
        std::vector<int> sequence; // 0-based
    };
    const Case cases[] = {
        {"every page", 3, {}, 1, true, {0, 1, 2}},
        {"pages 2 to 3 of 7", 7, pages({{2, 3}}), 1, true, {1, 2}},
        {"two collated copies", 7, pages({{2, 3}}), 2, true, {1, 2, 1, 2}},
        {"two copies, not collated", 7, pages({{2, 3}}), 2, false, {1, 1, 2, 2}},
        {"pages 1, 3 and 6 to 7", 7, pages({{1, 1}, {3, 3}, {6, 7}}), 1, true, {0, 2, 5, 6}},
        {"a range reaching past the end", 3, pages({{2, 9}}), 1, true, {1, 2}},
        {"a range past the end", 3, pages({{5, 9}}), 1, true, {}},
        {"no copies count as one", 2, {}, 0, true, {0, 1}},
        {"a report without pages", 0, {}, 3, true, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PrintSequence(c.pageCount, c.ranges, c.copies, c.collate), c.sequence) << c.name;
}

} // namespace
} // namespace kelbrin
