// TStrColGridView: keys, mouse and focus.
#include "controls/strcolgridview.h"

#include "controls/singleline.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>

#include <algorithm>

namespace kelbrin {

// ---------------------------------------------------------------------------
// Focus

bool TStrColGridView::focusNextPrevChild(bool next)
{
    // With goTabs, Tab moves between the cells instead of leaving the grid.
    if (model_->HasOption(goTabs))
        return false;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

void TStrColGridView::focusInEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusInEvent(e);
    if (backtabFromEditor_) {
        // Shift+Tab out of the editor: go on to the control before the grid.
        backtabFromEditor_ = false;
        if (e->reason() == Qt::BacktabFocusReason) {
            QAbstractScrollArea::focusNextPrevChild(false);
            return;
        }
    }
    if (EditorVisible())
        editor_->setFocus(e->reason());
    viewport()->update();
}

void TStrColGridView::focusOutEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusOutEvent(e);
    viewport()->update();
}

void TStrColGridView::onFocusChanged(QWidget* old, QWidget* now)
{
    const bool wasIn = old && (old == this || isAncestorOf(old));
    const bool isIn = now && (now == this || isAncestorOf(now));
    if (wasIn == isIn)
        return;
    viewport()->update();
    // The focus going to another window (a message box, another program) and
    // coming back from it is neither a leave nor an enter.
    QWidget* const ownWindow = window();
    if (isIn) {
        const bool returning = focusParked_ && !(old && old->window() == ownWindow);
        focusParked_ = false;
        if (returning)
            return;
        if (OnEnter)
            OnEnter(this);
        // Entering a grid whose editor is always shown opens the editor again.
        if (model_->HasOption(goAlwaysShowEditor) && model_->HasOption(goEditing) && !model_->EditorMode())
            model_->ShowEditor();
    } else if (!(now && now->window() == ownWindow)) {
        focusParked_ = true;
    } else {
        focusParked_ = false;
        if (OnExit)
            OnExit(this);
    }
}

// ---------------------------------------------------------------------------
// Keys and mouse

bool TStrColGridView::fireKeyDown(QKeyEvent* e)
{
    if (!OnKeyDown)
        return true;
    int key = e->key();
    OnKeyDown(this, key, e->modifiers());
    return key != 0;
}

bool TStrColGridView::fireKeyPress(QChar& key)
{
    if (OnKeyPress)
        OnKeyPress(this, key);
    return !key.isNull();
}

bool TStrColGridView::gridKey(int key, Qt::KeyboardModifiers mods, TGridKey& out) const
{
    const bool ctrl = mods & Qt::ControlModifier;
    switch (key) {
    case Qt::Key_Up:
        out = TGridKey::Up;
        return true;
    case Qt::Key_Down:
        out = TGridKey::Down;
        return true;
    case Qt::Key_Left:
        out = TGridKey::Left;
        return true;
    case Qt::Key_Right:
        out = TGridKey::Right;
        return true;
    case Qt::Key_PageUp:
        out = TGridKey::PageUp;
        return true;
    case Qt::Key_PageDown:
        out = TGridKey::PageDown;
        return true;
    case Qt::Key_Home:
        out = ctrl ? TGridKey::CtrlHome : TGridKey::Home;
        return true;
    case Qt::Key_End:
        out = ctrl ? TGridKey::CtrlEnd : TGridKey::End;
        return true;
    case Qt::Key_Tab:
        out = (mods & Qt::ShiftModifier) ? TGridKey::ShiftTab : TGridKey::Tab;
        return true;
    case Qt::Key_Backtab:
        out = TGridKey::ShiftTab;
        return true;
    default:
        return false;
    }
}

bool TStrColGridView::handleNavigationKey(QKeyEvent* e, bool fromEditor)
{
    TGridKey key;
    if (!gridKey(e->key(), e->modifiers(), key))
        return false;
    if ((key == TGridKey::Tab || key == TGridKey::ShiftTab) && !model_->HasOption(goTabs))
        return false;
    if (fromEditor) {
        // Inside the editor the caret moves first; the grid takes Left and
        // Right only at the ends of the text, and never Home or End.
        const bool noSelection = !editor_->hasSelectedText();
        switch (key) {
        case TGridKey::Left:
            if (!(noSelection && editor_->cursorPosition() == 0))
                return false;
            break;
        case TGridKey::Right:
            if (!(noSelection && editor_->cursorPosition() == editor_->text().size()))
                return false;
            break;
        case TGridKey::Home:
        case TGridKey::End:
            return false;
        default:
            break;
        }
    }
    moveBy(key);
    return true;
}

void TStrColGridView::moveBy(TGridKey key)
{
    std::string text;
    const std::string* editorText = nullptr;
    if (editorActive_ && editorCol_ == model_->Col() && editorRow_ == model_->Row() && editorBytes(text))
        editorText = &text;
    const bool known = model_->KeyDown(key, std::max(1, VisibleRowCount()), editorText);
    if (!known && (key == TGridKey::Left || key == TGridKey::Right)) {
        // Whole-row selection: the arrows scroll the columns.
        QScrollBar* hb = horizontalScrollBar();
        hb->setValue(hb->value() + (key == TGridKey::Left ? -1 : 1));
    }
}

