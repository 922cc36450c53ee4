/*
 * Helpers the controls share for scaling, reading typed keys and finding a dialog's buttons. A
 * field turns a key event into a character with TypedChar and passes it to GoesToDialogButton,
 * which searches the field's window for a button to take Enter or Esc. The cancel mark is a
 * dynamic property on the button itself, so any QAbstractButton can carry it.
 */
#include "controls/controlbase.h"

#include <QAbstractButton>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>
#include <cstdint>

namespace kelbrin {

namespace {
constexpr const char* kCancelProperty = "kelbrinCancel";

// Visibility is judged relative to the window, so a button counts even before its dialog is shown.
bool usable(const QWidget* w) { return w->isVisibleTo(w->window()) && w->isEnabled(); }
} // namespace

int MulDiv(int value, int m, int d)
{
    if (d == 0)
        return value;
    const std::int64_t num = std::int64_t(value) * m;
    const std::int64_t den = d;
    const bool negative = (num < 0) != (den < 0);
    const std::int64_t a = num < 0 ? -num : num;
    const std::int64_t b = den < 0 ? -den : den;
    // Adds half the divisor before dividing, on absolute values: 5 * 3 / 2 gives (30 + 2) / 4 = 8,
    // and -5 gives -8. The 64-bit product cannot overflow, but the result must fit an int.
    const std::int64_t q = (2 * a + b) / (2 * b);
    return int(negative ? -q : q);
}

bool IsAltChord(const QKeyEvent* e)
{
    const Qt::KeyboardModifiers m = e->modifiers();
    if (!(m & Qt::AltModifier) || (m & Qt::ControlModifier))
        return false;
    const QString t = e->text();
    return !t.isEmpty() && t.at(0).unicode() >= 0x20 && t.at(0).unicode() != 0x7F;
}

QChar TypedChar(const QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Backspace:
        return QChar(8);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QChar(13);
    case Qt::Key_Escape:
        return QChar(27);
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
        return QChar();
    default:
        break;
    }
    // Taken from the key code, not the text: Ctrl+C gives 3, and Ctrl+M gives 13, the same as
    // Enter.
    if ((e->modifiers() & Qt::ControlModifier) && e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z)
        return QChar(char16_t(e->key() - Qt::Key_A + 1));
    if (IsAltChord(e))
        return QChar();
    const QString t = e->text();
    if (t.isEmpty())
        return QChar();
    const QChar c = t.at(0);
    if (c.unicode() < 0x20 || c.unicode() == 0x7F)
        return QChar();
    return c;
}

QPushButton* FindDefaultButton(QWidget* window)
{
    if (!qobject_cast<QDialog*>(window)) // only dialogs have default buttons
        return nullptr;
    for (QPushButton* b : window->findChildren<QPushButton*>()) {
        // findChildren() also descends into windows that are children of this one; their buttons
        // are ruled out by the window() comparison.
        if (b->isDefault() && b->window() == window && usable(b))
            return b;
    }
    return nullptr;
}

QAbstractButton* FindCancelButton(QWidget* window)
{
    if (!qobject_cast<QDialog*>(window))
        return nullptr;
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (IsCancelButton(b) && b->window() == window && usable(b))
            return b;
    }
    return nullptr;
}

void SetCancelButton(QAbstractButton* button, bool cancel)
{
    if (button)
        button->setProperty(kCancelProperty, cancel);
}

// A button never marked has no such property, and the invalid QVariant reads as false.
bool IsCancelButton(const QAbstractButton* button) { return button && button->property(kCancelProperty).toBool(); }

bool IsWindowSwitchFocusReason(Qt::FocusReason reason)
{
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

bool GoesToDialogButton(QWidget* field, QChar typed)
{
    return (typed == QChar(13) && FindDefaultButton(field->window())) ||
           (typed == QChar(27) && FindCancelButton(field->window()));
}

void SetTabChain(std::initializer_list<QWidget*> widgets)
{
    QWidget* previous = nullptr;
    for (QWidget* w : widgets) {
        // The pairs are linked front to back, since each call builds on the order the one before
        // it set.
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

} // namespace kelbrin
