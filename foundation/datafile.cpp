#include "foundation/datafile.h"

#include "foundation/durablefile.h"
#include "foundation/errors.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <fcntl.h>
#include <memory>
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

constexpr size_t kReadChunk = 64 * 1024;

// Whether a NUL byte stands anywhere after the reader's buffered bytes: first
// in the rest of the buffer [from, from + count), then in the file beyond it.
// Only looks; keeps nothing of what it reads.
bool nulFollows(const RecordReader& reader, const char* from, size_t count);

// The reader has met the end of the file: it stays there.
bool finishAtTail(RecordReader& reader)
{
    reader.position = reader.bufferStart + reader.buffer.size();
    reader.buffer.clear();
    reader.bufferStart = reader.position;
    reader.atEof = true;
    return false;
}

std::string directoryOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

bool nulFollows(const RecordReader& reader, const char* from, size_t count)
{
    if (std::memchr(from, '\0', count))
        return true;
    if (reader.atEof)
        return false;
    std::string chunk(kReadChunk, '\0');
    off_t offset = off_t(reader.bufferStart + reader.buffer.size());
    for (;;) {
        const ssize_t n = readAt(reader.fd, chunk.data(), kReadChunk, offset);
        if (n < 0)
            throw EInOutError(reader.path + ": " + errnoText(errno));
        if (std::memchr(chunk.data(), '\0', size_t(n)))
            return true;
        if (size_t(n) < kReadChunk)
            return false;
        offset += n;
    }
}

// The path with every symbolic link at its end followed (relative links are
// taken from the link's directory); the path itself when it is no link. A
// link to a file that does not exist yet gives that file's path. Too many
// links in a row (a loop) is an error.
std::string resolveLinks(const std::string& path)
{
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        char buf[PATH_MAX];
        const ssize_t n = ::readlink(current.c_str(), buf, sizeof buf - 1);
        if (n <= 0)
            throw EInOutError(path + ": " + errnoText(errno));
        std::string link(buf, size_t(n));
        current = link.front() == '/' ? link : directoryOf(current) + link;
    }
    throw EInOutError(path + ": " + errnoText(ELOOP));
}

std::string& executableLink()
{
    static std::string link;
    return link;
}

// What the kernel appends to the link's text when the program file was
// deleted or replaced while the program runs.
constexpr std::string_view kDeletedSuffix = " (deleted)";

} // namespace

std::string ExecutablePath()
{
    if (!executableOverride().empty())
        return executableOverride();
    const std::string& link = executableLink().empty() ? std::string("/proc/self/exe") : executableLink();
    char buf[PATH_MAX];
    const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf - 1);
    if (n <= 0)
        return std::string("./Tovane");
    std::string path(buf, size_t(n));
    // A program file replaced while running still names its old path, with
    // the kernel's mark after it; data and settings stay beside that path.
    // A file really named so (still present) keeps its name.
    if (path.size() > kDeletedSuffix.size() && path.ends_with(kDeletedSuffix) && !FileExists(path))
        path.resize(path.size() - kDeletedSuffix.size());
    return path;
}

void SetExecutableLinkPath(const std::string& link) { executableLink() = link; }

std::string ExecutableDirectory() { return directoryOf(ExecutablePath()); }

void SetExecutablePathOverride(const std::string& path) { executableOverride() = path; }

std::string ExecutablePathOverride() { return executableOverride(); }

namespace {
std::string& dataDirectoryOverride()
{
    static std::string folder;
    return folder;
}
} // namespace

std::string DataDirectory()
{
    const std::string& folder = dataDirectoryOverride();
    return folder.empty() ? ExecutableDirectory() : folder;
}

void SetDataDirectory(const std::string& folder)
{
    dataDirectoryOverride() = folder.empty() || folder.back() == '/' ? folder : folder + '/';
}

std::string DataFilePath(std::string_view name)
{
    std::string path = DataDirectory();
    path.append(name);
    path.append(".dat");
    return path;
}

bool FileExists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

namespace {
unsigned readOnlyRun = 0; // the current read-only run, 0 when writable
unsigned lastReadOnlyRun = 0;
} // namespace

void SetDataFolderReadOnly(bool readOnly) { readOnlyRun = readOnly ? ++lastReadOnlyRun : 0; }

bool DataFolderReadOnly() { return readOnlyRun != 0; }

unsigned ReadOnlyRun() { return readOnlyRun; }

