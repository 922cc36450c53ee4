// The bank's files at 100,000 customers: the floppy command's check and the
// writing of the request file onto a folder, against a durable replace of
// the same bytes (measured in turns, see paired.h); and reading a result
// file (with CR LF, and without line breaks) into the result window's
// tables, against read(2) of the file into memory and a scan of its bytes
// for CR and for LF (bench/floors.h): whatever the framing, every byte must
// be looked at for a break, and the records found between them. bench_tables measures the floppy
// command at up to 999,999 rows in fresh processes.
#include "benchutil.h"
#include "floors.h"
#include "bank/core/requestfile.h"
#include "bank/core/requestwriter.h"
#include "bank/core/resultreader.h"
#include "workspace/set/outputcheck.h"
#include "controls/gridmodel/strcolgrid.h"
#include "foundation/datafile.h"
#include "foundation/sjis.h"
#include "workspace/set/transferdataset.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

constexpr int kRows = 100000;

void fillSet(kelbrin::TransferDataSet& set)
{
    using namespace kelbrin;
    set.IraiCode = "1234567890";
    set.IraiName = "\xb6)\xc3\xbd\xc4";
    set.MonthText = "4";
    set.DayText = "27";
    TStrColGrid& h = set.HeaderStrColGrid;
    h.SetCell(hcBank, 1, "\xc3\xbd\xc4");
    h.SetCell(hcShiten, 1, "\xce\xdd\xc3\xdd");
    h.SetCell(hcBankCode, 1, "0123");
    h.SetCell(hcShitenCode, 1, "456");
    h.SetCell(hcShubetsu, 1, sjis::fromUnicode(QStringLiteral("普通")));
    h.SetCell(hcAccount, 1, "7654321");
    h.SetCell(hcFileName, 1, "FD000001");
    TStrColGrid& d = set.DataStrColGrid;
    d.SetRowCount(kRows + 1);
    const std::string type = sjis::fromUnicode(QStringLiteral("普通"));
    const std::string other = sjis::fromUnicode(QStringLiteral("その他"));
    for (int r = 1; r <= kRows; ++r) {
        d.SetCell(dcDataNo, r, "#" + std::to_string(r));
        d.SetCell(dcCustomNo, r, std::to_string(100000 + r));
        d.SetCell(dcAccountName, r, "\xd4\xcf\xc0\xde \xc0\xdb\xb3");
        d.SetCell(dcShubetsu, r, type);
        d.SetCell(dcAccount, r, std::to_string(1000000 + r % 9000000));
        d.SetCell(dcSeikyuu, r, std::to_string(1000 + r % 5000));
        d.SetCell(dcBankCode, r, "0001");
        d.SetCell(dcShitenCode, r, "001");
        d.SetCell(dcBank, r, "\xd0\xbd\xde\xce");
        d.SetCell(dcShiten, r, "\xce\xdd\xc3\xdd");
        d.SetCell(dcShinki, r, other);
    }
    set.RecalcTotals();
}

