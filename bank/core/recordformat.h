#pragma once
// The one place for the bank's account-transfer file layout: fixed records of
// 120 single-byte characters, each followed by CR LF; a header ("1", data
// type "91", code kind "0"), one data record ("2") per customer, a trailer
// ("8") and an end record ("9"). The request file and the result reader take
// their fields from here.
//
// Positions in the comments are 1-based as the bank counts them; the
// constants below are 0-based offsets into a record.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelbrin {

inline constexpr std::size_t kRecordLength = 120;
inline constexpr char kHeaderKind = '1';
inline constexpr char kDataKind = '2';
inline constexpr char kTrailerKind = '8';
inline constexpr char kEndKind = '9';

// A field of a record: 0-based offset and width.
struct RecordField {
    std::size_t offset;
    std::size_t width;
    std::string_view of(std::string_view record) const { return record.substr(offset, width); }
};

namespace hdr {
inline constexpr RecordField Kind{0, 1}, DataType{1, 2}, CodeKind{3, 1}, IraiCode{4, 10}, IraiName{14, 40},
    Month{54, 2}, Day{56, 2}, BankCode{58, 4}, Bank{62, 15}, ShitenCode{77, 3}, Shiten{80, 15}, Shubetsu{95, 1},
    Account{96, 7};
} // namespace hdr

namespace dat {
inline constexpr RecordField Kind{0, 1}, BankCode{1, 4}, Bank{5, 15}, ShitenCode{20, 3}, Shiten{23, 15},
    Shubetsu{42, 1}, Account{43, 7}, AccountName{50, 30}, Amount{80, 10}, Shinki{90, 1}, CustomNo{91, 20},
    Result{111, 1};
} // namespace dat

namespace trl {
inline constexpr RecordField Kind{0, 1}, Count{1, 6}, Amount{7, 12}, DoneCount{19, 6}, DoneAmount{25, 12},
    FailCount{37, 6}, FailAmount{43, 12};
} // namespace trl

// ---- Account types and result codes -----------------------------------------
// The account type text (CP932 bytes as the grids hold it) for a code, as the
// header shows it ("1" 普通, "2" 当座, "9" その他) or as a data record shows it
// (also "3" 納税準備, "4" 従業員預り). Empty for any other code.
const std::string& HeaderAccountTypeText(char code);
const std::string& DataAccountTypeText(char code);
// The code of an account type text; '\0' when the text has none in that
// column.
char HeaderAccountTypeCode(std::string_view text);
char DataAccountTypeCode(std::string_view text);

// The result text of a result code (CP932): "1" 資金不足, "2" 預金取引無,
// "3" 預金者都合, "4" 振替依頼書無, "8" 依頼者都合, "9" その他; empty for "0"
// and for any other character.
const std::string& ResultCodeText(char code);
// Only "0" (transferred) keeps a row's normal colour; every other code,
// a space included, is a failed debit and shows red.
inline bool IsTransferredCode(char code) { return code == '0'; }

// ---- Reading ------------------------------------------------------------------
// A result file comes in one of two forms.
// - Lines, the form the request file is written in: a line ends at CR, an LF
//   right after that CR is skipped, a lone LF is part of the line. Only the
//   first 120 bytes of a line are used.
// - Fixed, as banks' web services deliver it: no CR at all and a first record
//   that starts "1" "91". The records stand back to back, 120 bytes each, and
//   one LF after a record is skipped (the LF-only form and the form without
//   line breaks, or a mix of the two). Only the last record may be shorter.
// In both, the byte 0x1A (Ctrl-Z) ends the file wherever it stands, and what
// follows it does not count, a CR included.
enum class ResultFileForm { Lines, Fixed };
ResultFileForm ResultFileFormOf(std::string_view bytes);

// The records of a result file as the reader takes them, in the file's form:
// a line, or 120 bytes (fewer for the last). The first always exists (an
// empty file has one empty line); a further one exists when any byte follows
// the previous one's end. Each view points into bytes.
std::vector<std::string_view> SplitResultRecords(std::string_view bytes);
// Visits the records one by one, in order, without building a list; stops
// when the visitor returns false. Returns the offset just after the last
// record visited (its line end or LF included).
template <typename Visit>
std::size_t ForEachResultRecord(std::string_view bytes, Visit&& visit);
// The same for one form, whatever the bytes are.
template <typename Visit>
std::size_t ForEachResultLine(std::string_view bytes, Visit&& visit);
template <typename Visit>
std::size_t ForEachFixedRecord(std::string_view bytes, Visit&& visit);

// A record from a line: its first 120 bytes, a shorter line padded with
// spaces.
std::string RecordFromLine(std::string_view line);

// ---- Template body ------------------------------------------------------------
namespace detail {
// Visits the records of the bytes before the first Ctrl-Z; step(pos, end)
// gives where the record from pos ends and where the next one begins.
template <typename Step, typename Visit>
std::size_t forEachRecord(std::string_view bytes, Step&& step, Visit&& visit)
{
    std::size_t end = bytes.find('\x1A');
    if (end == std::string_view::npos)
        end = bytes.size();
    std::size_t pos = 0;
    bool first = true;
    while (first || pos < end) {
        first = false;
        const auto [recordEnd, next] = step(pos, end);
        const bool go = visit(bytes.substr(pos, recordEnd - pos));
        pos = next;
        if (!go)
            break;
    }
    return pos;
}
} // namespace detail

template <typename Visit>
std::size_t ForEachResultLine(std::string_view bytes, Visit&& visit)
{
    return detail::forEachRecord(
        bytes,
        [bytes](std::size_t pos, std::size_t end) {
            const std::size_t cr = bytes.substr(0, end).find('\r', pos);
            if (cr == std::string_view::npos)
                return std::pair{end, end};
            const std::size_t next = cr + 1 < end && bytes[cr + 1] == '\n' ? cr + 2 : cr + 1;
            return std::pair{cr, next};
        },
        visit);
}

template <typename Visit>
std::size_t ForEachFixedRecord(std::string_view bytes, Visit&& visit)
{
    return detail::forEachRecord(
        bytes,
        [bytes](std::size_t pos, std::size_t end) {
            const std::size_t recordEnd = end - pos < kRecordLength ? end : pos + kRecordLength;
            return std::pair{recordEnd, recordEnd < end && bytes[recordEnd] == '\n' ? recordEnd + 1 : recordEnd};
        },
        visit);
}

template <typename Visit>
std::size_t ForEachResultRecord(std::string_view bytes, Visit&& visit)
{
    return ResultFileFormOf(bytes) == ResultFileForm::Fixed ? ForEachFixedRecord(bytes, visit)
                                                            : ForEachResultLine(bytes, visit);
}

} // namespace kelbrin
