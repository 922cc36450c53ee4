#pragma once
// The one durable write of a file: a crash, a full disk or a failed write
// leaves the old file or the new one whole, never a mix. The bytes go to a
// temporary file in the target's folder, every write checked; the new file
// gets its mode (and times), is flushed to the disk and renamed over the
// target (or, for a file that must be new, takes the name only where none
// is); then the folder is flushed, so that the rename lasts too. On a
// failure the temporary file goes and the target stays as it was.
//
// The callers keep their own rules around it: the data files follow links
// and refuse read-only files (datafile.h), the installer gives a copy the
// mode and times of its source (installer/core/fileops.h), the request
// writer checks the medium first, names its temporary file so that the
// result reader never takes it and turns the error numbers into the
// floppy's messages (bank/core/requestwriter.h).
#include <sys/stat.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kelbrin {

// Writes all of bytes to fd in pieces of 1 MiB (the disk can start on the
// first while the later ones are copied), again after an interrupted write.
// False, with errno set, when a write fails (EIO for one that writes
// nothing).
bool WriteAll(int fd, std::string_view bytes);

// The permission bits of a file the user makes: 0666 less the umask.
mode_t NewFileMode();

struct DurableWrite {
    // The temporary file's name in the target's folder, before the six
    // characters that make it unique; empty: "." + the target's name + ".".
    std::string temporaryPrefix;
    // The new file's permission bits.
    mode_t mode = 0600;
    // A file system that keeps no modes (a floppy's) is no failure.
    bool modeMayFail = false;
    // The access and modification times to give the new file; none: now.
    std::optional<timespec> accessed, modified;
    // The file takes the name only where no file (nor link) of that name is:
    // Rename fails with EEXIST otherwise, also for one made meanwhile.
    bool onlyNew = false;
};

// The step that failed.
enum class DurableStep { None, Create, Write, Mode, Times, Flush, Close, Rename };

struct DurableResult {
    DurableStep failed = DurableStep::None;
    // The system's error number of the failed step; for Write, errno as the
    // writer left it (0 when it set none).
    int error = 0;
    // The folder's flush after the rename: its error number, 0 when it was
    // flushed or could not be opened. The file is in place either way.
    int folderError = 0;
    bool done() const { return failed == DurableStep::None; }
};

// Puts the file at path through a temporary file as above. write(fd) writes
// the new file's bytes to fd and answers false to stop (errno then tells
// why, when something failed): the temporary file goes and the result is a
// failure of step Write. An exception from write removes the temporary file
// and is passed on.
DurableResult WriteFileDurably(const std::string& path, const DurableWrite& how,
                               const std::function<bool(int fd)>& write);

// A file written whole by someone else (a printer driver writing by name)
// flushed to the disk and renamed over path, then the folder flushed: the
// same end as WriteFileDurably's. 0, or the error number of the step that
// failed (written then stays where it is, path as it was).
int PutInPlaceDurably(const std::string& written, const std::string& path);

} // namespace kelbrin
