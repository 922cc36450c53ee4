// The bank code table's rules on its grid: learning, deleting, sorting and
// the search, each as a table of cases.
#include "bank/core/bankcodetable.h"
#include "controls/gridmodel/strcolgrid.h"
#include "foundation/collate.h"
#include "foundation/sjis.h"

#include <QString>

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using namespace kelbrin;

namespace {

using Row = std::array<const char*, 4>; // UTF-8 texts of the four columns
using Rows = std::vector<Row>;

std::string sj(const char* utf8) { return sjis::fromUnicode(QString::fromUtf8(utf8)); }

BankCodeEntry Entry(const Row& r) { return {sj(r[0]), sj(r[1]), sj(r[2]), sj(r[3])}; }

void Fill(TStrColGrid& g, const Rows& rows)
{
    SetUpBankCodeGrid(g);
    if (rows.empty())
        return;
    g.SetRowCount(1 + int(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i)
        for (int c = 0; c < 4; ++c)
            g.SetCell(c, 1 + int(i), sj(rows[i][c]));
}

// The rows as "bank|code|branch|code" lines in UTF-8, for readable failures.
std::string Dump(const TStrColGrid& g)
{
    std::string out;
    for (int r = g.FixedRows(); r < g.RowCount(); ++r) {
        for (int c = 0; c < 4; ++c)
            out += (c ? "|" : "") + sjis::toUnicode(g.CellText(c, r)).toStdString();
        out += "\n";
    }
    return out;
}

std::string Dump(const Rows& rows)
{
    std::string out;
    for (const Row& r : rows)
        out += std::string(r[0]) + "|" + r[1] + "|" + r[2] + "|" + r[3] + "\n";
    return out;
}

const Row kMizuho{"ﾐｽﾞﾎ", "0001", "ﾄｳｷﾖｳ", "001"};
const Row kMizuhoGinza{"ﾐｽﾞﾎ", "0001", "ｷﾞﾝｻﾞ", "123"};
const Row kMitsui{"ﾐﾂｲｽﾐﾄﾓ", "0009", "ﾎﾝﾃﾝ", "100"};
const Row kYucho{"ﾕｳﾁﾖ", "9900", "ｾﾞﾛｲﾁｷﾞ", "019"};
const Row kEmpty{"", "", "", ""};

} // namespace

TEST(BankCodeGrid, FourColumnsUnderOneTitleRowWithOneEmptyRow)
{
    TStrColGrid g;
    SetUpBankCodeGrid(g);
    EXPECT_EQ(g.ColCount(), 4);
    EXPECT_EQ(g.FixedCols(), 0);
    EXPECT_EQ(g.FixedRows(), 1);
    EXPECT_EQ(g.RowCount(), 2);
    EXPECT_TRUE(g.IsRowEmpty(1));
    EXPECT_TRUE(g.HasOption(goRowSelect));
    const char* titles[] = {"銀行名", "銀行ｺｰﾄﾞ", "支店名", "支店ｺｰﾄﾞ"};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(g.Cell(c, 0), sj(titles[c])) << c;
}

TEST(BankCodeLearning, FollowsTheRulesOfTheTable)
{
    struct Case {
        const char* name;
        Rows before;
        Row entry;
        bool learned;
        Rows after;
    } cases[] = {
        {"appended at the end", {kMizuho}, kMitsui, true, {kMizuho, kMitsui}},
        {"the only empty row is filled", {}, kMitsui, true, {kMitsui}},
        {"an empty row among others is not filled", {kEmpty, kMizuho}, kMitsui, true, {kEmpty, kMizuho, kMitsui}},
        {"the same four values are not learned", {kMizuho, kMitsui}, kMizuho, false, {kMizuho, kMitsui}},
        {"same codes, another branch name is learned",
         {kMizuho},
         {"ﾐｽﾞﾎ", "0001", "ﾆﾎﾝﾊﾞｼ", "001"},
         true,
         {kMizuho, {"ﾐｽﾞﾎ", "0001", "ﾆﾎﾝﾊﾞｼ", "001"}}},
        {"the comparison is exact",
         {{"ABC", "0001", "X", "001"}},
         {"ABC", "0001", "X ", "001"},
         true,
         {{"ABC", "0001", "X", "001"}, {"ABC", "0001", "X ", "001"}}},
        {"empty branch name", {kMizuho}, {"ﾐｽﾞﾎ", "0001", "", "002"}, false, {kMizuho}},
        {"empty bank name", {kMizuho}, {"", "0001", "ﾄｳｷﾖｳ", "002"}, false, {kMizuho}},
        {"empty bank code", {kMizuho}, {"ﾐｽﾞﾎ", "", "ﾄｳｷﾖｳ", "002"}, false, {kMizuho}},
        {"empty branch code", {kMizuho}, {"ﾐｽﾞﾎ", "0001", "ﾄｳｷﾖｳ", ""}, false, {kMizuho}},
        {"letter in a code", {kMizuho}, {"ﾐｽﾞﾎ", "00A1", "ﾄｳｷﾖｳ", "002"}, false, {kMizuho}},
        {"space in a code", {kMizuho}, {"ﾐｽﾞﾎ", "0001", "ﾄｳｷﾖｳ", " 02"}, false, {kMizuho}},
        {"long-vowel mark in a name", {kMizuho}, {"ﾐｽﾞﾎ", "0001", "ｾﾝﾀｰ", "002"}, false, {kMizuho}},
        {"small kana in a name", {kMizuho}, {"ﾐｽﾞﾎ", "0001", "ｷｬﾂﾄ", "002"}, false, {kMizuho}},
        {"lower case in a name", {kMizuho}, {"abc", "0001", "ﾄｳｷﾖｳ", "002"}, false, {kMizuho}},
        {"full-width name", {kMizuho}, {"みずほ", "0001", "ﾄｳｷﾖｳ", "002"}, false, {kMizuho}},
        {"nothing learned into an empty table", {}, {"ﾐｽﾞﾎ", "0001", "", "001"}, false, {kEmpty}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TStrColGrid g;
        Fill(g, c.before);
        EXPECT_EQ(LearnBankCode(g, Entry(c.entry)), c.learned);
        EXPECT_EQ(Dump(g), Dump(c.after));
        if (c.learned) {
            EXPECT_EQ(BankCodeEntryAt(g, g.Row()), Entry(c.entry)) << "the learned row is current";
        }
    }
}

TEST(BankCodeDeleting, RemovesTheRowOrEmptiesTheOnlyOne)
{
    struct Case {
        const char* name;
        Rows before;
        int row;
        bool changed;
        Rows after;
        int currentAfter;
    } cases[] = {
        {"a middle row", {kMizuho, kMitsui, kYucho}, 2, true, {kMizuho, kYucho}, 2},
        {"the first row", {kMizuho, kMitsui, kYucho}, 1, true, {kMitsui, kYucho}, 1},
        {"the last row: the new last row is current", {kMizuho, kMitsui, kYucho}, 3, true, {kMizuho, kMitsui}, 2},
        {"the only row is emptied", {kMizuho}, 1, true, {kEmpty}, 1},
        {"the only row already empty", {}, 1, false, {kEmpty}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TStrColGrid g;
        Fill(g, c.before);
        g.PlaceCurrentCell(0, c.row);
        EXPECT_EQ(DeleteBankCodeRow(g, c.row), c.changed);
        EXPECT_EQ(Dump(g), Dump(c.after));
        EXPECT_EQ(g.Row(), c.currentAfter);
    }
}

TEST(BankCodeDeleting, TheNextLearningFillsTheEmptiedRow)
{
    TStrColGrid g;
    Fill(g, {kMizuho});
    ASSERT_TRUE(DeleteBankCodeRow(g, 1));
    EXPECT_EQ(g.SaveToBytes(true), std::string("\r\n\r\n\r\n\r\n") + '\0');
    ASSERT_TRUE(LearnBankCode(g, Entry(kYucho)));
    EXPECT_EQ(Dump(g), Dump({kYucho}));
}

TEST(BankCodeSorting, ByCodeOrByNameStableWithEmptyCellsAsNine)
{
    const Row noCode{"ｱｵｿﾞﾗ", "", "ﾎﾝﾃﾝ", "001"};
    const Row lowerA{"abc", "0005", "x", "002"};
    const Row upperA{"ABC", "0005", "X", "002"};
    struct Case {
        const char* name;
        BankCodeOrder order;
        Rows before;
        Rows after;
    } cases[] = {
        {"by bank code then branch code",
         BankCodeOrder::Code,
         {kYucho, kMizuhoGinza, kMitsui, kMizuho},
         {kMizuho, kMizuhoGinza, kMitsui, kYucho}},
        // "9" + "001" sorts after "0009100" and before "9900019".
        {"an empty bank code sorts as 9", BankCodeOrder::Code, {noCode, kYucho, kMizuho}, {kMizuho, noCode, kYucho}},
        {"equal codes keep their order",
         BankCodeOrder::Code,
         {kMizuho, {"ﾍﾞﾂ", "0001", "ﾍﾞﾂ", "001"}},
         {kMizuho, {"ﾍﾞﾂ", "0001", "ﾍﾞﾂ", "001"}}},
        {"by bank name then branch name",
         BankCodeOrder::Name,
         {kYucho, kMizuho, kMitsui, kMizuhoGinza},
         {kMizuhoGinza, kMizuho, kMitsui, kYucho}},
        {"letter case does not count: order kept", BankCodeOrder::Name, {lowerA, upperA}, {lowerA, upperA}},
        {"letter case does not count: the other way", BankCodeOrder::Name, {upperA, lowerA}, {upperA, lowerA}},
        {"an empty bank name sorts as 9",
         BankCodeOrder::Name,
         {{"", "0001", "A", "001"}, {"8", "0001", "Z", "001"}, {"A", "0001", "A", "001"}},
         {{"8", "0001", "Z", "001"}, {"", "0001", "A", "001"}, {"A", "0001", "A", "001"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TStrColGrid g;
        Fill(g, c.before);
        SortBankCodes(g, c.order);
        EXPECT_EQ(Dump(g), Dump(c.after));
    }
}

TEST(BankCodeSearch, FindsTheFirstRowByCodesOrByNames)
{
    const Rows table{kYucho,
                     kMizuho,
                     kMizuhoGinza,
                     kMitsui,
                     {"ABC", "0005", "XYZ", "002"},
                     {"", "", "", ""},
                     {"ｼｮｳｺｳ", "2004", "ﾎﾝﾃﾝ", "001"}};
    struct Case {
        const char* typed;
        int from;
        int step;
        int row; // -1: none
    } cases[] = {
        {"0001", 1, 1, 2},    // bank code
        {"0001123", 1, 1, 3}, // bank code and branch code
        {"00011", 1, 1, 3},       {"0", 1, 1, 2},      {"9", 1, 1, 1},     {"00012", 1, 1, -1},
        {"00011234", 1, 1, -1},                                        // longer than both codes
        {"0001", 3, 1, 3},                                             // from a later row
        {"0001", 4, 1, -1},       {"0001", 3, -1, 3},                  // upwards
        {"0001", 2, -1, 2},       {"0001", 1, -1, -1}, {"ﾐ", 1, 1, 2}, // bank name
        {"ﾐｽﾞﾎ", 1, 1, 2},        {"ﾐｽﾞﾎｷﾞ", 1, 1, 3},                 // bank name followed by branch name
        {"ﾐﾂ", 1, 1, 4},          {"ﾐｽ", 1, 1, 2},                     // a prefix that ends before a voicing mark
        {"ﾐｽﾞﾎﾎ", 1, 1, -1},      {"abc", 1, 1, 5},                    // letter case ignored
        {"abcx", 1, 1, 5},        {"ｼﾖｳ", 1, 1, 7},                    // small kana weigh as large ones
        {"ｼｮｳ", 1, 1, 7},         {"ﾐｽﾞﾎ", 3, 1, 3},   {"ﾐｽﾞﾎ", 2, -1, 2}, {"ﾐｽﾞﾎ", 4, 1, -1},
        {"X", 1, 1, -1},                                                  // branch names alone are not searched
        {"ﾕｳﾁﾖｾﾞﾛｲﾁｷﾞ", 1, 1, 1}, {"", 1, 1, -1},      {"ﾐｽﾞﾎ", 0, 1, 2}, // a start above the data rows starts at the first
        {"ﾐｽﾞﾎ", 0, -1, -1},                                              // nothing above the first row
        {"ﾐｽﾞﾎ", 99, -1, 3},                                              // upwards from below the last row
        {"ﾐｽﾞﾎ", 99, 1, -1},
    };
    TStrColGrid g;
    Fill(g, table);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("typed \"") + c.typed + "\" from " + std::to_string(c.from) + " step " +
                     std::to_string(c.step));
        EXPECT_EQ(FindBankCode(g, sj(c.typed), c.from, c.step), c.row);
    }
}

TEST(BankCodeSearch, TheQuickFirstCharacterTestAgreesWithTheCollation)
{
    // Every single-byte first character of a name against every typed one:
    // the search must say what a plain comparison with the collation says.
    TStrColGrid g;
    SetUpBankCodeGrid(g);
    std::vector<std::string> chars;
    for (int b = 0x20; b <= 0xDF; ++b)
        if (b < 0x7F || b >= 0xA1)
            chars.emplace_back(1, char(b));
    g.SetRowCount(1 + int(chars.size()));
    for (size_t i = 0; i < chars.size(); ++i)
        g.SetCell(bcBank, 1 + int(i), chars[i] + "Q");
    for (const std::string& typed : chars) {
        if (typed[0] >= '0' && typed[0] <= '9')
            continue; // digits search the codes
        for (size_t i = 0; i < chars.size(); ++i) {
            const bool same = CompareText(typed, chars[i]) == 0;
            EXPECT_EQ(BankCodeRowMatches(g, 1 + int(i), typed), same)
                << "typed byte " << int(static_cast<unsigned char>(typed[0])) << ", name byte "
                << int(static_cast<unsigned char>(chars[i][0]));
        }
    }
}

// The branch an editor looks up by its codes: the first complete, valid row
// with both codes exactly; rows a user left incomplete or damaged are passed.
TEST(BankCodeLookup, FindsTheFirstValidRowWithBothCodes)
{
    TStrColGrid g;
    Fill(g, {{"ﾕｳﾁﾖ", "9900", "", "018"},
             {"ﾕｳﾁﾖ", "9900", "ｾﾞﾛｲﾁﾊﾁ", "01"},
             {"yucho", "9900", "ｾﾞﾛｲﾁﾊﾁ", "018"},
             kMizuho,
             {"ﾕｳﾁﾖ", "9900", "ｾﾞﾛｲﾁﾊﾁ", "018"},
             {"ﾕｳﾁﾖ", "9900", "ﾍﾞﾂﾒｲ", "018"}});
    const auto found = FindBankBranch(g, "9900", "018");
    ASSERT_TRUE(found) << Dump(g);
    EXPECT_EQ(*found, Entry({"ﾕｳﾁﾖ", "9900", "ｾﾞﾛｲﾁﾊﾁ", "018"}));
    EXPECT_EQ(FindBankBranch(g, "0001", "001"), Entry(kMizuho));
    EXPECT_EQ(FindBankBranch(g, "9900", "01"), Entry({"ﾕｳﾁﾖ", "9900", "ｾﾞﾛｲﾁﾊﾁ", "01"})) << "no prefix match";
    EXPECT_FALSE(FindBankBranch(g, "0001", "01"));
    EXPECT_FALSE(FindBankBranch(g, "9900", "019"));
    TStrColGrid empty;
    SetUpBankCodeGrid(empty);
    EXPECT_FALSE(FindBankBranch(empty, "", ""));
}
