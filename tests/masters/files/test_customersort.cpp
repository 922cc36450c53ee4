// The orders of the customer list as a table of cases on small lists: the
// texts compared as the collation does (numbers as text, case ignored, an
// empty key cell as nines), ties keeping their order, empty customers, the
// row numbers staying in place, a second sort changing nothing.
#include "controls/gridmodel/strcolgrid.h"
#include "foundation/sjis.h"
#include "masters/files/customersort.h"
#include "masters/files/masterfiles.h"

#include <QString>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kelbrin;

namespace {

// One customer of the list; `no` names the row (empty for a customer
// without a number), the rest are the fields the orders read.
struct Row {
    const char* no;
    const char* name = "";
    const char* bank = "";
    const char* shiten = "";
    const char* bankCode = "";
    const char* shitenCode = "";
    const char* shubetsu = "";
    const char* account = "";
    std::vector<int> groups = {};
};

void fill(TStrColGrid& g, const std::vector<Row>& rows)
{
    g.SetRowCount(int(rows.size()) + 1);
    auto cp932 = [](const char* utf8) { return sjis::fromUnicode(QString::fromUtf8(utf8)); };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        CustomerRecord r;
        r.DataNo = "#" + std::to_string(i + 1);
        r.CustomNo = row.no;
        r.AccountName = cp932(row.name);
        r.Bank = cp932(row.bank);
        r.Shiten = cp932(row.shiten);
        r.BankCode = row.bankCode;
        r.ShitenCode = row.shitenCode;
        r.Shubetsu = cp932(row.shubetsu);
        r.Account = row.account;
        for (int n : row.groups)
            r.SetMember(n, true);
        CustomerRecordToGrid(g, int(i) + 1, r);
    }
}

// The rows by their customer number; a row without one by its depositor name.
std::string order(const TStrColGrid& g)
{
    std::string out;
    for (int r = 1; r < g.RowCount(); ++r) {
        std::string no = g.Cell(ufCustomNo, r);
        if (no.empty())
            no = g.Cell(ufAccountName, r).empty() ? "-" : "(" + g.Cell(ufAccountName, r) + ")";
        out += (r > 1 ? " " : "") + no;
    }
    return out;
}

} // namespace

