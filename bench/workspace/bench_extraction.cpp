// Extraction of 100,000 customers into the request set, against the floor of
// reading the same customer file with the record reader.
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

struct Fixture {
    std::string dir;
    Fixture()
    {
        char tmpl[] = "/tmp/kelbrin-bench-XXXXXX";
        dir = ::mkdtemp(tmpl);
        kelbrin::SetExecutablePathOverride(dir + "/Tovane");
        std::string data;
        std::vector<std::string> fields(20);
        for (int i = 0; i < 100000; ++i) {
            fields[0] = "#" + std::to_string(i + 1);
            fields[1] = "C" + std::to_string(100000 + i);
            fields[2] = "\xd4\xcf\xc0\xde \xc0\xdb\xb3";
            fields[3] = "\x95\x81\x92\xca";
            fields[4] = std::to_string(1000000 + i);
            fields[5] = i % 7 == 0 ? "" : std::to_string((i % 50) * 1000);
            fields[6] = "\xd0\xbd\xde\xce";
            fields[7] = "0001";
            fields[8] = "\xce\xdd\xc3\xdd";
            fields[9] = "001";
            for (int g = 10; g < 20; ++g)
                fields[size_t(g)] = (i + g) % 3 == 0 ? "1" : "";
            kelbrin::AppendRecord(data, fields);
        }
        kelbrin::ReplaceFileAtomically(kelbrin::DataFilePath("Custom"), data);
        std::string company;
        kelbrin::AppendRecord(company, {"1234567890", "BANK", "SHITEN", "\x95\x81\x92\xca", "1234567", "\x81\xfc",
                                        "FD0001", "NAME", "0001", "001"});
        kelbrin::ReplaceFileAtomically(kelbrin::DataFilePath("Regist"), company);
    }
    ~Fixture()
    {
        std::remove(kelbrin::DataFilePath("Custom").c_str());
        std::remove(kelbrin::DataFilePath("Regist").c_str());
        ::rmdir(dir.c_str());
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_ReaderFloor(benchmark::State& state)
{
    fixture();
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
    kelbrin::TransferDataSet set;
    for (auto _ : state) {
        kelbrin::ExtractTransferData(set, 0, 3, 25);
        benchmark::DoNotOptimize(set.DataStrColGrid.RowCount());
    }
}

BENCHMARK(BM_ReaderFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtractAll)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.benchmark_name().find("Floor") != std::string::npos)
                floor_ = r.GetAdjustedRealTime();
            else
                extract_ = r.GetAdjustedRealTime();
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        if (floor_ > 0 && extract_ > 0)
            std::printf("extraction of 100,000 customers: %.2f ms, record reader floor: %.2f ms, ratio %.2f (goal <= 5)\n",
                        extract_, floor_, extract_ / floor_);
    }

private:
    double floor_ = 0, extract_ = 0;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
