#pragma once
// The customer master editor: the whole of Custom.dat in a list, one
// customer per row, edited one record at a time in the fields below it and
// written back whole when the user registers. It refuses to close while
// changes are neither registered nor cancelled.
//
// The window is created for one use and destroyed after it. When Custom.dat
// exists but cannot be read, the user is told at creation and Loaded() is
// false: the caller does not show the window (registering from an empty list
// would replace the whole master).
#include "controls/sizableform.h"
#include "masters/editorskeleton.h"
#include "masters/files/listchanges.h"
#include "masters/files/masterfiles.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

class QGroupBox;

namespace kelbrin {

class BankCodeSource;
class TCheckBoxEx;
class TColorBitBtn;
class TComboBoxEx;
class TEditEx;
class TLabelEx;
class TPanelEx;
class TStrColGrid;
class TStrColGridView;

class TCustomForm : public TSizableForm {
    Q_OBJECT
public:
    // bankCodes: the bank code table for "一覧" and the learning of banks
    // (none: neither). groups: the names shown as the group boxes' hint.
    TCustomForm(BankCodeSource* bankCodes, const GroupTable& groups, QWidget* parent = nullptr);
    ~TCustomForm() override;

    bool Loaded() const { return loaded_; }
    bool Modified() const { return modified_; }
    int SavedRowCount() const { return savedRowCount_; }
    TStrColGrid& Grid() const;

    // "印刷": prints the list; given by the window that opens the editor.
    std::function<void(QWidget* parent, const TStrColGrid& list, const GroupTable& groups)> OnPrint;

    // After the list was reordered from outside (the sort): the current row
    // is shown again, and the list counts as changed when it differs from
    // what was registered; the print button is left as it is. When no row
    // moved, the list is as it was and is not compared again.
    void ListReordered(bool rowsMoved = true);

    TStrColGridView* CustomStrColGrid = nullptr;
    TPanelEx* DataPanel = nullptr;
    TLabelEx* DataNoLabel = nullptr;
    TEditEx* CustomNoEdit = nullptr;
    TEditEx* AccountNameEdit = nullptr;
    TEditEx* BankEdit = nullptr;
    TEditEx* BankCodeEdit = nullptr;
    TEditEx* ShitenEdit = nullptr;
    TEditEx* ShitenCodeEdit = nullptr;
    TComboBoxEx* ShubetsuComboBox = nullptr;
    TEditEx* AccountEdit = nullptr;
    TEditEx* SeikyuuEdit = nullptr;
    std::array<TCheckBoxEx*, kGroupCount> CheckBoxEx{}; // CheckBoxEx1 .. CheckBoxEx10
    TColorBitBtn* BankCodeBitBtn = nullptr;
    TColorBitBtn* YuchoBitBtn = nullptr;
    TColorBitBtn* RegistBitBtn = nullptr;
    TColorBitBtn* CancelBitBtn = nullptr;
    TColorBitBtn* DeleteBitBtn = nullptr;
    TColorBitBtn* CloseBitBtn = nullptr;
    TColorBitBtn* FirstBitBtn = nullptr;
    TColorBitBtn* PriorBitBtn = nullptr;
    TColorBitBtn* NextBitBtn = nullptr;
    TColorBitBtn* LastBitBtn = nullptr;
    TColorBitBtn* SortBitBtn = nullptr;
    TColorBitBtn* PrintBitBtn = nullptr;
    TColorBitBtn* CsvImportBitBtn = nullptr;
    TColorBitBtn* CsvExportBitBtn = nullptr;
    TColorBitBtn* HistoryBitBtn = nullptr;
    // The customer's state from month to month (masters/files/customerfacts.h).
    QGroupBox* FactsGroupBox = nullptr;
    TComboBoxEx* ShinkiComboBox = nullptr; // "新規", "変更", "その他"
    TCheckBoxEx* StopCheckBox = nullptr;
    TEditEx* StopNoteEdit = nullptr;
    TEditEx* MonthsEdit = nullptr;            // 請求月
    TEditEx* CarryEdit = nullptr;             // 前月繰越
    TLabelEx* CheckLabel = nullptr;           // "要確認: 預金取引無（2027/01/27）"
    TColorBitBtn* CheckClearBitBtn = nullptr; // "確認済": clears the 要確認 mark
    TPanelEx* StatusPanel = nullptr;

    // Handlers.
    void CustomStrColGridSelectCell(int row);
    void CustomStrColGridNewRow(int row);
    void InputEditChange(int column, const QString& text);
    void InputEditDataChange();
    void BankEditDataChange();
    void CheckBoxExClick(int column);
    void InputEditReturn();
    void NextBitBtnReturn();
    void FirstBitBtnClick();
    // focusFields: false while the button is held and repeats.
    void PriorBitBtnClick(bool focusFields);
    void NextBitBtnClick(bool focusFields);
    void LastBitBtnClick();
    void MoveBitBtnRepeatExpired();
    void BankCodeBitBtnClick();
    // "ゆうちょ": a Japan Post Bank 記号・番号 fills bank, branch, type and account.
    void YuchoBitBtnClick();
    void RegistBitBtnClick();
    void CancelBitBtnClick();
    void DeleteBitBtnClick();
    void CloseBitBtnClick();
    void SortBitBtnClick();
    void PrintBitBtnClick();
    void CsvImportBitBtnClick();
    void CsvExportBitBtnClick();
    // "履歴(&Y)…": the current customer's past results (masters/historyform.h).
    void HistoryBitBtnClick();
    void ShinkiComboBoxChange(int index);
    void StopCheckBoxClick();
    void CheckClearBitBtnClick();
    // The items of the new-customer list.
    static QStringList ShinkiItems();

protected:
    bool FormCloseQuery() override;

private:
    void FormCreate(const GroupTable& groups);
    void BuildInputArea();
    void BuildFactsArea();
    void BuildButtons();
    // The facts of the row in their group (the fields that hold text are
    // filled by ShowRecord).
    void ShowFacts(int row);
    // A cell of the current row takes what the user put in, with the rules
    // of the new-customer mark: a row that held nothing becomes 新規, a
    // changed account 変更; an amount carried cleared takes its day along.
    void StoreCell(int column, std::string bytes);
    // Tells the facts of the list that are damaged (they are read as absent).
    void TellDamagedFacts();
    TEditEx* addEdit(const char* name, int column, int maxBytes, const QString& hint);
    // Reads Custom.dat into the list; false (after telling the user) when it
    // exists but cannot be read, the list then as it was.
    bool LoadMaster();
    // Writes the list; false (after telling the user) when that fails.
    bool SaveMaster();
    void ShowRecord(int row);
    // The input area and the navigation buttons for the list's current row.
    void ShowCurrentRow();
    void SetModified(bool on);
    // Modified: whether the list differs from what was read or registered.
    void RefreshModified();
    void CommitFields();
    void UpdateNavigation(int row);
    // Drops the empty row for a new entry at the end, unless it is the only row.
    void DropEmptyLastRow();
    // The customers of the list: its rows without the empty one for a new entry at the end.
    int CustomerCount() const;
    void MoveToRow(int row, bool focusFields);
    int CurrentRow() const;
    int LastRow() const;
    QWidget* FieldOfColumn(int column) const;
    BankFields bankFields() const;

    class RowWatch;
    std::unique_ptr<RowWatch> rowWatch_;
    BankLearning bank_; // the bank code table, which learns what is typed
    GroupTable groups_;
    ListChanges changes_;
    std::string path_;
    bool loaded_ = false;
    bool modified_ = false;
    bool loading_ = false;
    int savedRowCount_ = 2;
};

} // namespace kelbrin
