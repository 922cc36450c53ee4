#pragma once
// Removable media: where the floppy is.
//
// The floppy is the first removable medium that holds at most 1,500,000 bytes
// (a 1.44 MB disk holds 1,457,664); a removable drive with a larger medium, a
// USB stick for instance, is passed over. "First" is in the byte order of the
// mount points. A medium whose size cannot be asked counts as not there. The
// program mounts nothing itself: the medium must be mounted already.
//
// On Linux a mount is removable when `removable` of its block device under
// /sys/dev/block is 1, or, for a partition, that of the disk it belongs to.
// The mounts come from /proc/self/mountinfo and the size from statvfs. The
// backend takes a root path that is put before every one of these paths, so
// that a test can run it over a tree of such files.
//
// A folder may stand for the floppy (the setting read by FloppyFolder()): both
// bank commands then use it in place of the floppy's root.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kelbrin {

inline constexpr std::uint64_t kMaxFloppyBytes = 1'500'000;

struct RemovableMount {
    std::string mountPoint; // as the system names it
    std::string path;       // where it is reached (mountPoint under the backend's root)
};

class RemovableMediaService {
public:
    virtual ~RemovableMediaService() = default;
    // The folder of the floppy's root, or nothing when no floppy is there.
    virtual std::optional<std::string> floppyRoot() = 0;
};

// The service in use (the platform's one unless another was installed).
RemovableMediaService& CurrentRemovableMedia();
// Installs a service; nullptr restores the platform's one. Returns the
// previous service (nullptr when it was the platform's one).
RemovableMediaService* InstallRemovableMedia(RemovableMediaService* service);

// The Linux backend.
class LinuxRemovableMedia : public RemovableMediaService {
public:
    // The size in bytes of the file system mounted at a path; nothing when it
    // cannot be asked.
    using SizeOf = std::function<std::optional<std::uint64_t>(const std::string& path)>;

    // root: put before /proc/self/mountinfo, /sys/... and every mount point
    // ("" for the real system). sizeOf: statvfs unless given.
    explicit LinuxRemovableMedia(std::string root = {}, SizeOf sizeOf = {});

    // Every mounted removable medium, in the byte order of the mount points.
    std::vector<RemovableMount> removableMounts() const;
    std::optional<std::string> floppyRoot() override;

    // The size of the file system at path through statvfs (blocks × fragment size).
    static std::optional<std::uint64_t> StatvfsSize(const std::string& path);

private:
    bool isRemovable(unsigned major, unsigned minor) const;

    std::string root_;
    SizeOf sizeOf_;
};

// Test double: installs itself while it lives and answers with `root`.
class FakeRemovableMedia : public RemovableMediaService {
public:
    explicit FakeRemovableMedia(std::optional<std::string> root = std::nullopt);
    ~FakeRemovableMedia() override;
    FakeRemovableMedia(const FakeRemovableMedia&) = delete;
    FakeRemovableMedia& operator=(const FakeRemovableMedia&) = delete;

    std::optional<std::string> root;
    int asked = 0; // how often floppyRoot() was called

    std::optional<std::string> floppyRoot() override;

private:
    RemovableMediaService* previous_ = nullptr;
};

// The floppy's root through the service in use; nothing when there is no floppy.
std::optional<std::string> FindFloppyDrive();

// ---- The folder in place of the floppy ------------------------------------------
// Kept in the settings file, section "FLOPPY", key "Folder"; empty means the
// floppy. Reading never fails; writing throws EInOutError naming the settings
// file. The path is stored as its bytes (UTF-8 on Linux).
std::string FloppyFolder();
void SetFloppyFolder(const std::string& folder);

// Where the bank commands read and write: the folder when one is set (whether
// or not it exists: the command finds out), the floppy's root otherwise.
struct BankMedium {
    bool isFolder = false;           // the setting names a folder
    std::optional<std::string> root; // nothing: no floppy
};
BankMedium CurrentBankMedium();

} // namespace kelbrin
