#pragma once
// Whether a grid's rows differ from a state they were compared with, kept up
// to date cheaply: editing one row costs the comparison of that row; rows
// that moved, went or came are compared again only as far as needed to find
// the first that differs. A row is its record as the grid would write it
// (every column, each text followed by CR LF); the owner may give a key that
// treats some records as the same (the request set's amounts with and
// without commas). How many rows count (an editor leaves out its empty entry
// row) the owner says at every call.
//
// The state compared with costs no copy of the rows that are still as read
// from a file: such a row is remembered as the place of its record in the
// bytes the grid read (which the state then holds on to), and it is the same
// as long as the grid still reads it from there. Only rows the grid holds in
// texts of its own (typed, set, moved against their titles) are copied, as
// their records. So taking the state after a load, an open or a save costs
// one look at each row, and nothing is computed twice: comparing a row
// compares bytes.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kelbrin {

class TStrColGrid;

class RowChanges {
public:
    // The key of a row from its record (the record's bytes as RowRecord
    // gives them); `scratch` may hold the key returned. Two rows are the
    // same when their keys are.
    using RowKey = std::function<std::string_view(std::string_view record, std::string& scratch)>;

    // Rows are the same when their records are.
    RowChanges();
    explicit RowChanges(RowKey key);

    // The first `count` data rows become the state compared with.
    void Reset(const TStrColGrid& grid, int count);
    // Nothing saved: no rows, no differences.
    void Clear();
    // The cells of one row changed; `count` data rows count now.
    void RowEdited(const TStrColGrid& grid, int row, int count);
    // Rows were reordered, removed or added. The grid given is the one
    // compared when Differs is asked next: it must outlive that.
    void Rescan(const TStrColGrid& grid, int count);
    bool Differs() const;
    // True while the state compared with is the grid's as last reset, with
    // no edit or rescan since: resetting again would change nothing.
    bool Fresh() const { return fresh_; }

private:
    // Where a saved row's record lies: in the grid's bytes (`held_`) or in
    // `own_`, and how long it is.
    struct SavedRow {
        std::uint64_t offset : 43;
        std::uint64_t own : 1;
        std::uint64_t length : 20;
    };
    std::string_view savedRecord(const SavedRow& s) const;
    bool rowDiffers(const TStrColGrid& grid, int index) const;
    void setDiffers(std::size_t index, bool differs) const;

    RowKey key_;
    std::shared_ptr<const std::string> held_; // the grid's bytes the saved rows lie in
    std::string own_;                         // the records of the other saved rows
    std::vector<SavedRow> saved_;
    int columns_ = 0;                   // the grid's column count when saved
    const TStrColGrid* grid_ = nullptr; // the grid of the last call
    int count_ = 0;                     // the rows that counted at the last call
    bool countDiffers_ = false;
    bool fresh_ = false;
    // Rows before checked_ have their state in rowDiffers_; those after it
    // are compared when Differs needs them.
    mutable std::vector<bool> rowDiffers_;
    mutable std::size_t differing_ = 0;
    mutable std::size_t checked_ = 0;
    mutable std::string scratch_[4]; // records and keys of one comparison
};

} // namespace kelbrin
