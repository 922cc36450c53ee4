#pragma once
// Guards for process-wide state that tests change: each restores what it
// found when it goes out of scope, also when an assertion or an exception
// leaves the test early.
#include "foundation/datafile.h"

#include <csignal>
#include <stdexcept>
#include <string>
#include <sys/resource.h>

namespace kelbrin::test {

// Points the program at another executable path (data and settings then live
// beside it); the previous override comes back at the end of the scope.
class ExecutablePathGuard {
public:
    explicit ExecutablePathGuard(const std::string& path) : saved_(ExecutablePathOverride())
    {
        SetExecutablePathOverride(path);
    }
    ~ExecutablePathGuard() { SetExecutablePathOverride(saved_); }
    ExecutablePathGuard(const ExecutablePathGuard&) = delete;
    ExecutablePathGuard& operator=(const ExecutablePathGuard&) = delete;

private:
    std::string saved_;
};

// Makes ExecutablePath read another symbolic link instead of /proc/self/exe
// (with no override set meanwhile); both come back at the end of the scope.
class ExecutableLinkGuard {
public:
    explicit ExecutableLinkGuard(const std::string& link) : noOverride_(std::string()) { SetExecutableLinkPath(link); }
    ~ExecutableLinkGuard() { SetExecutableLinkPath(std::string()); }
    ExecutableLinkGuard(const ExecutableLinkGuard&) = delete;
    ExecutableLinkGuard& operator=(const ExecutableLinkGuard&) = delete;

private:
    ExecutablePathGuard noOverride_;
};

// Limits the size of every file this process writes to maxBytes, the way a
// full disk stops a write part-way: a write beyond the limit fails with EFBIG
// (SIGXFSZ, which would end the process, is ignored meanwhile). The previous
// limit and signal action come back at the end of the scope.
class FileSizeLimitGuard {
public:
    explicit FileSizeLimitGuard(rlim_t maxBytes)
    {
        if (::getrlimit(RLIMIT_FSIZE, &savedLimit_) != 0)
            throw std::runtime_error("getrlimit failed");
        struct sigaction ignore { };
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        if (::sigaction(SIGXFSZ, &ignore, &savedAction_) != 0)
            throw std::runtime_error("sigaction failed");
        struct rlimit small = savedLimit_;
        small.rlim_cur = maxBytes;
        if (::setrlimit(RLIMIT_FSIZE, &small) != 0) {
            ::sigaction(SIGXFSZ, &savedAction_, nullptr);
            throw std::runtime_error("setrlimit failed");
        }
    }
    ~FileSizeLimitGuard()
    {
        ::setrlimit(RLIMIT_FSIZE, &savedLimit_);
        ::sigaction(SIGXFSZ, &savedAction_, nullptr);
    }
    FileSizeLimitGuard(const FileSizeLimitGuard&) = delete;
    FileSizeLimitGuard& operator=(const FileSizeLimitGuard&) = delete;

private:
    struct rlimit savedLimit_ { };
    struct sigaction savedAction_ { };
};

} // namespace kelbrin::test
