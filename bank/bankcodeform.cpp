/*
 * Runs the modal picker for bank and branch combinations. One grid model, grid_, is both the table
 * that table_ loads, sorts and saves and the list the user sees. The constructor builds the
 * controls and ends in FormCreate, which loads the table. Searches from the list or the search box
 * move the grid's current row; the select button stores that row in selected_, and
 * ChooseBankBranch hands it out once exec() returns mrOk. The table is saved in FormDestroy and
 * not in the destructor, so the owner has to call FormDestroy before the form goes.
 */
#include "bank/bankcodeform.h"

#include "controls/buttons.h"
#include "controls/editex.h"
#include "controls/labelex.h"
#include "controls/strcolgridview.h"
#include "foundation/errors.h"
#include "foundation/settings.h"
#include "foundation/sjis.h"
#include "platform/beep.h"
#include "platform/busycursor.h"
#include "platform/messages.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QRadioButton>

#include <algorithm>
#include <climits>

namespace kelbrin {

namespace {

const QString kNormalStatus = QStringLiteral("カーソルを移動し、選択ボタンを押してください");
const QString kUnreadableStatus = QStringLiteral("銀行ｺｰﾄﾞデータを読み込めません。変更は保存されません");
const QString kNoMatchStatus = QStringLiteral("該当する銀行がありません");

// The parent owns the button. The name goes through fromLatin1, so it must stay Latin-1, while
// caption and hint may hold Japanese text.
TColorBitBtn* MakeButton(QWidget* parent, const char* name, const QString& caption, const QString& hint)
{
    auto* b = new TColorBitBtn(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    return b;
}

} // namespace

TBankCodeForm::TBankCodeForm(QWidget* parent)
    : TSizableForm(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("BankCodeForm"));
    setWindowTitle(QStringLiteral("銀行ｺｰﾄﾞ選択"));
    setDesignClientSize(551, 435);

    TitleLabel = NewTitleLabel(this, QStringLiteral("★ 銀行ｺｰﾄﾞ・支店ｺｰﾄﾞの入力を補助します"), 8, 8, 535, 28);

    BankCodeStrColGrid = new TStrColGridView(&grid_, this);
    BankCodeStrColGrid->setObjectName(QStringLiteral("BankCodeStrColGrid"));
    SetUpBankCodeGrid(grid_);
    grid_.SetFixedAlignment(taCenter);
    BankCodeStrColGrid->setScrollBars(ssVertical);
    BankCodeStrColGrid->setTag(INT_MIN); // the vertical bar stays, disabled, when all rows fit
    BankCodeStrColGrid->setAlwaysShowSelection(true);
    BankCodeStrColGrid->setColWidths({182, 70, 183, 70});
    grid_.SetDefaultColCount(4);
    grid_.SetDefaultRowCount(12);
    BankCodeStrColGrid->setAutoAspect(asScroll);
    place(BankCodeStrColGrid, 8, 76, 535, 276);
    BankCodeStrColGrid->OnKeyPress = [this](QObject* s, QChar& key) { BankCodeStrColGridKeyPress(s, key); };
    // A key in the list puts the normal text back, so a "no match" message lasts only until the
    // next key.
    BankCodeStrColGrid->OnKeyDown = [this](QObject*, int&, Qt::KeyboardModifiers) { ShowStatus(NormalStatus()); };

    SearchLabel = new TLabelEx(QStringLiteral("検索"), this);
    SearchLabel->setObjectName(QStringLiteral("SearchLabel"));
    SearchLabel->setAutoSize(false);
    SearchLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    place(SearchLabel, 10, 44, 40, 24);

    SearchEdit = new TEditEx(this);
    SearchEdit->setObjectName(QStringLiteral("SearchEdit"));
    SearchEdit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    SearchEdit->setBankCharacters(true);
    SearchEdit->setKanaKey(true);
    SearchEdit->setMaxLength(30);
    SearchEdit->setToolTip(QStringLiteral("銀行ｺｰﾄﾞ・支店ｺｰﾄﾞまたは銀行名・支店名の先頭を入力します"));
    place(SearchEdit, 52, 44, 220, 24);
    connect(SearchEdit, &QLineEdit::textChanged, this, [this] { SearchEditChange(); });
    // The key is passed by reference so that the handler can set it to 0 for the arrows it deals
    // with itself.
    SearchEdit->OnKeyDown = [this](QObject* s, int& key, Qt::KeyboardModifiers shift) {
        SearchEditKeyDown(s, key, shift);
    };

    SelectBitBtn =
        MakeButton(this, "SelectBitBtn", QStringLiteral("選択(&S)"), QStringLiteral("銀行ｺｰﾄﾞ・支店ｺｰﾄﾞを選択します"));
    SelectBitBtn->setDefault(true);
    place(SelectBitBtn, 8, 362, 92, 32);
    connect(SelectBitBtn, &QPushButton::clicked, this, [this] { SelectBitBtnClick(); });

