// Save and open of a request set of 100,000 rows through a save slot, each
// against its floor measured in the same run: for the save, the same bytes
// (detail, header and index) written to one file with one write and one
// flush to disk; for the open, the detail file read with the record reader.
#include "foundation/datafile.h"
#include "workspace/set/saveslots.h"
#include "workspace/set/transferdataset.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <map>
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
        for (const std::string& name : {std::string("Save"), kelbrin::SlotHeaderName(1),
                                        kelbrin::SlotDetailName(1), std::string("Floor")})
            std::remove(kelbrin::DataFilePath(name).c_str());
        ::rmdir(dir.c_str());
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// The least a save must do: the same bytes, one write, flushed to disk.
void BM_SaveFloor(benchmark::State& state)
{
    Fixture& f = fixture();
    const std::string bytes = kelbrin::SlotDetailBytes(f.set) + kelbrin::SlotHeaderBytes(f.set, "03", "25") +
                              kelbrin::SlotIndexBytes(f.slotList);
    const std::string path = kelbrin::DataFilePath("Floor");
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        ::fsync(fd);
        ::close(fd);
        benchmark::DoNotOptimize(n);
    }
}

// Overwriting a used slot: both files built, the old ones kept until the
// index is written, each file replaced atomically.
void BM_Save(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state)
        kelbrin::WriteSlot(f.set, f.slotList, 1, "03", "25");
}

// The same save of a set that was opened from a slot: its rows are still as
// read from the file, so writing them needs no check of each cell.
void BM_SaveAfterOpen(benchmark::State& state)
{
    Fixture& f = fixture();
    kelbrin::TransferDataSet opened;
    kelbrin::OpenSlot(opened, 1);
    for (auto _ : state)
        kelbrin::WriteSlot(opened, f.slotList, 1, "03", "25");
}

void BM_OpenFloor(benchmark::State& state)
{
    fixture();
    const std::string name = kelbrin::SlotDetailName(1);
    std::vector<std::string> fields;
    for (auto _ : state) {
        kelbrin::RecordReader reader;
        size_t n = 0;
        if (kelbrin::OpenRecords(reader, name)) {
            while (kelbrin::ReadNextRecord(reader, fields))
                ++n;
            kelbrin::CloseRecords(reader);
        }
        benchmark::DoNotOptimize(n);
    }
}

// Both files read and checked, the set emptied and filled, colours and
// totals computed from the rows read.
void BM_Open(benchmark::State& state)
{
    fixture();
    kelbrin::TransferDataSet opened;
    for (auto _ : state) {
        kelbrin::OpenSlot(opened, 1);
        benchmark::DoNotOptimize(opened.TotalAmount());
    }
}

BENCHMARK(BM_SaveFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveAfterOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond);

// Prints each operation against its floor after the table.
class PairReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            times_[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        print("save of 100,000 rows", "BM_Save", "one write of the same bytes", "BM_SaveFloor");
        print("save of 100,000 rows opened from a slot", "BM_SaveAfterOpen", "one write of the same bytes",
              "BM_SaveFloor");
        print("open of 100,000 rows", "BM_Open", "record reader", "BM_OpenFloor");
    }

private:
    void print(const char* label, const char* subject, const char* floorLabel, const char* floor)
    {
        const double s = times_[subject], fl = times_[floor];
        if (s > 0 && fl > 0)
            std::printf("%s: %.2f ms, %s: %.2f ms, ratio %.2f (goal <= 3)\n", label, s, floorLabel, fl, s / fl);
    }
    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    PairReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
