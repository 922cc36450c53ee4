#pragma once
// TSpinButton (two repeating arrows) and TSpinEdit (a numeric field with a
// spin button inside its right edge).
#include "controls/buttons.h"
#include "controls/controlbase.h"

#include <QLineEdit>
#include <QPointer>
#include <optional>

namespace kelbrin {

class TSpinButton : public QWidget {
    Q_OBJECT
public:
    explicit TSpinButton(QWidget* parent = nullptr);

    TTimerSpeedButton* upButton() const { return up_; }
    TTimerSpeedButton* downButton() const { return down_; }

    // The control that gets the focus when an arrow is pressed.
    QWidget* focusControl() const { return focusControl_; }
    void setFocusControl(QWidget* w) { focusControl_ = w; }

    TNotifyEvent OnUpClick{this};
    TNotifyEvent OnDownClick{this};

    QSize sizeHint() const override { return QSize(15, 20); }

protected:
    void resizeEvent(QResizeEvent* e) override;
    // With the focus: Space clicks the current arrow, Up and Down select
    // and click their arrow.
    void keyPressEvent(QKeyEvent* e) override;

private:
    void layoutArrows();
    void arrowPressed();

    TTimerSpeedButton* up_;
    TTimerSpeedButton* down_;
    TTimerSpeedButton* current_;
    QPointer<QWidget> focusControl_;
};

class TSpinEdit : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int kButtonWidth = 15;

    explicit TSpinEdit(QWidget* parent = nullptr);

    // The text as a whole number, or minValue() when it is not one.
    int value() const;
    // Shows the number limited to minValue ... maxValue (no limit when they
    // are equal).
    void setValue(int v);

    int minValue() const { return min_; }
    void setMinValue(int v) { min_ = v; }
    int maxValue() const { return max_; }
    void setMaxValue(int v) { max_ = v; }
    int increment() const { return increment_; }
    void setIncrement(int v) { increment_ = v; }
    // On: the field is emptied now and shows nothing until a value is set or
    // typed.
    bool initialDisp() const { return initialDisp_; }
    void setInitialDisp(bool on);
    // Off: only control characters (not Backspace or Enter) are accepted, and
    // cutting and pasting are refused.
    bool editorEnabled() const { return editorEnabled_; }
    void setEditorEnabled(bool on)
    {
        editorEnabled_ = on;
        setAcceptDrops(on);
    }
    bool autoSelect() const { return autoSelect_; }
    void setAutoSelect(bool on) { autoSelect_ = on; }

    // Up and down steps: a beep when read-only; an empty field takes
    // minValue (up) or maxValue (down); otherwise value +/- increment.
    void UpClick();
    void DownClick();
    // What leaving the field does: a number outside minValue ... maxValue is
    // brought within them; an empty or non-numeric text stays. For a command
    // that reads the field while the focus is still in it.
    void ApplyLimits();

    TSpinButton* spinButton() const { return button_; }

    TKeyEvent OnKeyDown{this};
    TKeyPressEvent OnKeyPress{this};

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    int limited(qint64 v) const;
    bool acceptedChar(QChar c) const;

    TSpinButton* button_;
    int min_ = 0;
    int max_ = 0;
    int increment_ = 1;
    bool initialDisp_ = false;
    bool editorEnabled_ = true;
    bool autoSelect_ = true;
};

// The text as a whole decimal number (optional sign); nothing otherwise.
std::optional<qint64> ParseWholeNumber(const QString& text);

} // namespace kelbrin