std::string EnsureDataFile(std::string_view name)
{
    std::string path = DataFilePath(name);
    if (DataFolderReadOnly() || FileExists(path))
        return path;
    // Without O_EXCL: a symbolic link whose file is not there yet gets that
    // file (the link stays); an existing file is never changed (no O_TRUNC).
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        throw EInOutError(std::string(name) + "が作成できません Code=-1");
    ::close(fd);
    return path;
}

bool DeleteDataFile(std::string_view name) { return ::unlink(DataFilePath(name).c_str()) == 0; }

int SplitFieldsInPlace(std::string_view record, int limit, std::string_view* out)
{
    const char* p = record.data();
    const char* const end = p + record.size();
    const char* field = p;
    int n = 0;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    while (end - p >= 16 && n < limit) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        auto mask =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf))));
        // An LF just after a CR at the start of the block ends nothing new.
        if (field == p + 1 && p[0] == '\n' && p[-1] == '\r')
            mask &= ~1u;
        while (mask && n < limit) {
            const char* at = p + __builtin_ctz(mask);
            mask &= mask - 1;
            out[n++] = std::string_view(field, std::size_t(at - field));
            field = at + 1;
            if (*at == '\r' && field < end && *field == '\n') {
                ++field;
                if (field - 1 - p < 16) // the LF is in this block
                    mask &= ~(1u << (field - 1 - p));
            }
        }
        p += 16;
    }
#endif
    for (p = std::max(p, field); p < end && n < limit; ++p) {
        if (*p != '\r' && *p != '\n')
            continue;
        out[n++] = std::string_view(field, std::size_t(p - field));
        if (*p == '\r' && p + 1 < end && p[1] == '\n')
            ++p;
        field = p + 1;
    }
    if (n < limit && field < end)
        out[n++] = std::string_view(field, std::size_t(end - field));
    return n;
}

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
    const char* const begin = record.data();
    while (start < len) {
        const size_t i = size_t(FindLineEnd(begin + start, begin + len) - begin);
        if (i == len)
            break;
        put(start, i);
        start = i + ((record[i] == '\r' && i + 1 < len && record[i + 1] == '\n') ? 2 : 1);
    }
    if (start < len)
        put(start, len);
    fields.resize(count);
}

bool IsWritableField(std::string_view field)
{
    // One pass over the bytes: every byte of a large file goes through here.
    for (const char c : field)
        if (c == '\r' || c == '\n' || c == '\0')
            return false;
    return true;
}

std::string UnwritableFieldText(std::size_t record, std::size_t field)
{
    std::string text;
    if (record > 0)
        text = std::to_string(record) + " 件目のレコードの ";
    return text + std::to_string(field) + " 番目の項目に改行文字または NUL 文字が含まれています";
}

void AppendRecord(std::string& out, const std::vector<std::string>& fields, std::size_t record)
{
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (!IsWritableField(fields[i]))
            throw EInOutError(UnwritableFieldText(record, i + 1));
    }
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
            // No NUL within the limit: a record that goes on beyond it, or
            // the unterminated tail of the file, which is no record at all.
            if (!nulFollows(reader, begin + window, available - window))
                return finishAtTail(reader);
            throw EInOutError(reader.path + ": レコードが長すぎます (" + std::to_string(reader.position) + ")");
        }
        if (reader.atEof)
            return finishAtTail(reader); // nothing, or a short unterminated tail
        // Keep the unread bytes and read on.
        std::string next(begin, available);
        next.resize(available + kReadChunk);
        const ssize_t n = readAt(reader.fd, next.data() + available, kReadChunk, off_t(reader.position + available));
        if (n < 0)
            throw EInOutError(reader.path + ": " + errnoText(errno));
        next.resize(available + size_t(n));
        if (size_t(n) < kReadChunk)
            reader.atEof = true;
        reader.buffer.swap(next);
        reader.bufferStart = reader.position;
    }
}

