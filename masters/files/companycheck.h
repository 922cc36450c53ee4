#pragma once
// The checks the company editor runs when the user registers the five slots,
// and the search for the slot that holds a request set's company data.
#include "masters/files/masterfiles.h"

#include <QString>

#include <optional>

namespace kelbrin {

// Columns of the company editor's grid: column c (1..10) holds field c - 1
// of the CompanyRecord; column 0 the slot label.
enum CompanyColumn : int {
    ccIraiCode = 1,
    ccBank = 2,
    ccShiten = 3,
    ccShubetsu = 4,
    ccAccount = 5,
    ccDefaultMark = 6,
    ccFileName = 7,
    ccIraiName = 8,
    ccBankCode = 9,
    ccShitenCode = 10,
};

enum CompanyErrorKind : int { ceMissing = 0, ceInvalid = 1 };

struct CompanyFieldError {
    int slot = 0;   // 1..5
    int column = 0; // a CompanyColumn
    int kind = 0;   // a CompanyErrorKind
};

// Tests every slot that is not empty, from #1 to #5, field by field in the
// order the user is told about them: requester code, requester name, bank
// name, bank code, branch name, branch code, account type, account number,
// floppy file name. The first failure is returned. On the way the long-vowel
// mark "ｰ" becomes "-" in the requester, bank and branch names of the slots
// tested (up to the failing field). Empty slots are skipped; bank and branch
// names may be empty. The floppy file name must be 6 to 8 printable ASCII
// characters without / \ . : * ? " < > |.
std::optional<CompanyFieldError> CheckCompanySlots(CompanyMaster& master);

// The message for a failed field (lines separated by CR).
QString CompanyFieldMessage(int column, int kind);

// The floppy file name a request set takes from a slot without one.
inline constexpr std::string_view kDefaultFloppyName = "FD";

// The first slot (1..5) whose requester, account and floppy file name equal
// the given record's exactly; a slot without a floppy file name matches "FD".
// The preferred mark is not compared. 0 when no slot matches.
int FindCompanySlot(const CompanyMaster& master, const CompanyRecord& current);

} // namespace kelbrin
