#pragma once
// The request file built from a request set, in the bank's record layout.
#include "bank/core/recordformat.h"
#include "workspace/set/outputcheck.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kelbrin {

class TransferDataSet;

// What follows each record: CR LF as the layout has it, or nothing, for the
// banks that ask for the records back to back ("改行なし").
enum class LineBreaks { CrLf, Omitted };

struct RequestFileContent {
    std::string bytes;       // header, data records, trailer, end record; each 120 bytes (+ CR LF)
    std::int64_t count = 0;  // data records written
    std::int64_t amount = 0; // their sum
    // The set cannot be written: the problem the field check found, for the
    // window to show. Then nothing was made (no bytes, no records).
    std::optional<OutputProblem> refused;
};

// The request file for a set: the header from the requester, the date and
// the company account; one data record per payable detail row in the grid's
// order; the trailer with the number and the sum of the records written; the
// end record. Runs the field check as it goes and, when it fails, makes
// nothing and gives the problem (refused), so no value is ever cut or
// shifted into its neighbour.
//
// Fields the result reader does not read are written as the bank's layout
// prescribes: fillers are spaces; the new-customer indicator is "1" for a row
// whose 新規 column reads "新規", "2" for "変更" and "0" otherwise; the
// result code of a request is "0"; the trailer's transferred and
// not-transferred counts and amounts are zeros; the end record is "9" and
// spaces. Numeric fields are right-aligned with zeros, text fields
// left-aligned with spaces. A customer number of digits is numeric; one
// holding anything else stands left-aligned as it is.
RequestFileContent BuildRequestFile(const TransferDataSet& set, LineBreaks breaks = LineBreaks::CrLf);

// The same file for a set that has passed the field check (CheckForOutput
// found no problem) and not changed since, made without checking again and
// handed to `write` in parts of a few thousand records as it is made, so
// that it is never held whole. Stops and returns false as soon as `write`
// does.
bool WriteCheckedRequestFile(const TransferDataSet& set, LineBreaks breaks,
                             const std::function<bool(std::string_view part)>& write);

} // namespace kelbrin
