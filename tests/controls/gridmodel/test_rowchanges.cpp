// Whether a grid's rows differ from the state they were compared with, as
// the windows use it: a table of what a user does to a list (edits, typing
// back, rows moved, sorted, removed and added, the same bytes read again)
// and what the list must be after each step, run over a list typed in and
// over the same list read from a file (whose rows the state keeps as places
// in the bytes read, not as copies).
#include "controls/gridmodel/rowchanges.h"
#include "controls/gridmodel/strcolgrid.h"
#include "gridrows.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace kelbrin;
using kelbrin::test::RecordsOf;
using kelbrin::test::TypeRow;

namespace {

// Three rows of a title column and two texts; the first text is out of
// order, the second in order.
const std::vector<std::vector<std::string>> kRows = {{"#1", "c", "1"}, {"#2", "a", "2"}, {"#3", "b", "3"}};

enum class Tell {
    Edited,    // the cells of one row changed (RowEdited)
    Rescanned, // rows moved, came or went (Rescan)
    Reset,     // the list as it stands is the state now (Reset)
};
enum class Expect { Same, Differs, NotAsked };

struct Step {
    const char* what;
    std::function<void(TStrColGrid&)> act;
    Tell tell;
    int row;   // the row edited
    int count; // the data rows that count; 0: every data row
    Expect expect;
};

struct Case {
    const char* name;
    std::vector<Step> steps;
};

const auto nothing = [](TStrColGrid&) {};

std::vector<Case> cases()
{
    return {
        {"an edit typed back",
         {{"a text changed", [](TStrColGrid& g) { g.SetCell(1, 2, "x"); }, Tell::Edited, 2, 0, Expect::Differs},
          {"typed back", [](TStrColGrid& g) { g.SetCell(1, 2, "a"); }, Tell::Edited, 2, 0, Expect::Same}}},
        {"a text set to what it was",
         {{"the same text", [](TStrColGrid& g) { g.SetCell(2, 1, "1"); }, Tell::Edited, 1, 0, Expect::Same}}},
        {"a title changed",
         {{"the data number", [](TStrColGrid& g) { g.SetCell(0, 3, "#9"); }, Tell::Edited, 3, 0, Expect::Differs}}},
        {"a sort that moves rows and one that puts them back",
         {{"by the first text", [](TStrColGrid& g) { g.SortByColumn(1); }, Tell::Rescanned, 0, 0, Expect::Differs},
          {"by the second", [](TStrColGrid& g) { g.SortByColumn(2); }, Tell::Rescanned, 0, 0, Expect::Same}}},
        {"a sort that moves nothing",
         {{"by the second text", [](TStrColGrid& g) { g.SortByColumn(2); }, Tell::Rescanned, 0, 0, Expect::Same}}},
        {"two rows exchanged and mended one at a time",
         {{"exchanged",
           [](TStrColGrid& g) {
               TypeRow(g, 1, {"#1", "a", "2"});
               TypeRow(g, 2, {"#2", "c", "1"});
           },
           Tell::Rescanned, 0, 0, Expect::Differs},
          // The second row was not compared yet: it still counts.
          {"the first mended", [](TStrColGrid& g) { TypeRow(g, 1, kRows[0]); }, Tell::Edited, 1, 0, Expect::Differs},
          {"the second mended", [](TStrColGrid& g) { TypeRow(g, 2, kRows[1]); }, Tell::Edited, 2, 0, Expect::Same}}},
        {"an edit far down after rows moved, before anything was asked",
         {{"rows moved and back", [](TStrColGrid& g) { g.SortByColumn(2); }, Tell::Rescanned, 0, 0, Expect::NotAsked},
          {"the last row edited", [](TStrColGrid& g) { g.SetCell(2, 3, "x"); }, Tell::Edited, 3, 0, Expect::Differs},
          {"typed back", [](TStrColGrid& g) { g.SetCell(2, 3, "3"); }, Tell::Edited, 3, 0, Expect::Same}}},
        {"a row removed and typed in again",
         {{"the middle row removed", [](TStrColGrid& g) { g.DeleteDataRow(2); }, Tell::Rescanned, 0, 0,
           Expect::Differs},
          {"a row added at the end", [](TStrColGrid& g) { g.AddRow(); }, Tell::Rescanned, 0, 0, Expect::Differs},
          {"the rows typed as they were",
           [](TStrColGrid& g) {
               TypeRow(g, 2, kRows[1]);
               TypeRow(g, 3, kRows[2]);
           },
           Tell::Rescanned, 0, 0, Expect::Same}}},
        {"a row at the end that the owner does not count",
         {{"an empty row added", [](TStrColGrid& g) { g.AddRow(); }, Tell::Rescanned, 0, 3, Expect::Same},
          {"a text typed into it", [](TStrColGrid& g) { g.SetCell(1, 4, "n"); }, Tell::Edited, 4, 3, Expect::Same},
          {"the owner counts it now", nothing, Tell::Edited, 4, 4, Expect::Differs},
          {"and again not", nothing, Tell::Edited, 4, 3, Expect::Same}}},
        {"a reset takes the list as it stands",
         {{"a text changed", [](TStrColGrid& g) { g.SetCell(1, 1, "x"); }, Tell::Edited, 1, 0, Expect::Differs},
          {"reset", nothing, Tell::Reset, 0, 0, Expect::Same},
          {"typed back: a change now", [](TStrColGrid& g) { g.SetCell(1, 1, "c"); }, Tell::Edited, 1, 0,
           Expect::Differs}}},
        {"the same rows read again",
         {{"read from other bytes of the same texts", [](TStrColGrid& g) { g.LoadFromBytes(RecordsOf(kRows), true); },
           Tell::Rescanned, 0, 0, Expect::Same},
          {"read with one text changed",
           [](TStrColGrid& g) {
               auto rows = kRows;
               rows[2][1] = "z";
               g.LoadFromBytes(RecordsOf(rows), true);
           },
           Tell::Rescanned, 0, 0, Expect::Differs}}},
    };
}

void play(const Case& c, bool loaded)
{
    SCOPED_TRACE(std::string(c.name) + (loaded ? " (read from a file)" : " (typed)"));
    TStrColGrid g(3, 4, 1, 1);
    if (loaded) {
        g.LoadFromBytes(RecordsOf(kRows), true);
    } else {
        for (int r = 0; r < int(kRows.size()); ++r)
            TypeRow(g, r + 1, kRows[std::size_t(r)]);
    }
    const auto all = [&g] { return g.RowCount() - g.FixedRows(); };
    RowChanges changes;
    changes.Reset(g, all());
    ASSERT_FALSE(changes.Differs());
    for (const Step& s : c.steps) {
        s.act(g);
        const int count = s.count > 0 ? s.count : all();
        switch (s.tell) {
        case Tell::Edited:
            changes.RowEdited(g, s.row, count);
            break;
        case Tell::Rescanned:
            changes.Rescan(g, count);
            break;
        case Tell::Reset:
            changes.Reset(g, count);
            break;
        }
        if (s.expect != Expect::NotAsked) {
            EXPECT_EQ(changes.Differs(), s.expect == Expect::Differs) << s.what;
        }
    }
}

} // namespace

