// The column grid model: row sorts by the Japanese collation, ignoring case.
#include "controls/gridmodel/strcolgrid.h"
#include "foundation/collate.h"
#include "foundation/errors.h"
#include "foundation/sjis.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace kelbrin;

namespace {

// UTF-8 source text as the CP932 bytes a grid holds.
std::string sj(const char* utf8) { return sjis::fromUnicode(QString::fromUtf8(utf8)); }

// A customer-master-like grid: column 0 the fixed "#n", then the given data
// columns, one row per entry.
std::unique_ptr<TStrColGrid> makeGrid(const std::vector<std::vector<std::string>>& data, int cols)
{
    auto gp = std::make_unique<TStrColGrid>(cols, static_cast<int>(data.size()) + 1, 1, 1);
    TStrColGrid& g = *gp;
    for (int r = 0; r < static_cast<int>(data.size()); ++r) {
        g.SetCell(0, r + 1, "#" + std::to_string(r + 1));
        for (int c = 0; c < static_cast<int>(data[r].size()); ++c)
            g.SetCell(c + 1, r + 1, data[r][c]);
    }
    return gp;
}

std::vector<std::string> column(const TStrColGrid& g, int c)
{
    std::vector<std::string> out;
    for (int r = g.FixedRows(); r < g.RowCount(); ++r)
        out.push_back(g.Cell(c, r));
    return out;
}

} // namespace

TEST(GridSort, CustomerNumbersSortAsTextAndEmptyFirst)
{
    // column 1 customer number, column 2 a tag that moves with its row
    auto gPtr = makeGrid({{"2", "two"}, {"10", "ten"}, {"", "none"}, {"A1", "a1"}, {"1", "one"}}, 3);
    TStrColGrid& g = *gPtr;
    g.SetCellColor(2, 1, clAqua);
    g.SortByColumn(1);
    EXPECT_EQ(column(g, 1), (std::vector<std::string>{"", "1", "10", "2", "A1"}));
    EXPECT_EQ(column(g, 2), (std::vector<std::string>{"none", "one", "ten", "two", "a1"}));
    // Row titles and styles stay where they were.
    EXPECT_EQ(column(g, 0), (std::vector<std::string>{"#1", "#2", "#3", "#4", "#5"}));
    EXPECT_EQ(g.GetCellColor(2, 1), clAqua);
    EXPECT_EQ(g.GetCellColor(2, 4), g.Color());
}

TEST(GridSort, EmptyBankCodeSortsAsNineAndEqualKeysKeepTheirOrder)
{
    // columns: 1 bank code, 2 branch code, 3 tag
    auto gPtr = makeGrid({{"0005", "001", "a"},
                          {"", "001", "b"},
                          {"9000", "001", "c"},
                          {"0005", "000", "d"},
                          {"0005", "001", "e"},
                          {"8999", "", "f"}},
                         4);
    TStrColGrid& g = *gPtr;
    g.SortRows({1, 2});
    // keys: 0005001, 9001, 9000001, 0005000, 0005001, 89999
    EXPECT_EQ(column(g, 3), (std::vector<std::string>{"d", "a", "e", "f", "c", "b"}));
    EXPECT_EQ(column(g, 1), (std::vector<std::string>{"0005", "0005", "0005", "8999", "9000", ""}));
}

TEST(GridSort, HalfWidthKatakanaNamesAndLetterCase)
{
    auto gPtr = makeGrid({{sj("ｶﾄｳ ﾀﾛｳ"), "1"},
                          {"abc", "2"},
                          {sj("ｱｵｷ ｼﾞﾛｳ"), "3"},
                          {"ABC", "4"},
                          {sj("9ｻﾝ"), "5"},
                          {sj("ｱｵｷ"), "6"},
                          {"Abc", "7"}},
                         3);
    TStrColGrid& g = *gPtr;
    g.SortByColumn(1);
    // digits before letters before kana; letter case is no difference, so
    // abc, ABC and Abc keep their order.
    EXPECT_EQ(column(g, 2), (std::vector<std::string>{"5", "2", "4", "7", "6", "3", "1"}));
}

