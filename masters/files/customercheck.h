#pragma once
// The checks the customer editor runs on every customer when the user
// registers the master.
#include "masters/files/companycheck.h" // CompanyErrorKind: missing / invalid
#include "masters/files/masterfiles.h"

#include <QString>

#include <optional>
#include <vector>

namespace kelbrin {

struct CustomerFieldError {
    int row = 0;    // 1-based position of the customer
    int column = 0; // a CustomerField (the editor's grid column)
    int kind = 0;   // ceMissing or ceInvalid
};

// Tests every customer from the first, field by field in the order the user
// is told about them: bank name, bank code, branch name, branch code,
// account type, account number, depositor name, amount, customer number.
// Bank and branch names, amount and customer number may be empty. Nothing
// is changed.
std::optional<CustomerFieldError> CheckCustomers(const std::vector<CustomerRecord>& customers);

// The message for a failed field.
QString CustomerFieldMessage(int column, int kind);

} // namespace kelbrin
