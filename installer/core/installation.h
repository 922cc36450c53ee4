#pragma once
// The files of an installation folder and the steps that move them: what an
// earlier installation carries over into a new folder, which of the new
// folder's own files that would replace, the carry-over itself (each replaced
// file kept as a backup beside it), undoing what an installation did in its
// target when it stops before it is recorded, and removing an installation.
//
// An installation folder holds the program "Tovane", the uninstaller
// "Uninst", the data files (*.dat), their earlier versions (*.old), the
// program's other files (Tovane.*: its settings Tovane.ini) and the lock file
// Tovane.lck, which belongs to the folder and never moves.
#include <string>
#include <vector>

namespace kelbrin::install {

inline constexpr char kProgramName[] = "Tovane";
inline constexpr char kUninstallerName[] = "Uninst";
inline constexpr char kFolderLockName[] = "Tovane.lck";

// A file that could not be carried, written or removed, and the system's
// reason (UTF-8).
struct FileFailure {
    std::string name;
    std::string reason;
    bool operator==(const FileFailure&) const = default;
};

// The system's text for an error number.
std::string ErrorText(int error);

// The names in dir that carry over to a new folder (the program, *.dat,
// *.old and Tovane.*, never the lock file), in byte order.
std::vector<std::string> CarriedNames(const std::string& dir);

// The names carried from `from` that `to` holds already, other than the
// program: the data of `to` a carry-over would replace.
std::vector<std::string> NamesThatWouldBeReplaced(const std::string& from, const std::string& to);

// A free name for the backup of path: path + ".bak", else path + ".2.bak", ...
std::string BackupName(const std::string& path);

// What an installation changed in its target, to undo it when the
// installation stops before it is recorded: the folders it made, the files
// it made, and the files it replaced (kept as backups).
class TargetChanges {
public:
    void madeFolders(const std::vector<std::string>& folders);
    // A file written at path; existedBefore tells whether one was there.
    void wrote(const std::string& path, bool existedBefore);
    // A file replaced after it was copied to backup.
    void replaced(const std::string& path, const std::string& backup);

    // Removes the files made, puts the replaced files back from their
    // backups and removes the folders made when they are empty, the last
    // change first. Forgets the changes.
    void undo();
    // Forgets the changes (the installation was recorded).
    void keep();

private:
    struct Change {
        enum Kind { Folder, File, Replaced } kind;
        std::string path;
        std::string backup;
    };
    std::vector<Change> changes_;
};

// Copies every carried file of `from` into `to`; a file `to` holds already
// is first copied to its backup name. Every change is noted. Returns the
// files that could not be carried (none when all came).
std::vector<FileFailure> CarryOver(const std::string& from, const std::string& to, TargetChanges& changes);

// Removes an installation from dir: the program, the uninstaller and, unless
// keepData, the carried files and the lock file too; then the folder itself
// when nothing else is left in it. Returns the files that could not be
// removed.
std::vector<FileFailure> RemoveInstallation(const std::string& dir, bool keepData);

// One line per failure, "<name>: <reason>", each ended by '\r'.
std::string FailureLines(const std::vector<FileFailure>& failures);

} // namespace kelbrin::install
