// The sequential record reader over a customer master of 100,000 records
// (20 fields each), against the floor of a plain loop that reads the same file
// and splits it at NUL bytes.
#include "foundation/datafile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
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
        std::string data;
        std::vector<std::string> fields(20);
        for (int i = 0; i < 100000; ++i) {
            fields[0] = "#" + std::to_string(i + 1);
            fields[1] = "C" + std::to_string(100000 + i);
            fields[2] = "\xd4\xcf\xc0\xde \xc0\xdb\xb3";  // half-width katakana name
            fields[3] = "\x95\x81\x92\xca";               // 普通
            fields[4] = std::to_string(1000000 + i);
            fields[5] = std::to_string((i % 50) * 1000);
            fields[6] = "\xd0\xbd\xde\xce";
            fields[7] = "0001";
            fields[8] = "\xce\xdd\xc3\xdd";
            fields[9] = "001";
            for (int g = 10; g < 20; ++g)
                fields[g] = (i + g) % 3 == 0 ? "1" : "";
            kelbrin::AppendRecord(data, fields);
        }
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

void BM_RecordReader(benchmark::State& state)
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

// Floor: read the file in blocks and count the records between NUL bytes.
void BM_PlainSplitFloor(benchmark::State& state)
{
    const std::string& path = fixture().path;
    std::vector<char> buf(64 * 1024);
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        size_t records = 0;
        std::string pending;
        ssize_t n;
        while ((n = ::read(fd, buf.data(), buf.size())) > 0) {
            for (ssize_t i = 0; i < n; ++i) {
                if (buf[size_t(i)] == '\0') {
                    ++records;
                    benchmark::DoNotOptimize(pending.data());
                    pending.clear();
                } else {
                    pending.push_back(buf[size_t(i)]);
                }
            }
        }
        ::close(fd);
        benchmark::DoNotOptimize(records);
    }
}

BENCHMARK(BM_PlainSplitFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordReader)->Unit(benchmark::kMillisecond);

// Prints the ratio of the reader to its floor after the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const double t = r.GetAdjustedRealTime();
            if (r.benchmark_name().find("Floor") != std::string::npos)
                floor_ = t;
            else if (r.benchmark_name().find("RecordReader") != std::string::npos)
                reader_ = t;
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        if (floor_ > 0 && reader_ > 0)
            std::printf("record reader: %.2f ms, plain split floor: %.2f ms, ratio %.2f (goal <= 3)\n", reader_,
                        floor_, reader_ / floor_);
    }

private:
    double floor_ = 0, reader_ = 0;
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
