#pragma once
// The print dialog of the customer master ("請求先マスタの印刷"): the user
// picks all customers or one of the ten groups, and the preview button builds
// the customer list from the editor's list in its current order (unregistered
// changes and sorts included) and shows it in the preview window.
#include "controls/sizableform.h"
#include "masters/files/masterfiles.h"

#include <array>

class QRadioButton;

namespace kelbrin {

class TColorBitBtn;
class TLabelEx;
class TStrColGrid;

class TCustomPri : public TSizableForm {
    Q_OBJECT
public:
    TCustomPri(const TStrColGrid& customers, const GroupTable& groups, QWidget* parent = nullptr);
    ~TCustomPri() override;

    // "全て" (AllRadioButton) and "#1" .. "#10" (GroupRadioButton1 .. 10).
    QRadioButton* AllRadioButton = nullptr;
    std::array<QRadioButton*, kGroupCount> GroupRadioButton{};
    TColorBitBtn* PreviewBitBtn = nullptr;
    TColorBitBtn* StopBitBtn = nullptr;
    TLabelEx* StatusPanel = nullptr;

    // The chosen group: 0 for "全て", n for "#n".
    int SelectedGroup() const;

    // Builds the report for the chosen group and shows the preview (modal);
    // the dialog stays open.
    void PreviewBitBtnClick();

private:
    const TStrColGrid& customers_;
};

// Shows the print dialog modally, for the customer editor's print button.
void RunCustomerReport(QWidget* parent, const TStrColGrid& customers, const GroupTable& groups);

} // namespace kelbrin
