#pragma once
// The installer's file operations: copy one file, copy one file through the
// expansion of the distribution set's compressed files, copy or delete every
// file of a folder that matches a mask, make a folder path, and tell whether
// two paths name the same folder.
//
// A destination file is never left half written: the bytes go to a temporary
// file beside it, which is flushed and renamed over the destination only when
// everything was written (this also replaces a running program safely). The
// copy keeps the source's permission bits and modification time.
//
// Folders given as source or destination end in '/'; names are appended.
#include <functional>
#include <string>

namespace kelbrin::install {

// Shows one error text (UTF-8) to the user; the windows pass the message box.
using ErrorReporter = std::function<void(const std::string& text)>;

// Copies a file byte for byte. False when it cannot be read or the copy
// cannot be written whole; the destination is then as it was.
bool CopyOneFile(const std::string& source, const std::string& dest);

// Expands a compressed file into dest; a file without the compressed magic
// is copied unchanged. False for a file that cannot be read, a truncated or
// inconsistent stream, or a destination that cannot be written whole; the
// destination is then as it was.
bool ExpandCopyFile(const std::string& source, const std::string& dest);

// Whether a file name matches a mask of '*' and '?' (letters compared without
// case; a leading '.' is matched only by a '.' in the mask).
bool MatchesMask(const std::string& name, const std::string& mask);

// Copies every entry of sourceDir whose name matches mask to destDir, in the
// byte order of the names. Each entry that cannot be copied is reported as
// <sourceDir><name>ファイルを<destDir><name>へコピーできません and the others go
// on. True when every matching entry was copied (also when none matched).
bool CopyFiles(const std::string& sourceDir, const std::string& mask, const std::string& destDir,
               const ErrorReporter& report);

// Deletes every entry of dir whose name matches mask. Each one that cannot be
// deleted is reported as <name>ファイルが削除できません and the others go on.
void DeleteFiles(const std::string& dir, const std::string& mask, const ErrorReporter& report);

// Makes a folder and every missing folder above it. Failures are silent: the
// caller finds out when it writes into the folder.
void MakeDirectoryPath(const std::string& path);

// Whether two paths name the same folder: the same file (device and inode)
// when both exist, else the same path once made absolute and normalised,
// trailing '/' aside.
bool SameDirectory(const std::string& a, const std::string& b);

// A path made absolute against the current folder and normalised ("." and
// ".." resolved by name), without a trailing '/' (except for "/" itself).
std::string AbsolutePath(const std::string& path);

bool IsDirectory(const std::string& path);
bool IsRegularFile(const std::string& path);

// Adds the execute bit wherever the file has the read bit (the expanded
// program must run; the compressed file may have come without the bit).
bool MakeExecutable(const std::string& path);

} // namespace kelbrin::install
