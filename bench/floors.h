#pragma once
// The floors of the benchmarks: the least the machine must do for a step,
// measured in the same run as the step and never made of the project's own
// code, so that a ratio says how far the step is from the limit.
//
//   ReadFloor         read(2) of a file's bytes into memory of their size,
//                     allocated for them (what holding the file's content
//                     in memory costs at least), with a memchr split of the
//                     bytes at a separator where the step must find records
//                     or lines (at two, one pass each, where the step must
//                     find either: a result file's CRs and LFs);
//   ReadThroughFloor  read(2) of the same bytes through one 1 MiB buffer,
//                     keeping nothing: the bare cost of getting them from
//                     the page cache, for reference beside ReadFloor;
//   MapFloor          mmap of the file and the same split, for reference;
//   DurableReplace    the bytes written to a temporary file beside the
//                     target (in pieces of 1 MiB), flushed, renamed over the
//                     target, the folder flushed: what any replacement of a
//                     file that survives a crash must do;
//   CopyFloor         read(2) of one file and a durable replace of bytes of
//                     the size written: the floor of a file-to-file codec;
//   RawKeySortFloor   a stable sort of row indices by the raw bytes of the
//                     key columns: the least any sort of those rows does.
// And the process's memory (resident, peak) to set beside a file's size.
#include "controls/gridmodel/strcolgrid.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <numeric>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace kelbrin::bench {

// What a read floor saw: the bytes read and the pieces the split found.
struct ReadCount {
    std::size_t bytes = 0;
    std::size_t pieces = 0;
};

namespace detail {

inline std::size_t countSeparators(const char* p, std::size_t n, int separator)
{
    std::size_t count = 0;
    const char* const end = p + n;
    while ((p = static_cast<const char*>(std::memchr(p, separator, std::size_t(end - p)))) != nullptr) {
        ++count;
        ++p;
    }
    return count;
}

inline std::size_t fileSize(int fd)
{
    struct stat st;
    return ::fstat(fd, &st) == 0 && st.st_size > 0 ? std::size_t(st.st_size) : 0;
}

} // namespace detail

// No separator: the bytes are only read.
inline constexpr int kNoSplit = -1;

// read(2) of the whole file into a buffer of its size made for it, then the
// split at `separator` ('\0' for the records of a data file, '\n' for lines)
// and, when given, a second pass of the split at `also` (pieces counts
// both). The buffer is given back before returning.
inline ReadCount ReadFloor(const std::string& path, int separator = '\0', int also = kNoSplit)
{
    ReadCount c;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return c;
    const std::size_t size = detail::fileSize(fd);
    // Not zeroed: the read is the first to touch the memory.
    const std::unique_ptr<char[]> buffer(new char[std::max<std::size_t>(size, 1)]);
    while (c.bytes < size) {
        const ssize_t n = ::read(fd, buffer.get() + c.bytes, size - c.bytes);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        c.bytes += std::size_t(n);
    }
    ::close(fd);
    if (separator != kNoSplit)
        c.pieces = detail::countSeparators(buffer.get(), c.bytes, separator);
    if (also != kNoSplit)
        c.pieces += detail::countSeparators(buffer.get(), c.bytes, also);
    benchmark::DoNotOptimize(buffer.get());
    return c;
}

// read(2) through one 1 MiB buffer, each block split at `separator`.
inline ReadCount ReadThroughFloor(const std::string& path, int separator = '\0')
{
    ReadCount c;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return c;
    constexpr std::size_t kBlock = 1 << 20;
    const std::unique_ptr<char[]> buffer(new char[kBlock]);
    for (;;) {
        const ssize_t n = ::read(fd, buffer.get(), kBlock);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        c.bytes += std::size_t(n);
        if (separator != kNoSplit)
            c.pieces += detail::countSeparators(buffer.get(), std::size_t(n), separator);
    }
    ::close(fd);
    benchmark::DoNotOptimize(buffer.get());
    return c;
}

// The file mapped (read-only, its pages brought in at once) and split.
inline ReadCount MapFloor(const std::string& path, int separator = '\0')
{
    ReadCount c;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return c;
    const std::size_t size = detail::fileSize(fd);
    if (size > 0) {
        void* p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (p != MAP_FAILED) {
            c.bytes = size;
            if (separator != kNoSplit)
                c.pieces = detail::countSeparators(static_cast<const char*>(p), size, separator);
            ::munmap(p, size);
        }
    }
    ::close(fd);
    return c;
}

// Replaces the file at path (in an existing folder) with bytes as above;
// false when a step failed.
inline bool DurableReplace(const std::string& path, std::string_view bytes)
{
    const std::string temp = path + ".floor";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    // In pieces of 1 MiB: the disk starts on the first while the later ones
    // are copied, which one write of everything does not let it do.
    bool ok = true;
    for (std::size_t done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, std::min<std::size_t>(bytes.size() - done, 1 << 20));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += ok ? std::size_t(n) : 0;
    }
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return false;
    ok = ::fsync(dir) == 0 && ok;
    ::close(dir);
    return ok;
}

// A file-to-file step's floor: the input read into memory, the output's
// bytes (made beforehand) replaced durably.
inline bool CopyFloor(const std::string& in, const std::string& out, std::string_view outBytes)
{
    const ReadCount r = ReadFloor(in, kNoSplit);
    return DurableReplace(out, outBytes) && (r.bytes > 0 || outBytes.empty());
}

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

// The process's memory, in bytes: resident now and the peak since the start
// (or since ResetPeakMemory).
struct Memory {
    double resident = 0;
    double peak = 0;
};

inline Memory ProcessMemory()
{
    Memory m;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            long kib = 0;
            if (std::sscanf(line, "VmRSS: %ld kB", &kib) == 1)
                m.resident = double(kib) * 1024;
            else if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1)
                m.peak = double(kib) * 1024;
        }
        std::fclose(f);
    }
    return m;
}

// The peak starts again from what is resident now (Linux 4.0 and later).
inline void ResetPeakMemory()
{
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

inline double FileSize(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? double(st.st_size) : 0;
}

} // namespace kelbrin::bench
