#pragma once
// A temporary program directory: while it lives, the program's data and
// settings files are looked for in it, as if the executable stood there.
#include "foundation/datafile.h"

#include <QDir>
#include <QTemporaryDir>
#include <string>

namespace kelbrin::test {

class ProgramDir {
public:
    ProgramDir() : saved_(ExecutablePathOverride())
    {
        dir_.setAutoRemove(true);
        SetExecutablePathOverride(path("Tovane"));
    }
    // Inside `parent` instead of the temporary folder: a file system in
    // memory (/dev/shm) for a test that writes very many files, where every
    // write's fsync would otherwise dominate its time.
    explicit ProgramDir(const QString& parent)
        : saved_(ExecutablePathOverride()), dir_(parent + QStringLiteral("/kelbrin-XXXXXX"))
    {
        dir_.setAutoRemove(true);
        SetExecutablePathOverride(path("Tovane"));
    }
    ~ProgramDir() { SetExecutablePathOverride(saved_); }
    ProgramDir(const ProgramDir&) = delete;
    ProgramDir& operator=(const ProgramDir&) = delete;

    std::string root() const { return dir_.path().toStdString(); }
    std::string path(const std::string& name) const { return root() + "/" + name; }
    std::string data(const std::string& bareName) const { return path(bareName + ".dat"); }

private:
    std::string saved_;
    QTemporaryDir dir_;
};

// Writes bytes to a file, replacing it.
void WriteBytes(const std::string& path, const std::string& bytes);
// The bytes of a file ("" when missing).
std::string ReadBytes(const std::string& path);

} // namespace kelbrin::test
