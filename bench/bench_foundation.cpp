// The sequential record reader over a customer master of 100,000 records
// (20 fields each), both ways it is used: ReadNextRecord, which splits each
// record into its fields as strings (the company master), and
// ReadRecordTexts, which hands each record's text over in place (the
// extraction's customers). The floor, measured in the same run: read(2) of
// the same file through one 1 MiB buffer, split at its NUL bytes with memchr
// (bench/floors.h), the least any reader of the records must do. Goal: the
// reader of many records within 2 times it; the split into strings is
// shown for reference.
#include "benchutil.h"
#include "floors.h"
#include "foundation/datafile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Fixture {
    std::string dir;
    std::string path;
    Fixture()
    {
        char tmpl[] = "/tmp/kelbrin-bench-XXXXXX";
        dir = ::mkdtemp(tmpl);
        kelbrin::SetExecutablePathOverride(dir + "/Tovane");
        path = kelbrin::DataFilePath("Custom");
        const std::string data = kelbrin::bench::SampleCustomerMaster(100000);
        kelbrin::ReplaceFileAtomically(path, data);
    }
    ~Fixture()
    {
        std::remove(path.c_str());
        ::rmdir(dir.c_str());
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_ReadFloor(benchmark::State& state)
{
    const std::string& path = fixture().path;
    for (auto _ : state) {
        const kelbrin::bench::ReadCount c = kelbrin::bench::ReadThroughFloor(path);
        if (c.pieces != 100000)
            state.SkipWithError("wrong number of records");
    }
}

void BM_ReadNextRecord(benchmark::State& state)
{
    fixture();
    std::vector<std::string> fields;
    for (auto _ : state) {
        kelbrin::RecordReader reader;
        size_t records = 0;
        if (kelbrin::OpenRecords(reader, "Custom")) {
            while (kelbrin::ReadNextRecord(reader, fields))
                ++records;
            kelbrin::CloseRecords(reader);
        }
        benchmark::DoNotOptimize(records);
    }
}

void BM_ReadRecordTexts(benchmark::State& state)
{
    fixture();
    for (auto _ : state) {
        kelbrin::RecordReader reader;
        size_t records = 0;
        if (kelbrin::OpenRecords(reader, "Custom")) {
            kelbrin::ReadRecordTexts(reader, [&](std::string_view) { ++records; });
            kelbrin::CloseRecords(reader);
        }
        if (records != 100000)
            state.SkipWithError("wrong number of records");
    }
}

BENCHMARK(BM_ReadFloor)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ReadNextRecord)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ReadRecordTexts)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    kelbrin::bench::RatioTableReporter reporter({
        // Each field becomes a string: kept for the few records of the
        // company master, and shown for reference.
        {"records split into fields (ReadNextRecord)", "BM_ReadNextRecord", "read(2) + memchr split", "BM_ReadFloor",
         0},
        {"records handed over in place (ReadRecordTexts)", "BM_ReadRecordTexts", "read(2) + memchr split",
         "BM_ReadFloor", 2},
    });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
