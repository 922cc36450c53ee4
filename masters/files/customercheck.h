#pragma once
// The checks the customer editor runs on every customer when the user
// registers the master.
#include "masters/files/companycheck.h" // CompanyErrorKind: missing / invalid
#include "masters/files/masterfiles.h"

#include <QString>

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace kelbrin {

struct CustomerFieldError {
    int row = 0;    // 1-based position of the customer
    int column = 0; // a CustomerField (the editor's grid column)
    int kind = 0;   // ceMissing or ceInvalid
};

// Tests every customer from the first, field by field in the order the user
// is told about them: bank name, bank code, branch name, branch code,
// account type, account number, depositor name, amount, customer number,
// billing months, carried amount. Bank and branch names, amount, customer
// number, months and carried amount may be empty. Nothing is changed.
// The list is read where it is held: `count` customers; rowFields(i, f)
// puts the fields of customer i (1-based) into f, indexed by CustomerField
// (at least the fields up to the branch code; missing ones count as empty).
std::optional<CustomerFieldError> CheckCustomers(
    int count, const std::function<void(int row, std::vector<std::string_view>& fields)>& rowFields);

// The message for a failed field.
QString CustomerFieldMessage(int column, int kind);

} // namespace kelbrin
