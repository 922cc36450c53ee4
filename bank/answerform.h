#pragma once
// The result window ("口座振替処理結果"): what the bank did with each debit,
// read from its result file. It only shows: nothing of the program's data
// changes and nothing of it survives its closing. And the command that finds
// the file and shows the window.
//
// For the office's spreadsheet, the rows shown can be narrowed to the failed
// debits ("振替不可のみ"), copied (Ctrl+C on the selected rows, as
// tab-separated text) and written to a CSV file ("CSV出力(&O)…").
//
// After the result: "再振替データ作成(&R)…" puts a request set of the failed
// rows into the main window for a second withdrawal, "履歴に記録(&H)" keeps
// the result in the history of results (History.dat), and a failed row
// whose customer failed at the previous recorded withdrawal too says so
// ("前回も振替不可") beside its result.
#include "bank/core/resultreader.h"
#include "controls/gridmodel/strcolgrid.h"
#include "controls/sizableform.h"

#include <memory>
#include <string>
#include <vector>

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

    TLabelEx* IraiCodeData = nullptr;
    TLabelEx* IraiNameData = nullptr;
    TLabelEx* MonthData = nullptr;
    TLabelEx* DayData = nullptr;
    TColorBitBtn* CloseBitBtn = nullptr;
    TCheckBoxEx* FailedOnlyCheckBox = nullptr;
    TColorBitBtn* CsvBitBtn = nullptr;
    TColorBitBtn* RedebitBitBtn = nullptr;
    TColorBitBtn* HistoryBitBtn = nullptr;
    TStrColGridView* HeaderStrColGrid = nullptr;
    TStrColGridView* TotalStrColGrid = nullptr;
    TStrColGridView* DataStrColGrid = nullptr;

    // The show handler: reads the file and fills the window, under the busy
    // cursor; a problem is reported after what was read before it is shown.
    void FormShow();

    TStrColGrid& HeaderGrid() { return header_; }
    TStrColGrid& DataGrid() { return data_; }
    TStrColGrid& TotalGrid() { return totals_; }
    // The table the detail grid shows: every row, or the failed ones only.
    TStrColGrid& ShownGrid();
    // The rows of the shown table that hold a record (none when the file
    // had no data record, or no failed one under the filter).
    int ShownRecordCount() const;

    // Ctrl+C: the selected rows (of the shown table, in their order) go to
    // the clipboard as tab-separated text, without the column titles.
    void CopySelectedRows();
    // "振替不可のみ": shows the failed rows only, or all again; the current
    // row stays on the same record where it can.
    void FailedOnlyCheckBoxClick();
    // "CSV出力(&O)…": writes the shown rows with the column titles to a
    // file the user chooses.
    void CsvBitBtnClick();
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
    // The result can be taken as a whole: read to its end, with rows.
    bool WholeResult(const QString& what);

    TStrColGrid header_;
    TStrColGrid data_;
    TStrColGrid totals_;
    TStrColGrid failed_;           // the failed rows of data_, made when first shown
    std::vector<int> failedRows_;  // their rows in data_
    bool failedFilled_ = false;
    int recordCount_ = 0;          // data records read
    bool shown_ = false;
    std::shared_ptr<const ResultFile> file_;
    TransferDataSet* redebitTarget_ = nullptr;
    std::vector<int> repeatedRows_;
};

// "結果(&A)…": asks for the disk, finds the result file on the floppy (or the
// folder standing for it) and shows it; tells the user when there is no
// medium or no file.
// With a request set, the window offers to fill it for a second withdrawal.
void RunAnswerCommand(QWidget* parent, TransferDataSet* redebitTarget = nullptr);

} // namespace kelbrin
