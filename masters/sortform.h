#pragma once
// The sort of the customer list: six orders, the group order by the groups
// the user ticks. It works on the open customer editor's list; registering
// there keeps the new order, cancelling there undoes it.
#include "controls/sizableform.h"
#include "masters/files/masterfiles.h"

#include <array>
#include <vector>

class QRadioButton;
class QGroupBox;

namespace kelbrin {

class TCheckBoxEx;
class TColorBitBtn;
class TCustomForm;
class TPanelEx;
class TStrColGrid;

// The orders of the dialog, top to bottom.
enum class CustomerOrder { CustomNo, AccountName, BankName, BankCode, Account, Group };

// Sorts the customer list (one customer per data row, columns as in the
// customer master) in the given order; for the group order, `groups` are the
// group numbers (1..10) ticked, in order, none meaning all ten. True when a
// row moved.
bool SortCustomers(TStrColGrid& grid, CustomerOrder order, const std::vector<int>& groups = {});

class TSortForm : public TSizableForm {
    Q_OBJECT
public:
    TSortForm(TCustomForm& editor, const GroupTable& groups, QWidget* parent = nullptr);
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

    TCustomForm& editor_;
};

} // namespace kelbrin
