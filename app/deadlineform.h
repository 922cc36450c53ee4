#pragma once
// The option "データ提出期限（引落日の何営業日前）": how many business days
// before the withdrawal date the bank wants the request file (1 to 20).
#include "controls/sizableform.h"

namespace kelbrin {

class TColorBitBtn;
class TSpinEdit;

class TDeadlineForm : public TSizableForm {
    Q_OBJECT
public:
    // Opens with the days now chosen.
    explicit TDeadlineForm(int days, QWidget* parent = nullptr);

    TSpinEdit* DaysSpinEdit = nullptr;
    TColorBitBtn* OKBitBtn = nullptr;
    TColorBitBtn* StopBitBtn = nullptr;

    // The days chosen; valid after the dialog closed with mrOk.
    int Days() const { return days_; }
    // Takes the days, held within 1 to 20 (mrOk); a field that holds no
    // number is refused with a message and the dialog stays open.
    void OKBitBtnClick();

private:
    int days_;
};

} // namespace kelbrin
