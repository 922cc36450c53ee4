#pragma once
// The one place for the bank's account-transfer file layout: fixed records of
// 120 single-byte characters, each followed by CR LF; a header ("1", data
// type "91", code kind "0"), one data record ("2") per customer, a trailer
// ("8") and an end record ("9"). The request file and the result reader take
// their fields from here.
//
// Positions in the comments are 1-based as the bank counts them; the
// constants below are 0-based offsets into a record.
#include "foundation/accounttypes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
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
// The account type of the header's and of a data record's field is one digit
// of the table in foundation/accounttypes.h: HeaderAccountTypeText and
// DataAccountTypeText give its name, HeaderAccountTypeCode and
// DataAccountTypeCode the code of a name.

// The result text of a result code (CP932): "1" 資金不足, "2" 預金取引無,
// "3" 預金者都合, "4" 振替依頼書無, "8" 依頼者都合, "9" その他; empty for "0"
// and for any other character.
const std::string& ResultCodeText(char code);
// The result text the window shows: ResultCodeText, and for a code outside
// the table "コード N" (N the character; "コードなし" for a space, "コード 0x1F"
// for a byte that is no character), so that the clerk can ask the bank what
// it means. Empty for "0".
const std::string& ResultShownText(char code);
// What to do about a failed debit, one line (CP932): "1" 再振替か翌月に請求,
// "2" 口座を確認し依頼書を取り直す, "3" お客様に確認, "4" 依頼書の登録を
// 銀行に確認, "8" and "9" 銀行に確認, any other code コードの意味を銀行に確認.
// Empty for "0".
const std::string& ResultNextStepText(char code);
// Only "0" (transferred) keeps a row's normal colour; every other code,
// a space included, is a failed debit and shows red.
inline bool IsTransferredCode(char code) { return code == '0'; }

// ---- Reading ------------------------------------------------------------------
// A result file is a stream of records of 120 bytes. Records hold no CR or
// LF, so whatever stands between two records (CR LF, CR, LF, several of
// them, or nothing at all) is a break and part of neither: the same records
// read the same in every framing, and framings may be mixed in one file. The
// byte 0x1A (Ctrl-Z) ends the file wherever it stands; a break before the
// first record is no break but an empty first record.
//
// A line (the bytes between two breaks) of at most 120 bytes is one record;
// a shorter one is `Short`, and the reader pads it with spaces (the line of a
// file that lost its trailing spaces). A longer line holds records back to
// back, 120 bytes each, so its length is a multiple of 120. One that is not
// holds records that are not of 120 bytes (a file saved again in another
// character code has lines of 134 to 168 bytes): its last piece is
// `Overlong`, or `Cut` when the file ends there.
struct ResultRecord {
    enum Fit { Whole, Short, Overlong, Cut };
    std::string_view bytes; // at most 120 bytes, none of them CR or LF
    Fit fit = Whole;
    std::size_t line = 1;       // the line it stands in, from 1 (CR LF ends one line)
    std::size_t lineLength = 0; // for Overlong and Cut: the bytes of that line so far
};

// Visits the records one by one, in order, without building a list; stops
// when the visitor returns false. The first record always exists (an empty
// file has one empty record); a further one exists when any byte but a break
// follows. Returns the offset just after the last record visited and the
// break after it.
template <typename Visit>
std::size_t ForEachResultRecord(std::string_view bytes, Visit&& visit);
std::vector<ResultRecord> SplitResultRecords(std::string_view bytes);

inline bool IsRecordBreak(char c) { return c == '\r' || c == '\n'; }

// A record from a line: its first 120 bytes, a shorter line padded with
// spaces.
std::string RecordFromLine(std::string_view line);

// ---- Template body ------------------------------------------------------------
template <typename Visit>
std::size_t ForEachResultRecord(std::string_view bytes, Visit&& visit)
{
    std::size_t end = bytes.find('\x1A');
    if (end == std::string_view::npos)
        end = bytes.size();
    const char* const b = bytes.data();
    // The next CR and the next LF at or after pos (end when there is none),
    // each searched again only once passed: one pass over the bytes.
    const auto nextOf = [b, end](char c, std::size_t from) {
        const void* at = from < end ? std::memchr(b + from, c, end - from) : nullptr;
        return at ? static_cast<std::size_t>(static_cast<const char*>(at) - b) : end;
    };
    std::size_t nextCr = nextOf('\r', 0);
    std::size_t nextLf = nextOf('\n', 0);
    std::size_t pos = 0;
    std::size_t lineStart = 0;
    std::size_t line = 1;
    bool continued = false; // the record goes on the line of the one before
    bool first = true;
    while (first || pos < end) {
        first = false;
        if (nextCr < pos)
            nextCr = nextOf('\r', pos);
        if (nextLf < pos)
            nextLf = nextOf('\n', pos);
        const std::size_t nextBreak = nextCr < nextLf ? nextCr : nextLf;
        const std::size_t limit = end - pos < kRecordLength ? end : pos + kRecordLength;
        const std::size_t recordEnd = nextBreak < limit ? nextBreak : limit;
        const bool atBreak = recordEnd < end && recordEnd == nextBreak;
        ResultRecord r;
        r.bytes = bytes.substr(pos, recordEnd - pos);
        r.line = line;
        if (r.bytes.size() == kRecordLength)
            r.fit = ResultRecord::Whole;
        else if (!continued)
            r.fit = ResultRecord::Short;
        else
            r.fit = atBreak ? ResultRecord::Overlong : ResultRecord::Cut;
        if (r.fit == ResultRecord::Overlong || r.fit == ResultRecord::Cut)
            r.lineLength = recordEnd - lineStart;
        std::size_t next = recordEnd;
        if (atBreak) {
            while (next < end && IsRecordBreak(b[next])) {
                // CR LF ends one line; any other CR or LF one each.
                if (b[next] == '\r' && next + 1 < end && b[next + 1] == '\n')
                    ++next;
                ++next;
                ++line;
            }
            lineStart = next;
            continued = false;
        } else {
            continued = true;
        }
        const bool go = visit(static_cast<const ResultRecord&>(r));
        pos = next;
        if (!go)
            break;
    }
    return pos;
}

} // namespace kelbrin
