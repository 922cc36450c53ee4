// The column grid model over a generated customer master (100,000 records of
// 20 fields) and bank code table (29,000 records of 4 fields), against the
// floors of bench/floors.h:
//   LoadFromFile against read(2) of the same file into memory, split at its
//   records;
//   SaveToFile against a durable replace of the same bytes (the save makes
//   its file durable);
//   SortRows / SortByColumn against std::stable_sort of the row indices by
//   the raw bytes of the key columns.
// After the table it prints each ratio and the memory the loaded 100,000-row
// table takes beside its file size.
#include "floors.h"
#include "controls/gridmodel/strcolgrid.h"
#include "foundation/datafile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using kelbrin::TStrColGrid;

namespace {

using Rows = std::vector<std::vector<std::string>>;

constexpr int kCustomers = 100000;
constexpr int kBankRows = 29000;

// Half-width katakana ｱ..ﾝ (0xB1..0xDD) with voicing marks now and then.
std::string kana(std::mt19937& rng, int minLen, int maxLen, bool spaces)
{
    const int len = minLen + static_cast<int>(rng() % static_cast<unsigned>(maxLen - minLen + 1));
    std::string s;
    while (static_cast<int>(s.size()) < len) {
        if (spaces && !s.empty() && rng() % 7 == 0 && s.back() != ' ')
            s += ' ';
        s += static_cast<char>(0xB1 + rng() % (0xDD - 0xB1 + 1));
        if (rng() % 6 == 0)
            s += static_cast<char>(0xDE);
    }
    return s;
}

std::string digits(std::mt19937& rng, int len)
{
    std::string s;
    for (int i = 0; i < len; ++i)
        s += static_cast<char>('0' + rng() % 10);
    return s;
}

struct Fixture {
    std::string dir;
    std::string customPath, bankPath, customOut, bankOut, floorOut;
    std::string customBytes, bankBytes;
    Rows customRows, bankRows;

