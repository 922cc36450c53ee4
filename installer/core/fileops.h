#pragma once
// The installer's file operations: copy one file, copy one file through the
// expansion of the distribution set's compressed files, write a file whole,
// match a file mask, make a folder path and try it, and tell whether two
// paths name the same folder. Failures give the system's error number.
//
// A destination file is never left half written: the bytes go to a temporary
// file beside it, which is flushed and renamed over the destination only when
// everything was written (this also replaces a running program safely). The
// copy keeps the source's permission bits and modification time.
//
// Folders given as source or destination end in '/'; names are appended.
#include <string>
#include <string_view>
#include <vector>

namespace kelbrin::install {

// Copies a file byte for byte. False when it cannot be read or the copy
// cannot be written whole; the destination is then as it was, and *error
// (when given) holds the system's error number.
bool CopyOneFile(const std::string& source, const std::string& dest, int* error = nullptr);

// Writes bytes as dest whole, with the permission bits and modification time
// of the file `like`. False, dest as it was and *error set as above, when it
// cannot be written whole.
bool WriteFileLike(const std::string& dest, std::string_view bytes, const std::string& like, int* error = nullptr);

// Expands a compressed file into dest; a file without the compressed magic
// is copied unchanged. False for a file that cannot be read, a truncated or
// inconsistent stream, or a destination that cannot be written whole; the
// destination is then as it was.
bool ExpandCopyFile(const std::string& source, const std::string& dest);

// Whether a file name matches a mask of '*' and '?' (letters compared without
// case; a leading '.' is matched only by a '.' in the mask).
bool MatchesMask(const std::string& name, const std::string& mask);

// Makes a folder and every missing folder above it. Failures are silent: the
// caller finds out when it writes into the folder.
void MakeDirectoryPath(const std::string& path);

// Makes a folder path as MakeDirectoryPath does and returns the folders it
// made, the topmost first (so that they can be removed again, last first).
// *error holds the system's error number of a folder that could not be made.
std::vector<std::string> MakeDirectoryPathNoting(const std::string& path, int* error = nullptr);

// Whether a file can be made in dir: a temporary file is made and removed.
// *error holds the system's reason when not.
bool CanWriteInto(const std::string& dir, int* error = nullptr);

// A typed folder with a leading "~" or "~/" put in place by home (which ends
// in '/'), and "~name/" by that user's home folder; anything else as it is.
std::string ExpandHome(const std::string& typed, const std::string& home);

// The nearest folder that exists at or above path ("/" at worst).
std::string NearestExistingFolder(const std::string& path);

// Whether two paths name the same folder: the same file (device and inode)
// when both exist, else the same path once made absolute and normalised,
// trailing '/' aside.
bool SameDirectory(const std::string& a, const std::string& b);

// A path made absolute against the current folder and normalised ("." and
// ".." resolved by name), without a trailing '/' (except for "/" itself).
std::string AbsolutePath(const std::string& path);

// A folder path ending in '/' ("" stays "/").
std::string WithSlash(std::string path);

bool IsDirectory(const std::string& path);
bool IsRegularFile(const std::string& path);

// Adds the execute bit wherever the file has the read bit (the expanded
// program must run; the compressed file may have come without the bit).
bool MakeExecutable(const std::string& path);

} // namespace kelbrin::install
