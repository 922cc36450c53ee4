// The column grid model against a plain table of strings: random sequences of
// loads, edits, row operations, sorts and count changes must leave both with
// the same cells and the same saved bytes. Rows read from a file are kept as
// their record text until a cell of them is used, so the sequences mix rows in
// both states.
#include "controls/gridmodel/rowchanges.h"
#include "controls/gridmodel/strcolgrid.h"
#include "foundation/datafile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <unistd.h>
#include <string>
#include <vector>

using namespace kelbrin;

namespace {

// The same table, held the plain way.
struct Reference {
    int fixedCols, fixedRows;
    std::vector<std::vector<std::string>> rows;

    int colCount() const { return static_cast<int>(rows[0].size()); }
    int rowCount() const { return static_cast<int>(rows.size()); }

    void load(const std::string& bytes, bool includeFixed)
    {
        const int c0 = includeFixed ? 0 : fixedCols;
        std::vector<std::vector<std::string>> records;
        std::size_t p = 0;
        while (true) {
            const std::size_t nul = bytes.find('\0', p);
            if (nul == std::string::npos)
                break;
            std::vector<std::string> fields;
            SplitFields(std::string_view(bytes).substr(p, nul - p), fields);
            records.push_back(fields);
            p = nul + 1;
        }
        if (bytes.empty()) {
            for (int r = fixedRows; r < rowCount(); ++r)
                for (int c = fixedCols; c < colCount(); ++c)
                    rows[r][c].clear();
            return;
        }
        const int n = static_cast<int>(records.size());
        for (int r = fixedRows + n; r < rowCount(); ++r)
            for (int c = c0; c < colCount(); ++c)
                rows[r][c].clear();
        if (n == 0)
            return;
        rows.resize(fixedRows + n, std::vector<std::string>(colCount()));
        for (int i = 0; i < n; ++i)
            for (int c = c0; c < colCount(); ++c) {
                const std::size_t f = static_cast<std::size_t>(c - c0);
                rows[fixedRows + i][c] = f < records[i].size() ? records[i][f] : std::string();
            }
    }

    std::string save(bool includeFixed) const
    {
        std::string out;
        for (int r = fixedRows; r < rowCount(); ++r) {
            std::vector<std::string> fields(rows[r].begin() + (includeFixed ? 0 : fixedCols), rows[r].end());
            AppendRecord(out, fields);
        }
        return out;
    }

    bool rowEmpty(int r) const
    {
        for (int c = fixedCols; c < colCount(); ++c)
            if (!rows[r][c].empty())
                return false;
        return true;
    }

    void clearRow(int r)
    {
        for (int c = fixedCols; c < colCount(); ++c)
            rows[r][c].clear();
    }

    void deleteRow(int r)
    {
        if (rowCount() - 1 <= fixedRows)
            clearRow(r);
        else
            rows.erase(rows.begin() + r);
    }

    void deleteDataRow(int r)
    {
        if (rowCount() - 1 <= fixedRows) {
            clearRow(r);
            return;
        }
        for (int k = r; k < rowCount() - 1; ++k)
            for (int c = fixedCols; c < colCount(); ++c)
                rows[k][c] = rows[k + 1][c];
        rows.pop_back();
    }

    // Keys of digits and capitals only: byte order is the collation order.
    void sortRows(const std::vector<int>& cols, bool nineForEmpty)
    {
        std::vector<std::pair<std::string, int>> keys;
        for (int r = fixedRows; r < rowCount(); ++r) {
            std::string k;
            for (int c : cols)
                k += (rows[r][c].empty() && nineForEmpty) ? std::string("9") : rows[r][c];
            keys.emplace_back(k, r);
        }
        std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<std::vector<std::string>> copy = rows;
        for (int i = 0; i < static_cast<int>(keys.size()); ++i)
            for (int c = fixedCols; c < colCount(); ++c)
                rows[fixedRows + i][c] = copy[keys[i].second][c];
    }

