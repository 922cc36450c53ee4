// Save and open of a request set of 100,000 rows through a save slot, each
// in turns with its floor measured in the same run (paired.h). The save, and
// the main window marking the set unchanged after it: the same three files
// (detail, header and index) each replaced durably (bench/floors.h), so both
// make the same flushes to the disk. The open into the window's set with
// the state later edits are measured against: read(2) of the slot's two
// files into memory, split at their records. (bench_tables measures both in
// fresh processes at up to 1,000,000 rows, with the memory after them.)
#include "benchutil.h"
#include "floors.h"
#include "foundation/datafile.h"
#include "workspace/set/saveslots.h"
#include "workspace/set/transferdataset.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRows = 100000;

void fillSet(kelbrin::TransferDataSet& set)
{
    using namespace kelbrin;
    set.IraiCode = "1234567890";
    set.IraiName = "\xb6)\xc3\xbd\xc4";
    set.MonthText = "3";
    set.DayText = "25";
    for (int c = 0; c <= hcAccount; ++c)
        set.HeaderStrColGrid.SetCell(c, 1, "H" + std::to_string(c));
    TStrColGrid& d = set.DataStrColGrid;
    d.SetRowCount(kRows + 1);
    for (int r = 1; r <= kRows; ++r) {
        d.SetCell(dcDataNo, r, "#" + std::to_string(r));
        d.SetCell(dcCustomNo, r, "C" + std::to_string(100000 + r));
        d.SetCell(dcAccountName, r, "\xd4\xcf\xc0\xde \xc0\xdb\xb3");
        d.SetCell(dcShubetsu, r, "\x95\x81\x92\xca");
        d.SetCell(dcAccount, r, std::to_string(1000000 + r));
        d.SetCell(dcSeikyuu, r, r % 7 == 0 ? "" : std::to_string((r % 50) * 1000));
        d.SetCell(dcBankCode, r, "0001");
        d.SetCell(dcShitenCode, r, "001");
        d.SetCell(dcBank, r, "\xd0\xbd\xde\xce");
        d.SetCell(dcShiten, r, "\xce\xdd\xc3\xdd");
        d.SetCell(dcShinki, r, "\x82\xbb\x82\xcc\x91\xbc");
    }
    d.PlaceCurrentCell(dcSeikyuu, 1);
    set.RecalcTotals();
    set.MarkUnchanged();
}

struct Fixture {
    std::string dir;
    kelbrin::TransferDataSet set;
    kelbrin::TStrColGrid slotList;
    Fixture()
    {
        char tmpl[] = "/tmp/kelbrin-bench-XXXXXX";
        dir = ::mkdtemp(tmpl);
        kelbrin::SetExecutablePathOverride(dir + "/Tovane");
        fillSet(set);
        kelbrin::SetUpSlotGrid(slotList);
        kelbrin::SaveSetToSlot(set, slotList, 1, QDateTime(QDate(1997, 3, 15), QTime(14, 5)));
    }
    ~Fixture()
    {
        for (const std::string& name : {std::string("Save"), kelbrin::SlotHeaderName(1), kelbrin::SlotDetailName(1),
                                        std::string("Floor0"), std::string("Floor1"), std::string("Floor2")})
            std::remove(kelbrin::DataFilePath(name).c_str());
        ::rmdir(dir.c_str());
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// The save's floor: the same bytes in three files, each replaced durably.
kelbrin::bench::Sample saveFloor(benchmark::State& state, const std::string (&bytes)[3])
{
    return kelbrin::bench::TimeOnce([&] {
        for (int i = 0; i < 3; ++i)
            if (!kelbrin::bench::DurableReplace(kelbrin::DataFilePath("Floor" + std::to_string(i)), bytes[i]))
                state.SkipWithError("the floor's write failed");
    });
}

// Overwriting a used slot, in turns with its floor: both files built, the
// old ones kept until the index is written, each file replaced atomically.
// Opened: the same save of a set that was opened from a slot, whose rows are
// still as read from the file, so writing them needs no check of each cell.
void saveInTurns(benchmark::State& state, const std::string& name, kelbrin::TransferDataSet& set)
{
    Fixture& f = fixture();
    const std::string bytes[3] = {kelbrin::SlotDetailBytes(set), kelbrin::SlotHeaderBytes(set, "03", "25"),
                                  kelbrin::SlotIndexBytes(f.slotList)};
    kelbrin::bench::Alternate(
        state, name, [&] { return saveFloor(state, bytes); },
        [&] {
            return kelbrin::bench::TimeOnce([&] {
                kelbrin::WriteSlot(set, f.slotList, 1, "03", "25");
                set.MarkUnchanged();
            });
        });
}

void BM_Save(benchmark::State& state) { saveInTurns(state, "save", fixture().set); }

void BM_SaveAfterOpen(benchmark::State& state)
{
    kelbrin::TransferDataSet opened;
    fixture();
    kelbrin::OpenSlot(opened, 1);
    saveInTurns(state, "save opened", opened);
}

// Both files read and checked, the set emptied and filled, colours and
// totals computed from the rows read, the set marked unchanged (what the
// main window does after the dialog), in turns with reading the two files.
void BM_Open(benchmark::State& state)
{
    fixture();
    kelbrin::TransferDataSet opened;
    const std::string header = kelbrin::DataFilePath(kelbrin::SlotHeaderName(1));
    const std::string detail = kelbrin::DataFilePath(kelbrin::SlotDetailName(1));
    kelbrin::bench::Alternate(
        state, "open",
        [&] {
            return kelbrin::bench::TimeOnce([&] {
                kelbrin::bench::ReadFloor(header);
                if (kelbrin::bench::ReadFloor(detail).pieces != std::size_t(kRows))
                    state.SkipWithError("the floor read the wrong number of records");
            });
        },
        [&] {
            return kelbrin::bench::TimeOnce([&] {
                kelbrin::OpenSlot(opened, 1);
                opened.MarkUnchanged();
                opened.SetStatus(kelbrin::SavedDataText(), QString());
            });
        });
}

BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond)->Iterations(31)->UseManualTime();
BENCHMARK(BM_SaveAfterOpen)->Unit(benchmark::kMillisecond)->Iterations(31)->UseManualTime();
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond)->Iterations(31)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    kelbrin::bench::RatioTableReporter reporter(
        {}, {{"open of 100,000 rows into the set, marked unchanged", "open",
              "read(2) of the two files into memory + split", 5},
             {"save of 100,000 rows, marked unchanged", "save", "the same three files replaced durably", 5},
             {"save of 100,000 rows opened from a slot", "save opened", "the same three files replaced durably", 5}});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
