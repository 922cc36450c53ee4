// The column grid model over a row source: rows read from the source until
// they are written, and everything else a grid does working on them alike.
#include "controls/gridmodel/strcolgrid.h"
#include "foundation/errors.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace kelbrin;

namespace {

// Rows of three non-fixed texts; the fixed column is "#" and the number.
class Rows final : public TGridRowSource {
public:
    explicit Rows(std::vector<std::vector<std::string>> rows, bool* gone = nullptr)
        : rows_(std::move(rows)), gone_(gone)
    {
    }
    ~Rows() override
    {
        if (gone_)
            *gone_ = true;
    }
    std::string_view Cell(std::size_t index, int col) const override
    {
        return rows_[index][static_cast<std::size_t>(col - 1)];
    }
    void FixedCell(std::size_t index, int, std::string& out) const override { out = "#" + std::to_string(index + 1); }

private:
    std::vector<std::vector<std::string>> rows_;
    bool* gone_;
};

std::vector<std::string> rowOf(const TStrColGrid& g, int r)
{
    std::vector<std::string> out;
    for (int c = 0; c < g.ColCount(); ++c)
        out.push_back(std::string(g.CellText(c, r)));
    return out;
}

} // namespace

TEST(GridRowSource, RowsReadFromTheSourceAndTheWrittenCellsAreTheGridsOwn)
{
    TStrColGrid g(4, 2, 1, 1);
    g.SetCell(1, 0, "TITLE");
    g.SetCell(2, 1, "OLD");
    g.SetCellColor(2, 1, clRed);
    g.LoadFromSource(
        std::make_shared<Rows>(std::vector<std::vector<std::string>>{{"A", "B", "C"}, {"", "", ""}, {"X", "Y", "Z"}}),
        3);
    ASSERT_EQ(g.RowCount(), 4);
    EXPECT_EQ(g.Cell(1, 0), "TITLE");
    EXPECT_EQ(rowOf(g, 1), (std::vector<std::string>{"#1", "A", "B", "C"}));
    EXPECT_EQ(rowOf(g, 3), (std::vector<std::string>{"#3", "X", "Y", "Z"}));
    EXPECT_TRUE(g.IsRowEmpty(2));
    EXPECT_FALSE(g.IsRowEmpty(1));
    EXPECT_EQ(g.CellBackColor(2, 1), clRed) << "styles stay with their places, as a file load leaves them";

    std::vector<std::string_view> texts;
    g.RowTexts(3, texts);
    EXPECT_EQ(texts, (std::vector<std::string_view>{"#3", "X", "Y", "Z"}));

    g.SetCell(2, 3, "W");
    EXPECT_EQ(rowOf(g, 3), (std::vector<std::string>{"#3", "X", "W", "Z"}));
    EXPECT_EQ(g.Cell(3, 3), "Z");
}

TEST(GridRowSource, SortingSavingAndDeletingWorkOnSourcedRows)
{
    TStrColGrid g(4, 2, 1, 1);
    g.LoadFromSource(
        std::make_shared<Rows>(std::vector<std::vector<std::string>>{{"B", "2", ""}, {"A", "1", "x"}, {"C", "3", ""}}),
        3);
    g.SortByColumn(1);
    EXPECT_EQ(rowOf(g, 1), (std::vector<std::string>{"#1", "A", "1", "x"}));
    EXPECT_EQ(rowOf(g, 2), (std::vector<std::string>{"#2", "B", "2", ""}));
    EXPECT_EQ(g.SaveToBytes(false), std::string("A\r\n1\r\nx\r\n\0B\r\n2\r\n\r\n\0C\r\n3\r\n\r\n\0", 28));
    g.DeleteRow(1);
    EXPECT_EQ(g.RowCount(), 3);
    EXPECT_EQ(rowOf(g, 1), (std::vector<std::string>{"#2", "B", "2", ""}));
}

TEST(GridRowSource, ASourcedTextNoFieldCanHoldIsRefusedWhenSaved)
{
    TStrColGrid g(4, 2, 1, 1);
    g.LoadFromSource(std::make_shared<Rows>(std::vector<std::vector<std::string>>{{"A", "B\nC", ""}}), 1);
    EXPECT_EQ(g.Cell(2, 1), "B\nC") << "shown as it stands";
    EXPECT_THROW(g.SaveToBytes(false), EInOutError);
}

TEST(GridRowSource, TheSourceIsLetGoWhenItsRowsAreGone)
{
    bool gone = false;
    TStrColGrid g(4, 2, 1, 1);
    g.LoadFromSource(std::make_shared<Rows>(std::vector<std::vector<std::string>>{{"A", "", ""}, {"B", "", ""}}, &gone),
                     2);
    g.SetCell(1, 1, "Q"); // one row written: the other still reads the source
    EXPECT_FALSE(gone);
    EXPECT_EQ(g.Cell(1, 2), "B");
    g.LoadFromBytes(std::string("N\r\n\0", 4), false);
    EXPECT_TRUE(gone);
    EXPECT_EQ(g.RowCount(), 2);
    EXPECT_EQ(g.Cell(1, 1), "N");

    // No rows: the data cells are emptied and the row count kept.
    gone = false;
    g.LoadFromSource(std::make_shared<Rows>(std::vector<std::vector<std::string>>{}, &gone), 0);
    EXPECT_TRUE(gone);
    EXPECT_EQ(g.RowCount(), 2);
    EXPECT_EQ(g.Cell(1, 1), "");
}

TEST(GridRowSource, ChangingTheColumnsSplitsTheSourcedRowsFirst)
{
    TStrColGrid g(4, 2, 1, 1);
    g.LoadFromSource(std::make_shared<Rows>(std::vector<std::vector<std::string>>{{"A", "B", "C"}}), 1);
    g.SetColCount(3);
    EXPECT_EQ(rowOf(g, 1), (std::vector<std::string>{"#1", "A", "B"}));
    g.SetColCount(4);
    EXPECT_EQ(rowOf(g, 1), (std::vector<std::string>{"#1", "A", "B", ""}));
}