    void setColCount(int n)
    {
        for (auto& r : rows)
            r.resize(n);
    }

    void setRowCount(int n) { rows.resize(n, std::vector<std::string>(colCount())); }
};

std::string randomText(std::mt19937& rng)
{
    static const char alphabet[] = "019AZ";
    const int len = static_cast<int>(rng() % 4);
    std::string s;
    for (int i = 0; i < len; ++i)
        s += alphabet[rng() % 5];
    return s;
}

std::string randomFile(std::mt19937& rng, int maxFields)
{
    std::string out;
    const int records = static_cast<int>(rng() % 7);
    for (int i = 0; i < records; ++i) {
        const int fields = static_cast<int>(rng() % (maxFields + 3));
        for (int f = 0; f < fields; ++f) {
            out += randomText(rng);
            const unsigned end = rng() % 6;
            if (f + 1 == fields && end == 5)
                break; // the last field without a line end
            out += end == 0 ? "\r" : end == 1 ? "\n" : "\r\n";
        }
        out += '\0';
    }
    if (rng() % 4 == 0)
        out += "tail";
    return out;
}

void expectSame(const TStrColGrid& g, const Reference& ref, int step)
{
    ASSERT_EQ(g.RowCount(), ref.rowCount()) << "step " << step;
    ASSERT_EQ(g.ColCount(), ref.colCount()) << "step " << step;
    const std::string saved = ref.save(true);
    EXPECT_EQ(g.SaveToBytes(true), saved) << "step " << step;
    EXPECT_EQ(g.SaveToBytes(false), ref.save(false)) << "step " << step;
    std::string parts;
    g.SaveToParts(true, [&](std::string_view part) { parts += part; });
    EXPECT_EQ(parts, saved) << "step " << step;
    // Each row as a record: the record it writes, and the one it was read
    // from while it is still as read.
    std::string scratch;
    std::size_t at = 0;
    for (int r = ref.fixedRows; r < ref.rowCount(); ++r) {
        const std::size_t nul = saved.find('\0', at);
        EXPECT_EQ(g.RowRecord(r, scratch), saved.substr(at, nul - at)) << "step " << step << " row " << r;
        at = nul + 1;
        const std::string_view read = g.RowAsRead(r);
        if (read.empty())
            continue;
        std::vector<std::string> fields;
        SplitFields(read, fields);
        fields.resize(static_cast<std::size_t>(ref.colCount()));
        EXPECT_EQ(fields, ref.rows[r]) << "step " << step << " row " << r << " read as " << read;
        const auto bytes = g.LoadedBytes();
        ASSERT_TRUE(bytes);
        EXPECT_TRUE(read.data() >= bytes->data() && read.data() + read.size() <= bytes->data() + bytes->size());
    }
}

// The data rows of the reference as records of every column.
std::vector<std::vector<std::string>> dataRows(const Reference& ref)
{
    return {ref.rows.begin() + ref.fixedRows, ref.rows.end()};
}

} // namespace

