#pragma once
// Comma-separated text (RFC 4180) as spreadsheets write and read it, in
// Shift-JIS (what Japanese spreadsheets write by default) or UTF-8. Fields
// are CP932 bytes in both directions, like every text in the models: the
// writer builds CP932 text and EncodeCsv turns it into the chosen encoding;
// the reader decodes the chosen encoding and hands out CP932 bytes.
#include "foundation/errors.h"

#include <QString>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kelbrin {

enum class CsvEncoding { ShiftJis, Utf8, Utf8WithBom };

// Appends one record: fields are CP932 bytes; a field is quoted (its quotes
// doubled) when it holds a quote, comma, CR or LF or begins or ends with a
// space. The record ends in CR LF.
void AppendCsvRecord(std::string& out, const std::vector<std::string_view>& fields);

// A whole CP932 CSV text in the chosen encoding (UTF-8 with BOM adds EF BB BF).
// Shift-JIS keeps the bytes as they are. For UTF-8 a byte that does not
// begin a CP932 character (text stored by other means) has no UTF-8 form:
// ECsvError naming its line, rather than a replacement character in the file.
std::string EncodeCsv(std::string_view cp932Text, CsvEncoding encoding);

// A CSV text that cannot be read: bytes that are not text in the chosen
// encoding, a character Shift-JIS cannot hold, or quotes out of place. The
// message names the line and says what to do; line() is 1-based.
class ECsvError : public Error {
public:
    ECsvError(std::size_t line, const QString& message);
    std::size_t line() const { return line_; }

private:
    std::size_t line_;
};

struct CsvRecord {
    std::size_t line = 0;            // the line the record starts on, from 1
    std::vector<std::string> fields; // CP932 bytes, quotes removed
};

// Reads a whole CSV text in the chosen encoding (on reading, both UTF-8
// choices mean the same: a BOM at the start is skipped when present).
// Quoted fields may hold quotes (doubled), commas and line breaks, which are
// kept as they stand in the file. Lines end in CR LF, LF or CR; the last
// line needs no line end. An empty line is a record of one empty field.
// Calls onRecord for each record in order (it may throw to stop). Throws
// ECsvError before any record is handed out when the text is not in the
// chosen encoding or holds a NUL byte; a quote out of place is reported
// when its record is reached.
void ReadCsv(std::string_view bytes, CsvEncoding encoding, const std::function<void(const CsvRecord&)>& onRecord);

// All records of the text at once.
std::vector<CsvRecord> ReadCsv(std::string_view bytes, CsvEncoding encoding);

} // namespace kelbrin
