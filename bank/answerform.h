#pragma once
// The result window ("口座振替処理結果"): what the bank did with each debit,
// read from its result file. Only its commands after the result change the
// program's data (the history, the customers' states, the main window's
// set). And the command that finds the file and shows the window.
//
// A file of several groups (requesters, or withdrawal days) shows one group
// at a time, chosen in "GroupComboBox"; its header, company account, bank
// totals and rows. What the file says beyond its rows (how many groups, no
// results from the bank yet, bank totals that do not agree with the rows) is
// the notice line under the totals. A file dropped onto the window is shown
// in its place.
//
// For the office's spreadsheet, the rows shown can be narrowed to the failed
// debits ("振替不可のみ"), copied (Ctrl+C on the selected rows, as
// tab-separated text) and written to a CSV file ("CSV出力(&O)…", every row
// of the file, or its failed ones). "印刷(&P)…" prints the result list.
//
// After the result: "再振替データ作成(&R)…" puts a request set of the failed
// rows into the main window for a second withdrawal (without those whose
// amount is carried over to the next regular debit), "履歴に記録(&H)" keeps
// the result in the history of results (History.dat) and applies it to the
// customers' states in Custom.dat (masters/files/customerfacts.h: 新規 and
// 変更 end with a transferred debit, 要確認, and for each 資金不足 row the
// offer to carry its amount over, bank/carryform.h), and a failed row
// whose customer failed at the previous recorded withdrawal too says so
// ("前回も振替不可") beside its result. Both take every group of the file.
#include "bank/core/resultreader.h"
#include "bank/core/resultstates.h"
#include "controls/gridmodel/strcolgrid.h"
#include "platform/busycursor.h"
#include "controls/sizableform.h"

#include <functional>
#include <QDate>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QComboBox;

namespace kelbrin {

class TransferDataSet;

class TCheckBoxEx;
class TColorBitBtn;
class TLabelEx;
class TStrColGridView;

class TAnswerForm : public TSizableForm {
    Q_OBJECT
public:
    explicit TAnswerForm(QWidget* parent = nullptr);
    ~TAnswerForm() override;

    // The result file, set before the window is shown; the show handler reads it.
    std::string FilePath;
    // The main window's request set, which "再振替データ作成" fills; none:
    // the command is not offered.
    void SetRedebitTarget(TransferDataSet* set);
    // The printing of the result list ("印刷(&P)…"), given by the window
    // that opens this one; none: the command is not offered.
    using PrintHandler =
        std::function<void(QWidget* parent, std::shared_ptr<const ResultFile> file, const QString& fileName)>;
    PrintHandler OnPrint;

    TLabelEx* IraiCodeData = nullptr;
    TLabelEx* IraiNameData = nullptr;
    TLabelEx* MonthData = nullptr;
    TLabelEx* DayData = nullptr;
    TColorBitBtn* CloseBitBtn = nullptr;
    TCheckBoxEx* FailedOnlyCheckBox = nullptr;
    TColorBitBtn* CsvBitBtn = nullptr;
    TColorBitBtn* RedebitBitBtn = nullptr;
    TColorBitBtn* HistoryBitBtn = nullptr;
    TColorBitBtn* PrintBitBtn = nullptr;
    TLabelEx* NoticeLabel = nullptr; // the notices, one a line
    TLabelEx* GroupLabel = nullptr;  // "グループ", with a file of several
    QComboBox* GroupComboBox = nullptr;
    TStrColGridView* HeaderStrColGrid = nullptr;
    TStrColGridView* TotalStrColGrid = nullptr;
    TStrColGridView* DataStrColGrid = nullptr;

    // The show handler: reads the file and fills the window, under the busy
    // cursor; a problem is reported after what was read before it is shown.
    void FormShow();
    // Shows another file in the window, as a file dropped onto it is.
    void OpenFile(const std::string& path);
    // The file shown, as read (none before the show handler ran).
    std::shared_ptr<const ResultFile> File() const { return file_; }
    // The notices shown (empty when there is nothing to say).
    QStringList Notices() const { return notices_; }

    TStrColGrid& HeaderGrid() { return header_; }
    TStrColGrid& DataGrid() { return data_; }
    TStrColGrid& TotalGrid() { return totals_; }
    // The table the detail grid shows: every row, or the chosen group's, or
    // the failed ones only of those.
    TStrColGrid& ShownGrid();
    // The rows of the shown table that hold a record (none when the file
    // had no data record, or no failed one under the filter).
    int ShownRecordCount() const;
    // The group shown (from 0).
    std::size_t ShownGroup() const { return group_; }
    // The record (row of the file, from 0) that a row of the shown table
    // holds; none for a row without one.
    std::optional<std::size_t> ShownRecord(int row) const;
    // The one-line tip over a row of the shown table: a failed row's result
    // and what to do about it ("資金不足: 再振替か翌月に請求"); empty for
    // any other.
    QString RowTip(int row) const;

