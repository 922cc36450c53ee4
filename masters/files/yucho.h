#pragma once
// A Japan Post Bank account as the customer's debit form gives it, 記号 (five
// digits) and 番号, turned into what the bank file needs: bank code 9900, a
// branch code with its name from the bank code table, the account type and a
// seven-digit account number.
//
// 記号 "1xxxx" (通常貯金・総合口座): branch = 2nd and 3rd digit of 記号 and
// "8", 普通, account = 番号 without its last digit (which is always "1"),
// right-aligned with zeros to 7 digits. 番号 of 2 to 8 digits.
// 記号 "0xxxx" (振替口座): branch = 2nd and 3rd digit and "9", 当座,
// account = 番号 right-aligned with zeros to 7 digits. 番号 of 1 to 7 digits.
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kelbrin {

// The bank code of Japan Post Bank.
inline constexpr std::string_view kYuchoBankCode = "9900";

// The name of a branch of bank 9900 from the bank code table, or nothing
// when the table does not hold it. Names and codes are CP932 bytes.
using YuchoBranchName = std::function<std::optional<std::string>(std::string_view shitenCode)>;

// What the customer record takes: the bank and branch fields, the account
// type and the account number, CP932.
struct YuchoAccount {
    std::string Bank;       // "ﾕｳﾁﾖ"
    std::string BankCode;   // "9900"
    std::string Shiten;     // from the table
    std::string ShitenCode; // three digits
    std::string Shubetsu;   // "普通" or "当座"
    std::string Account;    // seven digits

    friend bool operator==(const YuchoAccount&, const YuchoAccount&) = default;
};

// Which of the two entries a refusal is about.
enum class YuchoField { Kigou, Bangou };

struct YuchoConversion {
    std::optional<YuchoAccount> account; // nothing when refused
    YuchoField field = YuchoField::Kigou;
    QString message; // why it was refused, for the user
};

// Converts 記号 and 番号 (ASCII digits; anything else is refused). Never
// throws for any input; a refusal fills nothing.
YuchoConversion ConvertYucho(std::string_view kigou, std::string_view bangou, const YuchoBranchName& branchName);

} // namespace kelbrin
