#pragma once
// Shared pieces of the fuzz targets: a program directory of their own, and a
// check that stops the run with a message when a promise is broken.
#include "foundation/datafile.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>

namespace kelbrin::fuzz {

// A directory made once per process and used as the program's directory, so
// data and settings files go there. Removed at exit. In memory when the
// machine has /dev/shm: every save flushes its file to disk, which would
// otherwise bound the number of runs a second.
inline const std::string& programDir()
{
    static const std::string dir = [] {
        char shm[] = "/dev/shm/kelbrin-fuzz-XXXXXX";
        char tmp[] = "/tmp/kelbrin-fuzz-XXXXXX";
        char* tmpl = ::mkdtemp(shm) ? shm : tmp;
        if (tmpl == tmp && !::mkdtemp(tmp))
            std::abort();
        std::string d = tmpl;
        SetExecutablePathOverride(d + "/Tovane");
        static std::string toRemove;
        toRemove = d;
        std::atexit([] {
            const std::string cmd = "rm -rf '" + toRemove + "'";
            if (std::system(cmd.c_str()) != 0)
                std::fputs("could not remove the fuzz directory\n", stderr);
        });
        return d;
    }();
    return dir;
}

// Writes bytes to a file, replacing it; aborts when that fails.
inline void putFile(const std::string& path, std::string_view bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0)
        std::abort();
}

[[noreturn]] inline void broken(const char* what)
{
    std::fprintf(stderr, "broken promise: %s\n", what);
    std::abort();
}

#define KELBRIN_FUZZ_CHECK(cond)                                                                                       \
    do {                                                                                                               \
        if (!(cond))                                                                                                   \
            ::kelbrin::fuzz::broken(#cond " at " __FILE__ ":" KELBRIN_FUZZ_STR(__LINE__));                             \
    } while (false)
#define KELBRIN_FUZZ_STR2(x) #x
#define KELBRIN_FUZZ_STR(x) KELBRIN_FUZZ_STR2(x)

} // namespace kelbrin::fuzz
