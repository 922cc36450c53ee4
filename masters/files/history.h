#pragma once
// The history of results: History.dat beside the program keeps, for every
// result the user records, one record per customer row: the withdrawal day,
// the requester code, the customer number, the depositor name, the amount
// and the bank's result code, with the customer's bank, branch and account
// so that a customer without a number is found by them.
//
// The file is in the program's record format (each field followed by CR LF,
// each record closed by NUL, CP932 text): a first record "KELBRIN HISTORY"
// with the layout "1", then one record of nine fields per row, in the order
// recorded (see HistoryField). A file that breaks this is refused whole with
// the record that is wrong, and is never written over. No widgets.
#include "foundation/csv.h"
#include "foundation/errors.h"

#include <QDate>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kelbrin {

// History.dat beside the program.
inline constexpr std::string_view kHistoryFileName = "History";
std::string HistoryFilePath(); // DataFilePath("History")

// A history file that is damaged; the message names the file (when known),
// the record and what is wrong with it (UTF-8).
class EHistoryFileError : public Error {
public:
    using Error::Error;
};

// The fields of a history record, in their order in the file.
enum HistoryField : int {
    hfDate = 0,        // the withdrawal day, YYYYMMDD
    hfIraiCode = 1,    // requester code
    hfCustomNo = 2,    // customer number
    hfAccountName = 3, // depositor name
    hfAmount = 4,      // yen
    hfResult = 5,      // the bank's result code, one character ("0" transferred)
    hfBankCode = 6,
    hfShitenCode = 7,
    hfAccount = 8,
    kHistoryFields = 9,
};

struct HistoryRecord {
    std::string Date;
    std::string IraiCode;
    std::string CustomNo;
    std::string AccountName;
    std::string Amount;
    std::string Result;
    std::string BankCode;
    std::string ShitenCode;
    std::string Account;

    const std::string& Field(int i) const;
    std::string& Field(int i);
    // Every code but "0" is a failed debit.
    bool Failed() const { return Result != "0"; }
    QDate Day() const { return QDate::fromString(QString::fromLatin1(Date), QStringLiteral("yyyyMMdd")); }

    friend bool operator==(const HistoryRecord&, const HistoryRecord&) = default;
};

// A record as it stands in the bytes: views into them, valid while they live.
struct HistoryRecordView {
    std::string_view field[kHistoryFields];
    std::string_view bytes; // the whole record with its NUL
    HistoryRecord ToRecord() const;
    bool Failed() const { return field[hfResult] != "0"; }
};

// A customer number as the history compares it: one of digits without its
// leading zeros (the request file writes such a number right-aligned with
// zeros, and the result brings it back so), any other as it stands.
std::string_view CustomerNumberKey(std::string_view number);

// Who a customer is in the history: by the customer number (its key), or, for a
// customer without one, by bank code, branch code and account number (the
// record's own number then does not matter).
struct HistoryCustomer {
    std::string CustomNo;
    std::string BankCode, ShitenCode, Account;
    // A customer with nothing to find him by has no history.
    bool Empty() const { return CustomNo.empty() && (BankCode.empty() || ShitenCode.empty() || Account.empty()); }
    bool Matches(const HistoryRecordView& r) const;
};

// ---- Bytes ----------------------------------------------------------------------
// The first record, CP932 bytes.
std::string HistoryTitleRecord();
// One record in the file's format. The conversion from the bank's file makes
// sure no field holds CR, LF or NUL; one that does is an EInOutError.
void AppendHistoryRecord(std::string& out, const HistoryRecord& record);
// A whole file: the title record and the records.
std::string HistoryBytes(const std::vector<HistoryRecord>& records);

// Walks the records of a history file's bytes, checking each: the title
// record, then records of nine fields whose day is a date, whose result code
// is one visible character and whose amount is digits; the bytes end with a
// record's NUL. Empty bytes are an empty history. Throws EHistoryFileError
// ("3番目のレコード: 日付が正しくありません") for the first record that is wrong,
// before or after visiting the records in front of it.
void ForEachHistoryRecord(std::string_view bytes, const std::function<void(const HistoryRecordView&)>& visit);
std::vector<HistoryRecord> ParseHistory(std::string_view bytes);

// One customer's results, newest day first (of one day, the one recorded
// last first). The whole file is checked.
std::vector<HistoryRecord> CustomerHistory(std::string_view bytes, const HistoryCustomer& customer);

// ---- The file -------------------------------------------------------------------
// Every record of History.dat, in the file's order: none when it does not
// exist. EInOutError when it cannot be read, EHistoryFileError (naming the
// file) when it is damaged.
std::vector<HistoryRecord> LoadHistory();
std::vector<HistoryRecord> LoadCustomerHistory(const HistoryCustomer& customer);

// What recording a result did.
struct HistoryRecording {
    bool alreadyRecorded = false; // the same result was there: nothing written
    bool stopped = false;         // the caller stopped it before anything was written
    std::size_t added = 0;        // records added
};
// Records one result (its rows, of one or more requesters and days) into
// History.dat. A result is there already when every one of its records
// stands in the file among those of the same requester and day: then nothing
// is written. Otherwise the file is replaced whole with the records added.
// A file that cannot be read or is damaged is never written over (its error
// goes on); a write that fails is an EInOutError and the file stays as it
// was.
HistoryRecording RecordHistory(const std::vector<HistoryRecord>& result);
// The same, with `beforeWrite` run once the result is known to be new, just
// before the file is replaced (what else recording the result writes goes
// there). When it answers false nothing is written and the recording says
// so (stopped); an exception from it leaves the file as it was and goes on.
HistoryRecording RecordHistory(const std::vector<HistoryRecord>& result, const std::function<bool()>& beforeWrite);
// The same over given bytes: the new bytes, empty when already recorded.
HistoryRecording AddToHistory(std::string_view bytes, const std::vector<HistoryRecord>& result, std::string& out);

// ---- What the windows show --------------------------------------------------------
// "2027/01/05"
QString HistoryDateText(const std::string& date);
// The result text of a record: "振替済" for "0", else the bank's reason
// ("資金不足" …) or "振替不可" for a code without one. CP932 bytes.
std::string HistoryResultText(const HistoryRecord& record);

// For a result's rows: whether each customer's results at the last recorded
// day before `day` include a failure (the customer failed "the previous
// time"). One walk over the history.
std::vector<bool> FailedPreviously(std::string_view bytes, const std::vector<HistoryCustomer>& customers,
                                   const std::string& day);
// The same over History.dat (no one failed when there is none). EInOutError
// when it cannot be read, EHistoryFileError (naming it) when it is damaged.
std::vector<bool> FailedPreviouslyInHistory(const std::vector<HistoryCustomer>& customers, const std::string& day);

// The history as a CSV file: the titles "引落日", "依頼人ｺｰﾄﾞ", "顧客番号",
// "預金者名", "ご請求金額", "結果ｺｰﾄﾞ", "振替結果", "銀行ｺｰﾄﾞ", "支店ｺｰﾄﾞ",
// "口座番号", then one row per record in the order given.
std::string HistoryCsv(const std::vector<HistoryRecord>& records, CsvEncoding encoding);

} // namespace kelbrin
