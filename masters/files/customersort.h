#pragma once
// The orders of the customer list: by customer number, depositor name, bank
// and branch names, bank and branch codes, account type and number, or by
// the groups the user ticks. Each is a stable sort of the list's data rows
// with the grid's collation; the fixed column of data numbers stays.
#include <vector>

namespace kelbrin {

class TStrColGrid;

// The orders of the sort dialog, top to bottom.
enum class CustomerOrder { CustomNo, AccountName, BankName, BankCode, Account, Group };

// Sorts the customer list (one customer per data row, columns as in the
// customer master) in the given order; for the group order, `groups` are the
// group numbers (1..10) ticked, in order, none meaning all ten. True when a
// row moved.
bool SortCustomers(TStrColGrid& grid, CustomerOrder order, const std::vector<int>& groups = {});

} // namespace kelbrin
