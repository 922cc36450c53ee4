#pragma once
// The sort dialog of the customer list: six orders, the group order by the
// groups the user ticks (the orders themselves: masters/files/customersort.h).
// It works on the list it is given, the open customer editor's; registering
// there keeps the new order, cancelling there undoes it.
#include "controls/sizableform.h"
#include "masters/files/customersort.h"
#include "masters/files/masterfiles.h"

#include <array>
#include <functional>

class QRadioButton;
class QGroupBox;

namespace kelbrin {

class TCheckBoxEx;
class TColorBitBtn;
class TPanelEx;
class TStrColGrid;

class TSortForm : public TSizableForm {
    Q_OBJECT
public:
    // list: the customer list sorted. sorted: called after each sort, with
    // whether a row moved, so that the list's owner shows it again.
    TSortForm(TStrColGrid& list, const GroupTable& groups, std::function<void(bool rowsMoved)> sorted,
              QWidget* parent = nullptr);
    ~TSortForm() override;

    QRadioButton* CustomRadioButton = nullptr;
    QRadioButton* AccountNameRadioButton = nullptr;
    QRadioButton* BankNameRadioButton = nullptr;
    QRadioButton* BankCodeRadioButton = nullptr;
    QRadioButton* ShubetsuRadioButton = nullptr;
    QRadioButton* GroupRadioButton = nullptr;
    QGroupBox* GroupGroupBox = nullptr;
    std::array<TCheckBoxEx*, kGroupCount> CheckBoxEx{}; // CheckBoxEx1 .. CheckBoxEx10
    TColorBitBtn* StartBitBtn = nullptr;
    TColorBitBtn* StopBitBtn = nullptr;
    TPanelEx* StatusPanel = nullptr;

    void StartBitBtnClick();
    void CheckBoxExClick();

private:
    CustomerOrder ChosenOrder() const;

    TStrColGrid& list_;
    std::function<void(bool)> sorted_;
};

} // namespace kelbrin
