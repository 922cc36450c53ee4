// The installer's compressed files at 20 MB, side by side with Debian's
// msexpand and mscompress in the same run, file to file:
//   expansion: ExpandCopyFile (temporary file, flushed, renamed) against
//              `msexpand < in > out`; goal: at most 1.5 times msexpand's time;
//   compression: read, Compress, write (what szddpack does) against
//              `mscompress in`; goals: output at most 5% larger than
//              mscompress's, at most 2 times its time.
// The sample is machine code (the Qt libraries, as the program is) filled up
// with text of words and numbers.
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
        const char* shm = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm/kelbrin-bench-XXXXXX" : "/tmp/kelbrin-bench-XXXXXX";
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

void BM_ExpandMsexpand(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        if (run("msexpand < '" + f.packedByTool + "' > '" + f.dir + "/tool.out'") != 0)
            state.SkipWithError("msexpand failed");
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

void BM_CompressMscompress(benchmark::State& state)
{
    Fixture& f = fixture();
    const std::string in = f.dir + "/again.bin";
    kelbrin::ReplaceFileAtomically(in, kelbrin::ReadWholeFile(f.plain));
    for (auto _ : state) {
        state.PauseTiming();
        std::remove((in + "_").c_str()); // mscompress does not overwrite
        state.ResumeTiming();
        if (run("mscompress '" + in + "'") != 0)
            state.SkipWithError("mscompress failed");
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

// Debian's tools read and write a byte per system call (about 50 s for the
// expansion of 20 MB here): one run of each is enough.
BENCHMARK(BM_ExpandMsexpand)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ExpandOurs)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CompressMscompress)->Unit(benchmark::kMillisecond)->Iterations(1);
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
        const double ours = ms_["BM_ExpandOurs"], tool = ms_["BM_ExpandMsexpand"];
        std::printf("expansion of 20 MB: ours %.0f ms, msexpand %.0f ms, ratio %.3f (goal <= 1.5)\n", ours, tool,
                    ours / tool);
        const double cOurs = ms_["BM_CompressOurs"], cTool = ms_["BM_CompressMscompress"];
        std::printf("compression of 20 MB: ours %.0f ms, mscompress %.0f ms, ratio %.3f (goal <= 2)\n", cOurs, cTool,
                    cOurs / cTool);
        const double sizeOurs = double(kelbrin::ReadWholeFile(f.packedByUs).size());
        const double sizeTool = double(kelbrin::ReadWholeFile(f.packedByTool).size());
        std::printf("compressed size: ours %.0f bytes, mscompress %.0f bytes, ratio %.3f (goal <= 1.05)\n", sizeOurs,
                    sizeTool, sizeOurs / sizeTool);
        const bool same = kelbrin::ReadWholeFile(f.dir + "/ours.out") == kelbrin::ReadWholeFile(f.plain) &&
                          kelbrin::ReadWholeFile(f.dir + "/tool.out") == kelbrin::ReadWholeFile(f.plain);
        std::printf("both expansions give the sample back: %s\n", same ? "yes" : "NO");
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
