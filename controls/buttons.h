#pragma once
// Buttons: TColorBitBtn (push button that can repeat its click while held),
// TSpeedButtonEx and TTimerSpeedButton (tool buttons that can repeat),
// TColorSpeedButton (flat-capable button that never takes the focus).
//
// OnClick is Qt's clicked() signal; each repetition emits clicked() as well.
// OnRepeatExpired is an event member (sender first).
#include "controls/controlbase.h"
#include "controls/repeattimer.h"

#include <QPushButton>
#include <QToolButton>

namespace kelbrin {

class TColorBitBtn : public QPushButton {
    Q_OBJECT
public:
    explicit TColorBitBtn(QWidget* parent = nullptr);
    explicit TColorBitBtn(const QString& caption, QWidget* parent = nullptr);

    // Repeat the click while a mouse button is held on the button: the first
    // repetition after 400 ms, then every 100 ms while the button is enabled.
    bool allowTimer() const { return allowTimer_; }
    void setAllowTimer(bool on);

    // The repetition has ended (release, or the button became disabled, or a
    // click raised an error).
    TNotifyEvent OnRepeatExpired{this};

    // Esc in the window clicks the cancel button.
    bool cancel() const { return IsCancelButton(this); }
    void setCancel(bool on) { SetCancelButton(this, on); }
    // Result given to its TSizableForm before the click handlers run; the
    // dialog then closes with it (mrNone: no result).
    int modalResult() const { return modalResult_; }
    void setModalResult(int result) { modalResult_ = result; }

    RepeatTimer& repeatTimer() { return timer_; }
    bool repeating() const { return timer_.isActive(); }

protected:
    bool event(QEvent* e) override;
    // Enter on the focused button clicks it, whether it is the window's
    // default button or not.
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void tick();
    void expire();
    void setUp();

    bool allowTimer_ = false;
    bool inClick_ = false;
    int modalResult_ = 0;
    RepeatTimer timer_;
};

// A tool button that can repeat its click while the left mouse button holds
// it down: 400 ms, then every 100 ms, while it is enabled and shown pressed.
// Releasing stops the repetition; the click of the release follows as usual.
class TSpeedButtonEx : public QToolButton {
    Q_OBJECT
public:
    explicit TSpeedButtonEx(QWidget* parent = nullptr);
    explicit TSpeedButtonEx(const QString& caption, QWidget* parent = nullptr);

    bool allowTimer() const { return allowTimer_; }
    void setAllowTimer(bool on);

    RepeatTimer& repeatTimer() { return timer_; }
    bool repeating() const { return timer_.isActive(); }

protected:
    bool event(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void tick();

    bool allowTimer_ = false;
    bool held_ = false;
    bool inClick_ = false;
    RepeatTimer timer_;
};

// The arrow of a spin button: repeats like TSpeedButtonEx; with
// focusRect it draws a focus rectangle 3 pixels inside its bounds, moved one
// pixel down-right while pressed.
class TTimerSpeedButton : public TSpeedButtonEx {
    Q_OBJECT
public:
    explicit TTimerSpeedButton(QWidget* parent = nullptr);

    bool focusRect() const { return focusRect_; }
    void setFocusRect(bool on);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    bool focusRect_ = false;
};

// A button drawn as a raised button (only its caption while flat and the
// mouse is not over it). It never takes the keyboard focus; the letter after
// "&" in its caption (Alt+letter) clicks it while it is enabled.
class TColorSpeedButton : public QToolButton {
    Q_OBJECT
public:
    explicit TColorSpeedButton(QWidget* parent = nullptr);
    explicit TColorSpeedButton(const QString& caption, QWidget* parent = nullptr);

    bool flat() const { return autoRaise(); }
    void setFlat(bool on) { setAutoRaise(on); }

protected:
    bool event(QEvent* e) override;
};

// A push button for a window's button bar: named (objectName) and with its hint.
TColorBitBtn* NewColorBitBtn(QWidget* parent, const char* name, const QString& caption, const QString& hint = {});

} // namespace kelbrin