TEST(GridSort, GroupSortPutsMembersOfTheFirstChosenGroupFirst)
{
    // 20 columns as the customer master; groups #2 and #5 are columns 11 and 14.
    const std::vector<std::pair<bool, bool>> flags = {{false, true}, {true, false}, {false, false}, {true, true},
                                                      {true, false}, {false, true}, {true, true}};
    TStrColGrid g(20, static_cast<int>(flags.size()) + 1, 1, 1);
    for (int i = 0; i < static_cast<int>(flags.size()); ++i) {
        g.SetCell(1, i + 1, std::to_string(i));
        g.SetCell(11, i + 1, flags[i].first ? "1" : "");
        g.SetCell(14, i + 1, flags[i].second ? "1" : "");
    }
    EXPECT_TRUE(g.SortRows({11, 14}));
    EXPECT_EQ(column(g, 1), (std::vector<std::string>{"3", "6", "1", "4", "0", "5", "2"}));
    // Sorting twice by the same keys changes nothing, and says so.
    EXPECT_FALSE(g.SortRows({11, 14}));
    EXPECT_EQ(column(g, 1), (std::vector<std::string>{"3", "6", "1", "4", "0", "5", "2"}));
}

TEST(GridSort, NegativeColumnEndsTheKeyListAndBadColumnsChangeNothing)
{
    auto gPtr = makeGrid({{"B", "1"}, {"A", "2"}, {"A", "1"}}, 3);
    TStrColGrid& g = *gPtr;
    g.SortRows({1, -1, 2});
    EXPECT_EQ(column(g, 2), (std::vector<std::string>{"2", "1", "1"}));
    const auto before = column(g, 1);
    EXPECT_THROW(g.SortRows({1, 3}), ERangeError);
    EXPECT_THROW(g.SortByColumn(-1), ERangeError);
    EXPECT_EQ(column(g, 1), before);
}

TEST(GridSort, EnteredTextFollowsTheCurrentCellsNewText)
{
    auto gPtr = makeGrid({{"B"}, {"A"}}, 2);
    TStrColGrid& g = *gPtr;
    g.PlaceCurrentCell(1, 1);
    EXPECT_EQ(g.EnteredText, "B");
    int changes = 0;
    g.OnCellChanged = [&](TStrColGrid&, int, int, const std::string&) { ++changes; };
    g.SortByColumn(1);
    EXPECT_EQ(g.EnteredText, "A");
    g.MoveTo(1, 2);
    EXPECT_EQ(changes, 0);
}

TEST(GridSort, ByteOrderOfDigitsAndCapitalsAgreesWithTheCollation)
{
    // Keys of only digits and capitals are sorted by their bytes; one key with
    // a small letter sends every key through the collation. Both must agree.
    std::mt19937 rng(12345);
    const std::string alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::vector<std::vector<std::string>> data;
    for (int i = 0; i < 300; ++i) {
        std::string s;
        const int len = static_cast<int>(rng() % 5);
        for (int k = 0; k < len; ++k)
            s += alphabet[rng() % alphabet.size()];
        data.push_back({s, std::to_string(i)});
    }
    auto plainPtr = makeGrid(data, 3);
    TStrColGrid& plain = *plainPtr;
    data.push_back({sj("ｱ"), "extra"}); // kana: after every letter
    auto mixedPtr = makeGrid(data, 3);
    TStrColGrid& mixed = *mixedPtr;
    plain.SortByColumn(1);
    mixed.SortByColumn(1);
    auto order = column(mixed, 2);
    ASSERT_EQ(order.back(), "extra");
    order.pop_back();
    EXPECT_EQ(column(plain, 2), order);
    const auto keys = column(plain, 1);
    for (std::size_t i = 1; i < keys.size(); ++i)
        EXPECT_LE(CompareText(keys[i - 1], keys[i]), 0) << keys[i - 1] << " / " << keys[i];

    // The same holds for SortRows, where empty cells give "9".
    auto plain2Ptr = makeGrid(data, 3);
    TStrColGrid& plain2 = *plain2Ptr;
    plain2.SetRowCount(plain2.RowCount() - 1);
    auto mixed2Ptr = makeGrid(data, 3);
    TStrColGrid& mixed2 = *mixed2Ptr;
    plain2.SortRows({1, 1});
    mixed2.SortRows({1, 1});
    auto order2 = column(mixed2, 2);
    ASSERT_EQ(order2.back(), "extra");
    order2.pop_back();
    EXPECT_EQ(column(plain2, 2), order2);
}