TEST(GridReference, RandomOperationsMatchAPlainTable)
{
    std::mt19937 rng(4711);
    for (int round = 0; round < 40; ++round) {
        const int fixedCols = static_cast<int>(rng() % 2);
        const int cols = fixedCols + 1 + static_cast<int>(rng() % 4);
        TStrColGrid g(cols, 3, fixedCols, 1);
        Reference ref{fixedCols, 1, std::vector<std::vector<std::string>>(3, std::vector<std::string>(cols))};
        // The rows compared with a state taken now and then, as the
        // windows compare their lists with what they saved.
        RowChanges changes;
        changes.Reset(g, g.RowCount() - 1);
        std::vector<std::vector<std::string>> state = dataRows(ref);
        for (int step = 0; step < 60; ++step) {
            const int rows = g.RowCount();
            const int r = 1 + static_cast<int>(rng() % static_cast<unsigned>(rows - 1));
            const int c = static_cast<int>(rng() % static_cast<unsigned>(g.ColCount()));
            bool oneRow = false; // only row r changed
            switch (rng() % 16) {
            case 0:
            case 1: {
                const bool includeFixed = rng() % 2 == 0;
                const std::string bytes = randomFile(rng, g.ColCount());
                g.LoadFromBytes(bytes, includeFixed);
                ref.load(bytes, includeFixed);
                break;
            }
            case 2: {
                const std::string t = randomText(rng);
                g.SetCell(c, r, t);
                ref.rows[r][c] = t;
                oneRow = true;
                break;
            }
            case 3:
                EXPECT_EQ(g.Cell(c, r), ref.rows[r][c]) << "step " << step;
                break;
            case 4:
                EXPECT_EQ(g.IsRowEmpty(r), ref.rowEmpty(r)) << "step " << step;
                break;
            case 5:
                g.DeleteRow(r);
                ref.deleteRow(r);
                break;
            case 6:
                g.DeleteDataRow(r);
                ref.deleteDataRow(r);
                break;
            case 7:
                g.SortByColumn(c);
                ref.sortRows({c}, false);
                break;
            case 8: {
                const int c2 = static_cast<int>(rng() % static_cast<unsigned>(g.ColCount()));
                g.SortRows({c, c2});
                ref.sortRows({c, c2}, true);
                break;
            }
            case 9: {
                const int n = fixedCols + 1 + static_cast<int>(rng() % 4);
                g.SetColCount(n);
                ref.setColCount(n);
                break;
            }
            case 10: {
                const int n = 2 + static_cast<int>(rng() % 6);
                g.SetRowCount(n);
                ref.setRowCount(n);
                break;
            }
            case 11:
                ClearRow(g, r);
                ref.clearRow(r);
                oneRow = true;
                break;
            case 12: {
                // Saved and kept: the rows are read from the bytes written.
                char path[] = "/tmp/kelbrin-grid-XXXXXX";
                const int fd = ::mkstemp(path);
                ASSERT_GE(fd, 0);
                ::close(fd);
                const bool includeFixed = rng() % 2 == 0;
                g.SaveToFileAndKeep(path, includeFixed);
                EXPECT_EQ(ReadWholeFile(path), ref.save(includeFixed)) << "step " << step;
                std::remove(path);
                break;
            }
            case 13:
                changes.Reset(g, g.RowCount() - 1);
                state = dataRows(ref);
                break;
            case 15: {
                // The same rows read again from another copy of their bytes,
                // now and then with one letter changed.
                std::string bytes = g.SaveToBytes(true);
                if (rng() % 2 == 0) {
                    for (char& ch : bytes)
                        if (ch == 'A' || ch == '0') {
                            ch = ch == 'A' ? 'Z' : '9';
                            break;
                        }
                }
                g.LoadFromBytes(bytes, true);
                ref.load(bytes, true);
                break;
            }
            case 14: {
                // The cell typed back to what it held.
                const std::string old = g.Cell(c, r);
                g.SetCell(c, r, old + "Z");
                changes.RowEdited(g, r, g.RowCount() - 1);
                g.SetCell(c, r, old);
                oneRow = true;
                break;
            }
            }
            if (oneRow)
                changes.RowEdited(g, r, g.RowCount() - 1);
            else
                changes.Rescan(g, g.RowCount() - 1);
            EXPECT_EQ(changes.Differs(), dataRows(ref) != state) << "step " << step;
            expectSame(g, ref, step);
            if (::testing::Test::HasFailure()) {
                ADD_FAILURE() << "round " << round;
                return;
            }
        }
    }
}