    // Ctrl+C: the selected rows (of the shown table, in their order) go to
    // the clipboard as tab-separated text, without the column titles.
    void CopySelectedRows();
    // "振替不可のみ": shows the failed rows only, or all again; the current
    // row stays on the same record where it can.
    void FailedOnlyCheckBoxClick();
    // "CSV出力(&O)…": writes every row of the file (its failed ones under
    // "振替不可のみ") with the column titles to a file the user chooses; in
    // a file of several groups each row begins with its group, requester
    // code and withdrawal day.
    void CsvBitBtnClick();
    // The group chooser: shows group `group`.
    void GroupComboBoxChange(int group);
    // "印刷(&P)…": the print dialog of the result list.
    void PrintBitBtnClick();
    // "再振替データ作成(&R)…": the usual question when the main window's set
    // is not saved, the choice of all failed rows or the 資金不足 ones only,
    // then the new set in the main window, its month and day for the user.
    void RedebitBitBtnClick();
    // "履歴に記録(&H)": asks, then records the result into History.dat (or
    // tells that it is there already).
    void HistoryBitBtnClick();
    // The rows marked "前回も振替不可", as rows of the detail grid.
    const std::vector<int>& RepeatedFailureRows() const { return repeatedRows_; }

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // Shift with the row keys widens the selection of rows, Ctrl+A selects
    // them all, Ctrl+C (Ctrl+Insert) copies them.
    void DataStrColGridKeyDown(int& key, Qt::KeyboardModifiers shift);
    // Selects the rows from the selection's fixed end to `row`, which
    // becomes the current row.
    void ExtendSelectionTo(int row);
    std::vector<int> SelectedRecordRows();
    // Marks the failed rows whose customer failed at the previous recorded
    // withdrawal. What keeps the history from being read, for the user.
    QString MarkRepeatedFailures();
    // The result can be taken as a whole: read to its end, with rows, and
    // answered by the bank.
    bool WholeResult(const QString& what);
    // The withdrawal day of each group; none (after telling that `what`
    // cannot be done, when it is given) when a header holds no date.
    std::optional<std::vector<QDate>> GroupDays(const QString& what);
    // For each row of the file: its amount is carried over to the customer's
    // next regular debit (empty when that cannot be known).
    std::vector<bool> CarriedOverRows();
    // Custom.dat as it was before recording changed it.
    struct MasterWrite {
        std::string old;
        bool written = false;
        ResultStateCounts counts;
    };
    // Recording's part in the customer master: the plan, the offer of the
    // 資金不足 rows, the write. False when the recording stops (the user
    // cancelled, or the master cannot be written: told).
    bool RecordCustomerStates(const std::vector<HistoryRecord>& records, std::optional<BusyCursor>& busy,
                              MasterWrite& master);
    // Gives the master its old bytes back after the history could not be
    // written; what to add to the error when that fails too.
    QString PutMasterBack(MasterWrite& master);
    // Shows the chosen group's header, totals and rows (all, or the failed
    // ones), the current row on the same record where it can.
    void ShowRows();
    void ShowGroupHeader();
    void UpdateCommands();

    TStrColGrid header_;
    TStrColGrid data_; // every row of the file
    TStrColGrid totals_;
    TStrColGrid groupRows_;       // the rows of the group shown, in a file of several
    TStrColGrid failed_;          // the failed rows of the group shown
    std::vector<int> shownRows_;  // the rows of data_ that groupRows_ or failed_ holds, when shown
    std::vector<int> failedRows_; // the failed rows of data_, of the whole file
    int groupRowsOf_ = -1;        // the group groupRows_ was filled for (-1: none)
    int failedOf_ = -1;           // and failed_
    std::size_t group_ = 0;
    int recordCount_ = 0; // data records read
    bool shown_ = false;
    std::shared_ptr<const ResultFile> file_;
    TransferDataSet* redebitTarget_ = nullptr;
    std::vector<int> repeatedRows_;
    std::vector<bool> redebited_; // rows of the file put into a re-debit set from this window
    QStringList notices_;
};

// "結果(&A)…": asks for the disk, finds the result file on the floppy (or the
// folder standing for it) and shows it; tells the user when there is no
// medium or no file. The question's "いいえ" chooses any file instead (a
// bank's download), in a chooser that starts in the folder of the last
// file chosen.
// With a request set, the window offers to fill it for a second withdrawal;
// with a print handler, to print the list.
void RunAnswerCommand(QWidget* parent, TransferDataSet* redebitTarget = nullptr, TAnswerForm::PrintHandler print = {});
// The result window over a file named by the user (chosen, or dropped onto
// the main window).
void ShowResultFile(QWidget* parent, const std::string& path, TransferDataSet* redebitTarget = nullptr,
                    TAnswerForm::PrintHandler print = {});
// The question of the command: the floppy's (or the folder's) and the
// choice of a file.
QString AnswerPromptText(const std::string& folder);
// The one local file a drag brings, or nothing (several files, a folder,
// anything but local files).
std::optional<std::string> DroppedResultFile(const class QMimeData* mime);

} // namespace kelbrin
