#pragma once
// Whether the request set differs from what was last saved, opened or
// written to the bank's medium: the requester, the company account and the
// withdrawal date as a slot would store them (the header), and every detail
// row with its amount as leaving the cell stores it, without commas (the
// details). Editing one row costs the comparison of that row; rows that
// came or went cost one pass over the set.
#include "controls/gridmodel/rowchanges.h"

#include <string>

namespace kelbrin {

class TStrColGrid;
class TransferDataSet;

class SetChanges {
public:
    SetChanges();

    // The set as it stands becomes the state it is compared with.
    void Reset(const TransferDataSet& set);
    // Nothing to compare with (a new extraction, never saved): the set
    // counts as changed until the next Reset.
    void Forget();
    bool Known() const { return known_; }

    // The requester, the company account, the month or the day was set.
    bool HeaderDiffers(const TransferDataSet& set) const;
    // The cells of one detail row changed.
    void RowEdited(const TStrColGrid& details, int row);
    // Detail rows came, went or were replaced.
    void Rescan(const TStrColGrid& details);
    bool DetailsDiffer() const { return !known_ || rows_.Differs(); }

private:
    std::string headerKey(const TransferDataSet& set) const;

    bool known_ = false;
    std::string header_;
    RowChanges rows_;
};

} // namespace kelbrin