void ReadRecordTexts(RecordReader& reader, const std::function<void(std::string_view)>& f)
{
    if (reader.fd < 0)
        return;
    // Blocks of the file, each beginning with what the last one left of an
    // unfinished record.
    constexpr size_t kBlock = 1 << 20;
    const std::unique_ptr<char[]> block(new char[kBlock]);
    // Records buffered by ReadNextRecord come first.
    size_t carry = 0;
    const size_t offset = size_t(reader.position - reader.bufferStart);
    if (reader.buffer.size() > offset) {
        carry = std::min(reader.buffer.size() - offset, kBlock);
        std::memcpy(block.get(), reader.buffer.data() + offset, carry);
    }
    reader.buffer.clear();
    std::uint64_t at = reader.position; // the file offset of block[0]
    for (;;) {
        ssize_t n = 0;
        if (!reader.atEof) {
            n = readAt(reader.fd, block.get() + carry, kBlock - carry, off_t(at + carry));
            if (n < 0)
                throw EInOutError(reader.path + ": " + errnoText(errno));
            if (size_t(n) < kBlock - carry)
                reader.atEof = true;
        }
        const char* const begin = block.get();
        const char* const end = begin + carry + size_t(n);
        const char* p = begin;
        while (const void* nul = std::memchr(p, '\0', size_t(end - p))) {
            const size_t length = size_t(static_cast<const char*>(nul) - p);
            if (length > kMaxReaderRecord)
                throw EInOutError(reader.path + ": レコードが長すぎます (" + std::to_string(reader.position) + ")");
            f(std::string_view(p, length));
            p += length + 1;
            reader.position = at + std::uint64_t(p - begin);
        }
        const size_t left = size_t(end - p);
        if (reader.atEof)
            break; // nothing, or an unterminated tail: no record
        if (left > kMaxReaderRecord) {
            // A record that goes on beyond the limit, or the tail of the file.
            RecordReader rest = reader;
            rest.buffer.clear();
            rest.bufferStart = at + (end - begin);
            if (!nulFollows(rest, end, 0))
                break;
            throw EInOutError(reader.path + ": レコードが長すぎます (" + std::to_string(reader.position) + ")");
        }
        std::memmove(block.get(), p, left);
        at += std::uint64_t(p - begin);
        carry = left;
    }
    // At the end, as ReadNextRecord leaves it.
    struct stat st;
    reader.position = ::fstat(reader.fd, &st) == 0 ? std::uint64_t(st.st_size) : reader.position;
    reader.bufferStart = reader.position;
    reader.atEof = true;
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

void ReplaceFileWithRecords(const std::string& path, const std::function<std::string()>& build)
{
    std::string content;
    try {
        content = build();
    } catch (const EInOutError& e) {
        throw EInOutError(path + " に書き込めません: " + e.what());
    }
    ReplaceFileAtomically(path, content);
}

void ReplaceFileAtomically(const std::string& path, std::string_view content)
{
    ReplaceFileAtomically(path, {content});
}

void ReplaceFileAtomically(const std::string& path, std::initializer_list<std::string_view> parts)
{
    ReplaceFileStreamed(path, [&](int fd) {
        for (const std::string_view content : parts)
            if (!WriteAll(fd, content))
                throw EInOutError(path + ": " + errnoText(errno));
        return true;
    });
}

void ReplaceFileAtomicallyWith(const std::string& path,
                               const std::function<void(const std::function<void(std::string_view)>& write)>& make)
{
    ReplaceFileStreamed(path, [&](int fd) {
        make([&](std::string_view content) {
            if (!WriteAll(fd, content))
                throw EInOutError(path + ": " + errnoText(errno));
        });
        return true;
    });
}

bool ReplaceFileStreamed(const std::string& path, const std::function<bool(int fd)>& write)
{
    // A symbolic link stays a link: the file it points to is replaced.
    const std::string target = resolveLinks(path);
    struct stat st;
    const bool exists = ::stat(target.c_str(), &st) == 0;
    // A file without any write permission bit was made read-only on purpose;
    // the mode bits decide, not access(), which says yes to everything for root.
    if (exists && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0)
        throw EInOutError(path + ": 読み取り専用のファイルのため書き込めません");
    DurableWrite how;
    how.mode = exists ? st.st_mode & 07777 : NewFileMode();
    const DurableResult result = WriteFileDurably(target, how, write);
    if (result.failed == DurableStep::Write)
        return false; // stopped by write, which throws its own failures
    if (!result.done())
        throw EInOutError(path + ": " + errnoText(result.error));
    return true;
}

bool CreateFileWhole(const std::string& path, std::string_view content)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0)
        return false;
    DurableWrite how;
    how.mode = NewFileMode();
    how.onlyNew = true;
    const DurableResult result = WriteFileDurably(path, how, [content](int fd) { return WriteAll(fd, content); });
    if (result.failed == DurableStep::Rename && result.error == EEXIST)
        return false;
    if (!result.done())
        throw EInOutError(path + ": " + errnoText(result.error));
    return true;
}

} // namespace kelbrin
