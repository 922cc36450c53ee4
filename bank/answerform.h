#pragma once
// The result window ("口座振替処理結果"): what the bank did with each debit,
// read from its result file. It only shows: nothing of the program's data
// changes and nothing of it survives its closing. And the command that finds
// the file and shows the window.
#include "bank/core/resultreader.h"
#include "controls/gridmodel/strcolgrid.h"
#include "controls/sizableform.h"

#include <string>

namespace kelbrin {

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

    TLabelEx* IraiCodeData = nullptr;
    TLabelEx* IraiNameData = nullptr;
    TLabelEx* MonthData = nullptr;
    TLabelEx* DayData = nullptr;
    TColorBitBtn* CloseBitBtn = nullptr;
    TStrColGridView* HeaderStrColGrid = nullptr;
    TStrColGridView* TotalStrColGrid = nullptr;
    TStrColGridView* DataStrColGrid = nullptr;

    // The show handler: reads the file and fills the window, under the busy
    // cursor; a problem is reported after what was read before it is shown.
    void FormShow();

    TStrColGrid& HeaderGrid() { return header_; }
    TStrColGrid& DataGrid() { return data_; }
    TStrColGrid& TotalGrid() { return totals_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    TStrColGrid header_;
    TStrColGrid data_;
    TStrColGrid totals_;
    bool shown_ = false;
};

// "結果(&A)…": asks for the disk, finds the result file on the floppy (or the
// folder standing for it) and shows it; tells the user when there is no
// medium or no file.
void RunAnswerCommand(QWidget* parent);

} // namespace kelbrin
