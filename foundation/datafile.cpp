#include "foundation/datafile.h"

#include "foundation/errors.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace kelbrin {
namespace {

std::string& executableOverride()
{
    static std::string path;
    return path;
}

std::string errnoText(int err) { return std::strerror(err); }

// Reads up to count bytes at offset; retries interrupted and short reads.
ssize_t readAt(int fd, char* buf, size_t count, off_t offset)
{
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::pread(fd, buf + done, count - done, offset + off_t(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        done += size_t(n);
    }
    return ssize_t(done);
}

bool writeAll(int fd, const char* data, size_t len)
{
    while (len > 0) {
        ssize_t n = ::write(fd, data, len);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        len -= size_t(n);
    }
    return true;
}

std::string directoryOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

} // namespace

std::string ExecutablePath()
{
    if (!executableOverride().empty())
        return executableOverride();
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return std::string("./Tovane");
    return std::string(buf, size_t(n));
}

std::string ExecutableDirectory() { return directoryOf(ExecutablePath()); }

void SetExecutablePathOverride(const std::string& path) { executableOverride() = path; }

std::string DataFilePath(std::string_view name)
{
    std::string path = ExecutableDirectory();
    path.append(name);
    path.append(".dat");
    return path;
}

bool FileExists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

std::string EnsureDataFile(std::string_view name)
{
    std::string path = DataFilePath(name);
    if (FileExists(path))
        return path;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST)
        throw EInOutError(std::string(name) + "が作成できません Code=-1");
    if (fd >= 0)
        ::close(fd);
    return path;
}

bool DeleteDataFile(std::string_view name) { return ::unlink(DataFilePath(name).c_str()) == 0; }

void SplitFields(std::string_view record, std::vector<std::string>& fields)
{
    size_t count = 0;
    size_t start = 0;
    const size_t len = record.size();
    auto put = [&](size_t from, size_t to) {
        if (count < fields.size())
            fields[count].assign(record.data() + from, to - from);
        else
            fields.emplace_back(record.data() + from, to - from);
        ++count;
    };
    size_t i = 0;
    while (i < len) {
        const char c = record[i];
        if (c == '\r' || c == '\n') {
            put(start, i);
            i += (c == '\r' && i + 1 < len && record[i + 1] == '\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < len)
        put(start, len);
    fields.resize(count);
}

void AppendRecord(std::string& out, const std::vector<std::string>& fields)
{
    for (const std::string& f : fields) {
        out.append(f);
        out.append("\r\n", 2);
    }
    out.push_back('\0');
}

bool OpenRecords(RecordReader& reader, std::string_view name)
{
    reader.position = 0;
    reader.buffer.clear();
    reader.bufferStart = 0;
    reader.atEof = false;
    reader.path = DataFilePath(name);
    reader.fd = -1;
    const int fd = ::open(reader.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 1) {
        ::close(fd);
        return false;
    }
    reader.fd = fd;
    return true;
}

bool ReadNextRecord(RecordReader& reader, std::vector<std::string>& fields)
{
    constexpr size_t kChunk = 64 * 1024;
    if (reader.fd < 0)
        return false;
    for (;;) {
        const size_t offset = size_t(reader.position - reader.bufferStart);
        const size_t available = reader.buffer.size() > offset ? reader.buffer.size() - offset : 0;
        const char* begin = reader.buffer.data() + offset;
        const size_t window = std::min(available, kMaxReaderRecord + 1);
        if (const void* nul = std::memchr(begin, '\0', window)) {
            const size_t length = size_t(static_cast<const char*>(nul) - begin);
            SplitFields(std::string_view(begin, length), fields);
            reader.position += length + 1;
            return true;
        }
        if (available > kMaxReaderRecord) {
            if (reader.atEof && !std::memchr(begin, '\0', available))
                return false; // an unterminated tail is no record
            throw EInOutError(reader.path + ": レコードが長すぎます (" + std::to_string(reader.position) + ")");
        }
        if (reader.atEof)
            return false; // nothing, or an unterminated tail: no record
        // Keep the unread bytes and read on.
        std::string next(begin, available);
        next.resize(available + kChunk);
        const ssize_t n = readAt(reader.fd, next.data() + available, kChunk,
                                 off_t(reader.position + available));
        if (n < 0)
            throw EInOutError(reader.path + ": " + errnoText(errno));
        next.resize(available + size_t(n));
        if (size_t(n) < kChunk)
            reader.atEof = true;
        reader.buffer.swap(next);
        reader.bufferStart = reader.position;
    }
}

void CloseRecords(RecordReader& reader)
{
    if (reader.fd >= 0)
        ::close(reader.fd);
    reader.fd = -1;
    reader.buffer.clear();
    reader.buffer.shrink_to_fit();
}

std::string ReadWholeFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw EInOutError(path + ": " + errnoText(errno));
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        throw EInOutError(path + ": " + errnoText(err));
    }
    std::string data;
    size_t size = st.st_size > 0 ? size_t(st.st_size) : 0;
    data.resize(size);
    ssize_t n = readAt(fd, data.data(), size, 0);
    if (n < 0) {
        const int err = errno;
        ::close(fd);
        throw EInOutError(path + ": " + errnoText(err));
    }
    data.resize(size_t(n));
    // A file that grew while we read it: take the rest too.
    char more[65536];
    for (;;) {
        const ssize_t m = readAt(fd, more, sizeof more, off_t(data.size()));
        if (m < 0) {
            const int err = errno;
            ::close(fd);
            throw EInOutError(path + ": " + errnoText(err));
        }
        if (m == 0)
            break;
        data.append(more, size_t(m));
    }
    ::close(fd);
    return data;
}

void ReplaceFileAtomically(const std::string& path, std::string_view content)
{
    const std::string dir = directoryOf(path);
    const std::string base = path.substr(dir.size());
    std::string tmpl = dir + "." + base + ".XXXXXX";
    const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0)
        throw EInOutError(path + ": " + errnoText(errno));
    auto fail = [&](int err) {
        ::close(fd);
        ::unlink(tmpl.c_str());
        throw EInOutError(path + ": " + errnoText(err));
    };
    struct stat st;
    mode_t mode;
    if (::stat(path.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0)
        fail(errno);
    if (!writeAll(fd, content.data(), content.size()))
        fail(errno);
    if (::fsync(fd) != 0)
        fail(errno);
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmpl.c_str());
        throw EInOutError(path + ": " + errnoText(err));
    }
    if (::rename(tmpl.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmpl.c_str());
        throw EInOutError(path + ": " + errnoText(err));
    }
    // Make the rename itself durable.
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

} // namespace kelbrin
