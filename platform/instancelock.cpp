#include "platform/instancelock.h"

#include "foundation/datafile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelbrin {

namespace {

InstanceLockService*& installed()
{
    static InstanceLockService* s = nullptr;
    return s;
}

PlatformInstanceLock& platformLock()
{
    static PlatformInstanceLock lock;
    return lock;
}

std::string lockPath(const std::string& folder)
{
    if (folder.empty())
        return std::string("./") + kLockFileName;
    return folder + (folder.back() == '/' ? "" : "/") + kLockFileName;
}

// A write lock over the whole file.
struct flock wholeFile()
{
    struct flock fl { };
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
    fl.l_pid = 0;
    return fl;
}

// fcntl with the open file description command, or the classic one where
// the kernel or the file system does not know it (EINVAL).
int lockCall(int fd, int ofdCommand, int classicCommand, struct flock& fl)
{
    const struct flock asked = fl;
    if (::fcntl(fd, ofdCommand, &fl) == 0)
        return 0;
    if (errno != EINVAL)
        return -1;
    fl = asked;
    return ::fcntl(fd, classicCommand, &fl);
}

} // namespace

InstanceLockService& CurrentInstanceLock()
{
    InstanceLockService* s = installed();
    return s ? *s : platformLock();
}

InstanceLockService* InstallInstanceLock(InstanceLockService* service)
{
    InstanceLockService* old = installed();
    installed() = service;
    return old;
}

FolderLock LockDataFolder() { return CurrentInstanceLock().tryLock(DataDirectory()); }

// ---------------------------------------------------------------------------

PlatformInstanceLock::PlatformInstanceLock() = default;

PlatformInstanceLock::~PlatformInstanceLock()
{
    for (int fd : descriptors_)
        ::close(fd);
}

FolderLock PlatformInstanceLock::tryLock(const std::string& folder)
{
    const std::string path = lockPath(folder);
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
        // The umask would shut the other users of the folder out of the lock.
        ::fchmod(fd, 0666);
    } else if (errno == EEXIST) {
        fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    }
    if (fd < 0) {
        // Nothing here can be locked by this user; a lock of another program
        // can still be seen.
        return IsHeld(folder) ? FolderLock::Busy : FolderLock::Unavailable;
    }
    struct stat st { };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return FolderLock::Unavailable;
    }
    struct flock fl = wholeFile();
    if (lockCall(fd, F_OFD_SETLK, F_SETLK, fl) == 0) {
        descriptors_.push_back(fd);
        return FolderLock::Taken;
    }
    const int error = errno;
    ::close(fd);
    return error == EAGAIN || error == EACCES ? FolderLock::Busy : FolderLock::Unavailable;
}

bool PlatformInstanceLock::IsHeld(const std::string& folder)
{
    const int fd = ::open(lockPath(folder).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock fl = wholeFile();
    const bool held = lockCall(fd, F_OFD_GETLK, F_GETLK, fl) == 0 && fl.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

// ---------------------------------------------------------------------------

FakeInstanceLock::FakeInstanceLock(FolderLock result) : result(result) { previous_ = InstallInstanceLock(this); }

FakeInstanceLock::~FakeInstanceLock() { InstallInstanceLock(previous_); }

FolderLock FakeInstanceLock::tryLock(const std::string& folder)
{
    folders.push_back(folder);
    return result;
}

} // namespace kelbrin
