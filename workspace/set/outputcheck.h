#pragma once
// The check a request set passes before its request file is written: every
// value the bank needs is present. It looks for presence only; the character
// rules were applied when the masters were registered. The first gap found is
// the one the user is told about, so the checks run in a fixed order and stop
// at the first failure.

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace kelbrin {

class TransferDataSet;

// The checks, in the order they run.
enum OutputStep : int {
    osIraiCode = 1,       // requester code empty
    osIraiName = 2,       // requester name empty
    osMonth = 3,          // withdrawal month empty
    osDay = 4,            // withdrawal day empty
    osCompanyAccount = 5, // bank code, branch code, account type or account number of the company empty
    osNoDetails = 6,      // a single detail row, and it is blank
    osNothingPayable = 7, // no detail row has an amount above 0
    osDetailGap = 8,      // a detail row lacks depositor name, account type, account number, bank or branch code
    osDate = 9,           // the withdrawal date is no date of the calendar (2/30, 4/31, …; 2/29 passes)
    // Every value that goes into the request file must fit its field there,
    // or it would shift the fields after it. Values can come from save slots
    // or masters written by other programs, so the editors' checks are not
    // enough.
    osCompanyValue = 10, // a value of the requester or the company account does not fit its field
    osFileName = 11,     // the floppy file name cannot name the request file
    osDetailValue = 12,  // a value of a payable detail row does not fit its field
    osCount = 13,        // more payable rows than the trailer's count holds (999,999)
    osTotals = 14,       // the sum is too large for the trailer
};

struct OutputProblem {
    int step = 0;    // an OutputStep
    QString message; // the text of the error box
    // The detail row the window scrolls to the top, selects and then reports
    // (only for osDetailGap); -1 otherwise.
    int row = -1;
};

// The first problem of the set, or nothing when the set may be written.
// Changes nothing. Not checked: the bank and branch names of the company and
// of the customers, the floppy file name, the customer number, the amounts
// themselves (beyond one being payable) and the new-customer column. The
// detail gap check covers every data row, payable or not; the field checks
// that follow it cover what is written: the date, which must be one of the
// calendar (any year's: 2/29 passes), the requester and the company account,
// the floppy file name (with the company editor's own message), and each
// payable row.
std::optional<OutputProblem> CheckForOutput(const TransferDataSet& set);

// A payable detail row as the check passes it: its row number, its texts by
// column (valid during the call only) and its amount.
using PayableRowVisitor = std::function<void(int row, const std::vector<std::string_view>& texts, std::int32_t amount)>;

// The same check, handing each payable row whose values all fit their
// fields to `visit`, in order, as it goes, so that the request file is made
// in the one pass over the rows. The rows come before the verdict: when a
// problem is returned, the caller throws away what it made of them.
std::optional<OutputProblem> CheckForOutput(const TransferDataSet& set, const PayableRowVisitor& visit);

} // namespace kelbrin
