#pragma once
// What recording a result does to the customers of Custom.dat: each row is
// applied to its customers' facts (ApplyResultRow, masters/files/customerfacts.h):
// a transferred row ends 新規 and 変更 and clears an amount carried from an
// earlier day, codes 2, 3 and 4 mark the customer 要確認, and a 資金不足 row
// carries its amount over to the next regular debit when the user agrees.
//
// A row's customers are found as the history finds a customer's results: a
// customer with a number by that number (digits without leading zeros), one
// without by bank code, branch code and account number. When several
// customers share the number of a row, those of them whose bank, branch and
// account are the row's are taken, where there are such. Records no row
// changes are written back byte for byte. No widgets.
#include "masters/files/history.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kelbrin {

// A 資金不足 row that can be carried over.
struct CarryOffer {
    std::size_t row = 0;         // index into the rows recorded
    std::size_t customers = 0;   // how many customers of the master it is carried for
    std::int32_t carriedNow = 0; // what the first of them carries already (0: nothing)
};

struct ResultStatePlan {
    // (customer's record in the master from 0, row), by record, each
    // record's rows in their order.
    std::vector<std::pair<std::size_t, std::size_t>> matches;
    std::vector<CarryOffer> offers; // in row order
    std::size_t records = 0;        // customers in the master
    std::size_t unmatchedRows = 0;  // rows of no customer of the master
};

// The plan over the master's bytes. EInOutError for a record longer than
// the customer editor takes.
ResultStatePlan PlanResultStates(std::string_view master, const std::vector<HistoryRecord>& rows);

struct ResultStateCounts {
    std::size_t customers = 0;    // customers whose facts changed
    std::size_t newCleared = 0;   // 新規 or 変更 ended
    std::size_t checkMarked = 0;  // marked 要確認
    std::size_t carried = 0;      // an amount carried over
    std::size_t carryCleared = 0; // a carried amount taken by this result
    bool Any() const { return customers != 0; }
};

// The master with the plan applied, handed to `write` in parts of whole
// records; accepted[k] says whether offers[k] is carried. What it did is
// added to `counts`.
void WriteResultStates(std::string_view master, const ResultStatePlan& plan, const std::vector<HistoryRecord>& rows,
                       const std::vector<bool>& accepted, ResultStateCounts& counts,
                       const std::function<void(std::string_view part)>& write);
// The same into a string.
std::string ResultStatesBytes(std::string_view master, const ResultStatePlan& plan,
                              const std::vector<HistoryRecord>& rows, const std::vector<bool>& accepted,
                              ResultStateCounts& counts);

// For each row: whether a customer of it carries an amount from the row's
// day (the row's own failure, carried over to the next regular debit).
std::vector<bool> CarriedRows(std::string_view master, const std::vector<HistoryRecord>& rows);

} // namespace kelbrin
