#pragma once
// What a result file says beyond its rows, for the window and the printed
// list: whether the bank's totals agree with the rows they stand for, and
// whether the file holds the bank's results at all.
//
// The bank's six totals (count and amount of all rows, of the transferred
// ones and of the failed ones) are shown as the trailer has them; the rows
// are counted here the same six ways. A cut or damaged delivery shows as a
// difference. A group the bank has not answered (the company's own request
// file, ResultGroup::answered) is compared by its count and amount only: its
// transferred and failed totals are zeros by the layout.
#include "bank/core/resultreader.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace kelbrin {

// The rows of one group counted: all, transferred ("0") and failed.
struct ResultRowTotals {
    std::int64_t count = 0, amount = 0;
    std::int64_t doneCount = 0, doneAmount = 0;
    std::int64_t failCount = 0, failAmount = 0;
    // The first row (of the file, from 0) whose amount is no number; it
    // counts as 0 in the sums.
    std::optional<std::size_t> badAmountRow;
};
ResultRowTotals CountGroupRows(const ResultFile& file, std::size_t group);

// What differs between the group's trailer and its rows, one item each:
// "合計件数 3件（明細 2件）", "振替不可金額 2,000円（明細 0円）", "#2の金額が数字
// ではありません"; a total of the trailer that is no number says so. Empty
// when they agree, and for a group without a trailer.
QStringList TotalsDifferences(const ResultFile& file, std::size_t group);

// One line about the group's totals, empty when they agree:
// "銀行の合計と明細が一致しません: " and the differences, or, without a
// trailer, "銀行の合計がありません（トレーラレコードがありません）".
QString GroupTotalsText(const ResultFile& file, std::size_t group);

// Every group was answered by the bank.
bool ResultAnswered(const ResultFile& file);
// "振替結果が入っていません。銀行が処理する前の口座振替データです"
QString NoResultsText();
// "このファイルには2グループの振替結果があります"
QString GroupCountText(std::size_t groups);

// "エンドレコードがありません。ファイルが途中までしかない可能性があります"
QString NoEndRecordText();

// The notices of the window, one line each: how many groups a file of
// several holds; for each group not answered, NoResultsText; for each group
// whose totals do not agree, GroupTotalsText (with "グループ2: " before it
// when the file has several); NoEndRecordText when the file ends without
// its end record (a delivery cut after a trailer looks whole otherwise).
// Nothing for a file that could not be read as a transfer file, whose box
// says what is wrong.
QStringList ResultNotices(const ResultFile& file);

// A group's name in a file of several: "グループ2: 1234567890 ｶ)ﾃｽﾄ 4月27日".
QString ResultGroupCaption(const ResultFile& file, std::size_t group);

} // namespace kelbrin
