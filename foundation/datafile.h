#pragma once
// The data file store: named .dat files in the data folder (beside the running
// executable unless the program was told another folder at start), all in one
// record format (each field followed by CR LF, each record closed by NUL).
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelbrin {

// The running executable's full path, from /proc/self/exe. When the program
// file was replaced while running, the path it was started from.
std::string ExecutablePath();
// The executable's directory with its trailing '/'.
std::string ExecutableDirectory();
// Tests point the program at another place: the given path stands for the
// executable (e.g. "/tmp/x/Tovane"), so data and settings live in /tmp/x.
// An empty path returns to /proc/self/exe.
void SetExecutablePathOverride(const std::string& path);
// The path set by SetExecutablePathOverride (empty when none).
std::string ExecutablePathOverride();
// The symbolic link ExecutablePath reads when there is no override: tests
// give another link to see how its text is taken. Empty: /proc/self/exe.
void SetExecutableLinkPath(const std::string& link);

// The folder of the data files, the settings file and the lock, with its
// trailing '/': the executable's directory, unless SetDataDirectory named
// another one (a program installed by the package manager keeps its data in
// the user's or the office's folder, not beside itself).
std::string DataDirectory();
// "" returns to the executable's directory. A path without its trailing '/'
// gets one.
void SetDataDirectory(const std::string& folder);

// DataDirectory() + name + ".dat". Touches nothing on disk.
std::string DataFilePath(std::string_view name);

// Creates the file empty when it does not exist; never changes an existing
// file. Throws EInOutError "<name>が作成できません Code=-1" when it cannot.
// While the data folder is read-only, creates nothing and only gives the path.
std::string EnsureDataFile(std::string_view name);

// A run that may only read its data folder (another program writes to it):
// EnsureDataFile creates no file, and settings written are kept for this run
// only (foundation/settings). Each switch to read-only starts a new run with
// no settings of its own yet.
void SetDataFolderReadOnly(bool readOnly);
bool DataFolderReadOnly();
// 0 while the folder may be written; else the number of the read-only run.
unsigned ReadOnlyRun();

// Deletes the data file; whether that succeeded.
bool DeleteDataFile(std::string_view name);

// Splits a record's text into its fields at every CR LF, lone CR and lone LF.
// A line end after the last field adds no empty field; an empty text has no field.
// Reuses the vector's strings.
void SplitFields(std::string_view record, std::vector<std::string>& fields);

// The fields of a record's text as SplitFields splits them, in place: the
// first `limit` of them into out (which has room for them); returns how many
// there are up to `limit`. For readers of many records, which look at a few
// fields of each.
int SplitFieldsInPlace(std::string_view record, int limit, std::string_view* out);

// The first CR or LF in [p, end), or end: the end of a field of a record's
// text, looked for sixteen bytes at a time.
inline const char* FindLineEnd(const char* p, const char* end)
{
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const auto mask =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf))));
        if (mask)
            return p + __builtin_ctz(mask);
        p += 16;
    }
#endif
    while (p < end && *p != '\r' && *p != '\n')
        ++p;
    return p;
}

// Whether the record format can hold the field: a field never contains CR,
// LF or NUL (they would end the field or the record early on reading).
bool IsWritableField(std::string_view field);
// The reason given when field number `field` (from 1) of record `record`
// (from 1; 0 when not known) cannot be written.
std::string UnwritableFieldText(std::size_t record, std::size_t field);

// Appends one record (fields, each followed by CR LF, then NUL) to out. A
// field holding CR, LF or NUL is an EInOutError with UnwritableFieldText
// (record as given) and nothing is appended.
void AppendRecord(std::string& out, const std::vector<std::string>& fields, std::size_t record = 0);

// Largest record the sequential reader takes, in bytes before the NUL.
inline constexpr std::size_t kMaxReaderRecord = 1024;

// Sequential record reader.
struct RecordReader {
    int fd = -1;
    std::uint64_t position = 0; // file offset of the next record
    std::string buffer;         // bytes read ahead, starting at bufferStart
    std::uint64_t bufferStart = 0;
    bool atEof = false;
    std::string path;
};

// Opens DataFilePath(name); true only when the file exists and is not empty.
// Never throws.
bool OpenRecords(RecordReader& reader, std::string_view name);
// Reads the next NUL-terminated record into fields; false at the end (bytes
// after the last NUL are no record). Throws EInOutError when reading fails or a
// record is longer than kMaxReaderRecord bytes.
bool ReadNextRecord(RecordReader& reader, std::vector<std::string>& fields);
void CloseRecords(RecordReader& reader);
// Reads the rest of the file as ReadNextRecord would, record by record, but
// hands each record's text (valid during the call only) to f instead of
// splitting it: for a reader of many records that takes its fields in
// place. The same records, the same limit and the same errors; records
// handed over before an error stay handed over.
void ReadRecordTexts(RecordReader& reader, const std::function<void(std::string_view)>& f);

// Replaces the file at path whole: the content goes to a temporary file in the
// same directory, is flushed to disk and renamed over the old file, whose
// permissions are kept. A symbolic link is followed: the file it points to is
// replaced (the temporary file then lives beside that file) and the link stays.
// A file without any write permission bit is read-only and not replaced. On
// any failure the old file stays as it was and EInOutError is thrown.
void ReplaceFileAtomically(const std::string& path, std::string_view content);
// The same with the content in parts, written one after the other (a file
// grown at its end without joining the old bytes and the new ones first).
void ReplaceFileAtomically(const std::string& path, std::initializer_list<std::string_view> parts);
// The same for content made while it is written (a long report): write(fd)
// writes the new file's bytes to fd, a temporary file beside the old one,
// and answers false to stop. Stopped, or on any failure (an exception from
// write included, passed on), the temporary file goes and the old file stays
// as it was. True when the file was replaced.
bool ReplaceFileStreamed(const std::string& path, const std::function<bool(int fd)>& write);

// The same with the content made while it is written: `make` hands it out
// in parts to the writer it is given (which throws EInOutError when a part
// cannot be written). An exception from `make` leaves the old file as it was
// and is passed on; the file is replaced only when `make` returned.
void ReplaceFileAtomicallyWith(const std::string& path,
                               const std::function<void(const std::function<void(std::string_view)>& write)>& make);

// Builds a data file's content, then replaces the file with it as above. A
// field the record format cannot hold (the EInOutError of AppendRecord and
// the table writers) stops the write before anything is touched, reported as
// "<path> に書き込めません: " and the reason.
void ReplaceFileWithRecords(const std::string& path, const std::function<std::string()>& build);

// Puts content into a new file at path, whole: the bytes go to a temporary
// file beside it, which then takes the name only where no file (nor link) of
// that name is there. Returns false, changing nothing, when one is there
// (also one made meanwhile by another program). The new file has the
// permissions of a file the user creates. Throws EInOutError when the file
// cannot be written.
bool CreateFileWhole(const std::string& path, std::string_view content);

// Reads a whole file. Throws EInOutError when it cannot be opened or read.
std::string ReadWholeFile(const std::string& path);

bool FileExists(const std::string& path);

} // namespace kelbrin
