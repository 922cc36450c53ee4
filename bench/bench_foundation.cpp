// The sequential record reader over a customer master of 100,000 records
// (20 fields each), against the floor of a plain loop that reads the same file
// and splits it at NUL bytes.
#include "benchutil.h"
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

} // namespace

int main(int argc, char** argv)
{
    kelbrin::bench::FloorRatioReporter reporter("record reader", "plain split floor", 3);
    return kelbrin::bench::RunWithRatio(argc, argv, reporter);
}
