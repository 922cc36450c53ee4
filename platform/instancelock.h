#pragma once
// The lock of the data folder: one program at a time writes to it.
//
// Offices start the program from a shared folder. Two programs on one folder
// would each rewrite whole master files from their own memory, and the later
// write would drop the earlier one's changes. So at start the program takes an
// exclusive lock on the lock file "Tovane.lck" in its data folder and keeps it
// until it ends; a second program on the folder finds it taken and may only
// read (the main window decides what that means).
//
// On Linux the lock is an advisory write lock over the whole lock file through
// fcntl: an open file description lock (F_OFD_SETLK), or a classic record lock
// (F_SETLK) where the kernel or the file system lacks those. NFS (with its lock
// manager) and SMB mounts pass such locks on to the server. The lock file is
// created when missing, with read and write for everyone (the folder's own
// permissions say who may reach it), so that every clerk who may write the
// data may take the lock too; it is never deleted, since a program that
// deleted it while another held it would let a third lock a new file beside
// the old lock. The descriptor stays open for the life of the process and is
// closed on exec: the lock dies with the process, so a program that crashed
// or was killed never blocks the next one.
//
// No lock can be taken where the lock file cannot be created or opened for
// writing (a folder or lock file the user may only read, a path that is not a
// folder) or where the file system has no locks at all. Such a place is
// reported as Unavailable, unless another program is seen holding the lock
// there, which is Busy.
#include <string>
#include <vector>

namespace kelbrin {

inline constexpr const char* kLockFileName = "Tovane.lck";

enum class FolderLock {
    Taken,       // this program holds the lock now
    Busy,        // another program holds it
    Unavailable, // no lock can be taken in this folder
};

class InstanceLockService {
public:
    virtual ~InstanceLockService() = default;
    // Tries to take the lock of the folder (a path with or without its
    // trailing '/'). A lock taken is held as long as the service lives.
    virtual FolderLock tryLock(const std::string& folder) = 0;
};

// The service in use (the platform's one unless another was installed).
InstanceLockService& CurrentInstanceLock();
// Installs a service; nullptr restores the platform's one. Returns the
// previous service (nullptr when it was the platform's one).
InstanceLockService* InstallInstanceLock(InstanceLockService* service);

// Tries to take the lock of the data folder (DataDirectory(): the
// executable's directory unless another was set) through the service in use.
FolderLock LockDataFolder();

// The Linux backend. The platform's one lives until the process ends; one
// made elsewhere (a test) gives its locks up when it goes.
class PlatformInstanceLock : public InstanceLockService {
public:
    PlatformInstanceLock();
    ~PlatformInstanceLock() override;
    PlatformInstanceLock(const PlatformInstanceLock&) = delete;
    PlatformInstanceLock& operator=(const PlatformInstanceLock&) = delete;

    FolderLock tryLock(const std::string& folder) override;

    // Whether a lock on the folder's lock file is held (by another process,
    // or by another service in this one); takes nothing and creates nothing.
    static bool IsHeld(const std::string& folder);

private:
    std::vector<int> descriptors_;
};

// Test double. Installs itself while it lives, answers every request with
// `result` and records the folders asked for.
class FakeInstanceLock : public InstanceLockService {
public:
    explicit FakeInstanceLock(FolderLock result = FolderLock::Taken);
    ~FakeInstanceLock() override;
    FakeInstanceLock(const FakeInstanceLock&) = delete;
    FakeInstanceLock& operator=(const FakeInstanceLock&) = delete;

    FolderLock result;
    std::vector<std::string> folders; // every folder asked for, in order

    FolderLock tryLock(const std::string& folder) override;

private:
    InstanceLockService* previous_ = nullptr;
};

} // namespace kelbrin
