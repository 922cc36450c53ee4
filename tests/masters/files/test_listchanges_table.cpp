// Whether an editor's list differs from what was last read or registered, as
// a table of what the user does to the list (edits, typing back, the entry
// row, rows sorted, removed and added, the file read again) and what the
// list must be after each step; run over a list typed in and over the same
// list read from its master file.
#include "controls/gridmodel/strcolgrid.h"
#include "gridrows.h"
#include "masters/files/listchanges.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace kelbrin;
using kelbrin::test::RecordsOf;
using kelbrin::test::TypeRow;

namespace {

// A data number and two texts; the names out of the numbers' order.
const std::vector<std::vector<std::string>> kList = {{"1", "KATO", "300"}, {"2", "ABE", "100"}, {"3", "SATO", "200"}};

enum Tell { Edited, Rescanned, Registered };

struct Step {
    const char* what;
    std::function<void(TStrColGrid&)> act;
    Tell tell;
    int row; // the row edited
    bool differs;
};

struct Case {
    const char* name;
    std::vector<Step> steps;
};

const auto nothing = [](TStrColGrid&) {};

const std::vector<Case>& cases()
{
    static const std::vector<Case> all = {
        {"an edit typed back",
         {{"a name changed", [](TStrColGrid& g) { g.SetCell(1, 2, "ABEX"); }, Edited, 2, true},
          {"typed back", [](TStrColGrid& g) { g.SetCell(1, 2, "ABE"); }, Edited, 2, false}}},
        {"the data number is part of the row",
         {{"a number changed", [](TStrColGrid& g) { g.SetCell(0, 3, "9"); }, Edited, 3, true}}},
        {"the entry row at the end",
         {{"an empty row for a new entry", [](TStrColGrid& g) { g.AddRow(); }, Rescanned, 0, false},
          {"something typed into it", [](TStrColGrid& g) { g.SetCell(1, 4, "NEW"); }, Edited, 4, true},
          {"emptied again", [](TStrColGrid& g) { g.SetCell(1, 4, ""); }, Edited, 4, false},
          {"registered with it", [](TStrColGrid& g) { g.SetCell(1, 4, "NEW"); }, Registered, 0, false},
          {"the new row emptied: a row less", [](TStrColGrid& g) { g.SetCell(1, 4, ""); }, Edited, 4, true}}},
        {"sorted and sorted back",
         {{"by name", [](TStrColGrid& g) { g.SortByColumn(1); }, Rescanned, 0, true},
          {"by the number", [](TStrColGrid& g) { g.SortByColumn(0); }, Rescanned, 0, false}}},
        {"a sort that moves nothing",
         {{"by the number", [](TStrColGrid& g) { g.SortByColumn(0); }, Rescanned, 0, false}}},
        {"a row removed",
         {{"the first", [](TStrColGrid& g) { g.DeleteRow(1); }, Rescanned, 0, true},
          {"registered so", nothing, Registered, 0, false}}},
        {"the file read again",
         {{"the same records", [](TStrColGrid& g) { g.LoadFromBytes(RecordsOf(kList), true); }, Rescanned, 0, false},
          {"a record changed",
           [](TStrColGrid& g) {
               auto rows = kList;
               rows[0][2] = "301";
               g.LoadFromBytes(RecordsOf(rows), true);
           },
           Rescanned, 0, true}}},
    };
    return all;
}

void play(const Case& c, bool read)
{
    SCOPED_TRACE(std::string(c.name) + (read ? " (read from the file)" : " (typed)"));
    TStrColGrid g(3, 4, 0, 1);
    if (read) {
        g.LoadFromBytes(RecordsOf(kList), true);
    } else {
        for (int r = 1; r <= int(kList.size()); ++r)
            TypeRow(g, r, kList[std::size_t(r - 1)]);
    }
    ListChanges changes;
    changes.Reset(g);
    ASSERT_FALSE(changes.Differs());
    for (const Step& s : c.steps) {
        s.act(g);
        if (s.tell == Edited)
            changes.RowEdited(g, s.row);
        else if (s.tell == Rescanned)
            changes.Rescan(g);
        else
            changes.Reset(g);
        EXPECT_EQ(changes.Differs(), s.differs) << s.what;
    }
}

} // namespace

TEST(ListChangesTable, WhatTheUserDidToAListTypedIn)
{
    for (const Case& c : cases())
        play(c, false);
}

TEST(ListChangesTable, WhatTheUserDidToAListReadFromItsFile)
{
    for (const Case& c : cases())
        play(c, true);
}

// The rows registering would write: the data rows without an empty last row,
// a single empty row counting as none.
TEST(ListChangesTable, TheRowsOfTheList)
{
    struct Case {
        const char* what;
        std::vector<std::vector<std::string>> rows;
        int count;
    } const cases[] = {
        {"three rows", kList, 3},
        {"an empty row at the end", {kList[0], kList[1], {"", "", ""}}, 2},
        {"an empty row in the middle", {kList[0], {"", "", ""}, kList[1]}, 3},
        {"a single empty row", {{"", "", ""}}, 0},
        {"a number alone is no empty row", {kList[0], {"4", "", ""}}, 2},
    };
    for (const Case& c : cases) {
        TStrColGrid g(3, int(c.rows.size()) + 1, 0, 1);
        for (int r = 1; r <= int(c.rows.size()); ++r)
            TypeRow(g, r, c.rows[std::size_t(r - 1)]);
        EXPECT_EQ(ListChanges::ListRowCount(g), c.count) << c.what;
    }
}
