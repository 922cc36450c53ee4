#include "installer/core/fileops.h"

#include "foundation/datafile.h"
#include "foundation/errors.h"
#include "installer/core/szdd.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kelbrin::install {

namespace {

bool writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

std::string directoryPart(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

// Writes a destination through a temporary file beside it: fill() writes
// the bytes, then the mode and times of `like` are given to it, it is flushed
// and renamed over dest. On any failure the temporary file is removed and
// dest is untouched.
bool replaceThroughTemporary(const std::string& dest, const struct stat& like,
                             const std::function<bool(int fd)>& fill)
{
    const std::string dir = directoryPart(dest);
    const std::string base = dest.substr(dir.size());
    if (base.empty())
        return false;
    std::string tmpl = dir + "." + base + ".XXXXXX";
    const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    const struct timespec times[2] = {like.st_atim, like.st_mtim};
    bool ok = fill(fd) && ::fchmod(fd, like.st_mode & 07777) == 0 && ::futimens(fd, times) == 0 &&
              ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok)
        ok = ::rename(tmpl.c_str(), dest.c_str()) == 0;
    if (!ok) {
        ::unlink(tmpl.c_str());
        return false;
    }
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

// The names in dir matching mask, in byte order; nothing when dir cannot be read.
std::vector<std::string> matchingNames(const std::string& dir, const std::string& mask)
{
    std::vector<std::string> names;
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return names;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        if (MatchesMask(name, mask))
            names.push_back(name);
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

bool CopyOneFile(const std::string& source, const std::string& dest)
{
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    struct stat st;
    bool ok = ::fstat(in, &st) == 0 && S_ISREG(st.st_mode);
    if (ok) {
        ok = replaceThroughTemporary(dest, st, [in](int out) {
            std::vector<char> buffer(1 << 16);
            for (;;) {
                const ssize_t n = ::read(in, buffer.data(), buffer.size());
                if (n < 0) {
                    if (errno == EINTR)
                        continue;
                    return false;
                }
                if (n == 0)
                    return true;
                if (!writeAll(out, buffer.data(), std::size_t(n)))
                    return false;
            }
        });
    }
    ::close(in);
    return ok;
}

bool ExpandCopyFile(const std::string& source, const std::string& dest)
{
    struct stat st;
    if (::stat(source.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    std::string bytes;
    try {
        bytes = ReadWholeFile(source);
        if (szdd::IsCompressed(bytes))
            bytes = szdd::Expand(bytes);
    } catch (const Error&) {
        return false;
    }
    return replaceThroughTemporary(dest, st, [&bytes](int out) { return writeAll(out, bytes.data(), bytes.size()); });
}

bool MatchesMask(const std::string& name, const std::string& mask)
{
    return ::fnmatch(mask.c_str(), name.c_str(), FNM_CASEFOLD | FNM_PERIOD) == 0;
}

bool CopyFiles(const std::string& sourceDir, const std::string& mask, const std::string& destDir,
               const ErrorReporter& report)
{
    bool all = true;
    for (const std::string& name : matchingNames(sourceDir, mask)) {
        if (!CopyOneFile(sourceDir + name, destDir + name)) {
            all = false;
            report(sourceDir + name + "ファイルを" + destDir + name + "へコピーできません");
        }
    }
    return all;
}

void DeleteFiles(const std::string& dir, const std::string& mask, const ErrorReporter& report)
{
    for (const std::string& name : matchingNames(dir, mask)) {
        if (::unlink((dir + name).c_str()) != 0)
            report(name + "ファイルが削除できません");
    }
}

void MakeDirectoryPath(const std::string& path)
{
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    if (p.empty() || p == "/" || IsDirectory(p))
        return;
    const auto slash = p.rfind('/');
    if (slash != std::string::npos && slash > 0)
        MakeDirectoryPath(p.substr(0, slash));
    ::mkdir(p.c_str(), 0777);
}

std::string AbsolutePath(const std::string& path)
{
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(path, ec);
    if (ec)
        p = path;
    std::string s = p.lexically_normal().string();
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

bool SameDirectory(const std::string& a, const std::string& b)
{
    struct stat sa, sb;
    if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    std::error_code ec1, ec2;
    const auto ca = std::filesystem::weakly_canonical(AbsolutePath(a), ec1);
    const auto cb = std::filesystem::weakly_canonical(AbsolutePath(b), ec2);
    if (ec1 || ec2)
        return AbsolutePath(a) == AbsolutePath(b);
    return AbsolutePath(ca.string()) == AbsolutePath(cb.string());
}

bool IsDirectory(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool MakeExecutable(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return false;
    const mode_t mode = st.st_mode & 07777;
    const mode_t exec = (mode & 0444) >> 2;
    return ::chmod(path.c_str(), mode | exec) == 0;
}

} // namespace kelbrin::install