struct Fixture {
    std::string dir;
    kelbrin::TransferDataSet set;
    std::string request; // the request file's bytes
    std::string resultPath;
    std::string unbrokenPath; // the same result without line breaks
    Fixture()
    {
        char tmpl[] = "/tmp/kelbrin-bench-XXXXXX";
        dir = ::mkdtemp(tmpl);
        fillSet(set);
        request = kelbrin::BuildRequestFile(set).bytes;
        // The bank's answer: every seventh debit failed.
        std::string result = request;
        for (std::size_t i = 1; i <= static_cast<std::size_t>(kRows); ++i)
            result[122 * i + 111] = i % 7 == 0 ? '1' : '0';
        resultPath = dir + "/FD000009";
        kelbrin::ReplaceFileAtomically(resultPath, result);
        std::string unbroken;
        unbroken.reserve(result.size());
        for (std::size_t at = 0; at < result.size(); at += 122)
            unbroken.append(result, at, 120);
        unbrokenPath = dir + "/FD000008";
        kelbrin::ReplaceFileAtomically(unbrokenPath, unbroken);
    }
    ~Fixture()
    {
        for (const char* name : {"/FD000001", "/FD000008", "/FD000009", "/floor"})
            std::remove((dir + name).c_str());
        ::rmdir(dir.c_str());
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// The write in turns with its floor: the same bytes replacing a file in the
// same folder, through a temporary file, flushed, renamed, the folder flushed.
void BM_WriteRequestFile(benchmark::State& state)
{
    Fixture& f = fixture();
    const std::string floorPath = f.dir + "/floor";
    kelbrin::bench::Alternate(
        state, "write",
        [&] {
            return kelbrin::bench::TimeOnce([&] {
                if (!kelbrin::bench::DurableReplace(floorPath, f.request))
                    state.SkipWithError("the floor's write failed");
            });
        },
        [&] {
            // As the floppy command: the check, then the file made as it is written.
            return kelbrin::bench::TimeOnce([&] {
                if (kelbrin::CheckForOutput(f.set))
                    state.SkipWithError("the set does not pass the check");
                const kelbrin::RequestWriteOutcome out = kelbrin::WriteCheckedRequestFile(f.dir, f.set);
                if (out.result != kelbrin::RequestWrite::Written)
                    state.SkipWithError("write failed");
            });
        });
}

// The bytes read and looked at for CR and LF, wherever they stand: in the
// file with CR LF each line ends in one of each, the file of records back
// to back has none.
bool readFloor(const std::string& path, std::size_t lineEnds)
{
    const kelbrin::bench::ReadCount c = kelbrin::bench::ReadFloor(path, '\r', '\n');
    return c.pieces == lineEnds && c.bytes >= (std::size_t(kRows) + 3) * kelbrin::kRecordLength;
}

// The file read into the result window's tables, as the window does.
bool readIntoTables(const std::string& path)
{
    kelbrin::TStrColGrid header(4, 2, 0, 1), data(kelbrin::kResultColumns, 2, 1, 1), totals(6, 2, 0, 1);
    auto file = std::make_shared<const kelbrin::ResultFile>(kelbrin::ReadResultFile(path));
    kelbrin::FillResultGrids(std::move(file), header, data, totals);
    return data.RowCount() == kRows + 1 && !totals.Cell(0, 1).empty();
}

// The read in turns with its floor.
void readInTurns(benchmark::State& state, const char* name, const std::string& path, std::size_t lineEnds)
{
    kelbrin::bench::Alternate(
        state, name,
        [&] {
            return kelbrin::bench::TimeOnce([&] {
                if (!readFloor(path, lineEnds))
                    state.SkipWithError("the floor found other line ends");
            });
        },
        [&] {
            return kelbrin::bench::TimeOnce([&] {
                if (!readIntoTables(path))
                    state.SkipWithError("rows missing");
            });
        });
}

void BM_ReadResultFile(benchmark::State& state) { readInTurns(state, "result", fixture().resultPath, 2 * (kRows + 3)); }

// The bank's result as a web service delivers it, without line breaks: the
// records are found by their length, but only once the bytes were looked at
// for breaks (the same floor, which finds none).
void BM_ReadResultFileUnbroken(benchmark::State& state) { readInTurns(state, "unbroken", fixture().unbrokenPath, 0); }

// The floors as they were measured before, for reference: a split at CR
// only, and the bytes of the unbroken file only read (looked at for
// nothing); and the two reads on their own.
void BM_ReadFloorCrOnly(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(kelbrin::bench::ReadFloor(f.resultPath, '\r').pieces);
}

void BM_ReadOnlyUnbroken(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(kelbrin::bench::ReadFloor(f.unbrokenPath, kelbrin::bench::kNoSplit).bytes);
}

void BM_ReadAlone(benchmark::State& state)
{
    const std::string& path = state.range(0) ? fixture().unbrokenPath : fixture().resultPath;
    for (auto _ : state)
        if (!readIntoTables(path))
            state.SkipWithError("rows missing");
}

// The two steps of the read on their own, to see where its time goes.
void BM_StepDecode(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(kelbrin::ReadResultFile(f.resultPath).RowCount());
}

void BM_StepFillTables(benchmark::State& state)
{
    Fixture& f = fixture();
    const auto file = std::make_shared<const kelbrin::ResultFile>(kelbrin::ReadResultFile(f.resultPath));
    for (auto _ : state) {
        kelbrin::TStrColGrid header(4, 2, 0, 1), data(kelbrin::kResultColumns, 2, 1, 1), totals(6, 2, 0, 1);
        kelbrin::FillResultGrids(file, header, data, totals);
        benchmark::DoNotOptimize(data.RowCount());
    }
}

BENCHMARK(BM_WriteRequestFile)->Unit(benchmark::kMillisecond)->Iterations(31)->UseManualTime();
BENCHMARK(BM_ReadResultFile)->Unit(benchmark::kMillisecond)->Iterations(51)->UseManualTime();
BENCHMARK(BM_ReadResultFileUnbroken)->Unit(benchmark::kMillisecond)->Iterations(51)->UseManualTime();
BENCHMARK(BM_ReadFloorCrOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadOnlyUnbroken)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAlone)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepFillTables)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    kelbrin::bench::RatioTableReporter reporter(
        {
            {"with CR LF, for reference", "BM_ReadAlone/0", "read(2) + split at CR only", "BM_ReadFloorCrOnly", 0},
            {"without line breaks, for reference", "BM_ReadAlone/1", "read(2) only", "BM_ReadOnlyUnbroken", 0},
        },
        {{"reading a result file of 100,000 records into the window's tables", "result",
          "read(2) into memory + scan for CR and LF", 5},
         {"the same without line breaks", "unbroken", "read(2) into memory + scan for CR and LF", 5},
         {"floppy check + write of a request file of 100,000 rows", "write", "a durable replace of the same bytes",
          5}});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
