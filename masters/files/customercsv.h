#pragma once
// The customer master as a CSV file for spreadsheets, both ways. The file
// has a row of column titles and then one row per customer with the twenty
// fields of the customer master's earlier layout in order (the data number
// first, group membership as ten columns "1" or empty), and after them the
// customer's facts as they are stored (masters/files/customerfacts.h):
// "停止", "停止メモ", "請求月", "要確認ｺｰﾄﾞ", "要確認日", "前月繰越", "繰越日".
// The new-customer mark is not in the file: a customer taken from a file is
// registered new (新規) whatever he was.
//
// Reading checks every row with the rules of registration before anything
// is taken: a file with any error is refused whole, with the first errors
// listed by line and column.
#include "foundation/csv.h"
#include "foundation/errors.h"
#include "masters/files/masterfiles.h"
#include "masters/files/yucho.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kelbrin {

// The most customers the editor takes from one file, and in its list.
inline constexpr std::size_t kMaxCustomerRows = 1'000'000;
// How many errors the refusal of a file lists.
inline constexpr std::size_t kMaxCustomerCsvProblems = 20;

// The twenty column titles every file begins with, CP932: "ﾃﾞｰﾀ番号",
// "顧客番号", "預金者名", "預金種目", "口座番号", "ご請求額", "銀行名",
// "銀行ｺｰﾄﾞ", "支店名", "支店ｺｰﾄﾞ", "ｸﾞﾙｰﾌﾟ#1" … "ｸﾞﾙｰﾌﾟ#10".
const std::vector<std::string>& CustomerCsvTitles();
// The facts' columns, in the order the export writes them after the twenty.
inline constexpr std::array<int, 7> kCsvFactFields = {ufStop,      ufStopNote, ufMonths,   ufCheckCode,
                                                      ufCheckDate, ufCarry,    ufCarryDate};
// The titles the export writes: the twenty and the facts'.
const std::vector<std::string>& CustomerCsvExportTitles();

// The CSV text (CP932) of `count` customers: the titles, then rowFields(i, f)
// for i = 1 .. count, which puts the fields of customer i into f (as a
// record of Custom.dat holds them; missing ones are empty).
std::string CustomerCsvText(
    std::size_t count, const std::function<void(std::size_t row, std::vector<std::string_view>& fields)>& rowFields);

// A file that is no customer list (no titles), or holds too many customers.
class ECustomerCsvError : public Error {
public:
    using Error::Error;
};

// Optional columns after the twenty, in any order, each at most once: the
// facts' columns, and a Japan Post Bank account as the debit form gives it
// ("ゆうちょ記号", "ゆうちょ番号", both or neither). A row with either of
// those filled has its bank, branch, account type and account number made
// from them (those six fields must then be empty). The numbers stand for the
// Japan Post Bank columns in a problem. A row whose check digit disagrees is
// read as typed and listed (checkDigitRows): the editor asks once whether to
// take the file with them.
inline constexpr int kCsvYuchoKigou = 100;
inline constexpr int kCsvYuchoBangou = 101;
// How many such rows the question lists.
inline constexpr std::size_t kMaxCustomerCsvCheckDigitRows = 10;

// A row read from a 記号・番号 whose check digit disagrees: its line and the
// two as converted (ASCII digits).
struct CustomerCsvCheckDigitRow {
    std::size_t line = 0;
    std::string kigou, bangou;
};

// One error of a row: the CSV line the row starts on, the column (a
// CustomerField, a fact's among them, kCsvYuchoKigou, kCsvYuchoBangou, or -1
// for the row as a whole) and what is wrong.
struct CustomerCsvProblem {
    std::size_t line = 0;
    int column = -1;
    QString message;
};

// "3行目 預金者名: 半角大文字（英数字・カタカナ）で入力してください";
// for the row as a whole "3行目: " and the message.
QString CustomerCsvProblemText(const CustomerCsvProblem& problem);

struct CustomerCsvImport {
    // The customers read, in the record format of Custom.dat (empty when
    // there are problems), their data numbers counting from firstNumber,
    // each marked 新規.
    std::string records;
    std::size_t count = 0;
    std::vector<CustomerCsvProblem> problems; // the first kMaxCustomerCsvProblems
    std::size_t problemCount = 0;             // all of them
    // Without problems: the rows whose Japan Post Bank check digit disagrees
    // (the first kMaxCustomerCsvCheckDigitRows), and how many there are.
    std::vector<CustomerCsvCheckDigitRow> checkDigitRows;
    std::size_t checkDigitCount = 0;
};

// Reads a customer CSV file. Names (depositor, bank, branch) and the
// customer number are converted as the entry fields convert what is typed
// (full-width kana and letters into bank characters, the long-vowel mark into
// "-"); the data number column is ignored and numbered anew; rows with every
// field empty are skipped. Each row is then checked as registration checks
// it (the billing months and the carried amount included), and also for
// what the entry fields and marks allow: an account type of the list, the
// fields' lengths, group columns and "停止" "1" or empty, "要確認ｺｰﾄﾞ" "2",
// "3", "4" or empty, the days as dates, and as many columns as the titles.
// The Japan Post Bank columns are converted first, the branch names from
// yuchoBranch (none: every branch is missing).
// Throws ECsvError when the text cannot be read (encoding, quotes) and
// ECustomerCsvError when the first row is not the titles or there are more
// than maxRows customers.
CustomerCsvImport ReadCustomerCsv(std::string_view bytes, CsvEncoding encoding, std::size_t firstNumber = 1,
                                  std::size_t maxRows = kMaxCustomerRows, const YuchoBranchName& yuchoBranch = {});

// What refuses a file with problems: the heading ("CSVファイルに誤りが12件
// あるため、取り込みませんでした。"), and the lines of the listed problems,
// with "ほか%1件" after them when there are more than are listed.
QString CustomerCsvProblemsHeading(const CustomerCsvImport& import);
QStringList CustomerCsvProblemLines(const CustomerCsvImport& import);

// The question before a file with rows whose check digit disagrees is taken,
// one line each: how many, the listed rows ("5行目: 記号 10180 番号
// 12345671"), "ほか%1件" when there are more, and "このまま取り込みますか？"
// (No takes nothing). Empty when there are none.
QString CustomerCsvCheckDigitQuestion(const CustomerCsvImport& import);

} // namespace kelbrin
