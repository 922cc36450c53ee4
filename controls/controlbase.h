#pragma once
// Types and helpers shared by the extended controls.
#include "controls/controlevent.h"
#include "controls/gridmodel/gridtypes.h" // TArrangement, shared with the grid

#include <QChar>
#include <QFlags>
#include <QRect>
#include <initializer_list>

class QAbstractButton;
class QKeyEvent;
class QObject;
class QPushButton;
class QWidget;

namespace kelbrin {

// The controls' events (controlevent.h: a handler ends with its receiver).
// Event with the sender only (OnReturn, OnDataChange, OnRepeatExpired, ...).
using TNotifyEvent = TEvent<void(QObject* sender)>;
// Key press with its character; setting the character to QChar() drops the key.
using TKeyPressEvent = TEvent<void(QObject* sender, QChar& key)>;
// Key down with its Qt key code; setting the key to 0 drops it.
using TKeyEvent = TEvent<void(QObject* sender, int& key, Qt::KeyboardModifiers shift)>;
// Asked before something happens; false keeps it from happening.
using TCheckEvent = TEvent<bool(QObject* sender)>;

enum TBorderStyle { bsNone, bsSingle };
enum TPanelBevel { bvNone, bvLowered, bvRaised };
enum TFont3DStyle { f3Lowered, f3Raised };
enum TTextLayout { tlTop, tlCenter, tlBottom };

// value * m / d rounded to the nearest integer (halves away from zero).
int MulDiv(int value, int m, int d);

// A control that has more to do than take its rectangle and its font when
// the window places or scales it (an auto-sized label, grid column widths,
// panel borders).
class ScalableControl {
public:
    virtual ~ScalableControl() = default;
    // The window scaled itself by m/d.
    virtual void ScaleBy(int m, int d) = 0;
    // place() gave the control its rectangle.
    virtual void Placed() { }
};

// The character a key event types, as the controls see it: printable text,
// Backspace (8), Enter (13), Esc (27) and Ctrl+letter control characters;
// QChar() for keys that type nothing (arrows, Delete, function keys, Tab).
QChar TypedChar(const QKeyEvent* event);
// Alt (without Ctrl) with a letter or another printable key: the chord of a
// mnemonic. It types nothing, also when no button takes it (a disabled one).
bool IsAltChord(const QKeyEvent* event);

// The dialog's default button (visible, enabled, default) and cancel button
// (visible, enabled, marked with SetCancelButton): Enter and Esc typed in a
// field go to them instead of the field. Nothing for a window that is not a
// dialog.
QPushButton* FindDefaultButton(QWidget* window);
QAbstractButton* FindCancelButton(QWidget* window);
void SetCancelButton(QAbstractButton* button, bool cancel = true);
bool IsCancelButton(const QAbstractButton* button);

// Tab goes from each widget to the next in the list.
void SetTabChain(std::initializer_list<QWidget*> widgets);
// Enter and Esc typed in a field keep their meaning for the window's default
// and cancel buttons: true when the key belongs to such a button.
bool GoesToDialogButton(QWidget* field, QChar typed);

// True for focus changes that come from switching windows or opening a
// popup rather than from moving between the controls of one window.
bool IsWindowSwitchFocusReason(Qt::FocusReason reason);

// Tells a field's own entering and leaving apart from the focus going away
// while another window (a message box, another program) is active and coming
// back when it closes: those are not a leave and an enter of the field.
class FieldFocus {
public:
    // The field got the focus; true when this is an enter.
    bool enter(Qt::FocusReason reason)
    {
        const bool returning = suspended_ && IsWindowSwitchFocusReason(reason);
        suspended_ = false;
        return !returning;
    }
    // The field lost the focus; true when this is a leave.
    bool leave(Qt::FocusReason reason)
    {
        suspended_ = IsWindowSwitchFocusReason(reason);
        return !suspended_;
    }
    // The field's window was shown again: the next focus is an enter.
    void reset() { suspended_ = false; }

private:
    bool suspended_ = false;
};

} // namespace kelbrin
