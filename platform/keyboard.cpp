#include "platform/keyboard.h"

#include <QGuiApplication>
#include <QApplication>
#include <QInputMethod>
#include <QWidget>

namespace kelbrin {

namespace {

KeyboardService*& installed()
{
    static KeyboardService* s = nullptr;
    return s;
}

PlatformKeyboard& platformKeyboard()
{
    static PlatformKeyboard k;
    return k;
}

// The widgets whose input method follows a request for `widget`: the widget
// itself and, for a window, the control that has the focus in it.
std::vector<QWidget*> imeTargets(QWidget* widget)
{
    std::vector<QWidget*> out{widget};
    if (QWidget* f = widget->focusWidget(); f && f != widget && widget->isAncestorOf(f))
        out.push_back(f);
    return out;
}

bool holdsFocus(QWidget* w) { return w->hasFocus() || (QApplication::focusWidget() == w); }

} // namespace

KeyboardService& CurrentKeyboard()
{
    KeyboardService* s = installed();
    return s ? *s : platformKeyboard();
}

KeyboardService* InstallKeyboard(KeyboardService* service)
{
    KeyboardService* old = installed();
    installed() = service;
    return old;
}

void SetKeyToggle(Key key, bool on)
{
    KeyboardService& k = CurrentKeyboard();
    if (!k.available(key))
        return;
    if (k.keyState(key) != on)
        k.pressAndRelease(key);
}

void CloseInputMethod(QWidget* widget)
{
    if (widget)
        CurrentKeyboard().closeInputMethod(widget);
}

bool PlatformKeyboard::available(Key) const { return false; }

bool PlatformKeyboard::keyState(Key) { return false; }

void PlatformKeyboard::pressAndRelease(Key) { }

ImeState PlatformKeyboard::inputMethodState(QWidget* widget)
{
    if (!widget)
        return ImeState::DontCare;
    return widget->testAttribute(Qt::WA_InputMethodEnabled) ? ImeState::Open : ImeState::Closed;
}

void PlatformKeyboard::setInputMethodState(QWidget* widget, ImeState state)
{
    if (!widget || state == ImeState::DontCare)
        return;
    if (state == ImeState::Closed) {
        closeInputMethod(widget);
        return;
    }
    bool focused = false;
    for (QWidget* w : imeTargets(widget)) {
        w->setAttribute(Qt::WA_InputMethodEnabled, true);
        focused = focused || holdsFocus(w);
    }
    if (focused) {
        QGuiApplication::inputMethod()->update(Qt::ImEnabled);
        QGuiApplication::inputMethod()->show();
    }
}

void PlatformKeyboard::closeInputMethod(QWidget* widget)
{
    if (!widget)
        return;
    bool focused = false;
    for (QWidget* w : imeTargets(widget)) {
        focused = focused || holdsFocus(w);
        w->setAttribute(Qt::WA_InputMethodEnabled, false);
    }
    if (focused) {
        QInputMethod* im = QGuiApplication::inputMethod();
        im->reset();
        im->update(Qt::ImEnabled);
        im->hide();
    }
}

// ---------------------------------------------------------------------------

FakeKeyboard::FakeKeyboard() { previous_ = InstallKeyboard(this); }

FakeKeyboard::~FakeKeyboard() { InstallKeyboard(previous_); }

void FakeKeyboard::userSetsInputMethod(QWidget* widget, ImeState state) { ime_[widget] = state; }

ImeState FakeKeyboard::stateOf(QWidget* widget) const { return ime_.value(widget, initialInputMethod); }

void FakeKeyboard::clearLog()
{
    presses.clear();
    closings.clear();
}

bool FakeKeyboard::available(Key) const { return kanaAvailable; }

bool FakeKeyboard::keyState(Key key) { return available(key) && kanaLock; }

void FakeKeyboard::pressAndRelease(Key key)
{
    presses.push_back(key);
    if (!available(key))
        return;
    kanaLock = !kanaLock;
}

ImeState FakeKeyboard::inputMethodState(QWidget* widget) { return widget ? stateOf(widget) : ImeState::DontCare; }

void FakeKeyboard::setInputMethodState(QWidget* widget, ImeState state)
{
    if (!widget || state == ImeState::DontCare)
        return;
    if (state == ImeState::Closed)
        closeInputMethod(widget);
    else
        ime_[widget] = state;
}

void FakeKeyboard::closeInputMethod(QWidget* widget)
{
    if (!widget)
        return;
    closings.push_back(widget);
    ime_[widget] = ImeState::Closed;
}

} // namespace kelbrin