    Fixture()
    {
        char tmpl[] = "/tmp/kelbrin-bench-XXXXXX";
        dir = ::mkdtemp(tmpl);
        kelbrin::SetExecutablePathOverride(dir + "/Tovane");
        customPath = kelbrin::DataFilePath("Custom");
        bankPath = kelbrin::DataFilePath("BankCode");
        customOut = kelbrin::EnsureDataFile("CustomOut");
        bankOut = kelbrin::EnsureDataFile("BankOut");
        floorOut = dir + "/floor.dat";

        std::mt19937 rng(20240601);
        // Banks and branches: about 1,200 banks, 29,000 branches.
        std::vector<std::pair<std::string, std::string>> banks;
        for (int i = 0; i < 1200; ++i)
            banks.emplace_back(kana(rng, 4, 15, false), digits(rng, 4));
        std::vector<std::string> fields(4);
        for (int i = 0; i < kBankRows; ++i) {
            const auto& b = banks[rng() % banks.size()];
            fields[0] = b.first;
            fields[1] = b.second;
            fields[2] = kana(rng, 2, 15, false);
            fields[3] = digits(rng, 3);
            kelbrin::AppendRecord(bankBytes, fields);
            bankRows.push_back(fields);
        }

        const std::string futsu = "\x95\x81\x92\xCA"; // 普通
        const std::string touza = "\x93\x96\x8D\xC0"; // 当座
        fields.assign(20, std::string());
        for (int i = 0; i < kCustomers; ++i) {
            fields[0] = "#" + std::to_string(i + 1);
            fields[1] = rng() % 20 == 0 ? "" : "C" + digits(rng, 1 + static_cast<int>(rng() % 8));
            fields[2] = kana(rng, 6, 30, true);
            fields[3] = rng() % 4 == 0 ? touza : futsu;
            fields[4] = digits(rng, 7);
            fields[5] = rng() % 10 == 0 ? "" : std::to_string(rng() % 200000);
            const auto& b = bankRows[rng() % bankRows.size()];
            fields[6] = b[0];
            fields[7] = rng() % 50 == 0 ? "" : b[1];
            fields[8] = b[2];
            fields[9] = b[3];
            for (int g = 10; g < 20; ++g)
                fields[g] = rng() % 4 == 0 ? "1" : "";
            kelbrin::AppendRecord(customBytes, fields);
            customRows.push_back(fields);
        }
        kelbrin::ReplaceFileAtomically(customPath, customBytes);
        kelbrin::ReplaceFileAtomically(bankPath, bankBytes);
    }
    ~Fixture()
    {
        for (const std::string* p : {&customPath, &bankPath, &customOut, &bankOut, &floorOut})
            std::remove(p->c_str());
        ::rmdir(dir.c_str());
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

struct Table {
    const std::string& path;
    const std::string& bytes;
    const Rows& rows;
    const std::string& out;
    int cols;
    int fixedCols;
};

Table table(int which)
{
    Fixture& f = fixture();
    if (which == 0)
        return {f.customPath, f.customBytes, f.customRows, f.customOut, 20, 1};
    return {f.bankPath, f.bankBytes, f.bankRows, f.bankOut, 4, 0};
}

std::unique_ptr<TStrColGrid> loadedGrid(const Table& t)
{
    auto g = std::make_unique<TStrColGrid>(t.cols, 2, t.fixedCols, 1);
    g->LoadFromFile(t.path, true);
    return g;
}

// ---- Load -----------------------------------------------------------------

void BM_Load(benchmark::State& state)
{
    const Table t = table(static_cast<int>(state.range(0)));
    std::unique_ptr<TStrColGrid> g;
    for (auto _ : state) {
        state.PauseTiming(); // the previous grid's destruction is not part of loading
        g.reset();
        state.ResumeTiming();
        g = std::make_unique<TStrColGrid>(t.cols, 2, t.fixedCols, 1);
        g->LoadFromFile(t.path, true);
        benchmark::DoNotOptimize(g->RowCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(t.bytes.size()));
}

void BM_LoadFloor(benchmark::State& state)
{
    const Table t = table(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(kelbrin::bench::ReadFloor(t.path).pieces);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(t.bytes.size()));
}

// ---- Save -----------------------------------------------------------------

void BM_Save(benchmark::State& state)
{
    const Table t = table(static_cast<int>(state.range(0)));
    auto g = loadedGrid(t);
    for (auto _ : state)
        g->SaveToFile(t.out, true);
    if (kelbrin::ReadWholeFile(t.out) != t.bytes)
        state.SkipWithError("saved bytes differ from the file loaded");
}

void BM_SaveFloor(benchmark::State& state)
{
    const Table t = table(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        if (!kelbrin::bench::DurableReplace(fixture().floorOut, t.bytes))
            state.SkipWithError("the floor's write failed");
    }
}

// ---- Sorts ----------------------------------------------------------------

// Which table and which key columns: customer bank code + branch code
// (digits), customer bank name + branch name (kana), bank table code + code,
// bank table name + name; and single columns.
struct SortCase {
    int table;
    std::vector<int> cols;
};

const std::vector<SortCase>& rowCases()
{
    static const std::vector<SortCase> cases = {{0, {7, 9}}, {0, {6, 8}}, {1, {1, 3}}, {1, {0, 2}}};
    return cases;
}

const std::vector<SortCase>& columnCases()
{
    static const std::vector<SortCase> cases = {{0, {1}}, {0, {2}}};
    return cases;
}

void runGridSort(benchmark::State& state, const SortCase& c, bool byColumn)
{
    const Table t = table(c.table);
    TStrColGrid g(t.cols, 2, t.fixedCols, 1);
    for (auto _ : state) {
        state.PauseTiming();
        g.LoadFromBytes(t.bytes, true);
        state.ResumeTiming();
        if (byColumn)
            g.SortByColumn(c.cols[0]);
        else
            g.SortRows(c.cols);
    }
}

// The least work any stable sort of these rows must do: order the row
// indices by the raw bytes of their keys (the key columns joined, laid out
// once before timing), comparing with memcmp (shorter first on a common
// prefix) and moving nothing but the indices.
void runFloorSort(benchmark::State& state, const SortCase& c)
{
    const Table t = table(c.table);
    std::string keyBytes;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> keys; // offset, length
    keys.reserve(t.rows.size());
    for (const auto& row : t.rows) {
        const auto start = static_cast<std::uint32_t>(keyBytes.size());
        for (int col : c.cols)
            keyBytes += row[static_cast<std::size_t>(col)];
        keys.emplace_back(start, static_cast<std::uint32_t>(keyBytes.size()) - start);
    }
    const char* const base = keyBytes.data();
    std::vector<int> order(t.rows.size());
    for (auto _ : state) {
        state.PauseTiming();
        std::iota(order.begin(), order.end(), 0);
        state.ResumeTiming();
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const auto& x = keys[static_cast<std::size_t>(a)];
            const auto& y = keys[static_cast<std::size_t>(b)];
            const int r = std::memcmp(base + x.first, base + y.first, std::min(x.second, y.second));
            return r != 0 ? r < 0 : x.second < y.second;
        });
        benchmark::DoNotOptimize(order.data());
    }
}

void BM_SortRows(benchmark::State& state) { runGridSort(state, rowCases()[state.range(0)], false); }
void BM_SortRowsFloor(benchmark::State& state) { runFloorSort(state, rowCases()[state.range(0)]); }
void BM_SortByColumn(benchmark::State& state) { runGridSort(state, columnCases()[state.range(0)], true); }
void BM_SortByColumnFloor(benchmark::State& state) { runFloorSort(state, columnCases()[state.range(0)]); }

// Arguments: 0 = customer master, 1 = bank code table.
BENCHMARK(BM_LoadFloor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveFloor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// Arguments: 0 = customer codes, 1 = customer names, 2 = bank codes, 3 = bank names.
BENCHMARK(BM_SortRowsFloor)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortRows)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
// Arguments: 0 = customer number, 1 = depositor name.
BENCHMARK(BM_SortByColumnFloor)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByColumn)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// Collects the times and prints each measurement against its floor.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                times_[r.benchmark_name()] = r.GetAdjustedRealTime();
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-34s %10s %10s %8s %6s\n", "measurement", "ms", "floor ms", "ratio", "goal");
        line("load customer master", "BM_Load/0", "BM_LoadFloor/0", 4);
        line("load bank code table", "BM_Load/1", "BM_LoadFloor/1", 4);
        line("save customer master", "BM_Save/0", "BM_SaveFloor/0", 4);
        line("save bank code table", "BM_Save/1", "BM_SaveFloor/1", 4);
        line("SortRows customer codes 7,9", "BM_SortRows/0", "BM_SortRowsFloor/0", 10);
        line("SortRows customer names 6,8", "BM_SortRows/1", "BM_SortRowsFloor/1", 10);
        line("SortRows bank table codes 1,3", "BM_SortRows/2", "BM_SortRowsFloor/2", 10);
        line("SortRows bank table names 0,2", "BM_SortRows/3", "BM_SortRowsFloor/3", 10);
        line("SortByColumn customer number", "BM_SortByColumn/0", "BM_SortByColumnFloor/0", 10);
        line("SortByColumn depositor name", "BM_SortByColumn/1", "BM_SortByColumnFloor/1", 10);
        memory();
    }

