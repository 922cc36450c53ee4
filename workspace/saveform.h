#pragma once
// The save dialog: keeps the request set in one of the twelve save slots,
// names slots and deletes them. The slot files and the index are written by
// the widget-free core in workspace/set/saveslots.h; this window sequences it.
#include "controls/sizableform.h"
#include "controls/gridmodel/strcolgrid.h"

#include <string>

namespace kelbrin {

class TColorBitBtn;
class TLabelEx;
class TPanelEx;
class TStrColGridView;
class TransferDataSet;

class TSaveForm : public TSizableForm {
    Q_OBJECT
public:
    explicit TSaveForm(TransferDataSet& set, QWidget* parent = nullptr);
    ~TSaveForm() override;

    TStrColGridView* SaveStrColGrid = nullptr;
    TColorBitBtn* SaveBitBtn = nullptr;
    TColorBitBtn* CancelBitBtn = nullptr;
    TColorBitBtn* DeleteBitBtn = nullptr;

    // True after the user edited a slot name, until the index is written or read again.
    bool SlotNamesChanged() const { return slotNamesChanged_; }
    // The selected slot (1..12).
    int SelectedSlot() const;

    void SaveBitBtnClick();
    void DeleteBitBtnClick();
    void CancelBitBtnClick();
    void SaveStrColGridSelectCell(int col, int row, bool& canSelect);
    void SaveStrColGridCellChanged(int col, int row, const std::string& value);
    void SaveStrColGridKeyDown(QObject* sender, int& key, Qt::KeyboardModifiers shift);

protected:
    bool FormCloseQuery() override;
    void showEvent(QShowEvent* e) override;

private:
    void FormCreate();
    // Reads Save.dat into the list; false when it exists and cannot be read
    // (the user is told when report is set): saving and deleting are then
    // refused, since writing the index would drop the slots the list could
    // not show.
    bool LoadIndex(bool report);
    // Writes the list to Save.dat; false (after telling the user) when it cannot.
    bool SaveIndex();
    // A name typed into the editor and not yet left counts as a change.
    void CommitPendingEdit();
    void FocusList();

    TransferDataSet& set_;
    TStrColGrid slots_;
    bool slotNamesChanged_ = false;
    bool indexReadable_ = true;
};

// The save command of the main window. Brings the totals up to date when
// details changed, shows TSaveForm modally and destroys it. True when the set
// was saved: its status then shows "保存データ", no change mark, and both change
// flags are cleared (so closing the program asks nothing). False changes
// nothing. The caller commits a pending amount edit first.
bool RunSaveCommand(QWidget* parent, TransferDataSet& set);

} // namespace kelbrin
