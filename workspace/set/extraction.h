#pragma once
// Filling a request set from the company and customer masters for one group
// (or all customers) and a withdrawal date.
//
// Of the customers of the group the set takes those who are not stopped
// (停止), are billed in the withdrawal date's month (請求月) and are not
// marked 要確認; each row's 新規 column says 新規, 変更 or その他 from the
// customer's mark, and an amount carried over from an earlier failure (前月
// 繰越) is added to the row's amount and shown in its own column
// (masters/files/customerfacts.h).
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace kelbrin {

class TransferDataSet;

// A customer left out because he is marked 要確認: what the list of them shows.
struct CheckedCustomer {
    std::size_t record = 0; // 1-based position in Custom.dat
    std::string CustomNo, AccountName, Shubetsu, Account, Seikyuu, BankCode, ShitenCode, Bank, Shiten;
    char code = 0; // the result code of the mark
    int date = 0;  // the day of that result, YYYYMMDD (0: not known)
};

// What the extraction left out and what it set aside.
struct ExtractionReport {
    std::vector<CheckedCustomer> needsCheck; // 要確認, in master order
    std::size_t stopped = 0;                 // 停止
    std::size_t notThisMonth = 0;            // not billed in the withdrawal month
    std::size_t carried = 0;                 // rows with an amount carried over
    std::int64_t carriedAmount = 0;
    // Facts of the master that are damaged and were read as absent: one text
    // per value ("12件目（顧客番号 C100）: 請求月「13」が正しくありません"), the
    // first kMaxFactProblems of them, and how many there are.
    std::vector<QString> factProblems;
    std::size_t factProblemCount = 0;
};
inline constexpr std::size_t kMaxFactProblems = 20;

// Group choice: 0 for all customers, otherwise the customer field that holds
// the membership flag of the group (field 9 + n for group #n, 10..19).
// The month and day are the texts of the dialog's fields, already resolved to
// numbers. A master file that is missing, empty or cannot be opened gives no
// records. Throws EInOutError when a record of an opened master cannot be
// read; the set then holds what was filled so far, with its totals, its
// entered text and the assistant's row brought up to date first.
ExtractionReport ExtractTransferData(TransferDataSet& set, int groupTag, int month, int day);

} // namespace kelbrin
