#pragma once
// Whether a grid's rows differ from a state they were compared with, kept up
// to date cheaply: editing one row costs the comparison of that row; rows
// that moved, went or came cost one pass over the saved ones. What a row is
// (which of its texts count, and how) is the key the owner gives; how many
// rows count (an editor leaves out its empty entry row) the owner says at
// every call.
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
    // Rows were reordered, removed or added.
    void Rescan(const TStrColGrid& grid, int count);
    bool Differs() const { return countDiffers_ || differing_ != 0; }

    // Each text of the row followed by a NUL.
    static void AppendTexts(const TStrColGrid& grid, int row, std::string& out);

private:
    bool rowDiffers(const TStrColGrid& grid, int index) const;
    void setDiffers(std::size_t index, bool differs);

    RowKey key_;
    std::string saved_;                // the rows' keys, one after another
    std::vector<std::size_t> offsets_; // where each row's key starts; one more at the end
    std::vector<bool> rowDiffers_;     // per saved row
    std::size_t differing_ = 0;
    bool countDiffers_ = false;
};

} // namespace kelbrin
