// Time from starting the Tovane process to its main window being shown
// (offscreen), against a minimal Qt Widgets program that shows one empty window;
// and the same start with the shipped bank code table (every bank and branch,
// data/BankCode.dat) beside the program, against the start with an empty table.
// Each pair is started in turns, the same number of times (paired.h). A run's
// time is the wall clock from the start to the line "shown"; its processor
// time is that of the whole run, to its end (an empty window has Qt read the
// system's font configuration only as it ends, Tovane before it shows text:
// over the whole run both pay for it).
#include "benchutil.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The environment of a measured start: this one, offscreen, with the probe.
std::vector<std::string> probeEnvironment()
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0 && std::strncmp(*e, "KELBRIN_STARTUP_PROBE=", 22) != 0)
            env.emplace_back(*e);
    env.emplace_back("QT_QPA_PLATFORM=offscreen");
    env.emplace_back("KELBRIN_STARTUP_PROBE=1");
    return env;
}

// Starts the program and reads its output until the line "shown" (at most 30 s),
// then lets it end. The sample: wall clock from the start to "shown", processor
// time of the whole run. False in `shown` when it did not show its window.
kelbrin::bench::Sample startAndWait(const std::string& program, bool& shown)
{
    static const std::vector<std::string> envText = probeEnvironment();
    std::vector<char*> envp;
    for (const std::string& e : envText)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};

    shown = false;
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const std::string folder = fs::path(program).parent_path().string();
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());

    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (rc != 0) {
        ::close(out[0]);
        return {};
    }
    std::string text;
    double wall = 0;
    for (;;) {
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, 30000) <= 0)
            break;
        char buf[4096];
        const ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buf, static_cast<std::size_t>(n));
        if (!shown && text.find("shown\n") != std::string::npos) {
            wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            shown = true;
        }
    }
    ::close(out[0]);
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) { }
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return {wall, ms(usage.ru_utime) + ms(usage.ru_stime)};
}

// A copy of the program in a folder of its own, so its data files land
// there; with the given BankCode.dat beside it (none: the program creates an
// empty one on its first start). One start before the measured ones: the
// program's files are then in place (the empty table created) and in the
// page cache.
std::string programIn(const char* table)
{
    char tmpl[] = "/tmp/kelbrin-bench-XXXXXX";
    const fs::path dir = ::mkdtemp(tmpl);
    const fs::path exe = dir / "Tovane";
    fs::copy_file(TOVANE_BINARY, exe);
    if (table)
        fs::copy_file(table, dir / "BankCode.dat");
    bool shown = false;
    startAndWait(exe.string(), shown);
    return exe.string();
}

struct Programs {
    std::string emptyWindow = EMPTY_WINDOW_BINARY;
    std::string emptyTable = programIn(nullptr);
    std::string nationalTable = programIn(NATIONAL_BANK_TABLE);
    ~Programs()
    {
        for (const std::string& exe : {emptyTable, nationalTable})
            fs::remove_all(fs::path(exe).parent_path());
    }
};

Programs& programs()
{
    static Programs p;
    return p;
}

void inTurns(benchmark::State& state, const std::string& name, const std::string& floor, const std::string& step)
{
    auto start = [&state](const std::string& program) {
        bool shown = false;
        const kelbrin::bench::Sample s = startAndWait(program, shown);
        if (!shown)
            state.SkipWithError(("did not show its window: " + program).c_str());
        return s;
    };
    kelbrin::bench::Alternate(
        state, name, [&] { return start(floor); }, [&] { return start(step); });
}

void BM_TovaneStartup(benchmark::State& state)
{
    inTurns(state, "start-up", programs().emptyWindow, programs().emptyTable);
}

void BM_TovaneStartupNationalTable(benchmark::State& state)
{
    inTurns(state, "national table", programs().emptyTable, programs().nationalTable);
    // Starting reads the table and writes nothing back.
    if (kelbrin::ReadWholeFile(NATIONAL_BANK_TABLE) !=
        kelbrin::ReadWholeFile(fs::path(programs().nationalTable).replace_filename("BankCode.dat")))
        state.SkipWithError("the table beside the program changed");
}

BENCHMARK(BM_TovaneStartup)->Unit(benchmark::kMillisecond)->Iterations(21)->UseManualTime();
BENCHMARK(BM_TovaneStartupNationalTable)->Unit(benchmark::kMillisecond)->Iterations(21)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    kelbrin::bench::RatioTableReporter reporter(
        {}, {
                {"Tovane start-up to main window shown", "start-up", "empty window", 2},
                {"start-up with the national bank code table", "national table", "start-up with an empty table", 1.3},
            });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
