// The history of results over 10,000 customers and 60 monthly results
// (600,000 records), each against its floor measured in the same run
// (bench/floors.h): opening one customer's results against mapping the same
// file and splitting it at its records with memchr (the history reads its
// file through a read-only mapping); recording a result of 10,000 rows
// against a durable replace of the new file's bytes.
#include "benchutil.h"
#include "floors.h"
#include "foundation/datafile.h"
#include "masters/files/history.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kCustomers = 10000;
constexpr int kMonths = 60;

kelbrin::HistoryRecord row(int customer, int month)
{
    kelbrin::HistoryRecord r;
    char date[16];
    std::snprintf(date, sizeof date, "%04d%02d27", 2022 + month / 12, month % 12 + 1);
    r.Date = date;
    r.IraiCode = "1234567890";
    r.CustomNo = "C" + std::to_string(100000 + customer);
    r.AccountName = "\xd4\xcf\xc0\xde \xc0\xdb\xb3";
    r.Amount = std::to_string(1000 + (customer % 50) * 100);
    r.Result = (customer + month) % 17 == 0 ? "1" : "0";
    r.BankCode = "0001";
    r.ShitenCode = "001";
    r.Account = std::to_string(1000000 + customer);
    return r;
}

struct Fixture {
    std::string dir;
    std::string path, original;
    std::vector<kelbrin::HistoryRecord> result; // the result recorded: a new month
    std::string after;                          // the file with it
    Fixture()
    {
        char tmpl[] = "/tmp/kelbrin-bench-XXXXXX";
        dir = ::mkdtemp(tmpl);
        kelbrin::SetExecutablePathOverride(dir + "/Tovane");
        path = kelbrin::HistoryFilePath();
        std::string bytes = kelbrin::HistoryTitleRecord();
        for (int m = 0; m < kMonths; ++m)
            for (int c = 0; c < kCustomers; ++c)
                kelbrin::AppendHistoryRecord(bytes, row(c, m));
        kelbrin::ReplaceFileAtomically(path, bytes);
        original = dir + "/History.orig";
        kelbrin::ReplaceFileAtomically(original, bytes);
        for (int c = 0; c < kCustomers; ++c)
            result.push_back(row(c, kMonths));
        kelbrin::AddToHistory(bytes, result, after);
    }
    ~Fixture()
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// The least any reader of the file does: its bytes mapped, split at the NULs.
void BM_OpenFloor(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        if (kelbrin::bench::MapFloor(f.path).pieces != std::size_t(kCustomers) * kMonths + 1)
            state.SkipWithError("wrong number of records");
    }
}

// One customer's results: the file read and checked whole, his found and
// put newest first.
void BM_OpenCustomer(benchmark::State& state)
{
    fixture();
    const kelbrin::HistoryCustomer who{"C105000", "", "", ""};
    for (auto _ : state) {
        const auto records = kelbrin::LoadCustomerHistory(who);
        if (records.size() != std::size_t(kMonths))
            state.SkipWithError("wrong number of results");
        benchmark::DoNotOptimize(records.data());
    }
}

// The least a recording must do: the new file's bytes replaced durably.
void BM_RecordFloor(benchmark::State& state)
{
    Fixture& f = fixture();
    const std::string floorPath = f.dir + "/Floor.dat";
    for (auto _ : state) {
        if (!kelbrin::bench::DurableReplace(floorPath, f.after))
            state.SkipWithError("the floor's write failed");
    }
}

// Recording a result of 10,000 rows: the file read and checked, the result
// looked for among the records of its day, the file replaced whole.
void BM_Record(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::copy_file(f.original, f.path, std::filesystem::copy_options::overwrite_existing);
        state.ResumeTiming();
        const kelbrin::HistoryRecording done = kelbrin::RecordHistory(f.result);
        if (done.added != f.result.size())
            state.SkipWithError("not recorded");
    }
}

BENCHMARK(BM_OpenFloor)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_OpenCustomer)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RecordFloor)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Record)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    kelbrin::bench::RatioTableReporter reporter({
        {"one customer's history of 600,000 records", "BM_OpenCustomer", "the file mapped + split", "BM_OpenFloor", 5},
        {"recording a result of 10,000 rows", "BM_Record", "a durable replace of the new file", "BM_RecordFloor", 5},
    });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
