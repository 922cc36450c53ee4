#pragma once
// The bank code table as the master editors see it. The window that opens
// an editor hands it one (in the program: the bank code dialog); the editors
// know nothing else of the table.
#include <optional>
#include <string>
#include <string_view>

namespace kelbrin {

// A bank and one of its branches, as bytes: names in bank characters, codes
// in digits.
struct BankBranch {
    std::string Bank;
    std::string BankCode;
    std::string Shiten;
    std::string ShitenCode;
};

class BankCodeSource {
public:
    virtual ~BankCodeSource() = default;
    // Lets the user choose a bank and branch from the table; nothing when
    // the choice was cancelled.
    virtual std::optional<BankBranch> ChooseBankBranch() = 0;
    // A combination typed into an editor; the table keeps it when it is
    // complete, valid and not there yet.
    virtual void LearnBankBranch(const BankBranch& typed) = 0;
    // The first entry of the table with these codes, complete and valid;
    // nothing when the table holds none.
    virtual std::optional<BankBranch> FindBankBranch(std::string_view bankCode, std::string_view shitenCode) = 0;
};

} // namespace kelbrin