TEST(RowChanges, WhatTheUserDidToAListTypedIn)
{
    for (const Case& c : cases())
        play(c, false);
}

TEST(RowChanges, WhatTheUserDidToAListReadFromAFile)
{
    for (const Case& c : cases())
        play(c, true);
}

// A record read from a file need not be in the grid's own form (a lone LF, a
// field missing at the end, one more than the grid has): its row is the
// texts the grid shows, and typing those texts is no change.
TEST(RowChanges, ARecordReadIsTheTextsTheGridShows)
{
    struct Record {
        const char* what;
        std::string bytes;
        std::vector<std::string> texts; // as typed over it
    } const records[] = {
        {"a lone LF", std::string("#1\r\nAB\nC") + '\0', {"#1", "AB", "C"}},
        {"a field missing", std::string("#1\r\nAB\r\n") + '\0', {"#1", "AB", ""}},
        {"a field more", std::string("#1\r\nAB\r\nC\r\nD\r\n") + '\0', {"#1", "AB", "C"}},
    };
    for (const Record& r : records) {
        SCOPED_TRACE(r.what);
        TStrColGrid g(3, 2, 1, 1);
        g.LoadFromBytes(r.bytes, true);
        RowChanges changes;
        changes.Reset(g, 1);
        TypeRow(g, 1, r.texts);
        changes.RowEdited(g, 1, 1);
        EXPECT_FALSE(changes.Differs());
        g.SetCell(2, 1, "other");
        changes.RowEdited(g, 1, 1);
        EXPECT_TRUE(changes.Differs());
    }
}

// The owner's key makes some records the same: here a text with commas and
// the same text without.
TEST(RowChanges, TheOwnersKeyDecidesWhichRecordsAreTheSame)
{
    RowChanges changes([](std::string_view record, std::string& scratch) -> std::string_view {
        scratch.clear();
        for (char ch : record)
            if (ch != ',')
                scratch += ch;
        return scratch;
    });
    TStrColGrid g(3, 2, 1, 1);
    TypeRow(g, 1, {"#1", "1000", "x"});
    changes.Reset(g, 1);
    g.SetCell(1, 1, "1,000");
    changes.RowEdited(g, 1, 1);
    EXPECT_FALSE(changes.Differs());
    g.SetCell(1, 1, "1,001");
    changes.RowEdited(g, 1, 1);
    EXPECT_TRUE(changes.Differs());
}

// A state taken and untouched since is fresh: taking it again would change
// nothing. Cleared, there is nothing to differ from.
TEST(RowChanges, FreshUntilTheFirstEditAndNothingAfterClear)
{
    TStrColGrid g(3, 4, 1, 1);
    g.LoadFromBytes(RecordsOf(kRows), true);
    RowChanges changes;
    EXPECT_FALSE(changes.Fresh());
    changes.Reset(g, 3);
    EXPECT_TRUE(changes.Fresh());
    changes.RowEdited(g, 1, 3);
    EXPECT_FALSE(changes.Fresh());
    changes.Reset(g, 3);
    changes.Rescan(g, 3);
    EXPECT_FALSE(changes.Fresh());
    changes.Clear();
    EXPECT_FALSE(changes.Fresh());
    EXPECT_FALSE(changes.Differs());
}