TEST(CustomerSort, EachOrderIsStableAndKeepsTheRowNumbers)
{
    struct Case {
        const char* what;
        std::vector<Row> rows;
        CustomerOrder order;
        std::vector<int> groups;
        const char* expected;
        bool moves;
    };
    const std::vector<Row> codes{{"A", "", "", "", "0005", "200"},
                                 {"B"},
                                 {"C", "", "", "", "0005", "100"},
                                 {"D", "", "", "", "0001", ""},
                                 {"E", "", "", "", "0001", "300"}};
    const std::vector<Row> groups{
        {.no = "A", .groups = {5}},    {.no = "B", .groups = {2}}, {.no = "C", .groups = {2, 5}}, {"D"},
        {.no = "E", .groups = {2, 5}}, {.no = "F", .groups = {5}}, {.no = "G", .groups = {1}}};
    const std::vector<Row> names{{"1", "ｻﾄｳ"}, {"2", "ｱﾍﾞ"}, {"3", "ｻﾄｳ"}, {"4", "ABE"}, {"5", "ｱﾍﾞ"}};
    const std::vector<Row> banks{{"1", "", "ﾐｽﾞﾎ", "ｼﾌﾞﾔ"},
                                 {"2", "", "ﾐｽﾞﾎ", "ｱｵﾔﾏ"},
                                 {"3", "", "", "ｱｵﾔﾏ"},
                                 {"4", "", "ｱｻﾋ", "ｼﾌﾞﾔ"},
                                 {"5", "", "ﾐｽﾞﾎ", "ｱｵﾔﾏ"}};
    const std::vector<Row> accounts{{.no = "1", .shubetsu = "普通", .account = "0000200"},
                                    {.no = "2", .shubetsu = "普通", .account = "0000100"},
                                    {.no = "3", .account = "0000300"},
                                    {.no = "4", .shubetsu = "普通", .account = "0000100"},
                                    {.no = "5", .shubetsu = "普通"}};
    const Case cases[] = {
        {"customer numbers as text, empty first", {{"2"}, {"10"}, {""}}, CustomerOrder::CustomNo, {}, "- 10 2", true},
        {"letters ignore case", {{"b"}, {"A"}, {"a"}}, CustomerOrder::CustomNo, {}, "A a b", true},
        {"in order already", {{"1"}, {"2"}, {"3"}}, CustomerOrder::CustomNo, {}, "1 2 3", false},
        {"equal numbers keep their order",
         {{"7", "ｲ"}, {"5"}, {"7", "ｱ"}, {"5", "ｳ"}},
         CustomerOrder::CustomNo,
         {},
         "5 5 7 7",
         true},
        {"depositor names, ties in their order, letters before kana",
         names,
         CustomerOrder::AccountName,
         {},
         "4 2 5 1 3",
         true},
        {"bank then branch names, an empty bank name as nines", banks, CustomerOrder::BankName, {}, "3 4 2 5 1", true},
        {"bank codes, an empty one as nines", codes, CustomerOrder::BankCode, {}, "E D C A B", true},
        {"account type then number, an empty cell as nines", accounts, CustomerOrder::Account, {}, "3 2 4 1 5", true},
        {"groups 2 then 5", groups, CustomerOrder::Group, {2, 5}, "C E B A F D G", true},
        {"no group ticked: all ten in order", groups, CustomerOrder::Group, {}, "G C E B A F D", true},
        {"an empty customer sorts first by number", {{"2"}, {""}, {"1"}}, CustomerOrder::CustomNo, {}, "- 1 2", true},
        {"an empty customer sorts by its nines",
         {{"", "", "", "", "", ""}, {"1", "", "", "", "0001", "001"}},
         CustomerOrder::BankCode,
         {},
         "1 -",
         true},
        {"empty customers alone stay", {{""}, {""}}, CustomerOrder::Group, {3}, "- -", false},
        {"one customer", {{"9", "ｱ"}}, CustomerOrder::AccountName, {}, "9", false},
    };
    for (const Case& c : cases) {
        TStrColGrid g(CustomerRecord::kFieldCount, 2, 1, 1);
        fill(g, c.rows);
        EXPECT_EQ(SortCustomers(g, c.order, c.groups), c.moves) << c.what;
        EXPECT_EQ(order(g), c.expected) << c.what;
        for (int r = 1; r < g.RowCount(); ++r)
            EXPECT_EQ(g.Cell(0, r), "#" + std::to_string(r)) << c.what;
        // Sorting again changes nothing.
        EXPECT_FALSE(SortCustomers(g, c.order, c.groups)) << c.what << " (again)";
        EXPECT_EQ(order(g), c.expected) << c.what << " (again)";
    }
}

// The records move whole: every field of a customer stays with him.
TEST(CustomerSort, ARecordMovesWithAllItsFields)
{
    TStrColGrid g(CustomerRecord::kFieldCount, 2, 1, 1);
    fill(g, {{"2", "ｲ", "ﾐｽﾞﾎ", "ｼﾌﾞﾔ", "0001", "002", "当座", "7654321", {3}},
             {"1", "ｱ", "ｱｻﾋ", "ｱｵﾔﾏ", "0002", "001", "普通", "1234567", {1, 10}}});
    g.SetCell(ufSeikyuu, 1, "2000");
    g.SetCell(ufSeikyuu, 2, "1000");
    auto cells = [&g](int row) {
        std::vector<std::string> out;
        for (int c = 0; c < g.ColCount(); ++c)
            out.push_back(g.Cell(c, row));
        return out;
    };
    const std::vector<std::string> first = cells(1);
    const std::vector<std::string> second = cells(2);
    ASSERT_TRUE(SortCustomers(g, CustomerOrder::CustomNo));
    for (int c = 1; c < g.ColCount(); ++c) {
        EXPECT_EQ(g.Cell(c, 1), second[std::size_t(c)]) << "column " << c;
        EXPECT_EQ(g.Cell(c, 2), first[std::size_t(c)]) << "column " << c;
    }
}
