#pragma once
// The floor of the sort benchmarks: the least work any sort of a grid's rows
// must do, a stable sort of the row indices by the raw bytes of their keys.
#include "controls/gridmodel/strcolgrid.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelbrin::bench {

// Keys: the texts of keyCols joined, an empty text as "9" when emptyAsNine
// (as the sorts by several columns key it).
inline void RawKeySortFloor(benchmark::State& state, const TStrColGrid& g, const std::vector<int>& keyCols,
                            bool emptyAsNine)
{
    std::string keyBytes;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> keys;
    for (int r = g.FixedRows(); r < g.RowCount(); ++r) {
        const auto start = static_cast<std::uint32_t>(keyBytes.size());
        for (int col : keyCols) {
            const std::string_view v = g.CellText(col, r);
            keyBytes += v.empty() && emptyAsNine ? std::string_view("9") : v;
        }
        keys.emplace_back(start, static_cast<std::uint32_t>(keyBytes.size()) - start);
    }
    const char* base = keyBytes.data();
    std::vector<int> order(keys.size());
    for (auto _ : state) {
        state.PauseTiming();
        std::iota(order.begin(), order.end(), 0);
        state.ResumeTiming();
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const auto& x = keys[std::size_t(a)];
            const auto& y = keys[std::size_t(b)];
            const int r = std::memcmp(base + x.first, base + y.first, std::min(x.second, y.second));
            return r != 0 ? r < 0 : x.second < y.second;
        });
        benchmark::DoNotOptimize(order.data());
    }
}

} // namespace kelbrin::bench
