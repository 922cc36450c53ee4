#pragma once
// Whether a grid's rows differ from a state they were compared with, kept up
// to date cheaply: editing one row costs the comparison of that row; rows
// that moved, went or came are compared again only as far as needed to find
// the first that differs. What a row is (which of its texts count, and how)
// is the key the owner gives; how many rows count (an editor leaves out its
// empty entry row) the owner says at every call.
//
// The state compared with is kept as each row key's length and 64-bit hash,
// not as a copy of the texts: a large list is taken in without copying it.
// A row whose key has the length and hash of the saved one counts as the
// same; two different keys of one length share a hash with a chance of about
// one in 2^64.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kelbrin {

class TStrColGrid;

class RowChanges {
public:
    // Appends the key of one row to `out`.
    using RowKey = std::function<void(const TStrColGrid& grid, int row, std::string& out)>;

    // Rows keyed by their texts joined by NUL, which no field holds.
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

    // Each text of the row followed by a NUL.
    static void AppendTexts(const TStrColGrid& grid, int row, std::string& out);

private:
    struct SavedRow {
        std::uint64_t hash = 0;
        std::size_t length = 0;
        bool operator==(const SavedRow& o) const { return hash == o.hash && length == o.length; }
    };
    SavedRow keyOf(const TStrColGrid& grid, int index) const;
    bool rowDiffers(const TStrColGrid& grid, int index) const;
    void setDiffers(std::size_t index, bool differs) const;

    RowKey key_;
    std::vector<SavedRow> saved_;
    const TStrColGrid* grid_ = nullptr; // the grid of the last call
    int count_ = 0;                     // the rows that counted at the last call
    bool countDiffers_ = false;
    // Rows before checked_ have their state in rowDiffers_; those after it
    // are compared when Differs needs them.
    mutable std::vector<bool> rowDiffers_;
    mutable std::size_t differing_ = 0;
    mutable std::size_t checked_ = 0;
    mutable std::string scratch_; // one row's key
};

} // namespace kelbrin