void TStrColGridView::keyPressEvent(QKeyEvent* e)
{
    if (e == forwardedKey_) {
        // Left over by the editor: on to the window, not through the grid again.
        forwardedKey_ = nullptr;
        e->ignore();
        return;
    }
    if (!fireKeyDown(e)) {
        e->accept();
        return;
    }
    if (choiceKey(e)) {
        e->accept();
        return;
    }
    if (handleNavigationKey(e, false)) {
        e->accept();
        return;
    }
    const bool editing = model_->HasOption(goEditing);
    if (e->key() == Qt::Key_F2 && editing) {
        ScrollToCell(model_->Col(), model_->Row());
        ShowEditor();
        if (EditorVisible()) {
            editor_->setFocus(Qt::OtherFocusReason);
            editor_->deselect();
            editor_->end(false);
        }
        e->accept();
        return;
    }
    QChar ch = TypedChar(e);
    if (ch.isNull()) {
        e->ignore();
        return;
    }
    if (!fireKeyPress(ch)) {
        e->accept();
        return;
    }
    if (ch.unicode() == 13) {
        if (editing && !model_->HasOption(goAlwaysShowEditor)) {
            model_->SetEditorMode(!model_->EditorMode());
            e->accept();
        } else {
            e->ignore();
        }
        return;
    }
    if (editing && ch.unicode() >= 0x20 && ch.unicode() != 0x7F) {
        // Typing starts editing: the character replaces the cell's text.
        ScrollToCell(model_->Col(), model_->Row());
        ShowEditor();
        if (EditorVisible()) {
            editor_->setFocus(Qt::OtherFocusReason);
            editor_->selectAll();
            editor_->insert(QString(ch));
            e->accept();
            return;
        }
    }
    e->ignore();
}

void TStrColGridView::editorKeyPress(QKeyEvent* e)
{
    if (!fireKeyDown(e)) {
        e->accept();
        return;
    }
    if (choiceKey(e)) {
        e->accept();
        return;
    }
    if (handleNavigationKey(e, true)) {
        e->accept();
        return;
    }
    const QChar typed = TypedChar(e);
    if (typed.unicode() == 27) {
        // Esc: one step of undo, all text selected; then on to the window's
        // cancel button when it has one, otherwise on as a key of the grid.
        if (editor_->isUndoAvailable())
            editor_->undo();
        editor_->selectAll();
        if (FindCancelButton(window())) {
            forwardedKey_ = e;
            e->ignore();
            return;
        }
        QChar key = typed;
        fireKeyPress(key);
        e->accept();
        return;
    }
    if (!typed.isNull()) {
        QChar key = typed;
        if (!fireKeyPress(key)) {
            e->accept();
            return;
        }
        if (key.unicode() == 13) {
            if (model_->HasOption(goEditing) && !model_->HasOption(goAlwaysShowEditor)) {
                HideEditor();
                e->accept();
            } else {
                forwardedKey_ = e;
                e->ignore();
            }
            return;
        }
        if (key != typed) {
            if (key.unicode() >= 0x20 && key.unicode() != 0x7F)
                editor_->insert(QString(key));
            e->accept();
            return;
        }
    }
    if (IsAltChord(e)) {
        forwardedKey_ = e;
        e->ignore();
        return;
    }
    if (e->matches(QKeySequence::Paste) && !editor_->isReadOnly()) {
        PasteFirstLine(editor_);
        e->accept();
        return;
    }
    editor_->baseKeyPress(e);
    if (!e->isAccepted())
        forwardedKey_ = e;
}

void TStrColGridView::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(e);
        return;
    }
    QPointer<TStrColGridView> self(this);
    // A composition still open in the editor belongs to the cell it was
    // typed in, before the click moves anywhere.
    editor_->commitComposition();
    if (!self)
        return;
    if (!hasFocusInside())
        setFocus(Qt::MouseFocusReason);
    if (!self)
        return;
    const QPoint cell = cellAt(e->position().toPoint());
    if (cell.x() < 0 || model_->IsFixedCell(cell.x(), cell.y())) {
        e->accept();
        return;
    }
    if (cell.x() == choiceCol_) {
        OpenChoice(cell.y());
        e->accept();
        return;
    }
    if (cell.x() == model_->Col() && cell.y() == model_->Row()) {
        // A click on the current cell opens it for editing.
        if (model_->HasOption(goEditing))
            ShowEditor();
    } else {
        std::string text;
        const std::string* editorText = nullptr;
        if (editorActive_ && editorCol_ == model_->Col() && editorRow_ == model_->Row() && editorBytes(text))
            editorText = &text;
        model_->MoveTo(cell.x(), cell.y(), editorText);
    }
    e->accept();
}

void TStrColGridView::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && model_->HasOption(goEditing)) {
        const QPoint cell = cellAt(e->position().toPoint());
        if (cell.x() == model_->Col() && cell.y() == model_->Row()) {
            ShowEditor();
            if (EditorVisible())
                editor_->setFocus(Qt::MouseFocusReason);
        }
        e->accept();
        return;
    }
    QAbstractScrollArea::mouseDoubleClickEvent(e);
}

} // namespace kelbrin
