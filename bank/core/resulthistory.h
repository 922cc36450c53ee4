#pragma once
// What a result file gives beyond its display: the rows for the history of
// results, the customers to look up there, and the request set of a second
// withdrawal (再振替) made from its failed rows. No widgets.
#include "bank/core/resultreader.h"
#include "masters/files/history.h"

#include <QDate>
#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace kelbrin {

class TransferDataSet;

// The day of the withdrawal a result stands for. The file holds only a month
// and a day; a result comes back after its withdrawal, so the year is the
// one in which that month and day last came on or before the day of
// recording (today included). A 29 February of a year without one is that
// year's 1 March, as the calendar takes it. None when the header holds no
// month and day of the calendar.
std::optional<QDate> ResultWithdrawalDay(const ResultHeader& header, const QDate& recordedOn);

// A field of a record as kept: the bank's padding spaces at the end left
// off, and a control byte (never part of a CP932 character) as a space.
std::string ResultFieldText(std::string_view field);

// The records of a result for the history: one per data row, each of the
// day of its own group (days[g] for group g) and of its group's requester.
// A row whose amount is no number cannot be kept: the text says which
// ("#3の金額が数字ではないため履歴に記録できません", with "グループ2の" before
// it in a file of several groups), and nothing is given.
struct ResultHistoryRows {
    std::vector<HistoryRecord> records;
    QString problem; // empty when all rows could be taken
};
ResultHistoryRows ResultHistoryRecords(const ResultFile& file, const std::vector<QDate>& days);

// Each data row's customer, to find him in the history.
std::vector<HistoryCustomer> ResultCustomers(const ResultFile& file);

// ---- 再振替 --------------------------------------------------------------------
enum class RedebitRows {
    Failed,            // every row whose result code is not "0"
    InsufficientFunds, // the rows with "1" (資金不足) only
};
struct RedebitCounts {
    int failed = 0;
    int insufficient = 0;
};
// Of the whole file, or of one group.
RedebitCounts CountRedebitRows(const ResultFile& file, std::optional<std::size_t> group = std::nullopt);

// Every group of the file is of the same requester and company account
// (requester code, bank, branch, account type and number): their rows can
// go into one request set.
bool GroupsShareRequester(const ResultFile& file);

// Empties the set and fills it as a new request: the requester and the
// company account from the header of the group (the first one when all are
// taken; the floppy file name from the company master's record of that
// requester code, when there is one), one detail row per chosen row of the
// group (of the whole file without one) with its customer number, name,
// account type, account, amount, bank and branch, the totals counted; the
// month and day empty for the user to set. The set counts as changed and not
// saved ("再振替データ"). Rows i with leaveOut[i] are not taken (those whose
// amount is carried over to the next regular debit). Each row's 新規 column
// says what the request's new-customer code said. Returns the number of rows
// taken. The masters are only read.
int BuildRedebitSet(const ResultFile& file, RedebitRows rows, TransferDataSet& set,
                    std::optional<std::size_t> group = std::nullopt, const std::vector<bool>& leaveOut = {});
// "再振替データ"
QString RedebitDataText();

} // namespace kelbrin
