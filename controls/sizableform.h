#pragma once
// The base of every window: scaling from the 1,024 x 768 design size to the
// screen, and a maximum width and height.
//
// A window lays out its controls at design coordinates with place(), then runs
// the base set-up, then sets its maximum size:
//
//   class TSelectForm : public kelbrin::TSizableForm {      // a dialog
//       Q_OBJECT
//   public:
//       explicit TSelectForm(QWidget* parent) : TSizableForm(parent) {
//           setDesignClientSize(400, 300);
//           auto* ok = new TColorBitBtn(QStringLiteral("抽出(&Y)"), this);
//           place(ok, 100, 250, 90, 30);
//           ...
//           ScaleToScreen();                   // base window set-up
//           setMaxWidth(width()); setMaxHeight(height());
//       }
//   };
//
// TSizableForm is a QDialog (modal results: done(mrYes), exec() == mrYes);
// TSizableMainWindow is a QMainWindow (menus, status line). Both share the
// rules below through TSizable<Base>.
#include "controls/controlbase.h"
#include "platform/screen.h"

#include <QCloseEvent>
#include <QDialog>
#include <QEvent>
#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QResizeEvent>
#include <QSize>

#include <utility>
#include <vector>

class QKeyEvent;
class QShowEvent;

namespace kelbrin {

// Modal results of the dialogs.
enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7 };

// --- Geometry rules (pure) ---------------------------------------------------

// The scale of a window for a screen of W x H pixels, as M / D: H / 768 when
// the screen is wider than 4:3, otherwise W / 1024.
struct ScaleRatio {
    int m = 1;
    int d = 1;
    double factor() const { return double(m) / double(d); }
    bool isIdentity() const { return m == d; }
};
ScaleRatio ScaleRatioFor(QSize screen);

// A rectangle scaled by M / D: left and top scaled, right and bottom edges
// scaled, so that controls that touched still touch.
QRect ScaleRect(const QRect& r, int m, int d);

// The window rectangle when maximised: the maximum width (height) where the
// window stands, kept on the screen: left 0 when it is negative, screen width
// - maximum width when it would reach beyond the right edge. A dimension
// without a maximum (0) takes the work area's span.
QRect MaximisedGeometry(const QRect& window, int maxWidth, int maxHeight, QSize screen, const QRect& workArea);

// A move or resize from `current` to `proposed`, limited to the maximum size:
// a width above the maximum becomes the maximum, and when the left edge moved
// (the user drags the left edge) the right edge stays where it was. The same
// for the height and the top edge. 0 = no limit.
QRect LimitedGeometry(const QRect& current, const QRect& proposed, int maxWidth, int maxHeight);

// --- Placing and scaling controls --------------------------------------------

// Places a control at design coordinates (relative to its parent): the
// rectangle is scaled by the scale its window already has, and the control is
// scaled with the window later. Controls placed otherwise are not scaled
// (use it for every control of a designed layout).
void place(QWidget* control, int x, int y, int width, int height);

// Scales every control placed under `root` (positions, sizes), the fonts of
// root and of every control below it, and calls ScaleBy on the controls that
// have more to scale. Windows below root are left alone.
void ScaleControls(QWidget* root, int m, int d);

// The scale already applied to the window of `widget` (1/1 before set-up).
ScaleRatio AppliedScale(const QWidget* widget);

// --- The window classes -------------------------------------------------------

namespace detail {
// Shared behaviour of the two window classes, on the QWidget of the window.
struct SizableState {
    int maxWidth = 0;
    int maxHeight = 0;
    QRect normalGeometry;    // before an emulated maximise
    QRect maximisedGeometry; // the frame rectangle given by that maximise
    bool applyingMaximise = false;
    // The layout that follows the height: the control that takes it, the
    // height the window had when it was set, and where each control of the
    // window stood then.
    QPointer<QWidget> grower;
    int referenceHeight = 0;
    std::vector<std::pair<QPointer<QWidget>, QRect>> placements;
};
void scaleWindow(QWidget* window, int m, int d);
void applyMaximumSize(QWidget* window, const SizableState& s);
void onWindowStateChange(QWidget* window, SizableState& s);
void setVerticalStretch(QWidget* window, SizableState& s, QWidget* grower);
void applyVerticalStretch(QWidget* window, SizableState& s);
void setClientSize(QWidget* window, int width, int height);
void centerOnScreen(QWidget* window);
} // namespace detail