private:
    void line(const char* what, const std::string& m, const std::string& f, double goal)
    {
        const auto a = times_.find(m), b = times_.find(f);
        if (a == times_.end() || b == times_.end() || b->second <= 0)
            return;
        const double ratio = a->second / b->second;
        std::printf("%-34s %10.2f %10.2f %8.2f %6s%s\n", what, a->second, b->second, ratio,
                    goal == 4 ? "<= 4" : "<= 10", ratio <= goal ? "" : "  OVER");
    }

    static void memory()
    {
        const Table t = table(0);
        malloc_trim(0);
        const std::size_t before = mallinfo2().uordblks;
        auto g = loadedGrid(t);
        const std::size_t after = mallinfo2().uordblks;
        const double mib = 1024.0 * 1024.0;
        std::printf("\ncustomer master: file %.1f MiB, loaded table %.1f MiB (%.2f x the file), %d rows\n",
                    static_cast<double>(t.bytes.size()) / mib, static_cast<double>(after - before) / mib,
                    static_cast<double>(after - before) / static_cast<double>(t.bytes.size()), g->RowCount());
        // Every cell read once (as a report does), first through CellText,
        // which leaves the rows as read, then through Cell, which splits
        // every row into one std::string per cell.
        std::size_t viewed = 0;
        for (int r = 0; r < g->RowCount(); ++r)
            for (int c = 0; c < g->ColCount(); ++c)
                viewed += g->CellText(c, r).size();
        const std::size_t looked = mallinfo2().uordblks;
        std::printf("after reading every cell with CellText: %.1f MiB (%.2f x the file), %zu text bytes\n",
                    static_cast<double>(looked - before) / mib,
                    static_cast<double>(looked - before) / static_cast<double>(t.bytes.size()), viewed);
        std::size_t chars = 0;
        for (int r = 0; r < g->RowCount(); ++r)
            for (int c = 0; c < g->ColCount(); ++c)
                chars += g->Cell(c, r).size();
        const std::size_t split = mallinfo2().uordblks;
        std::printf("after reading every cell with Cell: %.1f MiB (%.2f x the file), %zu text bytes\n",
                    static_cast<double>(split - before) / mib,
                    static_cast<double>(split - before) / static_cast<double>(t.bytes.size()), chars);
    }

    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    fixture();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
