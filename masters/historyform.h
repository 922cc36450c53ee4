#pragma once
// A customer's past results ("振替履歴"), from the history of results
// (History.dat): newest first, with the day, the amount and the result,
// failed debits in red. The customer is found by his customer number, or,
// without one, by bank, branch and account. "履歴CSV出力(&O)…" writes his
// results, or the whole history, to a CSV file.
//
// Created for one customer; when the history cannot be read the user is
// told at creation and Loaded() is false: the window is not shown.
#include "controls/gridmodel/strcolgrid.h"
#include "controls/sizableform.h"
#include "masters/files/history.h"

#include <vector>

namespace kelbrin {

class TCheckBoxEx;
class TColorBitBtn;
class TLabelEx;
class TStrColGridView;

// The columns of the list.
enum HistoryColumn : int { hcolDate = 0, hcolAmount = 1, hcolResult = 2, hcolIraiCode = 3, kHistoryColumns = 4 };

class THistoryForm : public TSizableForm {
    Q_OBJECT
public:
    // name: the depositor name to show (CP932).
    THistoryForm(const HistoryCustomer& customer, const std::string& name, QWidget* parent = nullptr);
    ~THistoryForm() override;

    bool Loaded() const { return loaded_; }
    TStrColGrid& Grid() { return grid_; }
    const std::vector<HistoryRecord>& Records() const { return records_; }

    TLabelEx* CustomerLabel = nullptr;
    TStrColGridView* HistoryStrColGrid = nullptr;
    TLabelEx* StatusLabel = nullptr;
    TCheckBoxEx* AllCheckBox = nullptr;
    TColorBitBtn* CsvBitBtn = nullptr;
    TColorBitBtn* CloseBitBtn = nullptr;

    // "履歴CSV出力(&O)…": this customer's results, or with "全請求先" the whole
    // history, to a file the user chooses.
    void CsvBitBtnClick();

private:
    void Fill();

    HistoryCustomer customer_;
    TStrColGrid grid_;
    std::vector<HistoryRecord> records_;
    bool loaded_ = false;
};

// Opens the window for the customer (nothing when the history cannot be read:
// the user was told).
void ShowCustomerHistory(QWidget* parent, const HistoryCustomer& customer, const std::string& name);

} // namespace kelbrin
