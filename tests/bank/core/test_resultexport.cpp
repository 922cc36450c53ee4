#include "bank/core/resultexport.h"

#include "bank/core/resultreader.h"
#include "controls/gridmodel/strcolgrid.h"
#include "tests/bank/core/test_requestfixture.h"

#include <gtest/gtest.h>

using namespace kelbrin;
using kelbrin::test::sj;

namespace {

// A result detail grid (title row, "#n" column) holding the given rows, each
// eleven cells as the window has them.
void fill(TStrColGrid& g, const std::vector<std::vector<std::string>>& rows)
{
    g.SetRowCount(1 + static_cast<int>(std::max<std::size_t>(1, rows.size())));
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < kResultColumns; ++c)
            g.SetCell(c, static_cast<int>(r) + 1, rows[r][static_cast<std::size_t>(c)]);
}

std::vector<std::string> row(std::string no, std::string name, std::string amount, std::string result = {})
{
    return {std::move(no), "00000000000000000012", std::move(name),       sj(u"普通"),
            "1234567",     std::move(amount),      std::move(result),     "0001",
            "001",         sj(u"ﾐｽﾞﾎ           "), sj(u"ﾄｳｷﾖｳ          ")};
}

} // namespace

TEST(ResultExport, ARowGivesItsCellsWithoutPaddingAndTheAmountAsANumber)
{
    struct Case {
        const char* name;
        std::string nameField, amountField;
        std::string nameOut, amountOut;
    };
    const Case cases[] = {
        {"padded name, zero-padded amount", sj(u"ﾔﾏﾀﾞ ﾀﾛｳ                      "), "0000001000", sj(u"ﾔﾏﾀﾞ ﾀﾛｳ"),
         "1000"},
        {"amount of zeros only", "ABC", "0000000000", "ABC", "0"},
        {"amount that is no number stays as it is", "ABC", "00001X0000", "ABC", "00001X0000"},
        {"amount with padding", "ABC", "1200      ", "ABC", "1200"},
        {"leading spaces stay", "  ABC  ", "", "  ABC", ""},
        {"a full-width space is no padding", sj(u"ﾀﾛｳ　"), "1", sj(u"ﾀﾛｳ　"), "1"},
        {"a blank field is empty", "          ", "          ", "", ""},
    };
    for (const Case& c : cases) {
        TStrColGrid g(kResultColumns, 2, 1, 1);
        fill(g, {row("#1", c.nameField, c.amountField, sj(u"資金不足"))});
        const std::vector<std::string> out = ResultRowTexts(g, 1);
        ASSERT_EQ(out.size(), std::size_t(kResultColumns)) << c.name;
        EXPECT_EQ(out[rcDataNo], "#1") << c.name;
        EXPECT_EQ(out[rcCustomNo], "00000000000000000012") << c.name; // an identifier keeps its zeros
        EXPECT_EQ(out[rcAccountName], c.nameOut) << c.name;
        EXPECT_EQ(out[rcSeikyuu], c.amountOut) << c.name;
        EXPECT_EQ(out[rcResult], sj(u"資金不足")) << c.name;
        EXPECT_EQ(out[rcBank], sj(u"ﾐｽﾞﾎ")) << c.name;
        EXPECT_EQ(out[rcShiten], sj(u"ﾄｳｷﾖｳ")) << c.name;
    }
}

TEST(ResultExport, TabTextHasOneLinePerRowInTheOrderGivenAndQuotesWhatWouldSplitAField)
{
    struct Case {
        const char* name;
        std::string field;
        QString inText;
    };
    const Case cases[] = {
        {"plain", "AB C", QStringLiteral("AB C")},
        {"a tab", "A\tB", QStringLiteral("\"A\tB\"")},
        {"a line feed", "A\nB", QStringLiteral("\"A\nB\"")},
        {"a quote", "A\"B", QStringLiteral("\"A\"\"B\"")},
        {"a comma needs nothing in tab text", "A,B", QStringLiteral("A,B")},
        {"kana", sj(u"ﾔﾏﾀﾞ"), QStringLiteral("ﾔﾏﾀﾞ")},
    };
    for (const Case& c : cases) {
        TStrColGrid g(kResultColumns, 2, 1, 1);
        fill(g, {row("#1", "X", "0000000500"), row("#2", c.field, "0000000700", sj(u"その他"))});
        const QString expected2 = QStringLiteral("#2\t00000000000000000012\t") + c.inText +
                                  QStringLiteral("\t普通\t1234567\t700\tその他\t0001\t001\tﾐｽﾞﾎ\tﾄｳｷﾖｳ\n");
        const QString expected1 =
            QStringLiteral("#1\t00000000000000000012\tX\t普通\t1234567\t500\t\t0001\t001\tﾐｽﾞﾎ\tﾄｳｷﾖｳ\n");
        EXPECT_EQ(ResultRowsAsTabText(g, {2, 1}), expected2 + expected1) << c.name;
        EXPECT_EQ(ResultRowsAsTabText(g, {}), QString()) << c.name;
    }
}

TEST(ResultExport, ChosenRowsKeepTheirNumbersTextsAndColours)
{
    TStrColGrid all(kResultColumns, 2, 1, 1);
    fill(all, {row("#1", "A", "1"), row("#2", "B\nLF", "2", sj(u"資金不足")), row("#3", "C", "3"),
               row("#4", "D", "4", sj(u"その他"))});
    for (int c = 1; c < kResultColumns; ++c) {
        all.SetCellColor(c, 2, clRed);
        all.SetCellColor(c, 4, clRed);
    }
    TStrColGrid chosen(kResultColumns, 2, 1, 1);
    // An earlier fill's colour on a row that now holds another record must go.
    chosen.SetRowCount(4);
    chosen.SetCellColor(5, 3, clAqua);

    FillChosenRows(all, {2, 4}, chosen);
    ASSERT_EQ(chosen.RowCount(), 3);
    for (int c = 0; c < kResultColumns; ++c) {
        EXPECT_EQ(chosen.Cell(c, 1), all.Cell(c, 2)) << c;
        EXPECT_EQ(chosen.Cell(c, 2), all.Cell(c, 4)) << c;
    }
    EXPECT_EQ(chosen.Cell(rcAccountName, 1), "B\nLF"); // a byte no data-file field holds
    for (int c = 1; c < kResultColumns; ++c) {
        EXPECT_EQ(chosen.CellBackColor(c, 1), clRed) << c;
        EXPECT_EQ(chosen.CellBackColor(c, 2), clRed) << c;
    }
    EXPECT_EQ(chosen.ColTitles(), std::vector<std::string>()); // the caller's titles, untouched

    FillChosenRows(all, {3}, chosen);
    ASSERT_EQ(chosen.RowCount(), 2);
    EXPECT_EQ(chosen.Cell(rcDataNo, 1), "#3");
    for (int c = 1; c < kResultColumns; ++c)
        EXPECT_EQ(chosen.CellBackColor(c, 1), clWindow) << c;

    FillChosenRows(all, {}, chosen);
    ASSERT_EQ(chosen.RowCount(), 2);
    EXPECT_TRUE(chosen.IsRowEmpty(1));
    EXPECT_EQ(chosen.Cell(rcDataNo, 1), "");
}
