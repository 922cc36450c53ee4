#pragma once
// A step measured the way the user meets it: in a fresh process (a cold
// allocator, nothing of the step in memory yet), with its floor in the same
// process, the two in turns (the floor first in one process, the step first
// in the next). The program starts itself again for each process:
//
//   <program> --fresh=<step> <arguments...>
//
// runs one step there and prints one line, which the starting process reads:
// the floor's and the step's wall time, and the process's memory: bare (the
// program and its libraries running, before anything of the step's data was
// made), before the step, right after it and at its peak during it.
#include "floors.h"
#include "paired.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <poll.h>
#include <type_traits>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace kelbrin::bench {

struct FreshResult {
    double floorMs = 0;
    double stepMs = 0;
    double referenceMs = 0; // a second floor shown beside the first (0: none)
    Memory bare;            // the process before anything of the step was made
    Memory before;          // just before the step
    Memory after;           // right after it (peak: during it)
};

// The child's side: the step's name and its arguments when this process was
// started for one.
struct FreshCall {
    std::string step;
    std::vector<std::string> args;
    bool floorFirst = true;
};

inline std::optional<FreshCall> FreshCallOf(int argc, char** argv)
{
    if (argc < 3)
        return std::nullopt;
    const std::string first = argv[1];
    if (first.rfind("--fresh=", 0) != 0)
        return std::nullopt;
    FreshCall call;
    call.step = first.substr(8);
    call.floorFirst = std::string(argv[2]) == "floor-first";
    for (int i = 3; i < argc; ++i)
        call.args.emplace_back(argv[i]);
    return call;
}

// Times the floor and the step in the order asked; memory before and after
// the step. The floor's own memory is given back before the step starts.
// A floor returning a double has timed itself (in milliseconds).
template <class Floor, class Step>
FreshResult MeasureFresh(bool floorFirst, const Memory& bare, Floor&& floor, Step&& step)
{
    FreshResult r;
    r.bare = bare;
    // A floor that has to make its bytes first times itself and gives its
    // milliseconds back.
    auto timeFloor = [&] {
        if constexpr (std::is_same_v<decltype(floor()), double>)
            r.floorMs = floor();
        else
            r.floorMs = TimeOnce(floor).wall;
    };
    if (floorFirst)
        timeFloor();
    ResetPeakMemory();
    r.before = ProcessMemory();
    r.stepMs = TimeOnce(step).wall;
    r.after = ProcessMemory();
    if (!floorFirst)
        timeFloor();
    return r;
}

inline void PrintFreshResult(const FreshResult& r)
{
    std::printf("fresh-result %.3f %.3f %.3f %.0f %.0f %.0f %.0f %.0f\n", r.floorMs, r.stepMs, r.referenceMs,
                r.bare.resident, r.before.resident, r.after.resident, r.before.peak, r.after.peak);
    std::fflush(stdout);
}

// Starts this program for one step and waits for its line (at most
// `seconds`); nothing when the child failed.
inline std::optional<FreshResult> RunFresh(const std::string& step, bool floorFirst,
                                           const std::vector<std::string>& args, int seconds = 600)
{
    std::vector<std::string> text = {"/proc/self/exe", "--fresh=" + step, floorFirst ? "floor-first" : "step-first"};
    text.insert(text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& t : text)
        argv.push_back(t.data());
    argv.push_back(nullptr);
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (rc != 0) {
        ::close(out[0]);
        return std::nullopt;
    }
    std::string output;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{out[0], POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0)
            break;
        char buf[4096];
        const ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        output.append(buf, std::size_t(n));
    }
    ::close(out[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    const std::size_t at = output.find("fresh-result ");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || at == std::string::npos)
        return std::nullopt;
    FreshResult r;
    if (std::sscanf(output.c_str() + at, "fresh-result %lf %lf %lf %lf %lf %lf %lf %lf", &r.floorMs, &r.stepMs,
                    &r.referenceMs, &r.bare.resident, &r.before.resident, &r.after.resident, &r.before.peak,
                    &r.after.peak) != 8)
        return std::nullopt;
    return r;
}

// The medians of several fresh runs.
struct FreshSummary {
    double floorMs = 0, stepMs = 0, stepLow = 0, stepHigh = 0, referenceMs = 0;
    double residentAfter = 0; // the process after the step
    double data = 0;          // of that, what is more than the bare process
    double grown = 0;         // what the step added
    double peakGrown = 0;     // the peak during the step over the process before it
    int runs = 0;
};

inline FreshSummary Summarize(const std::vector<FreshResult>& runs)
{
    FreshSummary s;
    std::vector<double> floor, step, reference, after, data, grown, peak;
    for (const FreshResult& r : runs) {
        floor.push_back(r.floorMs);
        reference.push_back(r.referenceMs);
        step.push_back(r.stepMs);
        after.push_back(r.after.resident);
        data.push_back(r.after.resident - r.bare.resident);
        grown.push_back(r.after.resident - r.before.resident);
        peak.push_back(r.after.peak - r.before.resident);
    }
    s.floorMs = Quantile(floor, 0.5);
    s.stepMs = Quantile(step, 0.5);
    s.referenceMs = Quantile(reference, 0.5);
    s.stepLow = Quantile(step, 0.25);
    s.stepHigh = Quantile(step, 0.75);
    s.residentAfter = Quantile(after, 0.5);
    s.data = Quantile(data, 0.5);
    s.grown = Quantile(grown, 0.5);
    s.peakGrown = Quantile(peak, 0.5);
    s.runs = int(runs.size());
    return s;
}

} // namespace kelbrin::bench
