// The bank code table of 30,000 bank and branch entries (the size of the
// national list): loading BankCode.dat as the dialog does at start, against
// read(2) of the same file into memory split at its records
// (bench/floors.h); and a search by name, against a linear scan of the names
// decoded beforehand.
#include "floors.h"
#include "bank/core/bankcodetable.h"
#include "controls/gridmodel/strcolgrid.h"
#include "foundation/datafile.h"
#include "foundation/sjis.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kBanks = 1200;
constexpr int kBranchesPerBank = 25; // 30,000 entries

// A name of `length` half-width katakana, now and then voiced.
std::string KanaName(std::mt19937& rng, int length)
{
    std::uniform_int_distribution<int> kana(0xB1, 0xDD);
    std::uniform_int_distribution<int> voice(0, 5);
    std::string s;
    for (int i = 0; i < length; ++i) {
        const int k = kana(rng);
        s += char(k);
        // ｶ..ﾄ and ﾊ..ﾎ take the voicing mark.
        if (voice(rng) == 0 && ((k >= 0xB6 && k <= 0xC4) || (k >= 0xCA && k <= 0xCE)))
            s += char(0xDE);
    }
    return s;
}

struct Fixture {
    std::string dir;
    std::vector<kelbrin::BankCodeEntry> entries;
    std::string searched; // bank name of a bank in the middle + a branch no bank has
    Fixture()
    {
        char tmpl[] = "/tmp/kelbrin-bench-XXXXXX";
        dir = ::mkdtemp(tmpl);
        kelbrin::SetExecutablePathOverride(dir + "/Tovane");
        std::mt19937 rng(20261215);
        std::uniform_int_distribution<int> bankLength(3, 9);
        std::uniform_int_distribution<int> branchLength(2, 8);
        std::string data;
        char code[8];
        for (int b = 0; b < kBanks; ++b) {
            const std::string bank = KanaName(rng, bankLength(rng));
            std::snprintf(code, sizeof code, "%04d", b * 7 + 1);
            const std::string bankCode = code;
            for (int s = 0; s < kBranchesPerBank; ++s) {
                std::snprintf(code, sizeof code, "%03d", s * 13 + 1);
                kelbrin::BankCodeEntry e{bank, bankCode, KanaName(rng, branchLength(rng)), code};
                kelbrin::AppendRecord(data, {e.Bank, e.BankCode, e.Shiten, e.ShitenCode});
                entries.push_back(std::move(e));
            }
        }
        searched = entries[entries.size() / 2].Bank + "\xDD\xDD\xDD\xDD"; // ﾝﾝﾝﾝ
        kelbrin::ReplaceFileAtomically(kelbrin::DataFilePath(kelbrin::kBankCodeFileName), data);
    }
    ~Fixture()
    {
        std::remove(kelbrin::DataFilePath(kelbrin::kBankCodeFileName).c_str());
        ::rmdir(dir.c_str());
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_LoadFloor(benchmark::State& state)
{
    fixture();
    const std::string path = kelbrin::DataFilePath(kelbrin::kBankCodeFileName);
    for (auto _ : state) {
        if (kelbrin::bench::ReadFloor(path).pieces != std::size_t(kBanks * kBranchesPerBank))
            state.SkipWithError("wrong number of records");
    }
}

void BM_Load(benchmark::State& state)
{
    fixture();
    for (auto _ : state) {
        kelbrin::TStrColGrid grid;
        kelbrin::SetUpBankCodeGrid(grid);
        kelbrin::BankCodeTable table(grid);
        table.Load();
        if (grid.RowCount() != 1 + kBanks * kBranchesPerBank)
            state.SkipWithError("not loaded");
        benchmark::DoNotOptimize(grid.RowCount());
    }
}

void BM_SearchFloor(benchmark::State& state)
{
    Fixture& f = fixture();
    std::vector<QString> names;
    names.reserve(f.entries.size());
    for (const auto& e : f.entries)
        names.push_back(kelbrin::sjis::toUnicode(e.Bank + e.Shiten));
    const QString typed = kelbrin::sjis::toUnicode(f.searched);
    for (auto _ : state) {
        int found = -1;
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i].startsWith(typed, Qt::CaseInsensitive)) {
                found = int(i);
                break;
            }
        benchmark::DoNotOptimize(found);
    }
}

void BM_Search(benchmark::State& state)
{
    Fixture& f = fixture();
    kelbrin::TStrColGrid grid;
    kelbrin::SetUpBankCodeGrid(grid);
    kelbrin::BankCodeTable table(grid);
    table.Load();
    for (auto _ : state) {
        const int row = kelbrin::FindBankCode(grid, f.searched, grid.FixedRows());
        if (row != -1)
            state.SkipWithError("found a row that is not there");
        benchmark::DoNotOptimize(row);
    }
}

// For information: a text that begins with a voicing mark gets the full
// collation comparison on every row (no quick first-character test).
void BM_SearchEveryRowCompared(benchmark::State& state)
{
    Fixture& f = fixture();
    kelbrin::TStrColGrid grid;
    kelbrin::SetUpBankCodeGrid(grid);
    kelbrin::BankCodeTable table(grid);
    table.Load();
    const std::string typed = "\xDE" + f.searched;
    for (auto _ : state)
        benchmark::DoNotOptimize(kelbrin::FindBankCode(grid, typed, grid.FixedRows()));
}

BENCHMARK(BM_LoadFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Search)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchEveryRowCompared)->Unit(benchmark::kMillisecond);

// Prints each subject against its floor ("BM_X" against "BM_XFloor").
class PairReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            times_[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        line("loading 30,000 entries", "BM_Load", "read(2) into memory + split", 5);
        line("search by name over 30,000 entries", "BM_Search", "decoded-name scan floor", 10);
    }

private:
    void line(const char* label, const std::string& name, const char* floorLabel, double goal)
    {
        const double subject = times_[name];
        const double floor = times_[name + "Floor"];
        if (floor > 0 && subject > 0)
            std::printf("%s: %.3f ms, %s: %.3f ms, ratio %.2f (goal <= %g)\n", label, subject, floorLabel, floor,
                        subject / floor, goal);
    }
    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv)
{
    PairReporter reporter;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
