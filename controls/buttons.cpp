/*
 * Turns accelerators, Enter and held mouse buttons into clicks. The event() overrides look at
 * accelerators and window deactivation before Qt does. In the two classes that own a timer, a
 * press starts it, ticks emit clicked() to the same slots as an ordinary click, and a release, a
 * deactivated window or a button that can no longer repeat stops it. TColorBitBtn also hands its
 * modal result to the form and reports through OnRepeatExpired that a repetition ended.
 */
#include "controls/buttons.h"

#include "controls/sizableform.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcutEvent>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace kelbrin {

namespace {

// The accelerator of a button's caption clicks it at once (when enabled).
bool clickOnShortcut(QAbstractButton* b, QEvent* e)
{
    if (e->type() != QEvent::Shortcut)
        return false;
    auto* se = static_cast<QShortcutEvent*>(e);
    // Qt marks the shortcut ambiguous when several widgets claim it; then none of them is clicked
    // here and the base class decides.
    if (se->isAmbiguous() || se->key() != b->shortcut())
        return false;
    if (b->isEnabled())
        b->click();
    // Also true for a disabled button, so the base class does not handle the accelerator a second
    // time.
    return true;
}

// The window of the button stopped being the active one (a message box
// opened by a click, another program): the mouse button will be released
// there, never on the button.
bool deactivated(const QEvent* e) { return e->type() == QEvent::WindowDeactivate; }

} // namespace

// --- TColorBitBtn ----------------------------------------------------------------

TColorBitBtn::TColorBitBtn(QWidget* parent) : QPushButton(parent) { setUp(); }

TColorBitBtn::TColorBitBtn(const QString& caption, QWidget* parent) : QPushButton(caption, parent) { setUp(); }

void TColorBitBtn::setUp()
{
    // Only a button made default explicitly answers Enter typed elsewhere in
    // a dialog; a button with the focus answers it itself (keyPressEvent).
    setAutoDefault(false);
    timer_.onTick = [this] { tick(); };
    // Connected first, so the result is set before the window's click handlers run.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (modalResult_ == 0)
            return;
        if (auto* form = qobject_cast<TSizableForm*>(window()))
            form->setModalResult(modalResult_);
    });
}

void TColorBitBtn::setAllowTimer(bool on)
{
    allowTimer_ = on;
    if (!on)
        timer_.stop();
}

bool TColorBitBtn::event(QEvent* e)
{
    if (clickOnShortcut(this, e))
        return true;
    // When the release's own click opens another window, this ends the repetition first;
    // mouseReleaseEvent then finds the timer stopped, so OnRepeatExpired is raised once.
    if (deactivated(e) && timer_.isActive())
        expire();
    return QPushButton::event(e);
}

void TColorBitBtn::keyPressEvent(QKeyEvent* e)
{
    // Enter on the keypad carries KeypadModifier, which must not count; with Shift, Ctrl or Alt
    // the key goes to QPushButton.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
        // A focused button answers Enter itself, default or not.
        e->accept();
        if (isEnabled())
            click();
        return;
    }
    QPushButton::keyPressEvent(e);
}

void TColorBitBtn::mousePressEvent(QMouseEvent* e)
{
    QPushButton::mousePressEvent(e);
    if (allowTimer_ && isEnabled()) {
        e->accept();
        if (!timer_.isActive())
            timer_.start(RepeatTimer::kFirstDelay);
    }
}

void TColorBitBtn::mouseReleaseEvent(QMouseEvent* e)
{
    try {
        // The release's own click comes first.
        QPushButton::mouseReleaseEvent(e);
    } catch (...) {
        // A click handler that throws must not leave the timer repeating after the mouse button is
        // up.
        if (timer_.isActive())
            expire();
        throw;
    }
    if (allowTimer_)
        e->accept();
    if (timer_.isActive())
        expire();
}

void TColorBitBtn::tick()
{
    timer_.setInterval(RepeatTimer::kRepeatInterval);
    if (inClick_)
        return; // a click still running (it opened a window); skip this tick
    // Unlike TSpeedButtonEx, this does not ask isDown(), so the repetition goes on while the held
    // mouse is moved off the button.
    if (!isEnabled() || !isVisible()) {
        expire();
        return;
    }
    inClick_ = true;
    try {
        // Emitted directly because click() would also end the pressed state and toggle a checkable
        // button.
        emit clicked(isChecked());
    } catch (...) {
        inClick_ = false;
        if (timer_.isActive())
            expire();
        throw;
    }
    inClick_ = false;
}

