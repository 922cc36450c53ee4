// The installer's compressed files at 20 MB, file to file, each against a
// plain copy of the same bytes measured in the same run (bench/floors.h:
// read(2) of the input file, a durable replace of the output's bytes):
//   expansion: ExpandCopyFile (temporary file, flushed, renamed) against
//              reading the compressed file and writing the expanded bytes;
//   compression: read, Compress, write (what szddpack does) against reading
//              the file and writing the compressed bytes;
// and the size of our compressed file beside Debian's mscompress's (at most
// 5% larger).
// The sample is machine code (the Qt libraries, as the program is) filled up
// with text of words and numbers.
#include "floors.h"
#include "foundation/datafile.h"
#include "installer/core/fileops.h"
#include "installer/core/szdd.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <unistd.h>

namespace {

constexpr std::size_t kSize = 20'000'000;
// Against a plain copy: the expansion, which the installer runs, handles
// every byte of its output once: within 5 times a copy. The compression runs
// only when the distribution is made and searches a match for every byte:
// shown for reference.
constexpr double kExpandGoal = 5;

std::string sample()
{
    std::string s;
    for (const char* lib : {"/usr/lib/x86_64-linux-gnu/libQt6Core.so.6", "/usr/lib/x86_64-linux-gnu/libQt6Gui.so.6",
                            "/usr/lib/x86_64-linux-gnu/libQt6Widgets.so.6"}) {
        std::ifstream in(lib, std::ios::binary);
        s.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (s.size() >= kSize)
            break;
    }
    static const char* words[] = {"Kelbrin", "口座振替", "Custom", "dat", "  ", "\r\n", "Tovane", "ｲﾝｽﾄｰﾙ"};
    std::mt19937 rng(7);
    while (s.size() < kSize) {
        s += words[rng() % std::size(words)];
        s += std::to_string(rng() % 100000);
    }
    s.resize(kSize);
    return s;
}

int run(const std::string& command)
{
    const int rc = std::system(command.c_str());
    return rc == -1 ? -1 : WEXITSTATUS(rc);
}

struct Fixture {
    std::string dir;
    std::string plain, packedByTool, packedByUs;
    Fixture()
    {
        const char* shm =
            ::access("/dev/shm", W_OK) == 0 ? "/dev/shm/kelbrin-bench-XXXXXX" : "/tmp/kelbrin-bench-XXXXXX";
        std::string tmpl = shm;
        dir = ::mkdtemp(tmpl.data());
        plain = dir + "/sample.bin";
        kelbrin::ReplaceFileAtomically(plain, sample());
        if (run("mscompress '" + plain + "'") != 0)
            std::fprintf(stderr, "mscompress failed: is the Debian package mscompress installed?\n");
        packedByTool = dir + "/tool.bi_";
        std::rename((plain + "_").c_str(), packedByTool.c_str());
        packedByUs = dir + "/ours.bi_";
        kelbrin::ReplaceFileAtomically(packedByUs, kelbrin::szdd::Compress(kelbrin::ReadWholeFile(plain), 'n'));
    }
    ~Fixture() { run("rm -rf '" + dir + "'"); }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_ExpandFloor(benchmark::State& state)
{
    Fixture& f = fixture();
    const std::string plain = kelbrin::ReadWholeFile(f.plain);
    for (auto _ : state) {
        if (!kelbrin::bench::CopyFloor(f.packedByTool, f.dir + "/floor.out", plain))
            state.SkipWithError("the floor's copy failed");
    }
}

void BM_ExpandOurs(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        if (!kelbrin::install::ExpandCopyFile(f.packedByTool, f.dir + "/ours.out"))
            state.SkipWithError("expansion failed");
    }
}

void BM_CompressFloor(benchmark::State& state)
{
    Fixture& f = fixture();
    const std::string packed = kelbrin::ReadWholeFile(f.packedByUs);
    for (auto _ : state) {
        if (!kelbrin::bench::CopyFloor(f.plain, f.dir + "/floor.bi_", packed))
            state.SkipWithError("the floor's copy failed");
    }
}

void BM_CompressOurs(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        const std::string packed = kelbrin::szdd::Compress(kelbrin::ReadWholeFile(f.plain), 'n');
        kelbrin::ReplaceFileAtomically(f.dir + "/ours2.bi_", packed);
    }
}

BENCHMARK(BM_ExpandFloor)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ExpandOurs)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CompressFloor)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CompressOurs)->Unit(benchmark::kMillisecond)->Iterations(3);

class SideBySide : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            ms_[r.benchmark_name().substr(0, r.benchmark_name().find('/'))] = r.GetAdjustedRealTime();
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        Fixture& f = fixture();
        const double ours = ms_["BM_ExpandOurs"], copy = ms_["BM_ExpandFloor"];
        std::printf("expansion of 20 MB: %.0f ms, a plain copy of the same bytes: %.0f ms, ratio %.2f (goal <= %g)%s\n",
                    ours, copy, ours / copy, kExpandGoal, ours / copy <= kExpandGoal ? "" : "  OVER");
        const double cOurs = ms_["BM_CompressOurs"], cCopy = ms_["BM_CompressFloor"];
        std::printf("compression of 20 MB: %.0f ms, a plain copy of the same bytes: %.0f ms, ratio %.2f (for "
                    "reference)\n",
                    cOurs, cCopy, cOurs / cCopy);
        const double sizeOurs = double(kelbrin::ReadWholeFile(f.packedByUs).size());
        const double sizeTool = double(kelbrin::ReadWholeFile(f.packedByTool).size());
        std::printf("compressed size: ours %.0f bytes, mscompress %.0f bytes, ratio %.3f (goal <= 1.05)\n", sizeOurs,
                    sizeTool, sizeOurs / sizeTool);
        const bool same = kelbrin::ReadWholeFile(f.dir + "/ours.out") == kelbrin::ReadWholeFile(f.plain);
        std::printf("the expansion of mscompress's file gives the sample back: %s\n", same ? "yes" : "NO");
    }

private:
    std::map<std::string, double> ms_;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    SideBySide reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
