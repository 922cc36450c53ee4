#pragma once
// What the program knows of each customer from month to month: the eight
// fields after the twenty of the earlier layout of Custom.dat (ufShinki to
// ufCarryDate). They stand in the customer's own record, so they go wherever
// the record goes (a sort, a delete, a registration, a cancel, the CSV file);
// the earlier version reads such a record by its first twenty fields and
// ignores the rest, and a record of the earlier layout is a customer of whom
// nothing is known.
//
//   新規区分  "1" 新規: registered new, the first debit is still to come;
//            "2" 変更: bank, branch, account type or account number changed;
//            "" neither. The request file's new-customer code says so.
//   要確認    result code "2" (預金取引無), "3" (預金者都合) or "4" (振替依頼書無)
//            with the withdrawal day of that result: the next debit would
//            fail too, so the extraction leaves the customer out until the
//            clerk clears the mark.
//   停止      "1": stopped by hand, with an optional note.
//   請求月    the months the customer is billed in ("1,4,7,10"), every month
//            when empty.
//   前月繰越  an amount that failed for lack of funds (資金不足), added to the
//            next regular debit, with the withdrawal day it failed on.
//
// A value not of its form is set aside (read as if the field were empty) and
// told: a damaged fact never keeps the master from being used. Dates are
// YYYYMMDD. No widgets.
#include "masters/files/masterfiles.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelbrin {

inline constexpr int kFactFieldCount = CustomerRecord::kFieldCount - kPlainCustomerFields;

// The stored values.
inline constexpr std::string_view kNewCode = "1";
inline constexpr std::string_view kChangedCode = "2";
inline constexpr std::string_view kStoppedMark = "1";
// The longest stop note the editor takes, in bytes.
inline constexpr int kStopNoteBytes = 40;
// The longest billing months text: all twelve.
inline constexpr int kMonthsBytes = 26;

enum class NewMark { None, New, Changed };

// The facts of one customer as the program uses them.
struct CustomerFacts {
    NewMark newMark = NewMark::None;
    char checkCode = 0; // '2', '3', '4'; 0: no check asked for
    int checkDate = 0;  // YYYYMMDD; 0 when not known
    bool stopped = false;
    std::uint16_t months = 0; // bit m - 1 for month m; 0: every month
    std::int32_t carry = 0;   // 0: nothing carried
    int carryDate = 0;        // YYYYMMDD; 0 when not known

    bool NeedsCheck() const { return checkCode != 0; }
    // Billed in month m (1..12).
    bool BilledIn(int month) const { return months == 0 || (months >> (month - 1) & 1u) != 0; }
};

// A value set aside: the fact's field and what is wrong with it.
struct FactProblem {
    int field = 0;   // a CustomerField, ufShinki .. ufCarryDate
    QString message; // "請求月「13」が正しくありません"
};

// The facts of a record from its fields ufShinki .. ufCarryDate (facts[0]
// is field 20; a record that ends earlier has those fields empty). Problems
// are added to `problems` when given.
CustomerFacts ReadCustomerFacts(const std::string_view* facts, std::vector<FactProblem>* problems = nullptr);
// The same from a whole record's fields (as many as it has).
CustomerFacts ReadCustomerFacts(const std::vector<std::string_view>& fields,
                                std::vector<FactProblem>* problems = nullptr);
// Whether all eight fields are empty (nothing to read).
bool NoFacts(const std::string_view* facts);

// ---- The values -------------------------------------------------------------------
// Billing months: month numbers 1 to 12 (one or two digits) separated by
// ","; the empty text is every month. Nothing for another text.
std::optional<std::uint16_t> ParseBillingMonths(std::string_view text);
// A carried amount: digits of at most 10 whose value is at most
// 2,147,483,647 (an amount a row can be paid with); 0 for the empty text.
// Nothing for another text.
std::optional<std::int32_t> ParseCarry(std::string_view text);
// A day YYYYMMDD of the calendar; nothing for another text (also "").
std::optional<int> ParseFactDate(std::string_view text);
// The result codes that ask for a check: "2", "3", "4".
bool AsksForCheck(std::string_view code);
// "2027/01/27"
QString FactDateText(int date);

// What the fact's field is called in messages and in the CSV file.
QString FactTitle(int field);
// What names a customer in a message about his facts: "12件目（顧客番号 C100）"
// or "12件目" for one without a number.
QString CustomerPlace(std::size_t record, std::string_view customNo);

// ---- The texts the windows show ---------------------------------------------------
// The request set's new-customer column: "新規", "変更", "その他" (CP932).
std::string NewMarkText(NewMark mark);
// The mark a text of that column stands for ("その他" and any other: None).
NewMark NewMarkOfText(std::string_view text);
// The new-customer code of the request file's data record: '1', '2', '0'.
char NewMarkCode(NewMark mark);
// The reason of a result code that asks for a check ("預金取引無" …), Unicode.
QString CheckReasonText(char code);
// "預金取引無（2027/01/27）"; the date left out when not known; empty for no mark.
QString CheckMarkText(const CustomerFacts& facts);

// ---- What changes them --------------------------------------------------------------
// The eight fields of a record as stored.
using FactFields = std::array<std::string, kFactFieldCount>;
FactFields FactFieldsOf(const std::vector<std::string>& recordFields);
void PutFactFields(std::vector<std::string>& recordFields, const FactFields& facts);
inline std::string& FactField(FactFields& f, int field) { return f[std::size_t(field - kPlainCustomerFields)]; }
inline const std::string& FactField(const FactFields& f, int field)
{
    return f[std::size_t(field - kPlainCustomerFields)];
}

// The fields whose change is a change of the account the bank debits: bank
// code, branch code, account type and account number (the names are not).
bool IsAccountField(int field);
// The customer's account changed: 変更, unless he is 新規 (still new).
// True when the mark changed.
bool MarkAccountChanged(std::string& shinki);

// What one result row does to its customer. The row's day is YYYYMMDD, its
// code the bank's result code, its amount the one debited.
//  - "0" (transferred): 新規 and 変更 end; an amount carried from a result
//    of an earlier day (or of a day not known) is cleared: this debit took it
//    (the next regular one, which had it added, or the re-debit of the
//    failure it came from).
//  - "1" (資金不足) with carryOver: the row's amount is carried, from its day.
//    It replaces what was carried before: the failed row held that amount
//    (the regular debit had it added, a re-debit was of it).
//  - "2", "3", "4": the customer is marked 要確認 with the code and the day,
//    unless he is marked from a later day already.
//  - any other code changes nothing.
// Values that are damaged are left as they are unless the rule sets them.
struct ResultEffect {
    bool newCleared = false;
    bool carryCleared = false;
    bool carried = false;
    bool checkMarked = false;
    bool Any() const { return newCleared || carryCleared || carried || checkMarked; }
};
ResultEffect ApplyResultRow(FactFields& facts, std::string_view day, std::string_view code, std::string_view amount,
                            bool carryOver);

// Whether a 資金不足 row of `day` can be carried for the customer: not when
// what he carries comes from a later day.
bool CanCarry(const FactFields& facts, std::string_view day);

} // namespace kelbrin
