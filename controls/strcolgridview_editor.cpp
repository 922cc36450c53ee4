// TStrColGridView: the in-place editor TInplaceEditEx, what it takes from
// the user, and how it stands for the current cell.
#include "controls/strcolgridview.h"

#include "controls/singleline.h"
#include "foundation/sjis.h"
#include "platform/beep.h"
#include "platform/messages.h"

#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>

#include <algorithm>

namespace kelbrin {

namespace {

Qt::Alignment horizontalAlignment(TAlignment a)
{
    switch (a) {
    case taRightJustify:
        return Qt::AlignRight;
    case taCenter:
        return Qt::AlignHCenter;
    case taLeftJustify:
        break;
    }
    return Qt::AlignLeft;
}

} // namespace

// ---------------------------------------------------------------------------
// The editor's check of what the user brings in: only the first line of a
// text with line breaks, every new character one that code page 932 can
// hold, and no more characters than the grid's editor limit. What the grid
// puts in from a cell is never refused.

class GridTextValidator : public SingleLineValidator {
public:
    explicit GridTextValidator(TInplaceEditEx* editor) : SingleLineValidator(editor), editor_(editor) { }

protected:
    bool isUserEdit() const override { return !editor_->loading_; }

    State check(QString& after, int& pos, const TextChange& change) const override
    {
        QString bad;
        if (!sjis::canEncode(after.mid(change.at, change.inserted), &bad)) {
            editor_->grid()->refuseText(bad);
            return Invalid;
        }
        const qsizetype limit = editor_->grid()->EditorMaxLength();
        const qsizetype before = currentText().size();
        if (limit > 0 && after.size() > limit && after.size() > before) {
            // As much of the inserted text as there is room for.
            const qsizetype room = std::max(limit, before) - (after.size() - change.inserted);
            if (room <= 0) {
                Beep();
                return Invalid;
            }
            after.remove(change.at + room, change.inserted - room);
            pos = static_cast<int>(change.at + room);
        }
        return Acceptable;
    }

private:
    TInplaceEditEx* editor_;
};

// ---------------------------------------------------------------------------
// TInplaceEditEx

TInplaceEditEx::TInplaceEditEx(TStrColGridView* grid, QWidget* parent) : QLineEdit(parent), grid_(grid)
{
    setObjectName(QStringLiteral("InplaceEdit"));
    setFrame(false);
    validator_ = new GridTextValidator(this);
    setValidator(validator_);
    composition_ = new FieldComposition(this);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    updateTextMargins();
    connect(this, &QLineEdit::textChanged, this, [this]() {
        if (alignment() & Qt::AlignHCenter)
            updateTextMargins();
    });
}

void TInplaceEditEx::SetArrangement(TArrangement a)
{
    if (a == arrangement_)
        return;
    arrangement_ = a;
    updateTextMargins();
}

void TInplaceEditEx::SetTextAlignment(TAlignment a)
{
    const Qt::Alignment want = horizontalAlignment(a) | Qt::AlignTop;
    if (alignment() != want) {
        setAlignment(want);
        updateTextMargins();
    }
}

// The text stands where the grid draws the cell's text: 2 pixels in from the
// left (or, right-aligned, ending 2 pixels before the right edge), its top
// by the grid's Arrangement: arTop 2; arCenter (height + font height + 1)
// div 2 - font height; arBottom height - font height - 2. QLineEdit puts its
// text 1 pixel below the top of its text rectangle and 2 pixels inside it at
// the sides, so the margins say where that rectangle lies.
void TInplaceEditEx::updateTextMargins()
{
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this);
    const int fh = fontMetrics().height();
    const int h = height();
    int top = 2;
    switch (arrangement_) {
    case arTop:
        top = 2;
        break;
    case arCenter:
        top = (h + fh + 1) / 2 - fh;
        break;
    case arBottom:
        top = h - fh - 2;
        break;
    }
    // Where QLineEdit puts a text that fits into its line rectangle (2 pixels
    // inside the text rectangle at each side): left-aligned at its left;
    // right-aligned ending 2 pixels before its right; centred with one pixel
    // for the caret counted in. The margins move the text rectangle so that
    // the text lands where the grid draws it.
    const QFontMetrics fm = fontMetrics();
    const int w = width();
    int left = -contents.left();          // line rectangle from 2 ...
    int right = contents.right() + 1 - w; // ... to width - 2
    const Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask;
    if (horizontal & Qt::AlignRight) {
        right -= 2;
    } else if (horizontal & Qt::AlignHCenter) {
        const int tw = fm.horizontalAdvance(text());
        const int want = (w - tw) / 2;
        for (int shift = -2; shift <= 2; ++shift) {
            const int lineWidth = w - 4 - shift;
            if (shift + 2 - (tw + 1 - lineWidth) / 2 == want) {
                left += shift;
                break;
            }
        }
    }
    const QMargins m(left, top - 1 - contents.top(), right, 0);
    if (textMargins() != m)
        setTextMargins(m);
}

