#pragma once
// A file's bytes as the system keeps them, mapped read-only into memory: a
// large file is read without copying it.
#include <cstddef>
#include <string>
#include <string_view>

namespace kelbrin {

class MappedFile {
public:
    // Empty when the file does not exist. A file that is not a regular one
    // (a folder of its name) or cannot be read throws EInOutError as
    // ReadWholeFile does; a file that cannot be mapped is read whole.
    explicit MappedFile(const std::string& path);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Valid while the object lives.
    std::string_view bytes() const { return data_ ? std::string_view(data_, size_) : std::string_view(copy_); }

private:
    const char* data_ = nullptr;
    std::size_t size_ = 0;
    std::string copy_;
};

} // namespace kelbrin
