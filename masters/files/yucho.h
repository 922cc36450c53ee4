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
// account = 番号 right-aligned with zeros to 7 digits. 番号 of 1 to 6 digits
// (the 振替口座's own check digit, printed between 記号 and 番号 on its
// forms, is not typed).
//
// The 4th digit of 記号 is a check digit over 記号 and 番号: take the 5
// digits of 記号 with the 4th as 0, then 番号 right-aligned with zeros to 8
// digits; weight these 13 digits 1, 3, 2, 1, 3, 2, … from the left, a
// doubled digit counting as the sum of its digits (nines cast out: 7 × 2 =
// 14 counts 5); the check digit is the last digit of the sum. 14030 /
// 12345671:
//   digits   1  4  0  0  0  1  2  3  4  5  6  7  1
//   weights  1  3  2  1  3  2  1  3  2  1  3  2  1
//   counts   1 12  0  0  0  2  2  9  8  5 18  5  1   sum 63: check digit 3
// A 記号・番号 whose check digit disagrees is still converted: most likely a
// digit was mistyped, and the caller asks whether to use it as typed. Any
// single digit typed wrong makes it disagree (each weight takes the ten
// digits to ten different last digits).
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
    std::string Shubetsu;   // "普通" or "当座" (foundation/accounttypes.h)
    std::string Account;    // seven digits

    friend bool operator==(const YuchoAccount&, const YuchoAccount&) = default;
};

// Which of the two entries a refusal is about.
enum class YuchoField { Kigou, Bangou };

struct YuchoConversion {
    std::optional<YuchoAccount> account; // nothing when refused
    YuchoField field = YuchoField::Kigou;
    QString message; // why it was refused, for the user
    // With an account: whether the 4th digit of 記号 is the check digit of
    // 記号 and 番号.
    bool checkDigitAgrees = true;
};

// Converts 記号 and 番号 (ASCII digits; anything else is refused). Never
// throws for any input; a refusal fills nothing.
YuchoConversion ConvertYucho(std::string_view kigou, std::string_view bangou, const YuchoBranchName& branchName);

// The check digit (0 to 9) of 記号 (five ASCII digits; its 4th plays no
// part) and 番号 (one to eight ASCII digits). Anything else gives -1.
int YuchoCheckDigit(std::string_view kigou, std::string_view bangou);

} // namespace kelbrin
