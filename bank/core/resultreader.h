#pragma once
// Reading the bank's result file: finding it on the medium, and turning its
// records into what the result window shows. The trailer's counts and sums
// are kept as the bank wrote them (resultcheck.h compares them with the
// rows); nothing is written.
#include "bank/core/recordformat.h"

#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelbrin {

class TStrColGrid;

// ---- Finding the file ------------------------------------------------------------
enum class TransferFileSearch {
    Found,
    NoMedium, // no floppy, or the folder standing for it cannot be opened
    NoFile,   // no entry whose name begins with "FD"
};
struct TransferFileLocation {
    TransferFileSearch result = TransferFileSearch::NoMedium;
    std::string path; // when found: root, "/" and the entry's name
};
// The first entry of root, in the folder's own order, whose name begins with
// "FD" in either case (a floppy may show "fd000001"). Any kind of entry
// counts; a folder of that name fails only when it is read.
TransferFileLocation FindTransferFile(const std::optional<std::string>& root);

// The question before the search: put in the floppy, or, with a folder in
// its place, that the file is read from that folder (named on a second line).
QString ResultPromptText(const std::string& folder);
// "口座振替ファイルがありません"
QString NoTransferFileText();
// The no-medium text of the reader: the floppy's, or, with a folder in its
// place, one naming that folder.
QString NoResultMediumText(bool isFolder, const std::string& folder);

// ---- The file's content ----------------------------------------------------------
// Removes leading "0" characters; a text of zeros only becomes "0", the empty
// text stays empty.
std::string StripLeadingZeros(std::string_view text);

// The columns of the result window's detail grid.
enum ResultColumn : int {
    rcDataNo = 0, // "#1", "#2", …
    rcCustomNo = 1,
    rcAccountName = 2,
    rcShubetsu = 3, // account type text
    rcAccount = 4,
    rcSeikyuu = 5, // amount, as the record holds it
    rcResult = 6,  // result text
    rcBankCode = 7,
    rcShitenCode = 8,
    rcBank = 9,
    rcShiten = 10,
    kResultColumns = 11,
};

// The header as shown: field texts exactly as they stand in the record.
struct ResultHeader {
    std::string IraiCode, IraiName, Month, Day;
    std::string Bank, Shiten, Shubetsu /* text */, Account;
};

enum class ResultProblem {
    None,
    NotTransferFile, // the first record is no transfer header: nothing shown
    OtherEncoding,   // records that are not of 120 bytes, or a byte order mark:
                     // the file was saved again in another character code;
                     // nothing shown
    Damaged,         // a record of an unknown kind, one out of its place, or one
                     // cut short at the end of records back to back: the rows
                     // before it shown
    ReadError,       // the file could not be opened or read: what came before shown
};

// One requester's part of the file: a header, its data records and, unless
// the file ends before it, its trailer. A file may hold several, one after
// the other, before its end record.
struct ResultGroup {
    ResultHeader header;
    std::string headerRecord; // the header's 120 bytes (a short one padded)
    std::size_t firstRow = 0; // its data rows in the file: firstRow .. firstRow + rowCount - 1
    std::size_t rowCount = 0;
    // Count, amount, transferred count and amount, not transferred count and
    // amount; the counts without leading zeros. Empty unless a trailer was read.
    std::optional<std::array<std::string, 6>> totals;
    // False for the company's own request file opened as a result: rows,
    // every result code "0" and the trailer's transferred and not-transferred
    // counts and amounts all zeros. The bank has not answered it yet.
    bool answered = true;
};

struct ResultFile {
    std::vector<ResultGroup> groups; // in the file's order; none when no header was read
    // The file's bytes, and where each data record read starts in them: the
    // rows are made from the records when shown. A line shorter than a record
    // is kept padded with spaces in `padded` instead (its offset carries
    // kPaddedRecord).
    std::string bytes;
    std::string padded;
    std::vector<std::size_t> records;
    // The result code of each data row (the byte of its record), kept beside
    // the records: the window colours every failed row, and a file of many
    // rows is read once more for that if the codes stay in it.
    std::string codes;
    static constexpr std::size_t kPaddedRecord = std::size_t(1) << (sizeof(std::size_t) * 8 - 1);

    // The end record was read: the file did not end before it.
    bool endRead = false;
    ResultProblem problem = ResultProblem::None;
    int readErrno = 0;    // for ReadError: the system's error number
    std::string readPath; // and the file's path
    // For OtherEncoding: the line whose records are not of 120 bytes and its
    // length (0 and 0 for a byte order mark).
    std::size_t problemLine = 0;
    std::size_t problemLength = 0;

    bool HeaderRead() const { return !groups.empty(); }
    std::size_t GroupCount() const { return groups.size(); }
    // The group a data row belongs to.
    std::size_t GroupOf(std::size_t row) const;
    std::size_t RowCount() const { return records.size(); }
    // The 120 bytes of data row `row` (from 0).
    std::string_view Record(std::size_t row) const
    {
        const std::size_t at = records[row];
        return (at & kPaddedRecord) ? std::string_view(padded).substr(at & ~kPaddedRecord, kRecordLength)
                                    : std::string_view(bytes).substr(at, kRecordLength);
    }
    // A cell of data row `row` (from 0) as the window shows it: column 0 "#"
    // and the row's number in its group from 1, the fields as they stand, the
    // account type as its text and the result as ResultShownText (or
    // "結果なし" in a group the bank has not answered).
    std::string Cell(std::size_t row, int col) const;
    // The result code is other than "0": the row is shown red.
    bool Failed(std::size_t row) const { return !IsTransferredCode(codes[row]); }
    char Code(std::size_t row) const { return codes[row]; }
};

// "結果なし": the result column of a row the bank has not answered.
const std::string& NoResultText();

// Decodes a result file's bytes (records in any framing, recordformat.h):
// a header, then data records until a trailer (its totals); after a trailer
// either the header of a further group, or the end record, or the end of the
// file (anything else is not read, as nothing after a trailer ever was). An
// end record before a trailer ends the file too; a group without a trailer
// has no totals. A record of another kind, a header in a group, or a record
// cut short where records stand back to back is Damaged; records that are
// not of 120 bytes are OtherEncoding, and nothing of such a file is kept.
ResultFile DecodeResultFile(std::string bytes);
// Reads the file at path and decodes it. When the file cannot be opened or
// read, the records read completely before the failure are decoded and the
// problem is ReadError.
ResultFile ReadResultFile(const std::string& path);

// The text of the box shown for a problem (empty for None). A file that
// could not be read is told in Japanese (a folder in its place, no
// permission, an input/output error, not found; any other with the system's
// own text), its path on a second line.
QString ResultProblemText(const ResultFile& file);

// Fills the result window's tables: one row of the detail grid per data
// record of the whole file (at least one row, as the window has it), its
// columns 1-10 red for a failed row and the window colour otherwise; and
// for group `group` row 1 of the account grid (4 columns) and of the totals
// grid (6 columns, empty without a trailer). The grids keep their titles.
// The detail grid reads its rows from the file, which it keeps while it
// shows them: the first form copies the file, the second shares it.
void FillResultGrids(const ResultFile& file, TStrColGrid& header, TStrColGrid& data, TStrColGrid& totals);
void FillResultGrids(std::shared_ptr<const ResultFile> file, TStrColGrid& header, TStrColGrid& data,
                     TStrColGrid& totals, std::size_t group = 0);
// Only the account grid and the totals grid, for group `group` (empty when
// the file has no such group).
void FillResultGroupGrids(const ResultFile& file, std::size_t group, TStrColGrid& header, TStrColGrid& totals);

} // namespace kelbrin
