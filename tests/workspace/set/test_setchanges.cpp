// Whether the request set differs from what was last saved, opened or
// written: a table of what the user changes in the header (the requester,
// the company account, the date) and in the details (amounts typed and typed
// back, with or without commas, rows sorted, removed and added), each
// against a tracker of its own that the test tells what happened, over a set
// typed in and over the same set read from its detail file.
#include "workspace/set/setchanges.h"
#include "workspace/set/transferdataset.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace kelbrin;

namespace {

struct Detail {
    const char* customer;
    const char* name;
    const char* amount;
};
// In the order of the names, not of the customer numbers.
const std::vector<Detail> kDetails = {{"300", "A", "1000"}, {"100", "B", ""}, {"200", "C", "2,500"}};

// The detail file of kDetails: every column, the amounts as given.
std::string detailFile()
{
    std::string bytes;
    int n = 0;
    for (const Detail& d : kDetails) {
        for (int c = 0; c < kDetailColumns; ++c) {
            if (c == dcDataNo)
                bytes += "#" + std::to_string(++n);
            else if (c == dcCustomNo)
                bytes += d.customer;
            else if (c == dcSeikyuu)
                bytes += d.amount;
            else if (c == dcAccountName)
                bytes += d.name;
            bytes += "\r\n";
        }
        bytes += '\0';
    }
    return bytes;
}

void fill(TransferDataSet& set, bool loaded)
{
    set.IraiCode = "1234567890";
    set.IraiName = "KELBRIN";
    const int cols[] = {hcBank, hcShiten, hcBankCode, hcShitenCode, hcShubetsu, hcAccount, hcFileName};
    for (int c : cols)
        set.HeaderStrColGrid.SetCell(c, 1, "H" + std::to_string(c));
    set.MonthText = QStringLiteral("3");
    set.DayText = QStringLiteral("27");
    TStrColGrid& g = set.DataStrColGrid;
    if (loaded) {
        g.LoadFromBytes(detailFile(), true);
        return;
    }
    g.SetRowCount(int(kDetails.size()) + 1);
    for (int r = 1; r <= int(kDetails.size()); ++r) {
        g.SetCell(dcDataNo, r, "#" + std::to_string(r));
        g.SetCell(dcCustomNo, r, kDetails[std::size_t(r - 1)].customer);
        g.SetCell(dcAccountName, r, kDetails[std::size_t(r - 1)].name);
        g.SetCell(dcSeikyuu, r, kDetails[std::size_t(r - 1)].amount);
    }
}

} // namespace

// Each change of the header alone, from the set as saved.
TEST(SetChanges, TheHeaderIsTheRequesterTheAccountAndTheDateAsStored)
{
    struct Case {
        const char* what;
        std::function<void(TransferDataSet&)> change;
        bool differs;
    };
    std::vector<Case> cases = {
        {"the requester code", [](TransferDataSet& s) { s.IraiCode = "1234567891"; }, true},
        {"the requester name", [](TransferDataSet& s) { s.IraiName = "OTHER"; }, true},
        {"the month as stored the same", [](TransferDataSet& s) { s.MonthText = QStringLiteral("03"); }, false},
        {"another month", [](TransferDataSet& s) { s.MonthText = QStringLiteral("4"); }, true},
        {"the day emptied", [](TransferDataSet& s) { s.DayText.clear(); }, true},
        {"the day as no number", [](TransferDataSet& s) { s.DayText = QStringLiteral("2x"); }, true},
        {"nothing", [](TransferDataSet&) {}, false},
    };
    // The company account; the hidden copies made when saving are not the header.
    for (int c : {int(hcBank), int(hcShiten), int(hcBankCode), int(hcShitenCode), int(hcShubetsu), int(hcAccount),
                  int(hcFileName)})
        cases.push_back({"a column of the company account",
                         [c](TransferDataSet& s) { s.HeaderStrColGrid.SetCell(c, 1, "X"); }, true});
    for (int c : {int(hcIraiCode), int(hcIraiName), int(hcMonth), int(hcDay), int(hcTotalCount), int(hcTotalAmount)})
        cases.push_back(
            {"a copy made when saving", [c](TransferDataSet& s) { s.HeaderStrColGrid.SetCell(c, 1, "X"); }, false});
    for (const Case& c : cases) {
        TransferDataSet set;
        fill(set, false);
        SetChanges changes;
        changes.Reset(set);
        c.change(set);
        EXPECT_EQ(changes.HeaderDiffers(set), c.differs) << c.what;
        EXPECT_FALSE(changes.DetailsDiffer()) << c.what;
    }
}

