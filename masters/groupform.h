#pragma once
// The group editor: the names of the ten customer groups. Created once at
// start and kept until the end; its grid is the in-memory group table that
// the other windows read the names from. Shown modally; closing only hides it.
#include "controls/sizableform.h"
#include "masters/files/masterfiles.h"

#include <memory>
#include <string>

namespace kelbrin {

class TColorBitBtn;
class TLabelEx;
class TPanelEx;
class TStrColGridView;

class TGroupForm : public TSizableForm {
    Q_OBJECT
public:
    explicit TGroupForm(QWidget* parent = nullptr);
    ~TGroupForm() override;

    // The name of group #n (n = 1..10) as it stands in the grid, CP932 bytes.
    const std::string& GroupName(int n) const;
    GroupTable Groups() const;
    bool Modified() const { return modified_; }

    TStrColGridView* GroupStrColGrid = nullptr;
    TColorBitBtn* RegistBitBtn = nullptr;
    TColorBitBtn* CancelBitBtn = nullptr;
    TPanelEx* StatusPanel = nullptr;

    void GroupStrColGridCellChanged(int col, int row, const std::string& value);
    void GroupStrColGridKeyDown(QObject* sender, int& key, Qt::KeyboardModifiers shift);
    void RegistBitBtnClick();
    void CancelBitBtnClick();

protected:
    bool FormCloseQuery() override;
    void showEvent(QShowEvent* e) override;

private:
    void FormCreate();
    // Reads the names again from Group.dat; when it cannot be read, the
    // names as last read or registered come back.
    void LoadNames();
    // Writes the ten names; false (after telling the user) when the file cannot be written.
    bool SaveNames();
    // Modified: whether the names differ from what was read or registered.
    void RefreshModified();
    // A name typed into the editor and not yet left counts as a change.
    void CommitPendingEdit();

    class NameWatch;
    std::unique_ptr<NameWatch> nameWatch_;
    std::string path_;
    GroupTable registered_; // the names as last read or registered
    bool modified_ = false;
};

} // namespace kelbrin