TEST(GridReference, CellReferencesStayValidWhileOtherRowsAreUsed)
{
    TStrColGrid g(3, 2, 1, 1);
    std::string bytes;
    for (int i = 0; i < 50; ++i)
        bytes += "#" + std::to_string(i) + "\r\nname" + std::to_string(i) + " is longer than sixteen\r\nx\r\n" +
                 std::string(1, '\0');
    g.LoadFromBytes(bytes, true);
    const std::string& first = g.Cell(1, 1);
    for (int r = 2; r <= 50; ++r)
        EXPECT_FALSE(g.Cell(1, r).empty());
    EXPECT_EQ(first, "name0 is longer than sixteen");
    // Reloading replaces the rows: cells read before keep nothing of the old bytes.
    const std::string copy = g.Cell(2, 50);
    g.LoadFromBytes(std::string("a\r\nb\r\nc\r\n") + '\0', true);
    EXPECT_EQ(copy, "x");
    EXPECT_EQ(g.Cell(2, 1), "c");
    EXPECT_EQ(g.RowCount(), 2);
}

TEST(GridReference, TitleRowsKeepTheirTextsAcrossLoads)
{
    TStrColGrid g(2, 3, 0, 1);
    g.LoadFromBytes(std::string("T1\r\nT2\r\n") + '\0' + "d1\r\nd2\r\n" + '\0', true);
    g.SetFixedRows(2); // the first loaded row becomes a title row
    g.LoadFromBytes(std::string("n1\r\nn2\r\n") + '\0', true);
    EXPECT_EQ(g.Cell(0, 1), "T1");
    EXPECT_EQ(g.Cell(1, 1), "T2");
    EXPECT_EQ(g.Cell(0, 2), "n1");
    g.SetFixedCols(1);
    EXPECT_EQ(g.Cell(0, 2), "n1");
    EXPECT_EQ(g.Cell(1, 2), "n2");

    // A loaded row moved into the title row by deleting the title row.
    TStrColGrid h(2, 4, 0, 1);
    h.PlaceCurrentCell(0, 2); // loading reads the current row: keep row 1 unread
    h.LoadFromBytes(std::string("a\r\nb\r\n") + '\0' + "c\r\nd\r\n" + '\0' + "x\r\ny\r\n" + '\0', true);
    h.DeleteRow(0);
    h.LoadFromBytes(std::string("e\r\nf\r\n") + '\0', true);
    EXPECT_EQ(h.Cell(0, 0), "a");
    EXPECT_EQ(h.Cell(1, 0), "b");
    EXPECT_EQ(h.Cell(0, 1), "e");
}

// Rows still as read are the same as the state taken from them as long as
// the grid reads them from the same record; read again from other bytes
// they are compared by their texts, and so are rows that were written to.
TEST(GridReference, RowsAsReadAreComparedByTheirRecord)
{
    TStrColGrid g(3, 2, 1, 1);
    const std::string bytes = std::string("#1\r\nAB\r\nC\r\n") + '\0' + "#2\r\nDE\nF" + '\0';
    g.LoadFromBytes(bytes, true);
    RowChanges changes;
    changes.Reset(g, 2);
    EXPECT_TRUE(changes.Fresh());
    EXPECT_FALSE(changes.Differs());
    g.LoadFromBytes(bytes, true); // the same texts from another copy
    changes.Rescan(g, 2);
    EXPECT_FALSE(changes.Fresh());
    EXPECT_FALSE(changes.Differs());
    std::string changed = bytes;
    changed[changed.find("DE")] = 'X'; // the same lengths, another text
    g.LoadFromBytes(changed, true);
    changes.Rescan(g, 2);
    EXPECT_TRUE(changes.Differs());
    g.SetCell(1, 2, "DE"); // typed back: the row's texts are those saved again
    changes.RowEdited(g, 2, 2);
    EXPECT_FALSE(changes.Differs());
    g.SetCell(0, 1, "#9"); // a title counts too
    changes.RowEdited(g, 1, 2);
    EXPECT_TRUE(changes.Differs());
}
