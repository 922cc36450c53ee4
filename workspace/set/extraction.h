#pragma once
// Filling a request set from the company and customer masters for one group
// (or all customers) and a withdrawal date.
#include <QString>

namespace kelbrin {

class TransferDataSet;

// Group choice: 0 for all customers, otherwise the customer field that holds
// the membership flag of the group (field 9 + n for group #n, 10..19).
// The month and day are the texts of the dialog's fields, already resolved to
// numbers. A master file that is missing, empty or cannot be opened gives no
// records. Throws EInOutError when a record of an opened master cannot be
// read; the set then holds what was filled so far, with its totals, its
// entered text and the assistant's row brought up to date first.
void ExtractTransferData(TransferDataSet& set, int groupTag, int month, int day);

} // namespace kelbrin