void TColorBitBtn::expire()
{
    // Stopped first, so repeating() is already false when the handler runs.
    timer_.stop();
    if (OnRepeatExpired)
        OnRepeatExpired(this);
}

// --- TSpeedButtonEx --------------------------------------------------------------

TSpeedButtonEx::TSpeedButtonEx(QWidget* parent) : QToolButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    timer_.onTick = [this] { tick(); };
}

TSpeedButtonEx::TSpeedButtonEx(const QString& caption, QWidget* parent) : TSpeedButtonEx(parent) { setText(caption); }

void TSpeedButtonEx::setAllowTimer(bool on)
{
    allowTimer_ = on;
    if (!on)
        timer_.stop();
}

bool TSpeedButtonEx::event(QEvent* e)
{
    if (clickOnShortcut(this, e))
        return true;
    if (deactivated(e)) {
        held_ = false;
        timer_.stop();
    }
    return QToolButton::event(e);
}

void TSpeedButtonEx::mousePressEvent(QMouseEvent* e)
{
    QToolButton::mousePressEvent(e);
    if (allowTimer_ && e->button() == Qt::LeftButton && isDown()) {
        held_ = true;
        timer_.start(RepeatTimer::kFirstDelay);
    }
}

void TSpeedButtonEx::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        // Stopped before the base class emits the release's click, so no tick can fire while its
        // handlers run, even if they open a window.
        held_ = false;
        timer_.stop();
    }
    QToolButton::mouseReleaseEvent(e);
}

void TSpeedButtonEx::tick()
{
    timer_.setInterval(RepeatTimer::kRepeatInterval);
    if (inClick_)
        return;
    // Moving the held mouse off the button makes isDown() false, and the next tick ends the
    // repetition; moving back does not resume it, a new press does.
    if (!(isEnabled() && isVisible() && isDown() && held_)) {
        timer_.stop();
        return;
    }
    inClick_ = true;
    try {
        // click() would leave isDown() false, and the next tick would then stop the repetition.
        emit clicked(isChecked());
    } catch (...) {
        inClick_ = false;
        timer_.stop();
        throw;
    }
    inClick_ = false;
}

// --- TTimerSpeedButton -----------------------------------------------------------

TTimerSpeedButton::TTimerSpeedButton(QWidget* parent) : TSpeedButtonEx(parent) { setAllowTimer(true); }

void TTimerSpeedButton::setFocusRect(bool on)
{
    focusRect_ = on;
    update();
}

void TTimerSpeedButton::paintEvent(QPaintEvent* e)
{
    TSpeedButtonEx::paintEvent(e);
    if (!focusRect_)
        return;
    QStylePainter p(this);
    QStyleOptionFocusRect opt;
    opt.initFrom(this);
    // Set after initFrom(), which fills in the whole widget's rectangle. On a button of 20 by 18
    // pixels the frame is 14 by 12 at (3, 3), or at (4, 4) while pressed.
    opt.rect = rect().adjusted(3, 3, -3, -3);
    if (isDown())
        opt.rect.translate(1, 1);
    p.drawPrimitive(QStyle::PE_FrameFocusRect, opt);
}

// --- TColorSpeedButton -----------------------------------------------------------

TColorSpeedButton::TColorSpeedButton(QWidget* parent) : QToolButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
}

TColorSpeedButton::TColorSpeedButton(const QString& caption, QWidget* parent) : TColorSpeedButton(parent)
{
    setText(caption);
}

bool TColorSpeedButton::event(QEvent* e)
{
    if (clickOnShortcut(this, e))
        return true;
    return QToolButton::event(e);
}

TColorBitBtn* NewColorBitBtn(QWidget* parent, const char* name, const QString& caption, const QString& hint)
{
    // A non-null parent owns the button and deletes it.
    auto* b = new TColorBitBtn(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    return b;
}

} // namespace kelbrin
