#pragma once
// What the company and customer editors share about their input fields: the
// four bank fields with the bank code table, the long-vowel mark of the
// names, and an entry still being typed when the window is asked to close.
#include <initializer_list>

class QWidget;

namespace kelbrin {

class TBankCodeForm;
class TEditEx;

struct BankFields {
    TEditEx* Bank = nullptr;
    TEditEx* BankCode = nullptr;
    TEditEx* Shiten = nullptr;
    TEditEx* ShitenCode = nullptr;
};

// Shows the bank code dialog; on a confirmed choice the four fields take the
// chosen bank name, bank code, branch name and branch code, and true.
bool PickBankCode(TBankCodeForm* bankCodes, const BankFields& fields);

// Hands the four fields' texts to the bank code table, which keeps them when
// they form a complete, valid, new combination.
void LearnBankCode(TBankCodeForm* bankCodes, const BankFields& fields);

// Every half-width long-vowel mark "ｰ" in the fields becomes "-"; a field is
// set only when its text changes.
void LongVowelsToHyphens(std::initializer_list<TEditEx*> fields);

// The entry field of `window` that has the focus and was typed into since it
// got it has its data-change event now, as leaving it would. True when so.
bool CommitFocusedEntry(QWidget* window);

} // namespace kelbrin