// Two dates that a slot stores alike are the same date.
TEST(SetChanges, DatesStoredAlikeAreTheSame)
{
    struct Case {
        const char* saved;
        const char* now;
        bool differs;
    } const cases[] = {
        {"3", "03", false}, {"03", "3", false}, {"", "", false},     {"", "x", false},
        {"3", "4", true},   {"3", "", true},    {"12", "12", false},
    };
    for (const Case& c : cases) {
        TransferDataSet set;
        fill(set, false);
        set.DayText = QString::fromLatin1(c.saved);
        SetChanges changes;
        changes.Reset(set);
        set.DayText = QString::fromLatin1(c.now);
        EXPECT_EQ(changes.HeaderDiffers(set), c.differs) << "'" << c.saved << "' then '" << c.now << "'";
    }
}

// What the user does to the details, step by step, with what the set must
// be after each.
TEST(SetChanges, TheDetailsStepByStep)
{
    enum Tell { Edited, Rescanned, Saved };
    struct Step {
        const char* what;
        std::function<void(TStrColGrid&)> act;
        Tell tell;
        int row;
        bool differs;
    };
    const std::vector<Step> steps = {
        {"an amount typed", [](TStrColGrid& g) { g.SetCell(dcSeikyuu, 2, "5"); }, Edited, 2, true},
        {"typed away again", [](TStrColGrid& g) { g.SetCell(dcSeikyuu, 2, ""); }, Edited, 2, false},
        {"an amount with its commas left out", [](TStrColGrid& g) { g.SetCell(dcSeikyuu, 3, "2500"); }, Edited, 3,
         false},
        {"one with commas put in", [](TStrColGrid& g) { g.SetCell(dcSeikyuu, 1, "1,000"); }, Edited, 1, false},
        {"another amount", [](TStrColGrid& g) { g.SetCell(dcSeikyuu, 1, "1,001"); }, Edited, 1, true},
        {"typed back", [](TStrColGrid& g) { g.SetCell(dcSeikyuu, 1, "1000"); }, Edited, 1, false},
        {"sorted by customer", [](TStrColGrid& g) { g.SortByColumn(dcCustomNo); }, Rescanned, 0, true},
        {"sorted by name: the saved order", [](TStrColGrid& g) { g.SortByColumn(dcAccountName); }, Rescanned, 0, false},
        {"saved so", [](TStrColGrid&) {}, Saved, 0, false},
        {"a row removed", [](TStrColGrid& g) { g.DeleteDataRow(2); }, Rescanned, 0, true},
        {"saved so", [](TStrColGrid&) {}, Saved, 0, false},
        {"an empty row added", [](TStrColGrid& g) { g.AddRow(); }, Rescanned, 0, true},
        {"and removed", [](TStrColGrid& g) { g.SetRowCount(g.RowCount() - 1); }, Rescanned, 0, false},
    };
    for (bool loaded : {false, true}) {
        SCOPED_TRACE(loaded ? "read from its detail file" : "typed in");
        TransferDataSet set;
        fill(set, loaded);
        SetChanges changes;
        changes.Reset(set);
        ASSERT_FALSE(changes.DetailsDiffer());
        TStrColGrid& g = set.DataStrColGrid;
        for (const Step& s : steps) {
            s.act(g);
            if (s.tell == Edited)
                changes.RowEdited(g, s.row);
            else if (s.tell == Rescanned)
                changes.Rescan(g);
            else
                changes.Reset(set);
            EXPECT_EQ(changes.DetailsDiffer(), s.differs) << s.what;
            EXPECT_FALSE(changes.HeaderDiffers(set)) << s.what;
        }
    }
}

// Nothing to compare with (a new extraction): the set counts as changed in
// both parts whatever is done to it, until it is saved.
TEST(SetChanges, ForgottenTheSetIsChangedUntilItIsSaved)
{
    TransferDataSet set;
    fill(set, true);
    SetChanges changes;
    EXPECT_FALSE(changes.Known());
    EXPECT_TRUE(changes.HeaderDiffers(set));
    EXPECT_TRUE(changes.DetailsDiffer());
    changes.Reset(set);
    EXPECT_TRUE(changes.Known());
    changes.Forget();
    EXPECT_FALSE(changes.Known());
    set.DataStrColGrid.SetCell(dcSeikyuu, 1, "1000"); // as it was
    changes.RowEdited(set.DataStrColGrid, 1);
    changes.Rescan(set.DataStrColGrid);
    EXPECT_TRUE(changes.HeaderDiffers(set));
    EXPECT_TRUE(changes.DetailsDiffer());
    changes.Reset(set);
    EXPECT_FALSE(changes.HeaderDiffers(set));
    EXPECT_FALSE(changes.DetailsDiffer());
}