template <class Base>
class TSizable : public Base {
public:
    using Base::Base;

    // Base window set-up: scales the window and its controls to the screen.
    void ScaleToScreen()
    {
        const ScaleRatio r = ScaleRatioFor(ScreenSize());
        ScaleBy(r.m, r.d);
    }
    // Scales the window's width and height, its placed controls and fonts
    // by M / D; the window keeps its left and top.
    void ScaleBy(int m, int d) { detail::scaleWindow(this, m, d); }
    ScaleRatio Scale() const { return AppliedScale(this); }

    // Maximum size (0 = no limit): the user cannot make the window larger,
    // and maximising gives it this size where it stands, kept on the screen.
    int maxWidth() const { return state_.maxWidth; }
    int maxHeight() const { return state_.maxHeight; }
    void setMaxWidth(int w)
    {
        state_.maxWidth = w > 0 ? w : 0;
        detail::applyMaximumSize(this, state_);
    }
    void setMaxHeight(int h)
    {
        state_.maxHeight = h > 0 ? h : 0;
        detail::applyMaximumSize(this, state_);
    }

    // Sizes the window so that its client area is width x height (design
    // size before ScaleToScreen; for a main window the menu bar comes on top).
    void setDesignClientSize(int width, int height) { detail::setClientSize(this, width, height); }
    void place(QWidget* control, int x, int y, int width, int height) { kelbrin::place(control, x, y, width, height); }
    void centerOnScreen() { detail::centerOnScreen(this); }
    // The window's layout follows its height: made taller than it is now,
    // `grower` (a list, say) takes the extra height, every control below it
    // moves down with the bottom edge, every control above it stays, and one
    // beside it grows with it. It holds for every control of the window,
    // also one added later (taken as placed for the height the window has
    // now). The window cannot be made smaller than it is now. Call it after
    // the base window set-up (ScaleToScreen).
    void setVerticalStretch(QWidget* grower) { detail::setVerticalStretch(this, state_, grower); }

    // Moves or resizes the window itself, held to its maximum size the way a
    // drag by the user is (the right edge stays when the left edge moves).
    void setGeometryLimited(const QRect& proposed)
    {
        this->setGeometry(LimitedGeometry(this->geometry(), proposed, state_.maxWidth, state_.maxHeight));
    }

protected:
    // Asked before the window closes (close box, close(), and for a dialog
    // also a modal result); false keeps it open.
    virtual bool FormCloseQuery() { return true; }

    void changeEvent(QEvent* e) override
    {
        Base::changeEvent(e);
        if (e->type() == QEvent::WindowStateChange)
            detail::onWindowStateChange(this, state_);
    }
    void resizeEvent(QResizeEvent* e) override
    {
        Base::resizeEvent(e);
        detail::applyVerticalStretch(this, state_);
    }

private:
    detail::SizableState state_;
};

// A window of the program shown as a dialog (modal or not).
class TSizableForm : public TSizable<QDialog> {
    Q_OBJECT
public:
    explicit TSizableForm(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    // Closes the dialog with the result, after FormCloseQuery agrees.
    void done(int result) override;
    // The close box gives mrCancel; accept() gives mrOk.
    void reject() override;
    void accept() override;

    // Setting a result other than mrNone closes the dialog with it once the
    // current event (a click) has been handled, unless it is set back to mrNone
    // before. A button with a modal result sets it before its click handlers
    // run (TColorBitBtn::setModalResult).
    int ModalResult() const { return modalResult_; }
    void setModalResult(int result);

protected:
    void showEvent(QShowEvent* e) override;
    // Enter clicks the default button; Esc clicks the cancel button when there
    // is one and does nothing otherwise.
    void keyPressEvent(QKeyEvent* e) override;

private:
    int modalResult_ = mrNone;
    bool closePending_ = false;
};

// The main window (menus, status line).
class TSizableMainWindow : public TSizable<QMainWindow> {
    Q_OBJECT
public:
    explicit TSizableMainWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

protected:
    void closeEvent(QCloseEvent* e) override;
};

} // namespace kelbrin