void TInplaceEditEx::resizeEvent(QResizeEvent* e)
{
    QLineEdit::resizeEvent(e);
    updateTextMargins();
}

void TInplaceEditEx::changeEvent(QEvent* e)
{
    QLineEdit::changeEvent(e);
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)
        updateTextMargins();
}

bool TInplaceEditEx::event(QEvent* e)
{
    if (e->type() == QEvent::MouseButtonPress)
        composition_->commit();
    if (e->type() != QEvent::InputMethod)
        return QLineEdit::event(e);
    auto* im = static_cast<QInputMethodEvent*>(e);
    composition_->before(im);
    // What the editor shows once the composition's start took the selection
    // away: a commit that leaves it so was refused.
    const QString before = text();
    const bool result = QLineEdit::event(e);
    composition_->after(im, !im->commitString().isEmpty() && text() == before);
    return result;
}

bool TInplaceEditEx::commitComposition() { return composition_->commit(); }

void TInplaceEditEx::focusOutEvent(QFocusEvent* e)
{
    // What the user composed belongs to the cell, however the focus left.
    if (e->reason() != Qt::PopupFocusReason && e->reason() != Qt::MenuBarFocusReason)
        composition_->commit();
    // Shift+Tab from the editor lands on the grid, which passes it on.
    if (e->reason() == Qt::BacktabFocusReason)
        grid_->backtabFromEditor_ = true;
    QLineEdit::focusOutEvent(e);
}

void TInplaceEditEx::keyPressEvent(QKeyEvent* e) { grid_->editorKeyPress(e); }

void TInplaceEditEx::baseKeyPress(QKeyEvent* e) { QLineEdit::keyPressEvent(e); }

// ---------------------------------------------------------------------------
// In-place editor

void TStrColGridView::ShowEditor() { model_->ShowEditor(); }

void TStrColGridView::HideEditor() { model_->HideEditor(); }

bool TStrColGridView::EditorVisible() const { return editorActive_ && !editor_->isHidden(); }

QString TStrColGridView::EditorText() const
{
    if (editorActive_)
        return editor_->text();
    return sjis::toUnicode(model_->Cell(model_->Col(), model_->Row()));
}

std::string TStrColGridView::EditorBytes() const
{
    std::string bytes;
    if (editorActive_ && editorBytes(bytes))
        return bytes;
    return model_->Cell(model_->Col(), model_->Row());
}

bool TStrColGridView::setEditorText(const QString& text)
{
    std::string bytes;
    if (!sjis::tryFromUnicode(text, bytes))
        return false;
    if (editorActive_)
        putEditorText(bytes);
    const int col = editorActive_ ? editorCol_ : model_->Col();
    const int row = editorActive_ ? editorRow_ : model_->Row();
    if (model_->IsInGrid(col, row)) {
        writingThrough_ = true;
        model_->SetCell(col, row, std::move(bytes));
        writingThrough_ = false;
    }
    return true;
}

void TStrColGridView::SetEditorMaxLength(int length) { editorMaxLength_ = std::max(0, length); }

