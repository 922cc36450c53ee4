#include "installer/core/fileops.h"

#include "foundation/datafile.h"
#include "foundation/durablefile.h"
#include "foundation/errors.h"
#include "installer/core/szdd.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <fnmatch.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kelbrin::install {

namespace {

// Writes a destination through a temporary file beside it (WriteFileDurably):
// fill() writes the bytes, then the mode and times of `like` are given to it.
// On any failure the temporary file is removed and dest is untouched, and
// *error holds the failure's error number.
bool replaceThroughTemporary(const std::string& dest, const struct stat& like, const std::function<bool(int fd)>& fill,
                             int* error)
{
    if (dest.empty() || dest.back() == '/') {
        if (error)
            *error = dest.empty() ? ENOENT : EISDIR;
        return false;
    }
    DurableWrite how;
    how.mode = like.st_mode & 07777;
    how.accessed = like.st_atim;
    how.modified = like.st_mtim;
    const DurableResult result = WriteFileDurably(dest, how, fill);
    if (!result.done() && error)
        *error = result.error != 0 ? result.error : EIO;
    return result.done();
}

} // namespace

bool CopyOneFile(const std::string& source, const std::string& dest, int* error)
{
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        if (error)
            *error = errno;
        return false;
    }
    struct stat st;
    bool ok = ::fstat(in, &st) == 0 && S_ISREG(st.st_mode);
    if (!ok && error)
        *error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    if (ok) {
        ok = replaceThroughTemporary(
            dest, st,
            [in](int out) {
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
                    if (!WriteAll(out, std::string_view(buffer.data(), std::size_t(n))))
                        return false;
                }
            },
            error);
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
    return replaceThroughTemporary(
        dest, st, [&bytes](int out) { return WriteAll(out, bytes); }, nullptr);
}

bool WriteFileLike(const std::string& dest, std::string_view bytes, const std::string& like, int* error)
{
    struct stat st;
    if (::stat(like.c_str(), &st) != 0) {
        if (error)
            *error = errno;
        return false;
    }
    return replaceThroughTemporary(
        dest, st, [bytes](int out) { return WriteAll(out, bytes); }, error);
}

bool MatchesMask(const std::string& name, const std::string& mask)
{
    return ::fnmatch(mask.c_str(), name.c_str(), FNM_CASEFOLD | FNM_PERIOD) == 0;
}

void MakeDirectoryPath(const std::string& path) { MakeDirectoryPathNoting(path); }

std::vector<std::string> MakeDirectoryPathNoting(const std::string& path, int* error)
{
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    if (p.empty() || p == "/" || IsDirectory(p))
        return {};
    std::vector<std::string> made;
    const auto slash = p.rfind('/');
    if (slash != std::string::npos && slash > 0)
        made = MakeDirectoryPathNoting(p.substr(0, slash), error);
    if (::mkdir(p.c_str(), 0777) == 0)
        made.push_back(p);
    else if (error)
        *error = errno;
    return made;
}

bool CanWriteInto(const std::string& dir, int* error)
{
    std::string tmpl = dir + (dir.empty() || dir.back() != '/' ? "/" : "") + ".kelbrin-probe.XXXXXX";
    const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = errno;
        return false;
    }
    ::close(fd);
    ::unlink(tmpl.c_str());
    return true;
}

std::string ExpandHome(const std::string& typed, const std::string& home)
{
    if (typed.empty() || typed.front() != '~')
        return typed;
    const auto slash = typed.find('/');
    const std::string user = typed.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
    const std::string rest = slash == std::string::npos ? std::string() : typed.substr(slash + 1);
    std::string base;
    if (user.empty()) {
        base = home;
    } else {
        const passwd* pw = ::getpwnam(user.c_str());
        if (!pw || !pw->pw_dir)
            return typed;
        base = pw->pw_dir;
    }
    if (base.empty() || base.back() != '/')
        base += '/';
    return base + rest;
}

std::string NearestExistingFolder(const std::string& path)
{
    std::string p = AbsolutePath(path);
    while (!IsDirectory(p)) {
        const auto slash = p.rfind('/');
        if (slash == std::string::npos || slash == 0)
            return "/";
        p.erase(slash);
    }
    return p;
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

std::string WithSlash(std::string path)
{
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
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
