#pragma once
// The extraction dialog: the user picks all customers or one group and the
// withdrawal date; "抽出" fills the request set from the masters.
#include "controls/sizableform.h"
#include "workspace/set/extraction.h"

#include <array>

class QGroupBox;
class QRadioButton;

namespace kelbrin {

class TColorBitBtn;
class TSpinEdit;
class TStrColGridView;
class TransferDataSet;

class TSelectForm : public TSizableForm {
    Q_OBJECT
public:
    explicit TSelectForm(TransferDataSet& set, QWidget* parent = nullptr);
    ~TSelectForm() override;

    // RadioButton0 ("全て", tag 0) and RadioButton1..10 ("#1".."#10", tags 10..19).
    std::array<QRadioButton*, 11> RadioButtons{};
    TStrColGridView* GroupStrColGrid = nullptr;
    TSpinEdit* MonthSpinEdit = nullptr;
    TSpinEdit* DaySpinEdit = nullptr;
    TColorBitBtn* StartBitBtn = nullptr;
    TColorBitBtn* StopBitBtn = nullptr;

    // The tag of the first selected radio button (0 = all customers).
    int SelectedTag() const;
    void StartBitBtnClick();
    // Writes the day back to the settings (also done when the dialog is destroyed).
    void FormDestroy();
    // What the last extraction left out and set aside.
    const ExtractionReport& Report() const { return report_; }

private:
    void FormCreate();

    TransferDataSet& set_;
    ExtractionReport report_;
    QGroupBox* groupBox_ = nullptr;
    bool destroyed_ = false;
};

} // namespace kelbrin
