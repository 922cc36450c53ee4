#include "platform/keyboard.h"

#include <QGuiApplication>
#include <QApplication>
#include <QInputMethod>
#include <QWidget>
#include <cstddef>
#include <dlfcn.h>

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

bool holdsFocus(QWidget* w)
{
    return w->hasFocus() || (QApplication::focusWidget() == w);
}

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

// ---------------------------------------------------------------------------
// XKB through libX11, loaded at run time so that building needs no X11
// development files. Only the few calls and the one record below are used;
// their layout is fixed by the X protocol headers.

struct PlatformKeyboard::Xkb {
    struct StateRec {
        unsigned char group;
        unsigned char locked_group;
        unsigned short base_group;
        unsigned short latched_group;
        unsigned char mods;
        unsigned char base_mods;
        unsigned char latched_mods;
        unsigned char locked_mods;
        unsigned char compat_state;
        unsigned char grab_mods;
        unsigned char compat_grab_mods;
        unsigned char lookup_mods;
        unsigned char compat_lookup_mods;
        unsigned short ptr_buttons;
    };
    static_assert(sizeof(StateRec) == 18 && offsetof(StateRec, locked_mods) == 9, "XkbStateRec layout");
    static constexpr unsigned int kUseCoreKbd = 0x0100;
    static constexpr unsigned int kLockMask = 1u << 1;

    using GetStateFn = int (*)(void*, unsigned int, StateRec*);
    using LockModifiersFn = int (*)(void*, unsigned int, unsigned int, unsigned int);
    using FlushFn = int (*)(void*);

    void* library = nullptr;
    void* display = nullptr;
    GetStateFn getState = nullptr;
    LockModifiersFn lockModifiers = nullptr;
    FlushFn flush = nullptr;

    static Xkb* open()
    {
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        if (!x11 || !x11->display())
            return nullptr;
        void* lib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        if (!lib)
            return nullptr;
        auto* x = new Xkb;
        x->library = lib;
        x->display = x11->display();
        x->getState = reinterpret_cast<GetStateFn>(dlsym(lib, "XkbGetState"));
        x->lockModifiers = reinterpret_cast<LockModifiersFn>(dlsym(lib, "XkbLockModifiers"));
        x->flush = reinterpret_cast<FlushFn>(dlsym(lib, "XFlush"));
        if (!x->getState || !x->lockModifiers || !x->flush) {
            dlclose(lib);
            delete x;
            return nullptr;
        }
        return x;
    }

    ~Xkb()
    {
        if (library)
            dlclose(library);
    }

    bool capsOn() const
    {
        StateRec state{};
        if (getState(display, kUseCoreKbd, &state) != 0)
            return false;
        return (state.locked_mods & kLockMask) != 0;
    }

    void toggleCaps()
    {
        const bool on = capsOn();
        lockModifiers(display, kUseCoreKbd, kLockMask, on ? 0u : kLockMask);
        flush(display);
    }
};

PlatformKeyboard::PlatformKeyboard()
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        xkb_ = Xkb::open();
}

PlatformKeyboard::~PlatformKeyboard()
{
    delete xkb_;
}

bool PlatformKeyboard::available(Key key) const
{
    return key == Key::CapsLock && xkb_ != nullptr;
}

bool PlatformKeyboard::keyState(Key key)
{
    return key == Key::CapsLock && xkb_ && xkb_->capsOn();
}

void PlatformKeyboard::pressAndRelease(Key key)
{
    if (key == Key::CapsLock && xkb_)
        xkb_->toggleCaps();
}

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

FakeKeyboard::FakeKeyboard()
{
    previous_ = InstallKeyboard(this);
}

FakeKeyboard::~FakeKeyboard()
{
    InstallKeyboard(previous_);
}

void FakeKeyboard::userSetsInputMethod(QWidget* widget, ImeState state)
{
    ime_[widget] = state;
}

ImeState FakeKeyboard::stateOf(QWidget* widget) const
{
    return ime_.value(widget, initialInputMethod);
}

void FakeKeyboard::clearLog()
{
    presses.clear();
    closings.clear();
}

bool FakeKeyboard::available(Key key) const
{
    return key == Key::CapsLock ? capsAvailable : kanaAvailable;
}

bool FakeKeyboard::keyState(Key key)
{
    if (!available(key))
        return false;
    return key == Key::CapsLock ? capsLock : kanaLock;
}

void FakeKeyboard::pressAndRelease(Key key)
{
    presses.push_back(key);
    if (!available(key))
        return;
    bool& lock = key == Key::CapsLock ? capsLock : kanaLock;
    lock = !lock;
}

ImeState FakeKeyboard::inputMethodState(QWidget* widget)
{
    return widget ? stateOf(widget) : ImeState::DontCare;
}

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
