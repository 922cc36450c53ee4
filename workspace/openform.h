#pragma once
// The open dialog: replaces the request set by one kept in a save slot. The
// slot files are read by the widget-free core in workspace/set/saveslots.h.
#include "controls/sizableform.h"
#include "controls/gridmodel/strcolgrid.h"

namespace kelbrin {

class TColorBitBtn;
class TPanelEx;
class TStrColGridView;
class TransferDataSet;

class TOpenForm : public TSizableForm {
    Q_OBJECT
public:
    explicit TOpenForm(TransferDataSet& set, QWidget* parent = nullptr);
    ~TOpenForm() override;

    TStrColGridView* OpenStrColGrid = nullptr;
    TColorBitBtn* OpenBitBtn = nullptr;
    TColorBitBtn* CancelBitBtn = nullptr;

    // The selected slot (1..12).
    int SelectedSlot() const;

    void OpenBitBtnClick();
    void CancelBitBtnClick();
    void OpenStrColGridKeyDown(QObject* sender, int& key, Qt::KeyboardModifiers shift);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void FormCreate();
    void FormShow();
    void FocusList();

    TransferDataSet& set_;
    TStrColGrid slots_;
};

// The open command of the main window. When the set is unsaved it first asks
// whether to go on; then shows TOpenForm modally and destroys it. True when a
// saved set was opened: the set holds it (colours and totals computed from its
// rows, the amount column current, the assistant told to show the current
// row), its status shows "保存データ" with no change mark and both change flags
// are cleared; detailGrid (the main window's detail grid, may be null) then
// gets the focus. False leaves the set as it was. The caller commits a pending
// amount edit first.
bool RunOpenCommand(QWidget* parent, TransferDataSet& set, QWidget* detailGrid = nullptr);

} // namespace kelbrin
