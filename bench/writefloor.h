#pragma once
// The floor of the benchmarks that write a file whole: what any replacement
// of a file that survives a crash must do, with nothing else. The bytes go to
// a temporary file beside the target with one write, are flushed to the
// disk, the temporary file is renamed over the target and the folder is
// flushed, so the floor makes the same durable writes as the step it is
// measured against.
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <unistd.h>

namespace kelbrin::bench {

// Replaces the file at path (in an existing folder) with bytes as above;
// false when a step failed.
inline bool DurableReplace(const std::string& path, std::string_view bytes)
{
    const std::string temp = path + ".floor";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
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

} // namespace kelbrin::bench
