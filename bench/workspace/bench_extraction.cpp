// Extraction of 100,000 customers into the request set, against the floor of
// reading the same customer file with the record reader.
#include "benchutil.h"
#include "foundation/datafile.h"
#include "masters/files/masterfiles.h"
#include "workspace/set/extraction.h"
#include "workspace/set/transferdataset.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A temporary data folder with a customer file and a one-record company file. The constructor
// writes both and the destructor removes them.
struct Fixture {
    std::string dir;
    Fixture()
    {
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/kelbrin-bench-XXXXXX";
        dir = ::mkdtemp(tmpl);
        // Set before the first DataFilePath call, so that the files are placed in the temporary
        // folder.
        kelbrin::SetExecutablePathOverride(dir + "/Tovane");
        const std::string data = kelbrin::bench::SampleCustomerMaster(100000);
        kelbrin::ReplaceFileAtomically(kelbrin::DataFilePath("Custom"), data);
        std::string company;
        kelbrin::AppendRecord(company, {"1234567890", "BANK", "SHITEN", "\x95\x81\x92\xca", "1234567", "\x81\xfc",
                                        "FD0001", "NAME", "0001", "001"});
        kelbrin::ReplaceFileAtomically(kelbrin::DataFilePath("Regist"), company);
    }
    ~Fixture()
    {
        // The files go first, because rmdir removes only an empty folder.
        std::remove(kelbrin::DataFilePath("Custom").c_str());
        std::remove(kelbrin::DataFilePath("Regist").c_str());
        ::rmdir(dir.c_str());
    }
};

// Built on the first call, shared by both benchmarks and destroyed when the program exits.
Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_ReaderFloor(benchmark::State& state)
{
    // Called only so that the files exist before timing starts.
    fixture();
    // Kept outside the loop, so one vector serves all records and iterations.
    std::vector<std::string> fields;
    for (auto _ : state) {
        kelbrin::RecordReader reader;
        size_t n = 0;
        if (kelbrin::OpenRecords(reader, "Custom")) {
            while (kelbrin::ReadNextRecord(reader, fields))
                ++n;
            kelbrin::CloseRecords(reader);
        }
        benchmark::DoNotOptimize(n);
    }
}

void BM_ExtractAll(benchmark::State& state)
{
    fixture();
    // One set for all iterations: from the second on, the extraction starts with a set that
    // already holds the rows of the last one.
    kelbrin::TransferDataSet set;
    for (auto _ : state) {
        kelbrin::ExtractTransferData(set, 0, 3, 25);
        benchmark::DoNotOptimize(set.DataStrColGrid.RowCount());
    }
}

BENCHMARK(BM_ReaderFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtractAll)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    kelbrin::bench::FloorRatioReporter reporter("extraction of 100,000 customers", "record reader floor", 5);
    return kelbrin::bench::RunWithRatio(argc, argv, reporter);
}
