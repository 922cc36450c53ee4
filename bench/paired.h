#pragma once
// A step measured against its floor in one loop: each round runs both, the
// floor first in one round and the step first in the next, so a disk that
// slows down or another program that takes the processor for a while costs
// both alike. The rounds give medians and the spread between the quartiles;
// the ratio is the median step over the median floor. Each run is timed by
// the wall clock (what the user waits for; the goals are set on it) and by
// the processor time it used (steadier on a busy machine; a disk's wait uses
// none).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kelbrin::bench {

// One timed run, in milliseconds.
struct Sample {
    double wall = 0;
    double cpu = 0;
};

// This process's processor time so far, in milliseconds.
inline double ProcessCpuMs()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Runs f once in this process and times it.
template <class F>
Sample TimeOnce(F&& f)
{
    const double cpu0 = ProcessCpuMs();
    const auto t0 = std::chrono::steady_clock::now();
    f();
    const auto t1 = std::chrono::steady_clock::now();
    return {std::chrono::duration<double, std::milli>(t1 - t0).count(), ProcessCpuMs() - cpu0};
}

// The q-quantile (0 to 1) of the values, between neighbours; 0 for none.
inline double Quantile(std::vector<double> values, double q)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const double at = q * double(values.size() - 1);
    const auto lo = static_cast<std::size_t>(std::floor(at));
    const std::size_t hi = std::min(lo + 1, values.size() - 1);
    return values[lo] + (values[hi] - values[lo]) * (at - double(lo));
}

// The samples of one pair, in the order taken.
struct PairedSamples {
    std::vector<Sample> step, floor;
};

// Every pair measured in this program, by the name given to Alternate.
inline std::map<std::string, PairedSamples>& PairedResults()
{
    static std::map<std::string, PairedSamples> results;
    return results;
}

// Runs floor and step in turns, one of each per iteration of the state (give
// the benchmark a fixed ->Iterations(rounds)->UseManualTime()); each returns
// the Sample of its run (TimeOnce, or its own timing when part of its work
// is not to be counted). The table shows the step's mean; the lines of a
// PairReporter show the medians.
template <class Floor, class Step>
void Alternate(benchmark::State& state, const std::string& name, Floor&& floor, Step&& step)
{
    PairedSamples& s = PairedResults()[name];
    s = {};
    bool floorFirst = true;
    for (auto _ : state) {
        if (floorFirst) {
            s.floor.push_back(floor());
            s.step.push_back(step());
        } else {
            s.step.push_back(step());
            s.floor.push_back(floor());
        }
        floorFirst = !floorFirst;
        state.SetIterationTime(s.step.back().wall / 1e3);
    }
}

// A pair's line after the table: what is measured, the name given to
// Alternate, what the floor is, and the largest ratio that meets the goal.
struct PairLine {
    std::string label;
    std::string name;
    std::string floorLabel;
    double goal;
};

// Prints, after the usual table, each pair as
//   <label>: 41.20 ms (39.8-44.0), <floor>: 14.10 ms (13.5-15.2), ratio 2.92 (goal <= 3)
//     processor time 20.31 ms against 4.12 ms; 31 rounds
// with the medians, the quartiles in brackets and "OVER" after a missed goal.
inline void PrintPairs(const std::vector<PairLine>& lines)
{
    for (const PairLine& l : lines) {
        const auto it = PairedResults().find(l.name);
        if (it == PairedResults().end() || it->second.step.empty())
            continue;
        auto column = [](const std::vector<Sample>& v, double Sample::*field) {
            std::vector<double> out;
            for (const Sample& s : v)
                out.push_back(s.*field);
            return out;
        };
        const std::vector<double> step = column(it->second.step, &Sample::wall),
                                  floor = column(it->second.floor, &Sample::wall);
        const double s = Quantile(step, 0.5), f = Quantile(floor, 0.5);
        const double ratio = f > 0 ? s / f : 0;
        std::printf("%s: %.2f ms (%.2f-%.2f), %s: %.2f ms (%.2f-%.2f), ratio %.2f (goal <= %g)%s\n", l.label.c_str(), s,
                    Quantile(step, 0.25), Quantile(step, 0.75), l.floorLabel.c_str(), f, Quantile(floor, 0.25),
                    Quantile(floor, 0.75), ratio, l.goal, ratio <= l.goal ? "" : "  OVER");
        std::printf("  processor time %.2f ms against %.2f ms; %zu rounds\n",
                    Quantile(column(it->second.step, &Sample::cpu), 0.5),
                    Quantile(column(it->second.floor, &Sample::cpu), 0.5), step.size());
    }
}

} // namespace kelbrin::bench
