#include "foundation/durablefile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace kelbrin {

bool WriteAll(int fd, std::string_view bytes)
{
    constexpr std::size_t kPiece = std::size_t(1) << 20;
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), std::min(bytes.size(), kPiece));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

mode_t NewFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

namespace {

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

// The folder's flush after a rename; 0 when it was flushed or could not be
// opened.
int FlushFolder(const std::string& folder)
{
    int error = 0;
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        if (::fsync(folderFd) != 0)
            error = errno;
        ::close(folderFd);
    }
    return error;
}

} // namespace

DurableResult WriteFileDurably(const std::string& path, const DurableWrite& how,
                               const std::function<bool(int fd)>& write)
{
    DurableResult result;
    const std::string folder = FolderOf(path);
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string temporary = folder + (how.temporaryPrefix.empty() ? "." + name + "." : how.temporaryPrefix) + "XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        result.failed = DurableStep::Create;
        result.error = errno;
        return result;
    }
    bool open = true;
    // The error number is read before anything here can change it.
    const auto fail = [&](DurableStep step, int error) {
        if (open)
            ::close(fd);
        ::unlink(temporary.c_str());
        result.failed = step;
        result.error = error;
        return result;
    };

    bool complete = false;
    try {
        errno = 0;
        complete = write(fd);
    } catch (...) {
        ::close(fd);
        ::unlink(temporary.c_str());
        throw;
    }
    if (!complete)
        return fail(DurableStep::Write, errno);
    if (::fchmod(fd, how.mode) != 0 && !how.modeMayFail)
        return fail(DurableStep::Mode, errno);
    if (how.accessed || how.modified) {
        timespec times[2];
        times[0].tv_sec = times[1].tv_sec = 0;
        times[0].tv_nsec = times[1].tv_nsec = UTIME_NOW;
        if (how.accessed)
            times[0] = *how.accessed;
        if (how.modified)
            times[1] = *how.modified;
        if (::futimens(fd, times) != 0)
            return fail(DurableStep::Times, errno);
    }
    if (::fsync(fd) != 0)
        return fail(DurableStep::Flush, errno);
    open = false;
    if (::close(fd) != 0)
        return fail(DurableStep::Close, errno);

    if (!how.onlyNew) {
        if (::rename(temporary.c_str(), path.c_str()) != 0)
            return fail(DurableStep::Rename, errno);
    } else if (::link(temporary.c_str(), path.c_str()) == 0) {
        // A hard link takes the name only where none is.
        ::unlink(temporary.c_str());
    } else if (errno == EEXIST) {
        return fail(DurableStep::Rename, EEXIST);
    } else if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0) {
        // File systems without hard links get a rename that replaces nothing.
        return fail(DurableStep::Rename, errno);
    }

    result.folderError = FlushFolder(folder);
    return result;
}

int PutInPlaceDurably(const std::string& written, const std::string& path)
{
    const int fd = ::open(written.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    if (::close(fd) != 0)
        return errno;
    if (::rename(written.c_str(), path.c_str()) != 0)
        return errno;
    FlushFolder(FolderOf(path));
    return 0;
}

} // namespace kelbrin
