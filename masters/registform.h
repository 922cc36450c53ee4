#pragma once
// The company master editor: the five slots of Regist.dat, each with the
// requester code and name under which the company sends its requests, its
// own account, the floppy file name and the preferred mark.
//
// Edit mode (the registration command): the user edits, deletes and
// registers slots. Select mode (the change of the company account): nothing
// can be edited; the user picks the slot whose data the request set takes.
//
// The window is created for one use and destroyed after it. When Regist.dat
// exists but cannot be read, the user is told at creation and Loaded() is
// false: the caller does not show the window (registering five empty slots
// would erase the company's data).
#include "controls/sizableform.h"
#include "masters/editorskeleton.h"
#include "masters/files/masterfiles.h"

#include <string>

class QWidget;

namespace kelbrin {

class BankCodeSource;
class TCheckBoxEx;
class TColorBitBtn;
class TComboBoxEx;
class TEditEx;
class TLabelEx;
class TPanelEx;
class TStrColGridView;

class TRegistForm : public TSizableForm {
    Q_OBJECT
public:
    // bankCodes: the bank code dialog the "一覧" button shows and the editor
    // teaches new combinations to (none: the button does nothing).
    explicit TRegistForm(BankCodeSource* bankCodes, QWidget* parent = nullptr);
    ~TRegistForm() override;

    bool Loaded() const { return loaded_; }
    bool Modified() const { return modified_; }

    // Select mode: the first slot holding the given company data (a slot
    // without a floppy file name matches "FD") becomes current, slot #1 when
    // none does; editing is locked.
    void SetSelectMode(const CompanyRecord& current);
    // The company data as the input fields show them (the floppy file name
    // reads "FD" for a slot without one). What the request set takes on Select.
    CompanyRecord ShownRecord() const;

    TStrColGridView* RegistStrColGrid = nullptr;
    TPanelEx* DataPanel = nullptr;
    TLabelEx* DataNoLabel = nullptr;
    TEditEx* IraiCodeEdit = nullptr;
    TEditEx* IraiNameEdit = nullptr;
    TEditEx* BankEdit = nullptr;
    TEditEx* BankCodeEdit = nullptr;
    TEditEx* ShitenEdit = nullptr;
    TEditEx* ShitenCodeEdit = nullptr;
    TComboBoxEx* ShubetsuComboBox = nullptr;
    TEditEx* AccountEdit = nullptr;
    TEditEx* FileEdit = nullptr;
    TCheckBoxEx* DefaultCheckBox = nullptr;
    TColorBitBtn* BankCodeBitBtn = nullptr;
    TColorBitBtn* DeleteBitBtn = nullptr;
    TColorBitBtn* FirstBitBtn = nullptr;
    TColorBitBtn* PriorBitBtn = nullptr;
    TColorBitBtn* NextBitBtn = nullptr;
    TColorBitBtn* LastBitBtn = nullptr;
    TColorBitBtn* RegistBitBtn = nullptr;
    TColorBitBtn* CancelBitBtn = nullptr;
    TColorBitBtn* CloseBitBtn = nullptr;
    TColorBitBtn* SelectBitBtn = nullptr;
    TPanelEx* StatusPanel = nullptr;

    // Handlers.
    void RegistStrColGridSelectCell(int row);
    void InputEditChange(int column, const QString& text);
    void InputEditDataChange();
    void BankEditDataChange();
    void DefaultCheckBoxClick();
    void InputEditReturn(QWidget* sender);
    void FileEditReturn();
    void FirstBitBtnClick();
    // focusFields: false while the button is held and repeats.
    void PriorBitBtnClick(bool focusFields);
    void NextBitBtnClick(bool focusFields);
    void LastBitBtnClick();
    void MoveBitBtnRepeatExpired();
    void BankCodeBitBtnClick();
    void RegistBitBtnClick();
    void CancelBitBtnClick();
    void DeleteBitBtnClick();
    void CloseBitBtnClick();
    void SelectBitBtnClick();

protected:
    bool FormCloseQuery() override;

private:
    void FormCreate();
    void BuildInputArea();
    void BuildButtons();
    TEditEx* addEdit(QWidget* parent, const char* name, int column, int maxBytes, const QString& hint);
    // Fills the grid from Regist.dat; false (after telling the user) when
    // the file exists but cannot be read. The grid then stays as it was.
    bool LoadMaster();
    // Writes the five slots; false (after telling the user) when that fails.
    bool SaveMaster();
    void ShowRecord(int slot);
    void SetModified(bool on);
    // Modified: whether the slots differ from what was read or registered.
    void RefreshModified();
    // The five slots as the grid holds them.
    CompanyMaster GridMaster() const;
    void CommitFields();
    // Moves to a slot with the navigation buttons.
    void MoveToSlot(int slot, bool focusFields);
    // The focus to a control of the input area, an entry's text selected
    // (nothing in select mode).
    void FocusField(QWidget* field);
    // After 登録, 取消 and 削除: the focus back in the input area when a
    // button has it.
    void FocusInputArea();
    int CurrentSlot() const;
    QWidget* FieldOfColumn(int column) const;
    BankFields bankFields() const;

    BankLearning bank_; // the bank code table, which learns what is typed
    std::string path_;
    CompanyMaster registered_; // the slots as last read or registered
    bool loaded_ = false;
    bool modified_ = false;
    bool loading_ = false;
};

} // namespace kelbrin