void TStrColGridView::updateEditor()
{
    const bool want = model_->HasOption(goEditing) && model_->EditorMode();
    if (!want) {
        if (editorActive_) {
            editorActive_ = false;
            if (editor_->hasFocus())
                setFocus(Qt::OtherFocusReason);
            editor_->hide();
            viewport()->update();
        }
        return;
    }
    if (!model_->IsInGrid(model_->Col(), model_->Row()))
        return; // the model is between two states; the next notification settles it
    if (!editorActive_ || editorCol_ != model_->Col() || editorRow_ != model_->Row()) {
        editorActive_ = true;
        loadEditor();
    }
    placeEditor();
}

void TStrColGridView::loadEditor()
{
    editorCol_ = model_->Col();
    editorRow_ = model_->Row();
    putEditorText(model_->Cell(editorCol_, editorRow_));
    styleEditor();
    editor_->selectAll();
}

// Keeps the editor on its cell after the model changed under it.
void TStrColGridView::refreshEditor()
{
    if (!editorActive_ || !model_->IsInGrid(model_->Col(), model_->Row()))
        return;
    std::string shown;
    if (editorCol_ != model_->Col() || editorRow_ != model_->Row() || !editorBytes(shown) ||
        shown != model_->Cell(editorCol_, editorRow_))
        loadEditor();
    else
        styleEditor();
    placeEditor();
}

void TStrColGridView::styleEditor()
{
    if (!model_->IsInGrid(editorCol_, editorRow_))
        return;
    editor_->SetTextAlignment(model_->CellAlignment(editorCol_, editorRow_));
    editor_->SetArrangement(model_->Arrangement());
    QPalette pal = editor_->palette();
    pal.setColor(QPalette::Base, colorOf(model_->CellBackColor(editorCol_, editorRow_)));
    pal.setColor(QPalette::Text, colorOf(model_->CellFontColor(editorCol_, editorRow_)));
    editor_->setPalette(pal);
}

void TStrColGridView::placeEditor()
{
    if (!editorActive_) {
        if (!editor_->isHidden())
            editor_->hide();
        return;
    }
    const QRect r = cellRect(editorCol_, editorRow_);
    if (r.isEmpty()) {
        // Scrolled away: the grid keeps the focus while the editor is off screen.
        if (editor_->hasFocus())
            setFocus(Qt::OtherFocusReason);
        editor_->hide();
        return;
    }
    if (editor_->geometry() != r)
        editor_->setGeometry(r);
    if (editor_->isHidden()) {
        const bool focusHere = hasFocusInside();
        editor_->show();
        if (focusHere)
            editor_->setFocus(Qt::OtherFocusReason);
        viewport()->update();
    } else if (hasFocus()) {
        editor_->setFocus(Qt::OtherFocusReason);
    }
}

void TStrColGridView::putEditorText(const std::string& bytes)
{
    editor_->loading_ = true;
    editor_->textBytes_.load(bytes);
    editor_->setText(editor_->textBytes_.text());
    editor_->loading_ = false;
}

void TStrColGridView::editorTextChanged(const QString& text)
{
    if (editor_->loading_)
        return;
    editor_->textBytes_.follow(text, editor_->cursorPosition());
    if (!editorActive_ || !model_->IsInGrid(editorCol_, editorRow_))
        return;
    std::string bytes;
    if (!editorBytes(bytes))
        return; // nothing the user brought in gets here; the cell keeps its bytes
    writingThrough_ = true;
    model_->SetCell(editorCol_, editorRow_, std::move(bytes));
    writingThrough_ = false;
}

void TStrColGridView::refuseText(const QString& badChar)
{
    // The message box opens after the key has been dealt with, not in the
    // middle of the editor's own handling.
    pendingRefusals_ << sjis::unencodableMessage(badChar);
    QPointer<TStrColGridView> self(this);
    QTimer::singleShot(0, this, [self]() {
        if (self)
            self->ShowPendingRefusals();
    });
}

void TStrColGridView::ShowPendingRefusals()
{
    while (!pendingRefusals_.isEmpty())
        Messages::error(this, pendingRefusals_.takeFirst());
}

bool TStrColGridView::editorBytes(std::string& out) const { return editor_->textBytes_.bytes(out); }

} // namespace kelbrin
