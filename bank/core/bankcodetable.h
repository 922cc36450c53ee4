#pragma once
// The bank code table: the bank and branch combinations already used, kept
// in BankCode.dat beside the program and held for the whole run in a column
// grid of four columns (bank name, bank code, branch name, branch code) under
// one title row, without a title column. The rules here work on that grid and
// need no window; the bank code dialog binds them to its controls.
//
// Every text is CP932 bytes, as in the file.
#include <optional>
#include <string>
#include <string_view>

namespace kelbrin {

class TStrColGrid;

// One row of the table.
struct BankCodeEntry {
    std::string Bank;       // bank name, bank characters
    std::string BankCode;   // 4 digits
    std::string Shiten;     // branch name, bank characters
    std::string ShitenCode; // 3 digits

    friend bool operator==(const BankCodeEntry&, const BankCodeEntry&) = default;
};

// The bare name of the table's data file.
inline constexpr std::string_view kBankCodeFileName = "BankCode";

// The grid columns.
enum BankCodeColumn { bcBank = 0, bcBankCode = 1, bcShiten = 2, bcShitenCode = 3 };

// Four columns with their titles, one title row, one empty data row.
void SetUpBankCodeGrid(TStrColGrid& grid);

// The four cells of a data row (empty texts outside the grid).
BankCodeEntry BankCodeEntryAt(const TStrColGrid& grid, int row);

// The first data row with these codes whose names and codes are all there
// and valid; nothing when there is none. Exact comparison of the codes.
std::optional<BankCodeEntry> FindBankBranch(const TStrColGrid& grid, std::string_view bankCode,
                                            std::string_view shitenCode);

// All four values present, both names bank characters, both codes digits.
bool IsLearnableBankCode(const BankCodeEntry& entry);

// Learning: nothing unless the entry is learnable and no row holds the same
// four values (exact comparison). The only row, when empty, is filled;
// otherwise a row is appended and becomes the current row. True when the
// table changed.
bool LearnBankCode(TStrColGrid& grid, const BankCodeEntry& entry);

// Deleting a data row: with more than one row the row goes and the row now at
// its place (or the last row) becomes current; the only row is emptied
// instead. True when the table changed.
bool DeleteBankCodeRow(TStrColGrid& grid, int row);

// The sort of the dialog: by bank code then branch code, or by bank name then
// branch name; an empty cell sorts as "9"; stable; the grid's collation.
enum class BankCodeOrder { Code, Name };
void SortBankCodes(TStrColGrid& grid, BankCodeOrder order);

// The search of the dialog. Typed digits match a row whose bank code followed
// by its branch code begins with them; any other text matches a row whose
// bank name followed by its branch name begins with it, compared with the
// grid's collation (letter case ignored). The search visits the data rows
// from `from` on, downwards (step +1) or upwards (step -1), and returns the
// first row that matches, or -1 (also for an empty text).
int FindBankCode(const TStrColGrid& grid, std::string_view typed, int from, int step = 1);
// Whether one row matches the typed text, as FindBankCode decides.
bool BankCodeRowMatches(const TStrColGrid& grid, int row, std::string_view typed);

// The table as the program holds it from start to end: read once, written
// once at the end when it changed.
class BankCodeTable {
public:
    explicit BankCodeTable(TStrColGrid& grid) : grid_(grid) { }

    enum class State {
        NotLoaded,  // Load has not run
        Loaded,     // read from the file (a missing file was created empty)
        NotCreated, // there was no file and it could not be created
        Unreadable, // the file is there but could not be read: never written
    };

    // Makes sure BankCode.dat exists and loads it into the grid. A file that
    // cannot be created leaves the creation message in CreateError(); one
    // that exists but cannot be read leaves the table empty and read-only
    // for this run (the learning goes on in memory). Never throws.
    void Load();
    State state() const { return state_; }
    const std::string& CreateError() const { return createError_; }
    // Whether the end of the run writes the table back.
    bool Writable() const { return state_ != State::Unreadable; }

    // The table changed since it was read (learned, deleted, sorted).
    bool Changed() const { return changed_; }
    void SetChanged() { changed_ = true; }

    bool Learn(const BankCodeEntry& entry);
    bool DeleteRow(int row);
    void Sort(BankCodeOrder order);

    // Writes the table when it changed and may be written; true when it
    // wrote. A failure is an EInOutError whose message starts with
    // "銀行ｺｰﾄﾞデータを保存できません", then a CR and the reason; the old
    // file then stays as it was and the table stays changed.
    bool Save();

private:
    TStrColGrid& grid_;
    State state_ = State::NotLoaded;
    std::string createError_;
    bool changed_ = false;
};

// The first part of the message of a failed write at the end.
inline constexpr std::string_view kBankCodeSaveError = "銀行ｺｰﾄﾞデータを保存できません";

} // namespace kelbrin
