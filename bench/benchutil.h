#pragma once
// Shared pieces of the benchmarks: a sample customer master, and a reporter
// that prints a benchmark's time against its floor measured in the same run.
#include "foundation/datafile.h"
#include "paired.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace kelbrin::bench {

// The bytes of a customer master of `count` records of 20 fields: half-width
// katakana names, "普通" accounts, some empty amounts (none when allPayable),
// group flags here and there.
inline std::string SampleCustomerMaster(int count, bool allPayable = false)
{
    std::string data;
    // The twenty fields of a customer and the eight of his state after them:
    // some new or changed, some carrying an amount over, some billed in
    // named months (every one of them, so that all are taken).
    std::vector<std::string> fields(28);
    for (int i = 0; i < count; ++i) {
        fields[0] = "#" + std::to_string(i + 1);
        fields[1] = "C" + std::to_string(100000 + i);
        fields[2] = "\xd4\xcf\xc0\xde \xc0\xdb\xb3";
        fields[3] = "\x95\x81\x92\xca";
        fields[4] = std::to_string(1000000 + i);
        if (allPayable)
            fields[5] = std::to_string((i % 50 + 1) * 1000);
        else
            fields[5] = i % 7 == 0 ? "" : std::to_string((i % 50) * 1000);
        fields[6] = "\xd0\xbd\xde\xce";
        fields[7] = "0001";
        fields[8] = "\xce\xdd\xc3\xdd";
        fields[9] = "001";
        for (size_t g = 10; g < 20; ++g)
            fields[g] = (size_t(i) + g) % 3 == 0 ? "1" : "";
        fields[20] = i % 10 == 0 ? "1" : i % 10 == 1 ? "2" : "";
        fields[25] = i % 30 == 0 ? "1,2,3,4,5,6,7,8,9,10,11,12" : "";
        fields[26] = i % 20 == 0 ? std::to_string(i % 50 * 100 + 100) : "";
        fields[27] = i % 20 == 0 ? "20270127" : "";
        AppendRecord(data, fields);
    }
    return data;
}

// Prints "<label>: X ms, <floor label>: Y ms, ratio R (goal <= G)" after the
// usual table. The floor is the run whose name contains "Floor"; the subject
// is any other run.
class FloorRatioReporter : public benchmark::ConsoleReporter {
public:
    FloorRatioReporter(std::string label, std::string floorLabel, double goal)
        : label_(std::move(label)), floorLabel_(std::move(floorLabel)), goal_(goal)
    {
    }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.benchmark_name().find("Floor") != std::string::npos)
                floor_ = r.GetAdjustedRealTime();
            else
                subject_ = r.GetAdjustedRealTime();
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        if (floor_ > 0 && subject_ > 0)
            std::printf("%s: %.2f ms, %s: %.2f ms, ratio %.2f (goal <= %g)\n", label_.c_str(), subject_,
                        floorLabel_.c_str(), floor_, subject_ / floor_, goal_);
    }

private:
    std::string label_, floorLabel_;
    double goal_;
    double floor_ = 0, subject_ = 0;
};

inline int RunWithRatio(int argc, char** argv, FloorRatioReporter& reporter)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

// One measurement against its floor, both named as Google Benchmark names
// them without repetition suffixes ("BM_Sort/4").
struct RatioLine {
    std::string label;      // what is measured
    std::string subject;    // its benchmark
    std::string floorLabel; // what the floor is
    std::string floor;      // the floor's benchmark
    double goal;            // the largest ratio that meets the goal; 0: shown for reference, no goal
};

// Prints each line's time against its floor after the usual table: the
// median of repeated runs, else the single run; then the pairs measured
// alternately (paired.h).
class RatioTableReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioTableReporter(std::vector<RatioLine> lines, std::vector<PairLine> pairs = {})
        : lines_(std::move(lines)), pairs_(std::move(pairs))
    {
    }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred || (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") ||
                (r.run_type == Run::RT_Iteration && r.repetitions > 1))
                continue;
            const std::string& args = r.run_name.args;
            times_[r.run_name.function_name + (args.empty() ? "" : "/" + args)] = r.GetAdjustedRealTime();
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const RatioLine& l : lines_) {
            const auto s = times_.find(l.subject), f = times_.find(l.floor);
            if (s == times_.end() || f == times_.end() || f->second <= 0)
                continue;
            const double ratio = s->second / f->second;
            if (l.goal <= 0) {
                std::printf("%s: %.2f ms, %s: %.2f ms, ratio %.2f (for reference)\n", l.label.c_str(), s->second,
                            l.floorLabel.c_str(), f->second, ratio);
                continue;
            }
            std::printf("%s: %.2f ms, %s: %.2f ms, ratio %.2f (goal <= %g)%s\n", l.label.c_str(), s->second,
                        l.floorLabel.c_str(), f->second, ratio, l.goal, ratio <= l.goal ? "" : "  OVER");
        }
        PrintPairs(pairs_);
    }

private:
    std::vector<RatioLine> lines_;
    std::vector<PairLine> pairs_;
    std::map<std::string, double> times_;
};

} // namespace kelbrin::bench
