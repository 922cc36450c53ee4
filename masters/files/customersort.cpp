/*
 * Maps each order of the customer list to the grid columns it sorts by and hands them to the grid,
 * whose answer is returned as it is.
 */
#include "masters/files/customersort.h"

#include "controls/gridmodel/strcolgrid.h"
#include "masters/files/masterfiles.h"

namespace kelbrin {

bool SortCustomers(TStrColGrid& grid, CustomerOrder order, const std::vector<int>& groups)
{
    switch (order) {
    case CustomerOrder::CustomNo:
        return grid.SortByColumn(ufCustomNo);
    case CustomerOrder::AccountName:
        return grid.SortByColumn(ufAccountName);
    case CustomerOrder::BankName:
        return grid.SortRows({ufBank, ufShiten});
    case CustomerOrder::BankCode:
        return grid.SortRows({ufBankCode, ufShitenCode});
    case CustomerOrder::Account:
        return grid.SortRows({ufShubetsu, ufAccount});
    case CustomerOrder::Group: {
        std::vector<int> columns;
        // Group n stands in column ufGroup1 + n - 1, and the order of `groups` becomes the order
        // of the sort columns. The numbers are not checked against 1..kGroupCount here.
        for (const int n : groups)
            columns.push_back(ufGroup1 + n - 1);
        if (columns.empty())
            for (int n = 1; n <= kGroupCount; ++n)
                columns.push_back(ufGroup1 + n - 1);
        return grid.SortRows(columns);
    }
    }
    return false;
}

} // namespace kelbrin
