#pragma once
// Keyboard locks and the input method.
//
// Keys: the KANA lock. keyState() is true when the lock is on;
// pressAndRelease() sends one press and one release, which toggles it.
// SetKeyToggle(key, on) sends that press and release only when the state
// differs from the wanted one.
//
// CAPS LOCK is not among them: on a Linux desktop the lock is shared by every
// program, so Kelbrin leaves it as the user set it. The fields that need
// capitals turn typed lower-case letters into capitals themselves
// (TEditEx::setBankCharacters).
//
// Input method of a widget, mapped onto Qt:
//  - closed: the widget does not take input-method input
//    (Qt::WA_InputMethodEnabled off); a composition in progress is reset and
//    the input panel hidden. Typing then goes straight into the field.
//  - open: the widget takes input-method input again (Qt::WA_InputMethodEnabled
//    on) and the input method is told so.
//  - don't care: nothing is changed; also the state of a widget that has no
//    input-method context (nullptr).
// Closing the input method of a window closes it for the window's focus
// widget as well, so that the control that types into the window is closed.
//
// Linux desktops have no standard modifier for the KANA lock (X11 has none,
// Wayland lets no program set one), so the platform's KANA key counts as not
// available: its state reads off and pressing it does nothing, and those steps
// are left out. Japanese is typed through the input method there.
#include <QHash>
#include <QPointer>
#include <vector>

class QWidget;

namespace kelbrin {

enum class Key { Kana };

enum class ImeState { DontCare, Closed, Open };

class KeyboardService {
public:
    virtual ~KeyboardService() = default;
    // Whether the platform can read and toggle the lock at all.
    virtual bool available(Key key) const = 0;
    virtual bool keyState(Key key) = 0;
    virtual void pressAndRelease(Key key) = 0;

    virtual ImeState inputMethodState(QWidget* widget) = 0;
    virtual void setInputMethodState(QWidget* widget, ImeState state) = 0;
    virtual void closeInputMethod(QWidget* widget) = 0;
};

// The service in use (the platform's one unless another was installed).
KeyboardService& CurrentKeyboard();
// Installs a service; nullptr restores the platform's one. Returns the
// previous service (nullptr when it was the platform's one).
KeyboardService* InstallKeyboard(KeyboardService* service);

// Presses and releases the key once when its state differs from `on`.
void SetKeyToggle(Key key, bool on);
// Closes the input method of a widget or window.
void CloseInputMethod(QWidget* widget);

// The platform's backend: the input method through Qt, no lock available.
class PlatformKeyboard : public KeyboardService {
public:
    bool available(Key key) const override;
    bool keyState(Key key) override;
    void pressAndRelease(Key key) override;
    ImeState inputMethodState(QWidget* widget) override;
    void setInputMethodState(QWidget* widget, ImeState state) override;
    void closeInputMethod(QWidget* widget) override;
};

// Test double. Installs itself while it lives. Holds the lock states, records
// every press and every closing, and keeps the input-method state of each
// widget (initialInputMethod for a widget it has not seen).
class FakeKeyboard : public KeyboardService {
public:
    FakeKeyboard();
    ~FakeKeyboard() override;
    FakeKeyboard(const FakeKeyboard&) = delete;
    FakeKeyboard& operator=(const FakeKeyboard&) = delete;

    // Lock states as the "hardware" has them; setting one sends no press.
    bool kanaLock = false;
    bool kanaAvailable = true;
    // Input-method state of a widget that was never set.
    ImeState initialInputMethod = ImeState::Closed;
    std::vector<Key> presses;                // every pressAndRelease, in order
    std::vector<QPointer<QWidget>> closings; // every closeInputMethod, in order

    // The user opening or closing the input method of a widget.
    void userSetsInputMethod(QWidget* widget, ImeState state);
    ImeState stateOf(QWidget* widget) const;
    void clearLog();

    bool available(Key key) const override;
    bool keyState(Key key) override;
    void pressAndRelease(Key key) override;
    ImeState inputMethodState(QWidget* widget) override;
    void setInputMethodState(QWidget* widget, ImeState state) override;
    void closeInputMethod(QWidget* widget) override;

private:
    QHash<const QWidget*, ImeState> ime_;
    KeyboardService* previous_ = nullptr;
};

} // namespace kelbrin