    CancelBitBtn = MakeButton(this, "CancelBitBtn", QStringLiteral("取消(&C)"), QStringLiteral("選択を取消します"));
    CancelBitBtn->setCancel(true);
    place(CancelBitBtn, 104, 362, 92, 32);
    connect(CancelBitBtn, &QPushButton::clicked, this, [this] { CancelBitBtnClick(); });

    DeleteBitBtn = MakeButton(this, "DeleteBitBtn", QStringLiteral("削除(&D)"),
                              QStringLiteral("選択している銀行ｺｰﾄﾞ・支店ｺｰﾄﾞを削除します"));
    place(DeleteBitBtn, 200, 362, 92, 32);
    connect(DeleteBitBtn, &QPushButton::clicked, this, [this] { DeleteBitBtnClick(); });

    SortBitBtn =
        MakeButton(this, "SortBitBtn", QStringLiteral("並替(&T)"), QStringLiteral("コードまたは名前で並替えします"));
    place(SortBitBtn, 296, 362, 92, 32);
    connect(SortBitBtn, &QPushButton::clicked, this, [this] { SortBitBtnClick(); });

    SortGroupBox = new QGroupBox(this);
    SortGroupBox->setObjectName(QStringLiteral("SortGroupBox"));
    place(SortGroupBox, 394, 356, 149, 42);
    // Both radio buttons are children of the group box, which makes them exclusive: checking one
    // unchecks the other. That is why SortBitBtnClick has to ask only NameRadioButton.
    CodeRadioButton = new QRadioButton(QStringLiteral("ｺｰﾄﾞ"), SortGroupBox);
    CodeRadioButton->setObjectName(QStringLiteral("CodeRadioButton"));
    place(CodeRadioButton, 10, 9, 64, 24);
    NameRadioButton = new QRadioButton(QStringLiteral("名前"), SortGroupBox);
    NameRadioButton->setObjectName(QStringLiteral("NameRadioButton"));
    place(NameRadioButton, 78, 9, 64, 24);

    StatusPanel = new TPanelEx(this);
    StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    StatusPanel->setBevelOuter(bvLowered);
    StatusPanel->setBorderScaled(true);
    StatusPanel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    place(StatusPanel, 0, 409, 551, 26);

    // Each call puts its second widget right after its first, so the calls must run in chain
    // order. The list comes before the search box although it lies below it.
    setTabOrder(BankCodeStrColGrid, SearchEdit);
    setTabOrder(SearchEdit, SelectBitBtn);
    setTabOrder(SelectBitBtn, CancelBitBtn);
    setTabOrder(CancelBitBtn, DeleteBitBtn);
    setTabOrder(DeleteBitBtn, SortBitBtn);
    setTabOrder(SortBitBtn, CodeRadioButton);
    setTabOrder(CodeRadioButton, NameRadioButton);

