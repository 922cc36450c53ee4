/*
 * Moves an installation's files from one folder to another, takes them back when asked, and
 * removes an installation. One list of name masks decides which files belong, and the replacement
 * preview, the copy and the full removal all draw on it. CarryOver() goes file by file and reports
 * each success to a TargetChanges, which the caller ends with undo() or keep(). Folder arguments
 * are joined to names without a separator, so they must end in '/'. File errors are collected and
 * returned, not thrown.
 */
#include "installer/core/installation.h"

#include "installer/core/fileops.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <set>
#include <unistd.h>

namespace kelbrin::install {

namespace {

const char* const kCarriedMasks[] = {"*.dat", "*.old", "Tovane.*"};

// A folder that cannot be opened gives an empty list, the same as an empty folder.
std::vector<std::string> namesIn(const std::string& dir)
{
    std::vector<std::string> names;
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return names;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(d);
    // readdir() gives names in no fixed order; sorting makes the lists repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

bool carried(const std::string& name)
{
    // Tovane.lck also matches the mask Tovane.*, so this test has to come before the masks.
    if (name == kFolderLockName)
        return false;
    // The bare name Tovane has no dot and matches none of the masks.
    if (name == kProgramName)
        return true;
    return std::any_of(std::begin(kCarriedMasks), std::end(kCarriedMasks),
                       [&](const char* mask) { return MatchesMask(name, mask); });
}

bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// Removes a file; a failure is added to failures.
void removeNoting(const std::string& dir, const std::string& name, std::vector<FileFailure>& failures)
{
    // A file that is already gone counts as removed.
    if (::unlink((dir + name).c_str()) != 0 && errno != ENOENT)
        failures.push_back({name, ErrorText(errno)});
}

} // namespace

std::string ErrorText(int error) { return std::strerror(error); }

std::vector<std::string> CarriedNames(const std::string& dir)
{
    std::vector<std::string> names = namesIn(dir);
    names.erase(std::remove_if(names.begin(), names.end(), [](const std::string& n) { return !carried(n); }),
                names.end());
    return names;
}

std::vector<std::string> NamesThatWouldBeReplaced(const std::string& from, const std::string& to)
{
    std::vector<std::string> names;
    for (const std::string& name : CarriedNames(from)) {
        if (name != kProgramName && exists(to + name))
            names.push_back(name);
    }
    return names;
}

std::string BackupName(const std::string& path)
{
    std::string name = path + ".bak";
    // With x.dat.bak and x.dat.2.bak both present, n reaches 3 and the result is x.dat.3.bak.
    for (int n = 2; exists(name); ++n)
        name = path + "." + std::to_string(n) + ".bak";
    return name;
}

void TargetChanges::madeFolders(const std::vector<std::string>& folders)
{
    for (const std::string& f : folders)
        changes_.push_back({Change::Folder, f, {}});
}

void TargetChanges::wrote(const std::string& path, bool existedBefore)
{
    // A file that was there before is not recorded, so undo() will not delete it.
    if (!existedBefore)
        changes_.push_back({Change::File, path, {}});
}

void TargetChanges::replaced(const std::string& path, const std::string& backup)
{
    changes_.push_back({Change::Replaced, path, backup});
}

void TargetChanges::undo()
{
    // Backwards, because files must leave a folder before rmdir() can take it, and the topmost
    // folder is noted first. This relies on folders being noted before the files put in them.
    for (auto it = changes_.rbegin(); it != changes_.rend(); ++it) {
        switch (it->kind) {
        case Change::Folder:
            ::rmdir(it->path.c_str());
            break;
        case Change::File:
            ::unlink(it->path.c_str());
            break;
        case Change::Replaced:
            ::rename(it->backup.c_str(), it->path.c_str());
            break;
        }
    }
    changes_.clear();
}

void TargetChanges::keep() { changes_.clear(); }

std::vector<FileFailure> CarryOver(const std::string& from, const std::string& to, TargetChanges& changes)
{
    std::vector<FileFailure> failures;
    for (const std::string& name : CarriedNames(from)) {
        const std::string dest = to + name;
        int error = 0;
        const bool existed = exists(dest);
        if (existed && name != kProgramName) {
            const std::string backup = BackupName(dest);
            // Without a backup the file is not touched; it is reported and the loop goes on.
            if (!CopyOneFile(dest, backup, &error)) {
                failures.push_back({name, ErrorText(error)});
                continue;
            }
            // A failed copy leaves dest as it was, so the fresh backup is deleted again.
            if (!CopyOneFile(from + name, dest, &error)) {
                ::unlink(backup.c_str());
                failures.push_back({name, ErrorText(error)});
                continue;
            }
            changes.replaced(dest, backup);
            continue;
        }
        if (!CopyOneFile(from + name, dest, &error)) {
            failures.push_back({name, ErrorText(error)});
            continue;
        }
        changes.wrote(dest, existed);
    }
    return failures;
}

std::vector<FileFailure> RemoveInstallation(const std::string& dir, bool keepData)
{
    std::vector<FileFailure> failures;
    if (keepData) {
        // With the data kept, the lock file and the folder stay too.
        removeNoting(dir, kProgramName, failures);
    } else {
        for (const std::string& name : CarriedNames(dir))
            removeNoting(dir, name, failures);
    }
    removeNoting(dir, kUninstallerName, failures);
    if (!keepData) {
        // The lock file goes last, when no program is left that could take it.
        removeNoting(dir, kFolderLockName, failures);
        std::string folder = dir;
        // Strips trailing slashes but leaves "/" whole. rmdir() refuses a folder that still holds
        // something, and that result is ignored.
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        ::rmdir(folder.c_str());
    }
    return failures;
}

std::string FailureLines(const std::vector<FileFailure>& failures)
{
    std::string lines;
    for (const FileFailure& f : failures)
        lines += f.name + ": " + f.reason + "\r";
    return lines;
}

} // namespace kelbrin::install
