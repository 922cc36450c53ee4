/*
 * Shows one detail row of the grid and feeds the typed amount back into the grid's in-place
 * editor. Row data comes in through ShowDetailRow and TakeAmount, which raise filling_ while they
 * set the amount field, so that SeikyuuEditChange can tell their changes from typing. The
 * navigation buttons and the Up and Down keys move only the grid's current cell; the fields follow
 * once ShowDetailRow is called for the new row. The window position is read on construction and
 * written back once by FormDestroy.
 */
#include "workspace/inputform.h"

#include "controls/buttons.h"
#include "controls/editex.h"
#include "controls/labelex.h"
#include "controls/strcolgridview.h"
#include "foundation/settings.h"
#include "foundation/sjis.h"
#include "platform/keyboard.h"
#include "platform/messages.h"
#include "workspace/set/transferdataset.h"

#include <QAbstractButton>
#include <QKeyEvent>

namespace kelbrin {

// The grid is used without a null test, so it must be given and must outlive this window; the
// button may be null. FormCreate comes last because it takes the maximum size from the window as
// it stands after scaling.
TInputForm::TInputForm(TransferDataSet& set, TStrColGridView* dataGrid, QAbstractButton* inputButton, QWidget* parent)
    : TSizableForm(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      set_(set), grid_(dataGrid), inputButton_(inputButton)
{
    setObjectName(QStringLiteral("InputForm"));
    setWindowTitle(QStringLiteral("入力補助"));
    setModal(false);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setDesignClientSize(729, 148);

    // Top band: the data number and the navigation buttons.
    auto* band = new TPanelEx(this);
    band->setObjectName(QStringLiteral("TopPanel"));
    band->setBevelOuter(bvRaised);
    band->setBorderScaled(true);
    place(band, 0, 0, 729, 36);
    DataNoLabel = new TLabelEx(band);
    DataNoLabel->setObjectName(QStringLiteral("DataNoLabel"));
    DataNoLabel->setAutoSize(false);
    DataNoLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* dataNoOpen = new TLabelEx(QStringLiteral("《ﾃﾞｰﾀ番号:"), band);
    auto* dataNoClose = new TLabelEx(QStringLiteral("》"), band);
    place(dataNoOpen, 8, 8, 96, 20);
    place(DataNoLabel, 104, 6, 70, 24);
    place(dataNoClose, 176, 8, 20, 20);

    // The buttons start disabled because no row is shown until ShowDetailRow decides which moves
    // are possible. Without Qt::NoFocus a click would take the keyboard from the amount field.
    // Each button is 64 wide and the x values step by 70, which leaves a gap of 6.
    auto makeNav = [&](TSpeedButtonEx*& b, const QString& caption, const char* name, int x) {
        b = new TSpeedButtonEx(caption, band);
        b->setObjectName(QString::fromLatin1(name));
        b->setEnabled(false);
        b->setFocusPolicy(Qt::NoFocus);
        place(b, x, 4, 64, 28);
    };
    makeNav(FirstBitBtn, QStringLiteral("先頭"), "FirstBitBtn", 444);
    makeNav(PriorBitBtn, QStringLiteral("前"), "PriorBitBtn", 514);
    makeNav(NextBitBtn, QStringLiteral("次"), "NextBitBtn", 584);
    makeNav(LastBitBtn, QStringLiteral("最終"), "LastBitBtn", 654);
    PriorBitBtn->setAllowTimer(true);
    NextBitBtn->setAllowTimer(true);
    connect(FirstBitBtn, &QToolButton::clicked, this, [this] { FirstBitBtnClick(); });
    connect(PriorBitBtn, &QToolButton::clicked, this, [this] { PriorBitBtnClick(); });
    connect(NextBitBtn, &QToolButton::clicked, this, [this] { NextBitBtnClick(); });
    connect(LastBitBtn, &QToolButton::clicked, this, [this] { LastBitBtnClick(); });

    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    CustomNoLabel = addField(QStringLiteral("顧客番号"), "CustomNoLabel", 8, 44, 64, 170, left);
    AccountNameLabel = addField(QStringLiteral("預金者名"), "AccountNameLabel", 250, 44, 64, 240, left);
    ShubetsuLabel = addField(QStringLiteral("預金種目"), "ShubetsuLabel", 562, 44, 64, 94, left);
    AccountLabel = addField(QStringLiteral("口座番号"), "AccountLabel", 8, 78, 64, 100, right);
    BankCodeLabel = addField(QStringLiteral("銀行ｺｰﾄﾞ"), "BankCodeLabel", 186, 78, 64, 56, right);
    ShitenCodeLabel = addField(QStringLiteral("支店ｺｰﾄﾞ"), "ShitenCodeLabel", 318, 78, 64, 46, right);
    BankLabel = addField(QStringLiteral("銀行名"), "BankLabel", 8, 112, 64, 170, right);
    ShitenLabel = addField(QStringLiteral("支店名"), "ShitenLabel", 250, 112, 64, 170, right);

    auto* amountTitle = new TLabelEx(QStringLiteral("ご請求金額"), this);
    place(amountTitle, 440, 84, 84, 20);
    SeikyuuEdit = new TEditEx(this);
    SeikyuuEdit->setObjectName(QStringLiteral("SeikyuuEdit"));
    SeikyuuEdit->setMaxLength(10);
    SeikyuuEdit->setAttribute(Qt::WA_InputMethodEnabled, false);
    QFont big = SeikyuuEdit->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    SeikyuuEdit->setFont(big);
    place(SeikyuuEdit, 524, 78, 170, 60);
    auto* yen = new TLabelEx(QStringLiteral("円"), this);
    place(yen, 698, 112, 24, 20);
    // textChanged is also emitted for setText, not just for typing, which is why SeikyuuEditChange
    // has to test filling_.
    connect(SeikyuuEdit, &QLineEdit::textChanged, this, [this] { SeikyuuEditChange(); });
    SeikyuuEdit->OnKeyDown = [this](QObject*, int& key, Qt::KeyboardModifiers) { SeikyuuEditKeyDown(key); };
    SeikyuuEdit->OnKeyPress = [this](QObject*, QChar& key) { SeikyuuEditKeyPress(key); };

    FormCreate();
}

// If FormDestroy was already called from outside, the call here returns at once and writes
// nothing.
TInputForm::~TInputForm()
{
    // No error leaves a destructor: a place that cannot be written is lost,
    // and the user is told.
    try {
        FormDestroy();
    } catch (const std::exception& e) {
        Messages::error(nullptr, QString::fromUtf8(e.what()));
    }
}

// Puts a title and its white, sunken value field side by side and returns the value field. The
// title is 20 high and the field 28, so the title sits 4 lower to be centred. The width is that of
// the field alone: x 8, titleWidth 64 and width 170 give a field from 72 to 242.
TLabelEx* TInputForm::addField(const QString& title, const char* name, int x, int y, int titleWidth, int width,
                               Qt::Alignment align)
{
    auto* t = new TLabelEx(title, this);
    place(t, x, y + 4, titleWidth, 20);
    auto* f = new TLabelEx(this);
    f->setObjectName(QString::fromLatin1(name));
    f->setAutoSize(false);
    f->setColor(Qt::white);
    f->setCtl3DStyle(bvLowered);
    f->setAlignment(align);
    f->margin().setAll(4, 0, 4, 0);
    place(f, x + titleWidth, y, width, 28);
    return f;
}

void TInputForm::FormCreate()
{
    // Scaling has to come before the two limits below, or they would hold the window to its
    // unscaled size.
    ScaleToScreen();
    setMaxWidth(width());
    setMaxHeight(height());
    // Without a setting the window opens at its design place, the top left corner.
    const int left = ReadInt(setting::kInputPosition, setting::kLeft, 0);
    const int top = ReadInt(setting::kInputPosition, setting::kTop, 0);
    move(left, top);
}

void TInputForm::FormDestroy()
{
    if (destroyed_)
        return;
    // Set before the writes, so that when one of them throws, the destructor does not try the same
    // write again.
    destroyed_ = true;
    WriteInt(setting::kInputPosition, setting::kLeft, x());
    WriteInt(setting::kInputPosition, setting::kTop, y());
}

// Copies a grid row into the fields and sets the buttons to match its place. A fixed row or a row
// past the end is ignored, and the fields, the buttons and shownRow_ keep the previous row. With
// one fixed row and a RowCount of 4, rows 1 to 3 are accepted.
void TInputForm::ShowDetailRow(int row)
{
    const TStrColGrid& g = grid_->model();
    if (row < g.FixedRows() || row >= g.RowCount())
        return;
    // From here to the reset below, setting the amount must not count as typing; otherwise merely
    // showing a row would open the grid's editor and write to it.
    filling_ = true;
    shownRow_ = row;
    auto text = [&](int col) { return sjis::toUnicode(g.Cell(col, row)); };
    DataNoLabel->setText(text(dcDataNo));
    CustomNoLabel->setText(text(dcCustomNo));
    AccountNameLabel->setText(text(dcAccountName));
    ShubetsuLabel->setText(text(dcShubetsu));
    AccountLabel->setText(text(dcAccount));
    SeikyuuEdit->setText(text(dcSeikyuu));
    SeikyuuEdit->selectAll();
    SeikyuuEdit->setRememberedText(SeikyuuEdit->text());
    BankCodeLabel->setText(text(dcBankCode));
    ShitenCodeLabel->setText(text(dcShitenCode));
    BankLabel->setText(text(dcBank));
    ShitenLabel->setText(text(dcShiten));
    filling_ = false;
    // With one fixed row and a RowCount of 4, row 1 enables only the two forward buttons, row 2
    // all four and row 3 only the two backward ones. A single detail row leaves all four disabled.
    const bool before = row > g.FixedRows();
    const bool after = row < g.RowCount() - 1;
    FirstBitBtn->setEnabled(before);
    PriorBitBtn->setEnabled(before);
    NextBitBtn->setEnabled(after);
    LastBitBtn->setEnabled(after);
}

// Until a row has been shown, shownRow_ is -1, so no grid row matches and the call does nothing.
void TInputForm::TakeAmount(int row, const QString& text)
{
    if (row != shownRow_)
        return;
    SeikyuuEdit->setRememberedText(text);
    // The text the field shows already (typed here) keeps its caret and undo.
    if (SeikyuuEdit->text() == text)
        return;
    // The text came from outside the field, so it must not be sent back to the grid as if it had
    // been typed.
    filling_ = true;
    SeikyuuEdit->setText(text);
    SeikyuuEdit->setRememberedText(text);
    filling_ = false;
}

// Moves the grid to another row in the same column. The editor's text is read first, while the
// editor still belongs to the row being left, and goes along with the move as that row's entry.
void TInputForm::moveToRow(int row)
{
    TStrColGrid& g = grid_->model();
    const std::string text = grid_->EditorBytes();
    g.MoveTo(g.Col(), row, &text);
}

void TInputForm::FirstBitBtnClick() { moveToRow(grid_->model().FixedRows()); }

// The row is tested here as well as through the button's enabled state, because the Up key calls
// this directly. The start point is the grid's current row, not shownRow_.
void TInputForm::PriorBitBtnClick()
{
    const TStrColGrid& g = grid_->model();
    if (g.Row() > g.FixedRows())
        moveToRow(g.Row() - 1);
}

// The Down key comes here too, so the end is tested again: with a RowCount of 4, row 3 stays where
// it is.
void TInputForm::NextBitBtnClick()
{
    const TStrColGrid& g = grid_->model();
    if (g.Row() < g.RowCount() - 1)
        moveToRow(g.Row() + 1);
}

void TInputForm::LastBitBtnClick() { moveToRow(grid_->model().RowCount() - 1); }

// Passes typed text on to the grid. shownRow_ is not consulted, so the grid's current cell has to
// be the amount of the row on show.
void TInputForm::SeikyuuEditChange()
{
    if (filling_)
        return;
    // The grid's in-place editor and cell show every keystroke at once.
    if (!grid_->EditorVisible())
        grid_->ShowEditor();
    grid_->setEditorText(SeikyuuEdit->text());
}

// Up and Down change the row even when there is no further row to go to; setting key to 0 marks
// them as used in both cases. Other keys pass through unchanged.
void TInputForm::SeikyuuEditKeyDown(int& key)
{
    if (key == Qt::Key_Up) {
        PriorBitBtnClick();
        key = 0;
    } else if (key == Qt::Key_Down) {
        NextBitBtnClick();
        key = 0;
    }
}

// Enter closes the grid's editor before the main window's handler runs, while any other character
// makes sure the editor is open. The handler gets the key by reference and may change it; when
// none is set, the key just goes on.
void TInputForm::SeikyuuEditKeyPress(QChar& key)
{
    if (key == QChar(u'\r')) {
        SeikyuuEdit->setRememberedText(SeikyuuEdit->text());
        grid_->HideEditor();
    } else if (!grid_->EditorVisible()) {
        grid_->ShowEditor();
    }
    if (DataStrColGridKeyPress)
        DataStrColGridKeyPress(key);
}

void TInputForm::showEvent(QShowEvent* e)
{
    TSizableForm::showEvent(e);
    // The grid may have moved while this window was hidden, so the row is read afresh at each
    // show.
    ShowDetailRow(grid_->model().Row());
    if (inputButton_) {
        inputButton_->setText(QStringLiteral("閉じる"));
        inputButton_->setToolTip(QStringLiteral("入力補助画面を閉じます"));
    }
    SeikyuuEdit->setFocus();
}

// The button's text is changed here and in showEvent, not in a click handler, so it stays right
// however the window is shown or closed.
void TInputForm::hideEvent(QHideEvent* e)
{
    TSizableForm::hideEvent(e);
    if (inputButton_) {
        inputButton_->setText(QStringLiteral("入力(&I)…"));
        inputButton_->setToolTip(QStringLiteral("入力補助画面を表示します"));
    }
}

void TInputForm::changeEvent(QEvent* e)
{
    TSizableForm::changeEvent(e);
    // Qt sends ActivationChange both when the window gains and when it loses activation; only the
    // gain matters here.
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

// Done at each activation, since the input method or the kana toggle may have been turned on in
// another window meanwhile.
void TInputForm::FormActivate()
{
    CloseInputMethod(this);
    SetKeyToggle(Key::Kana, false);
}

} // namespace kelbrin
