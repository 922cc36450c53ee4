#pragma once
// The twelve save slots of the request set. The index Save.dat names and
// dates the slots (one record per slot: name, save time, withdrawal date,
// "INUSE" mark); a used slot n also has HeaderNN.dat (one record: the company
// account row with the requester, the date and the totals) and DetailNN.dat
// (one record per detail row, data number first).
//
// Every operation leaves the files as a whole behind: a save writes the
// detail file, then the header file, then the index, each replaced
// atomically, and puts the old slot files back when a later step fails; a
// delete writes the index before it removes the slot's files; an open reads
// both files before the set changes. A failure is an ESlotError that names
// the step, and the windows show their own message for it.
#include "controls/gridmodel/strcolgrid.h"
#include "foundation/errors.h"

#include <QDateTime>
#include <QString>
#include <string>
#include <string_view>

namespace kelbrin {

class TransferDataSet;

inline constexpr int kSlotCount = 12;
inline constexpr std::string_view kSlotIndexName = "Save";

// Columns of the slot list; row n (1..12) is slot #n.
enum SlotColumn : int {
    scTitle = 0,   // "#1" .. "#12" (fixed column)
    scName = 1,    // the slot's name as typed
    scSavedAt = 2, // "yy/mm/dd hh:mm"
    scDate = 3,    // withdrawal date "mm/dd", a part not entered empty
    scInUse = 4,   // "INUSE" for a used slot (hidden)
    kSlotColumns = 5,
};

// The bare names of the slot's files ("Header02", "Detail02") and its row title ("#2").
std::string SlotHeaderName(int slot);
std::string SlotDetailName(int slot);
std::string SlotTitle(int slot);

// The mark of a used slot, and the test for it (letter case ignored).
inline constexpr std::string_view kInUseMark = "INUSE";
bool IsInUseMark(std::string_view text);

// The save time as stored: "yy/mm/dd hh:mm", always with "/" and ":".
std::string SaveTimeText(const QDateTime& t);

// The slot list of both dialogs: 5 columns, 13 rows, titles, row titles,
// whole-row selection, slot #1 current.
void SetUpSlotGrid(TStrColGrid& grid);

// Which step of a slot operation failed.
enum class SlotStep { IndexRead, IndexWrite, Header, Detail };

class ESlotError : public EInOutError {
public:
    ESlotError(SlotStep step, const std::string& detail) : EInOutError(detail), step_(step) { }
    SlotStep step() const { return step_; }

private:
    SlotStep step_;
};

// Reads Save.dat into rows 1..12, columns 1..4 of the list: record n gives
// slot n, missing records and fields are empty, records past the twelfth are
// ignored. A missing file gives twelve free slots. A file that exists but
// cannot be read is an ESlotError(IndexRead) and the list stays as it was.
void LoadSlotIndex(TStrColGrid& grid);
// The bytes of Save.dat for the list: twelve records of four fields.
std::string SlotIndexBytes(const TStrColGrid& grid);
// Replaces Save.dat with the list; ESlotError(IndexWrite), file unchanged, on failure.
void WriteSlotIndex(const TStrColGrid& grid);

// The two records of a slot as they would be written for the set: the header
// record (13 fields, with the requester, month, day and the totals grid's
// texts in fields 6 to 11) and the detail records (data number first).
std::string SlotHeaderBytes(const TransferDataSet& set, const std::string& month, const std::string& day);
std::string SlotDetailBytes(const TransferDataSet& set);

// Writes the set into slot n, whose list row already holds its new columns
// 2 to 4: the detail file, the header file, then the index from the list.
// On success the company account row of the set takes the requester, the
// month, the day and the totals in its columns 6 to 11. On failure an
// ESlotError names the step, the slot's files hold what they held before and
// the set is unchanged. The detail file is made as it is written, never
// held whole beside the set. The change flags are left to the caller.
void WriteSlot(TransferDataSet& set, const TStrColGrid& grid, int slot, const std::string& month,
               const std::string& day);

// The whole save without a window: row n of the list takes the time, the
// withdrawal date and "INUSE", then WriteSlot. On failure the row gets its
// old columns back and the ESlotError is passed on.
void SaveSetToSlot(TransferDataSet& set, TStrColGrid& grid, int slot, const QDateTime& now);

// Frees slot n: its row's columns 1 to 4 become empty, the index is written,
// then the slot's two files are deleted. When the index cannot be written the
// row gets its columns back, the files stay and ESlotError(IndexWrite) is thrown.
void DeleteSlot(TStrColGrid& grid, int slot);

// Replaces the set by the one kept in slot n. Both files are read first; when
// either cannot be read (or holds a record too long for the detail grid) an
// ESlotError(Header or Detail) is thrown and the set is unchanged. Then the
// set is emptied and filled: the company account row, requester, month and day
// (read as integers and kept within 1-12 and 1-31; empty when not a number),
// the detail rows; colours and totals are computed from the rows read (saved
// totals are not shown); the amount column of the first row becomes current
// and the assistant is told to show it. The set as opened is what later
// edits are measured against (MarkUnchanged); the status texts are left to
// the caller.
void OpenSlot(TransferDataSet& set, int slot);

} // namespace kelbrin