    // Must come last: it measures the placed controls, checks a radio button and writes to the
    // status panel.
    FormCreate();
}

// Deleting the view by hand also takes it off this form's list of children, so the base class does
// not delete it a second time.
TBankCodeForm::~TBankCodeForm()
{
    // The grid view watches grid_, a member that goes before the children do.
    delete BankCodeStrColGrid;
}

void TBankCodeForm::FormCreate()
{
    ScaleToScreen();
    setMaxWidth(width());
    centerOnScreen();
    // Taken after ScaleToScreen, because resizeEvent works with scaled pixels. Unscaled, the
    // buttons would be 435 - 362 = 73 from the bottom edge and the frame 435 - 356 = 79.
    buttonsFromBottom_ = height() - SelectBitBtn->y();
    frameFromBottom_ = height() - SortGroupBox->y();
    gridGap_ = SelectBitBtn->y() - BankCodeStrColGrid->geometry().bottom();

    table_.Load();
    if (table_.state() == BankCodeTable::State::NotCreated)
        Messages::error(nullptr, QString::fromUtf8(table_.CreateError()));
    // The setting only checks the radio button here. The rows keep the order Load gave them until
    // the sort button is pressed.
    const bool byName = ReadBool(setting::kBankData, setting::kNameSort, setting::kNameSortDefault);
    (byName ? NameRadioButton : CodeRadioButton)->setChecked(true);
    ShowStatus(NormalStatus());
}

// Worked out at each call, so whenever a passing message is replaced, the warning about an
// unwritable table comes back instead of the plain prompt.
QString TBankCodeForm::NormalStatus() const { return table_.Writable() ? kNormalStatus : kUnreadableStatus; }

void TBankCodeForm::ShowStatus(const QString& text)
{
    // This runs at each key press, and usually the text is already right; the panel is touched
    // only when it changes.
    if (StatusPanel->text() != text)
        StatusPanel->setText(text);
}

std::optional<BankBranch> TBankCodeForm::ChooseBankBranch()
{
    // The form is kept between showings, so after a cancel selected_ may still hold an earlier
    // choice. It may be used only when the result is mrOk.
    if (exec() != mrOk)
        return std::nullopt;
    return BankBranch{selected_.Bank, selected_.BankCode, selected_.Shiten, selected_.ShitenCode};
}

void TBankCodeForm::LearnBankBranch(const BankBranch& typed)
{
    AddBankCodeEntry(typed.Bank, typed.BankCode, typed.Shiten, typed.ShitenCode);
}

std::optional<BankBranch> TBankCodeForm::FindBankBranch(std::string_view bankCode, std::string_view shitenCode)
{
    // The namespace has to be written out: the member of the same name hides the free function,
    // and a plain call would find only the member.
    const std::optional<BankCodeEntry> e = kelbrin::FindBankBranch(grid_, bankCode, shitenCode);
    if (!e)
        return std::nullopt;
    return BankBranch{e->Bank, e->BankCode, e->Shiten, e->ShitenCode};
}

void TBankCodeForm::AddBankCodeEntry(const std::string& bank, const std::string& bankCode, const std::string& shiten,
                                     const std::string& shitenCode)
{
    table_.Learn({bank, bankCode, shiten, shitenCode});
}

void TBankCodeForm::FormDestroy()
{
    if (destroyed_)
        return;
    // Set before saving, so a Save that throws is not tried again by a second call. The exception
    // goes on to the caller.
    destroyed_ = true;
    table_.Save();
}

// ---------------------------------------------------------------------------
// Showing and sizing

void TBankCodeForm::showEvent(QShowEvent* e)
{
    TSizableForm::showEvent(e);
    {
        // A new showing starts without a search.
        const QSignalBlocker quiet(SearchEdit);
        SearchEdit->clear();
    }
    ShowStatus(NormalStatus());
    // Fitting comes before scrolling, since the scroll depends on how many rows are visible. The
    // current row is still that of the previous showing and may lie outside the view.
    BankCodeStrColGrid->FitToClient();
    ScrollCurrentRowIntoView();
    BankCodeStrColGrid->setFocus();
}

void TBankCodeForm::resizeEvent(QResizeEvent* e)
{
    TSizableForm::resizeEvent(e);
    // Resizes also arrive while the constructor is still at work. Until the panel exists and
    // FormCreate has measured the distances, there is nothing to lay out.
    if (!StatusPanel || buttonsFromBottom_ == 0)
        return;
    const int w = width();
    const int h = height();
    StatusPanel->setGeometry(0, h - StatusPanel->height(), w, StatusPanel->height());
    for (QWidget* b : {static_cast<QWidget*>(SelectBitBtn), static_cast<QWidget*>(CancelBitBtn),
                       static_cast<QWidget*>(DeleteBitBtn), static_cast<QWidget*>(SortBitBtn)})
        b->move(b->x(), h - buttonsFromBottom_);
    SortGroupBox->move(SortGroupBox->x(), h - frameFromBottom_);
    const QRect g = BankCodeStrColGrid->geometry();
    const int margin = g.x();
    // The grid takes what is left above the buttons, with a right margin equal to its left one: at
    // 551 wide and a margin of 8 it gets 551 - 16 = 535. The lower limit of 20 keeps the size
    // positive in a very small window.
    BankCodeStrColGrid->setGeometry(g.x(), g.y(), std::max(20, w - 2 * margin),
                                    std::max(20, h - buttonsFromBottom_ - gridGap_ - g.y()));
    BankCodeStrColGrid->FitToClient();
}

void TBankCodeForm::ScrollCurrentRowIntoView()
{
    const int row = grid_.Row();
    const int top = BankCodeStrColGrid->TopRow();
    // A view too low for one whole row still counts as one, so that the tests below stay
    // meaningful.
    const int visible = std::max(1, BankCodeStrColGrid->VisibleRowCount());
    if (row < top) {
        BankCodeStrColGrid->setTopRow(row);
    } else if (row >= top + visible) {
        // Rows may differ in height by a pixel: the top row is the first one
        // from which the row is wholly shown.
        TStrColGridView* v = BankCodeStrColGrid;
        // The search starts two rows above the expected top, to allow for the uneven heights. With
        // row 30 and 10 visible rows the expected top is 21, and the loop begins at 19.
        for (int t = std::max(grid_.FixedRows(), row - visible - 1); t <= row; ++t) {
            v->setTopRow(t);
            // A top row smaller than t means the view did not go as far as asked, so higher values
            // would gain nothing.
            if (row < v->TopRow() + v->VisibleRowCount() || v->TopRow() < t)
                break;
        }
    }
}

void TBankCodeForm::GoToRow(int row)
{
    // Even when the row is already current the scroll below is needed, as the user may have
    // scrolled it out of sight.
    if (row != grid_.Row())
        grid_.SetRow(row);
    ScrollCurrentRowIntoView();
}

// ---------------------------------------------------------------------------
// Buttons

void TBankCodeForm::SelectBitBtnClick()
{
    selected_ = BankCodeEntryAt(grid_, grid_.Row());
    done(mrOk);
}

void TBankCodeForm::CancelBitBtnClick()
{
    BankCodeStrColGrid->setFocus();
    done(mrCancel);
}

void TBankCodeForm::DeleteBitBtnClick()
{
    BankCodeStrColGrid->setFocus();
    if (!Messages::question(this, QStringLiteral("選択している銀行データを削除します。いいですか？")))
        return;
    // Read before the deletion, which may move the view.
    const int top = BankCodeStrColGrid->TopRow();
    table_.DeleteRow(grid_.Row());
    // The top row stays, moved up just enough that no space shows below the
    // last row, and never above the first data row.
    const int visible = std::max(1, BankCodeStrColGrid->VisibleRowCount());
    // RowCount includes the fixed rows. With 1 fixed row, 31 rows and 12 visible, the last top is
    // 19, showing rows 19 to 30. With 5 rows the difference is -7 and the fixed row count wins,
    // which also keeps the lower bound of std::clamp from exceeding the upper one.
    const int lastTop = std::max(grid_.FixedRows(), grid_.RowCount() - visible);
    BankCodeStrColGrid->setTopRow(std::clamp(top, grid_.FixedRows(), lastTop));
    ScrollCurrentRowIntoView();
}

void TBankCodeForm::SortBitBtnClick()
{
    BusyCursor busy;
    const bool byName = NameRadioButton->isChecked();
    table_.Sort(byName ? BankCodeOrder::Name : BankCodeOrder::Code);
    BankCodeStrColGrid->viewport()->update();
    ScrollCurrentRowIntoView();
    try {
        // Stored after the sort, so a failed write costs only the remembered choice and the rows
        // stay sorted. The error is caught here because exceptions must not leave a Qt slot.
        WriteBool(setting::kBankData, setting::kNameSort, byName);
    } catch (const Error& e) {
        // The busy cursor ends before the message box opens, as the user now has to act.
        busy.release();
        Messages::error(this, e.message());
    }
}

// ---------------------------------------------------------------------------
// Search

void TBankCodeForm::SearchEditChange()
{
    std::string typed;
    // Empty text, or text that has no Shift JIS form, leaves the current row where it is.
    if (!sjis::tryFromUnicode(SearchEdit->text(), typed) || typed.empty())
        return;
    // Each change searches again from the first data row, not from the current one, so a longer or
    // shortened text lands on its first match in the list.
    const int row = FindBankCode(grid_, typed, grid_.FixedRows());
    if (row < 0) {
        Beep();
        ShowStatus(kNoMatchStatus);
        return;
    }
    GoToRow(row);
}

void TBankCodeForm::SearchEditKeyDown(QObject*, int& key, Qt::KeyboardModifiers)
{
    // Clears an earlier "no match" message. If this key changes the text and nothing matches,
    // SearchEditChange shows it again.
    ShowStatus(NormalStatus());
    if (key != Qt::Key_Down && key != Qt::Key_Up)
        return;
    const int step = key == Qt::Key_Down ? 1 : -1;
    key = 0;
    std::string typed;
    if (!sjis::tryFromUnicode(SearchEdit->text(), typed) || typed.empty()) {
        // Without a search the arrows move in the list.
        const int row = grid_.Row() + step;
        if (row >= grid_.FixedRows() && row < grid_.RowCount())
            GoToRow(row);
        return;
    }
    // Starting one row beyond the current one keeps the search from finding the same row again:
    // from row 7, Down begins at 8 and Up at 6.
    const int row = FindBankCode(grid_, typed, grid_.Row() + step, step);
    if (row < 0) {
        Beep();
        return;
    }
    GoToRow(row);
}

void TBankCodeForm::BankCodeStrColGridKeyPress(QObject*, QChar& key)
{
    // Typing in the list starts a search with that character.
    if (key.unicode() < 0x20 || key.unicode() == 0x7F)
        return;
    // The character is copied first, because the next line empties the key to take it from the
    // list.
    const QString text(key);
    key = QChar();
    SearchEdit->setFocus(Qt::OtherFocusReason);
    // If there was text, this runs SearchEditChange with an empty one, which returns at once. The
    // real search follows when the character is inserted.
    SearchEdit->clear();
    // Sent as a key event rather than set as text, so the character passes through the edit box's
    // own key handling. sendEvent returns only after delivery, so the event can live on the stack.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(SearchEdit, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(SearchEdit, &release);
}

} // namespace kelbrin
