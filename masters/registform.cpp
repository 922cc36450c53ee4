/*
 * Edits the company slots in a grid that serves as the working copy: typing goes straight into the
 * current slot's cells, and a change of slot refills the fields from the cells. Unsaved work is
 * found by comparing the grid with registered_, the slots as last read or written. Registering
 * checks, asks and saves; cancelling reads the file again. The constructor has to build the fields
 * and buttons before FormCreate, which loads the slots and shows the first. SetSelectMode turns
 * the same window into a picker by disabling the input panel.
 */
#include "masters/registform.h"

#include "controls/buttons.h"
#include "controls/editex.h"
#include "controls/labelex.h"
#include "controls/strcolgridview.h"
#include "foundation/accounttypes.h"
#include "foundation/datafile.h"
#include "foundation/errors.h"
#include "foundation/sjis.h"
#include "foundation/textrules.h"
#include "masters/editorskeleton.h"
#include "masters/files/companycheck.h"
#include "platform/messages.h"

#include <QApplication>

namespace kelbrin {

namespace {

// Column 0 holds the slot's number and the other ten its data. Seven columns have headings; the
// last four get width 0, so their data is seen only in the input fields.
constexpr int kColumns = 11;

QString editMessage() { return QStringLiteral("変更したら、登録ボタンを押してください"); }

} // namespace

TRegistForm::TRegistForm(BankCodeSource* bankCodes, QWidget* parent)
    : TSizableForm(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), bank_(bankCodes)
{
    setObjectName(QStringLiteral("RegistForm"));
    setWindowTitle(QStringLiteral("貴社コード／貴社口座登録"));
    setDesignClientSize(640, 462);

    NewTitleLabel(this, QStringLiteral("★ 貴社コード（依頼人コード）と貴社口座を登録します"), 8, 8, 624, 30);

    // The blank first entry belongs to the title row. Slot n therefore sits in grid row n, and
    // slot numbers serve as row numbers throughout.
    std::vector<std::string> rows{""};
    for (int slot = 1; slot <= kCompanySlotCount; ++slot)
        rows.push_back("#" + std::to_string(slot));
    RegistStrColGrid = NewRecordList(this, "RegistStrColGrid", kColumns, kCompanySlotCount + 1,
                                     {QStringLiteral("ﾃﾞｰﾀ番号"), QStringLiteral("依頼人ｺｰﾄﾞ"),
                                      QStringLiteral("銀行名"), QStringLiteral("支店名"), QStringLiteral("種目"),
                                      QStringLiteral("口座番号"), QStringLiteral("▽")},
                                     rows, [this](int row) { RegistStrColGridSelectCell(row); });
    TStrColGrid& g = RegistStrColGrid->model();
    g.SetDefaultColCount(kColumns);
    g.SetDefaultRowCount(kCompanySlotCount + 1);
    RegistStrColGrid->setColWidths({74, 118, 132, 131, 60, 69, 33, 0, 0, 0, 0});
    RegistStrColGrid->setScrollBars(ssNone);
    RegistStrColGrid->setAutoAspect(asFull);
    place(RegistStrColGrid, 8, 46, 624, 158);

    BuildInputArea();
    BuildButtons();

    StatusPanel = NewStatusPanel(this, editMessage(), 0, 436, 640, 26);

    FormCreate();
}

TRegistForm::~TRegistForm() { }

// The column is bound to the field here, so each change of its text reaches the right cell through
// InputEditChange. Enter moves to the next field unless the caller replaces OnReturn afterwards,
// as is done for FileEdit.
TEditEx* TRegistForm::addEdit(QWidget* parent, const char* name, int column, int maxBytes, const QString& hint)
{
    TEditEx* e = NewInputEdit(parent, name, maxBytes, hint);
    connect(e, &QLineEdit::textChanged, this, [this, column](const QString& text) { InputEditChange(column, text); });
    e->OnReturn = [this](QObject* sender) { InputEditReturn(qobject_cast<QWidget*>(sender)); };
    return e;
}

void TRegistForm::BuildInputArea()
{
    DataPanel = NewInputPanel(this, 8, 212, 624, 176);
    auto label = [this](const QString& text, int x, int y, int w) { return PlaceCaption(DataPanel, text, x, y, w); };
    DataNoLabel = PlaceDataNumber(DataPanel, 40);

    DefaultCheckBox = new TCheckBoxEx(QStringLiteral("優先使用"), DataPanel);
    DefaultCheckBox->setObjectName(QStringLiteral("DefaultCheckBox"));
    DefaultCheckBox->setFocusPolicy(Qt::ClickFocus); // not a tab stop
    place(DefaultCheckBox, 400, 10, 104, 22);
    // Qt emits clicked for the user's clicks and for click(), but not for setChecked(), so
    // ShowRecord can set the box without moving the mark between slots.
    connect(DefaultCheckBox, &QAbstractButton::clicked, this, [this] { DefaultCheckBoxClick(); });
    // Enter on the box toggles it.
    DefaultCheckBox->OnReturn = [this](QObject*) { DefaultCheckBox->click(); };

    DeleteBitBtn = new TColorBitBtn(QStringLiteral("削除(&D)"), DataPanel);
    DeleteBitBtn->setObjectName(QStringLiteral("DeleteBitBtn"));
    DeleteBitBtn->setToolTip(QStringLiteral("選択している貴社データを削除します"));
    DeleteBitBtn->setFocusPolicy(Qt::ClickFocus); // not a tab stop
    place(DeleteBitBtn, 516, 6, 100, 30);
    ConnectCommand(DeleteBitBtn, [this] { DeleteBitBtnClick(); });

    label(QStringLiteral("依頼人ｺｰﾄﾞ"), 8, 44, 92);
    IraiCodeEdit = addEdit(DataPanel, "IraiCodeEdit", ccIraiCode, 10, QStringLiteral("数字１０桁"));
    IraiCodeEdit->setAttribute(Qt::WA_InputMethodEnabled, false);
    IraiCodeEdit->setBankCharacters(true); // what the bank takes: capitals, ASCII digits
    place(IraiCodeEdit, 100, 42, 112, 26);
    label(QStringLiteral("依頼人お名前"), 226, 44, 100);
    IraiNameEdit = addEdit(DataPanel, "IraiNameEdit", ccIraiName, 40, QString());
    place(IraiNameEdit, 326, 42, 290, 26);

    // The four bank fields are made through addEdit as well, so they write to their cells like the
    // others. They differ in their data change handler, which also informs bank_.
    const PlacedBankFields bank = PlaceBankFields(
        DataPanel, 74, {ccBank, ccBankCode, ccShiten, ccShitenCode},
        [this](const char* name, int column, int maxBytes, const QString& hint) {
            return addEdit(DataPanel, name, column, maxBytes, hint);
        },
        516, 74, [this] { BankEditDataChange(); }, [this] { BankCodeBitBtnClick(); });
    BankEdit = bank.fields.Bank;
    BankCodeEdit = bank.fields.BankCode;
    ShitenEdit = bank.fields.Shiten;
    ShitenCodeEdit = bank.fields.ShitenCode;
    BankCodeBitBtn = bank.list;

    label(QStringLiteral("預金種目"), 8, 140, 92);
    ShubetsuComboBox = new TComboBoxEx(DataPanel);
    ShubetsuComboBox->setObjectName(QStringLiteral("ShubetsuComboBox"));
    ShubetsuComboBox->addItems(AccountTypeNames(AccountOwner::Company));
    // Index -1 means no account type chosen, the state ShowRecord also produces for an empty slot.
    ShubetsuComboBox->setCurrentIndex(-1);
    place(ShubetsuComboBox, 100, 138, 90, 26);
    // Connected only after the items are in. Filling the list changes the current text, and that
    // signal would run through InputEditChange to SetModified, which uses buttons that
    // BuildButtons has yet to create.
    connect(ShubetsuComboBox, &QComboBox::currentTextChanged, this,
            [this](const QString& text) { InputEditChange(ccShubetsu, text); });
    ShubetsuComboBox->OnDataChange = [this](QObject*) { InputEditDataChange(); };
    // Enter in the list moves on and goes no further.
    ShubetsuComboBox->OnReturn = [this](QObject*) { InputEditReturn(ShubetsuComboBox); };

    label(QStringLiteral("口座番号"), 202, 140, 70);
    AccountEdit = addEdit(DataPanel, "AccountEdit", ccAccount, 7, QStringLiteral("数字７桁"));
    AccountEdit->setAttribute(Qt::WA_InputMethodEnabled, false);
    place(AccountEdit, 272, 138, 80, 26);
    label(QStringLiteral("ﾌﾛｯﾋﾟｰﾌｧｲﾙ名"), 366, 140, 112);
    FileEdit = addEdit(DataPanel, "FileEdit", ccFileName, 8, QStringLiteral("ＦＤ＋数字６桁未満"));
    FileEdit->setAttribute(Qt::WA_InputMethodEnabled, false);
    FileEdit->setBankCharacters(true); // "fd123456" comes in as "FD123456"
    // Replaces the handler addEdit installed: this is the last field, so Enter leads on to the
    // buttons.
    FileEdit->OnReturn = [this](QObject*) { FileEditReturn(); };
    place(FileEdit, 478, 138, 96, 26);

    // The name takes kana and comes in as bank characters, as the bank's
    // do; the rest is digits.
    IraiNameEdit->setKanaKey(true);
    IraiNameEdit->setBankCharacters(true);
    for (TEditEx* e : {IraiCodeEdit, IraiNameEdit, AccountEdit, FileEdit})
        e->OnDataChange = [this](QObject*) { InputEditDataChange(); };
}

void TRegistForm::BuildButtons()
{
    // The pointer is taken by reference so that the new button lands in the member itself; the
    // handlers below are connected through those members.
    auto button = [this](TColorBitBtn*& b, const char* name, const QString& caption, const QString& hint, int x,
                         int w) {
        b = NewColorBitBtn(this, name, caption, hint);
        place(b, x, 396, w, 32);
    };
    // The four navigation buttons come from this call, so it has to stand before SetTabChain,
    // which lists them.
    PlaceNavigationButtons(this, 8, 396, 66, 68);
    button(RegistBitBtn, "RegistBitBtn", QStringLiteral("登録(&R)"),
           QStringLiteral("変更した貴社データを一括して更新します"), 290, 82);
    button(CancelBitBtn, "CancelBitBtn", QStringLiteral("取消(&C)"), QStringLiteral("登録以降の入力を取消します"), 374,
           82);
    button(CloseBitBtn, "CloseBitBtn", QStringLiteral("入力終了(&E)"), QString(), 462, 88);
    button(SelectBitBtn, "SelectBitBtn", QStringLiteral("選択(&S)"),
           QStringLiteral("ハイライトしているデータを設定します"), 552, 80);
    ConnectCommand(RegistBitBtn, [this] { RegistBitBtnClick(); });
    ConnectCommand(CancelBitBtn, [this] { CancelBitBtnClick(); });
    ConnectCommand(CloseBitBtn, [this] { CloseBitBtnClick(); });
    ConnectCommand(SelectBitBtn, [this] { SelectBitBtnClick(); });

    SetTabChain({IraiCodeEdit, IraiNameEdit, BankEdit, BankCodeEdit, ShitenEdit, ShitenCodeEdit, ShubetsuComboBox,
                 AccountEdit, FileEdit, FirstBitBtn, PriorBitBtn, NextBitBtn, LastBitBtn, RegistBitBtn, CancelBitBtn,
                 CloseBitBtn, SelectBitBtn});
    // The slot list and the bank list button are reached with the mouse and
    // their shortcuts, not with Tab.
}

void TRegistForm::FormCreate()
{
    ScaleToScreen();
    // Read after ScaleToScreen, so that the limits are those of the scaled window. Together with
    // the equal minimum below they fix its size.
    setMaxWidth(width());
    setMaxHeight(height());
    // Its controls stand where the layout puts them: dragged smaller, the
    // window would hide some of them, so it keeps its size.
    setMinimumSize(size());
    TStrColGrid& g = RegistStrColGrid->model();
    for (const int c : {ccShubetsu, ccAccount, ccDefaultMark})
        g.SetCellAlignment(c, 0, taCenter);
    // The window starts in edit mode; SetSelectMode enables this button.
    SelectBitBtn->setEnabled(false);
    // A missing Regist.dat is created empty. When that fails the editor
    // still opens with five empty slots: registering reports its own failure.
    path_ = DataFilePath(kCompanyMasterName);
    try {
        EnsureDataFile(kCompanyMasterName);
    } catch (const Error& e) {
        Messages::error(nullptr, e.message());
    }
    g.PlaceCurrentCell(1, 1);
    // A failed load does not stop the set-up: the fields are still filled and the buttons set, and
    // the caller learns of it from Loaded().
    loaded_ = LoadMaster();
    ShowRecord(1);
    bank_.Forget();
    SetModified(false);
    // Slot 1 is current, so there is nothing before it; RegistStrColGridSelectCell keeps the same
    // rule on later moves.
    FirstBitBtn->setEnabled(false);
    PriorBitBtn->setEnabled(false);
}

bool TRegistForm::LoadMaster()
{
    // Read into a local first, so an exception leaves both the grid and registered_ untouched.
    CompanyMaster master;
    try {
        master = LoadCompanyMaster(path_);
    } catch (const Error& e) {
        Messages::error(this, QStringLiteral("貴社マスタデータを読み込めません\r%1").arg(e.message()));
        return false;
    }
    TStrColGrid& g = RegistStrColGrid->model();
    g.BeginUpdate();
    for (int slot = 1; slot <= kCompanySlotCount; ++slot)
        CompanyRecordToGrid(g, slot, master[slot - 1]);
    g.EndUpdate();
    // Taken back from the grid rather than from master: both sides of the later comparison have
    // then passed through the same conversion, and a difference made by it cannot pass for an
    // edit.
    registered_ = GridMaster();
    return true;
}

// The array counts from 0 and the slots from 1, so slot 1 is master[0].
CompanyMaster TRegistForm::GridMaster() const
{
    const TStrColGrid& g = RegistStrColGrid->model();
    CompanyMaster master;
    for (int slot = 1; slot <= kCompanySlotCount; ++slot)
        master[slot - 1] = CompanyRecordFromGrid(g, slot);
    return master;
}

bool TRegistForm::SaveMaster()
{
    const CompanyMaster master = GridMaster();
    try {
        SaveCompanyMaster(path_, master);
        // Updated only once the write has returned. After a failure the grid still differs from
        // registered_, and the edits go on counting as unsaved.
        registered_ = master;
        return true;
    } catch (const Error& e) {
        Messages::error(this, QStringLiteral("貴社マスタデータを登録できませんでした\r%1").arg(e.message()));
        return false;
    }
}

int TRegistForm::CurrentSlot() const { return RegistStrColGrid->model().Row(); }

void TRegistForm::ShowRecord(int slot)
{
    const TStrColGrid& g = RegistStrColGrid->model();
    auto text = [&](int c) { return sjis::toUnicode(g.CellText(c, slot)); };
    // setText and setCurrentIndex emit the same signals as typing. Without this flag
    // InputEditChange would write the values back; the "FD" shown for an empty file name, for one,
    // would land in the cell and make an untouched slot count as changed.
    loading_ = true;
    DataNoLabel->setText(text(0));
    IraiCodeEdit->setText(text(ccIraiCode));
    BankEdit->setText(text(ccBank));
    ShitenEdit->setText(text(ccShiten));
    AccountEdit->setText(text(ccAccount));
    IraiNameEdit->setText(text(ccIraiName));
    BankCodeEdit->setText(text(ccBankCode));
    ShitenCodeEdit->setText(text(ccShitenCode));
    // findText returns -1 for a text that is not in the list, which leaves the box empty instead
    // of showing a wrong type.
    ShubetsuComboBox->setCurrentIndex(ShubetsuComboBox->findText(text(ccShubetsu), Qt::MatchExactly));
    // Any text in the mark cell counts as marked, not just kDefaultMark.
    DefaultCheckBox->setChecked(!g.CellText(ccDefaultMark, slot).empty());
    const QString file = text(ccFileName);
    FileEdit->setText(file.isEmpty() ? QString::fromLatin1(kDefaultFloppyName) : file);
    // The fields now show this slot: leaving one unchanged is no edit.
    for (TEditEx* e :
         {IraiCodeEdit, IraiNameEdit, BankEdit, BankCodeEdit, ShitenEdit, ShitenCodeEdit, AccountEdit, FileEdit})
        e->setRememberedText(e->text());
    ShubetsuComboBox->setRememberedText(ShubetsuComboBox->currentText());
    loading_ = false;
}

// The state is worked out anew each time and not just switched on: a letter typed and then deleted
// again leaves the slots equal to registered_, and 登録 and 取消 go grey once more.
void TRegistForm::RefreshModified()
{
    // Select mode edits nothing: there is nothing to register or cancel.
    SetModified(DataPanel->isEnabled() && GridMaster() != registered_);
}

void TRegistForm::SetModified(bool on)
{
    modified_ = on;
    // In select mode nothing is registered or cancelled.
    const bool editing = DataPanel->isEnabled();
    RegistBitBtn->setEnabled(on && editing);
    CancelBitBtn->setEnabled(on && editing);
}

// Works on the texts now in the fields, so it has to run before ShowRecord replaces them. Texts it
// alters reach the cells through the fields' change signals.
void TRegistForm::CommitFields()
{
    LongVowelsToHyphens({IraiNameEdit, BankEdit, ShitenEdit});
    bank_.Learn(bankFields());
}

void TRegistForm::InputEditChange(int column, const QString& text)
{
    if (loading_)
        return;
    std::string bytes;
    // A field holds only what CP932 can hold, except text read from a file
    // whose bytes are not valid CP932: that cell keeps its bytes.
    if (!sjis::tryFromUnicode(text, bytes))
        return;
    // The field gives the column and the grid's current row gives the slot.
    RegistStrColGrid->model().SetCell(column, CurrentSlot(), std::move(bytes));
    // The slots count as changed from the first letter typed.
    RefreshModified();
}

void TRegistForm::InputEditDataChange() { RefreshModified(); }

// Besides the comparison, bank_ is told that a bank field changed; the plain fields do not need
// this.
void TRegistForm::BankEditDataChange()
{
    RefreshModified();
    bank_.Changed();
}

// Keeps at most one slot marked. With slot 2 marked, ticking the box on slot 4 empties the mark of
// slot 2 and sets that of slot 4; clearing the box leaves no slot marked.
void TRegistForm::DefaultCheckBoxClick()
{
    if (loading_)
        return;
    TStrColGrid& g = RegistStrColGrid->model();
    const int current = CurrentSlot();
    for (int slot = 1; slot <= kCompanySlotCount; ++slot) {
        if (slot != current)
            g.SetCell(ccDefaultMark, slot, std::string());
    }
    g.SetCell(ccDefaultMark, current, DefaultCheckBox->isChecked() ? std::string(kDefaultMark) : std::string());
    RefreshModified();
}

// The next field is the one that follows in the SetTabChain order. A sender that is not a widget
// arrives as null and is ignored.
void TRegistForm::InputEditReturn(QWidget* sender)
{
    if (sender)
        focusNextChild();
}

void TRegistForm::FileEditReturn() { FocusNextButtonOr(NextBitBtn, IraiCodeEdit); }

// The order matters: the old texts are committed first, then the fields are refilled. On row 1
// First and Prior are off, on the last row Next and Last.
void TRegistForm::RegistStrColGridSelectCell(int row)
{
    CommitFields();
    ShowRecord(row);
    SetNavigation({FirstBitBtn, PriorBitBtn, NextBitBtn, LastBitBtn}, row != 1, row != 1, row != kCompanySlotCount,
                  row != kCompanySlotCount);
}

// Clamping makes a step past either end harmless: Prior on slot 1 asks for slot 0 and stays on 1.
// The fields are not filled here, since the row change does that through
// RegistStrColGridSelectCell.
void TRegistForm::MoveToSlot(int slot, bool focusFields)
{
    TStrColGrid& g = RegistStrColGrid->model();
    g.MoveTo(g.Col(), std::clamp(slot, 1, kCompanySlotCount));
    if (focusFields)
        FocusField(IraiCodeEdit);
}

void TRegistForm::FocusField(QWidget* field)
{
    // The field's text is selected, however the user came (a click, a
    // mnemonic while the field had the focus already, Enter): typing replaces it.
    if (DataPanel->isEnabled())
        FocusEntry(field);
}

void TRegistForm::FocusInputArea()
{
    // 登録 and 取消 disable themselves and 削除 would ask again on Enter: a
    // button that had the focus hands it to the first field.
    QWidget* f = QApplication::focusWidget();
    // An entry counts only when it belongs to this window, and a focused child of the combo box
    // counts as the box itself. No focus at all also sends the user to the first field.
    const bool onEntry = f && f->window() == this &&
                         (qobject_cast<TEditEx*>(f) || f == ShubetsuComboBox || ShubetsuComboBox->isAncestorOf(f));
    if (!onEntry)
        FocusField(IraiCodeEdit);
}

void TRegistForm::FirstBitBtnClick() { MoveToSlot(1, true); }
void TRegistForm::LastBitBtnClick() { MoveToSlot(kCompanySlotCount, true); }
void TRegistForm::PriorBitBtnClick(bool focusFields) { MoveToSlot(CurrentSlot() - 1, focusFields); }
void TRegistForm::NextBitBtnClick(bool focusFields) { MoveToSlot(CurrentSlot() + 1, focusFields); }

// Makes up for the focus step that Prior and Next leave out when called with focusFields false.
void TRegistForm::MoveBitBtnRepeatExpired() { FocusField(IraiCodeEdit); }

// Without a pick nothing changes. After one, the bank and branch are complete, so the focus skips
// them and goes to the account type, the next field in the tab order.
void TRegistForm::BankCodeBitBtnClick()
{
    if (!PickBankCode(bank_.Table(), bankFields()))
        return;
    RefreshModified();
    ShubetsuComboBox->setFocus(Qt::OtherFocusReason);
}

BankFields TRegistForm::bankFields() const { return {BankEdit, BankCodeEdit, ShitenEdit, ShitenCodeEdit}; }

// Leads from the column named in a check error to the control to correct. A column without a case,
// such as ccDefaultMark, falls back to the first field.
QWidget* TRegistForm::FieldOfColumn(int column) const
{
    switch (column) {
    case ccIraiCode:
        return IraiCodeEdit;
    case ccBank:
        return BankEdit;
    case ccShiten:
        return ShitenEdit;
    case ccShubetsu:
        return ShubetsuComboBox;
    case ccAccount:
        return AccountEdit;
    case ccFileName:
        return FileEdit;
    case ccIraiName:
        return IraiNameEdit;
    case ccBankCode:
        return BankCodeEdit;
    case ccShitenCode:
        return ShitenCodeEdit;
    }
    return IraiCodeEdit;
}

void TRegistForm::RegistBitBtnClick()
{
    // Comes before GridMaster so that the check and the save see the committed texts.
    CommitFields();
    TStrColGrid& g = RegistStrColGrid->model();
    // Not const, because the check may change the names in it; the loop below puts them back into
    // the grid even when an error was found.
    CompanyMaster master = GridMaster();
    const auto error = CheckCompanySlots(master);
    // The names tested so far keep their long-vowel marks turned into "-".
    for (int slot = 1; slot <= kCompanySlotCount; ++slot)
        CompanyRecordToGrid(g, slot, master[slot - 1]);
    RefreshModified();
    if (error) {
        // With the faulty slot already current, no row change would refill the fields, so it is
        // done directly; for another slot the move does it. Either way the slot is on screen
        // before the message opens.
        if (error->slot == CurrentSlot())
            ShowRecord(error->slot);
        else
            g.MoveTo(g.Col(), error->slot);
        Messages::error(this, CompanyFieldMessage(error->column, error->kind));
        FocusField(FieldOfColumn(error->column));
        return;
    }
    // Shows the names as the check left them before the user is asked. Answering no keeps the
    // edits and writes nothing.
    ShowRecord(CurrentSlot());
    if (!Messages::question(this, QStringLiteral("貴社マスタデータを登録します。いいですか？")))
        return;
    // A failed write keeps the edits, and Modified with them, so the user can
    // try again or cancel.
    if (!SaveMaster())
        return;
    bank_.Forget();
    SetModified(false);
    // Comes after SetModified, which has just disabled the button that was pressed.
    FocusInputArea();
}

void TRegistForm::CancelBitBtnClick()
{
    // The question is asked only when there is something to lose. The slots then come from the
    // file itself, not from registered_.
    if (modified_ &&
        !Messages::question(this, QStringLiteral("入力した貴社マスタデータを全て取消します。いいですか？")))
        return;
    // When the file cannot be read again, the edits stay and still count as
    // changes: they are not what the file holds.
    if (!LoadMaster())
        return;
    ShowRecord(CurrentSlot());
    bank_.Forget();
    SetModified(false);
    FocusInputArea();
}

void TRegistForm::DeleteBitBtnClick()
{
    if (!Messages::question(this, QStringLiteral("選択している貴社データを削除します。いいですか？")))
        return;
    TStrColGrid& g = RegistStrColGrid->model();
    const int slot = CurrentSlot();
    // Starts at 1 to keep the slot's number in column 0. The other slots do not move up, and only
    // the grid changes: the file keeps the data until 登録, so 取消 can still bring it back.
    for (int c = 1; c < kColumns; ++c)
        g.SetCell(c, slot, std::string());
    // Needed because writing to the cells does not update the fields.
    ShowRecord(slot);
    RefreshModified();
    FocusInputArea();
}

void TRegistForm::CloseBitBtnClick() { close(); }

void TRegistForm::SelectBitBtnClick()
{
    RegistStrColGrid->setFocus(Qt::OtherFocusReason);
    // The grid keeps its row, so ShownRecord still gives the chosen slot after the window has
    // ended.
    done(mrOk);
}

// The message asks the user to register or cancel first. The state is passed as a function, so it
// is read when the helper calls it.
bool TRegistForm::FormCloseQuery()
{
    return CloseUnlessModified(
        this, [this] { return modified_; },
        QStringLiteral("貴社マスタデータが変更されています。登録か取消の操作をしてください"));
}

void TRegistForm::SetSelectMode(const CompanyRecord& current)
{
    const int slot = FindCompanySlot(GridMaster(), current);
    // The panel's enabled state doubles as the mode flag that RefreshModified, SetModified and
    // FocusField read. It is therefore switched off before MoveToSlot, whose row change commits
    // and refills the fields.
    DataPanel->setEnabled(false);
    SelectBitBtn->setEnabled(true);
    RegistBitBtn->setEnabled(false);
    CancelBitBtn->setEnabled(false);
    DeleteBitBtn->setEnabled(false);
    StatusPanel->setText(QStringLiteral("変更したい貴社データを選択して、選択ボタンを押してください"));
    // A result of 0 or less means no slot matched, and slot 1 is taken.
    MoveToSlot(slot > 0 ? slot : 1, false);
}

CompanyRecord TRegistForm::ShownRecord() const
{
    auto bytes = [](const QString& text) {
        std::string out;
        sjis::tryFromUnicode(text, out);
        return out;
    };
    const TStrColGrid& g = RegistStrColGrid->model();
    // The cells hold the stored bytes; the file name shows "FD" for an empty cell.
    CompanyRecord r = CompanyRecordFromGrid(g, CurrentSlot());
    // Only this field is read from the screen. Taking the others from there too could lose stored
    // bytes that are not valid CP932, which the cells still hold.
    if (r.FileName.empty())
        r.FileName = bytes(FileEdit->text());
    return r;
}

} // namespace kelbrin
