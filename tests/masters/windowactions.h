#pragma once
// User actions on one-line fields and windows that the action-sequence
// checkers of the editors and of the main window share, beside those of
// tests/support: a click at a place in a field's text (left or middle
// button), an item of a field's context menu, a composition the input
// method leaves open, the screens the windows are checked on, a resize as a
// drag does it, and the check that no visible control of a window covers
// another or lies outside it.
#include "tests/masters/fieldmodel.h"
#include "tests/support/actioncheck.h"
#include "tests/support/checkeractions.h"
#include "tests/support/checkersupport.h"
#include "tests/support/deadline.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace kelbrin::testing {
// The company, group and main window checkers' own models and actions,
// apart from those of the customer checker (tests/support/) until the two
// are one.
inline namespace windowcheck {

// ---- Screens ---------------------------------------------------------------

// The screens a window is checked on: the design size, a wide laptop, full
// HD, and a 4:3 screen that scales every window by 1.5.
inline const std::array<QSize, 4>& CheckedScreens()
{
    static const std::array<QSize, 4> screens = {QSize(1024, 768), QSize(1366, 768), QSize(1920, 1080),
                                                 QSize(1536, 1152)};
    return screens;
}

inline std::string SizeText(QSize s) { return std::to_string(s.width()) + "x" + std::to_string(s.height()); }

// ---- Clicks into a field's text -------------------------------------------

// A point of the field where a click puts the caret before character
// `index` (at the end when index is the text's length): found by asking the
// field which position lies under each point of its middle line.
inline std::optional<QPoint> PointAtIndex(QLineEdit* edit, int index)
{
    const int y = edit->height() / 2;
    for (int x = 0; x < edit->width(); ++x)
        if (edit->cursorPositionAt(QPoint(x, y)) == index)
            return QPoint(x, y);
    return std::nullopt;
}

// A click with `button` before character `index` of the field's text.
inline void ClickInText(QLineEdit* edit, int index, Qt::MouseButton button = Qt::LeftButton)
{
    const auto at = PointAtIndex(edit, index);
    Require(at.has_value(), "no place in the field puts the caret before character " + std::to_string(index));
    QTest::mouseClick(edit, button, {}, *at);
}

// ---- The context menu of a field ----------------------------------------------

// The item of a field's standard menu, by its name where Qt gives one, else
// by its caption in Japanese or in English (without its mnemonic and key).
inline QAction* FindMenuItem(QMenu* menu, MenuItem item)
{
    static const struct {
        MenuItem item;
        const char* name;
        const char* ja;
        const char* en;
    } names[] = {{MenuItem::Undo, "edit-undo", "元に戻す", "Undo"},
                 {MenuItem::Cut, "edit-cut", "切り取り", "Cut"},
                 {MenuItem::Paste, "edit-paste", "貼り付け", "Paste"},
                 {MenuItem::Delete, "edit-delete", "削除", "Delete"}};
    for (const auto& n : names) {
        if (n.item != item)
            continue;
        for (QAction* a : menu->actions()) {
            QString caption = a->text().section(QLatin1Char('\t'), 0, 0);
            caption.remove(QLatin1Char('&'));
            caption.remove(QRegularExpression(QStringLiteral("\\(.\\)$")));
            if (a->objectName() == QLatin1String(n.name) || caption == QString::fromUtf8(n.ja) ||
                caption == QLatin1String(n.en))
                return a;
        }
    }
    return nullptr;
}

// Opens the field's context menu as a right click does and clicks `item`.
// Returns whether the item was enabled (a disabled one does nothing; the
// user then closes the menu with Esc).
inline bool PickFromContextMenu(QLineEdit* edit, MenuItem item)
{
    const QPoint at(edit->width() / 2, edit->height() / 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, edit->mapToGlobal(at));
    QApplication::sendEvent(edit, &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    Require(menu != nullptr, "no context menu opened");
    (void)QTest::qWaitForWindowExposed(menu, WaitLimitMs());
    QAction* a = FindMenuItem(menu, item);
    Require(a != nullptr, std::string("the context menu has no item ") + MenuItemName(item));
    const bool enabled = a->isEnabled();
    if (enabled) {
        QTest::mouseMove(menu, menu->actionGeometry(a).center());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
    }
    if (QApplication::activePopupWidget() == menu)
        QTest::keyClick(menu, Qt::Key_Escape);
    QCoreApplication::processEvents();
    Require(QApplication::activePopupWidget() == nullptr, "the context menu stayed open");
    return enabled;
}

// ---- Keys with Ctrl ----------------------------------------------------------

// Ctrl with a letter to the focused widget, carrying the control character
// a keyboard gives it (Ctrl+Z: U+001A), not the letter QTest would.
inline void PressControlKey(Qt::Key letter)
{
    QWidget* w = QApplication::focusWidget();
    if (!w)
        return;
    const QString text(QChar(char16_t(letter - Qt::Key_A + 1)));
    QKeyEvent press(QEvent::KeyPress, letter, Qt::ControlModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, letter, Qt::ControlModifier, text);
    QApplication::sendEvent(w, &release);
}

// ---- The input method ---------------------------------------------------------

// The input method shows a composition in the focused field and leaves it
// open (the user has not confirmed it yet).
inline void LeaveCompositionOpen(const QString& text)
{
    QWidget* w = QApplication::focusWidget();
    if (!w || !w->testAttribute(Qt::WA_InputMethodEnabled))
        return;
    QInputMethodEvent preedit(text, {});
    QApplication::sendEvent(w, &preedit);
}

// ---- The layout of a window -----------------------------------------------------

// The controls of a window a user sees as separate things: its visible
// children, and the children of the panels and frames that only hold
// others; what lies inside an input control (a list's viewport, a field's
// buttons) is the control's own.
inline void VisibleControls(QWidget* parent, std::vector<QWidget*>& out)
{
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow() || !w->isVisible() || w->geometry().isEmpty())
            continue;
        out.push_back(w);
    }
}

inline bool HoldsOthers(QWidget* w)
{
    if (qobject_cast<QAbstractScrollArea*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w) ||
        qobject_cast<QAbstractButton*>(w))
        return false;
    std::vector<QWidget*> children;
    VisibleControls(w, children);
    return !children.empty();
}

inline std::string ControlName(QWidget* w)
{
    std::string name = Utf8(w->objectName());
    if (name.empty())
        name = w->metaObject()->className();
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        name += " '" + Utf8(b->text()) + "'";
    return name;
}

inline std::string RectText(const QRect& r)
{
    return "(" + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height()) + ")";
}

// "" when every visible control of `root` lies inside its parent and covers
// no sibling; otherwise what is wrong.
inline std::string LayoutProblem(QWidget* root)
{
    std::vector<QWidget*> controls;
    VisibleControls(root, controls);
    for (std::size_t i = 0; i < controls.size(); ++i) {
        QWidget* a = controls[i];
        if (!a->parentWidget()->rect().contains(a->geometry()))
            return ControlName(a) + " " + RectText(a->geometry()) + " lies outside " +
                   ControlName(a->parentWidget()) + " " + RectText(a->parentWidget()->rect());
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            QWidget* b = controls[j];
            if (a->geometry().intersects(b->geometry()))
                return ControlName(a) + " " + RectText(a->geometry()) + " covers " + ControlName(b) + " " +
                       RectText(b->geometry());
        }
        if (HoldsOthers(a)) {
            const std::string inner = LayoutProblem(a);
            if (!inner.empty())
                return inner;
        }
    }
    return {};
}

// ---- A field against its model --------------------------------------------------

// "" when the field shows the model's text, caret and selection (with
// `selection` false, its text alone); otherwise what differs.
inline std::string FieldProblem(const std::string& name, const QLineEdit* e, const FieldModel& f, bool selection = true)
{
    if (e->text() != f.text())
        return name + " shows '" + Utf8(e->text()) + "', the user meant '" + Utf8(f.text()) + "'";
    if (!selection)
        return {};
    const int start = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
    const int end = start + int(e->selectedText().size());
    if (e->cursorPosition() == f.caret() && start == f.selectionStart() && end == f.selectionEnd())
        return {};
    return name + " has the caret at " + std::to_string(e->cursorPosition()) + " with " + std::to_string(start) +
           ".." + std::to_string(end) + " selected; the user has it at " + std::to_string(f.caret()) + " with " +
           std::to_string(f.selectionStart()) + ".." + std::to_string(f.selectionEnd());
}

// ---- The boxes an action shows ---------------------------------------------------

// The boxes an action must show, in order, each by its kind and text (an
// error about a file by the beginning of its text: the system's reason
// follows), against those the checker's message service recorded during the
// action, also before the answers its questions get were given.
class ExpectedBoxes {
public:
    explicit ExpectedBoxes(CheckerMessages& messages) : messages_(messages) {}

    void expect(MessageKind kind, const QString& text, bool prefix = false) { list_.push_back({kind, text, prefix}); }
    // The answers the questions from here on get; the boxes shown so far are kept.
    void answer(const std::vector<bool>& answers)
    {
        QCoreApplication::processEvents();
        earlier_.insert(earlier_.end(), messages_.shown().begin(), messages_.shown().end());
        messages_.Begin(answers);
    }
    // Before an action: no answers, no boxes.
    void begin()
    {
        earlier_.clear();
        list_.clear();
        messages_.Begin({});
    }
    // "" when the boxes shown were those expected; then the next action begins.
    std::string problem()
    {
        QCoreApplication::processEvents();
        std::vector<CheckerMessages::Shown> shown = earlier_;
        shown.insert(shown.end(), messages_.shown().begin(), messages_.shown().end());
        bool same = shown.size() == list_.size();
        for (std::size_t i = 0; same && i < shown.size(); ++i)
            same = shown[i].kind == list_[i].kind &&
                   (list_[i].prefix ? shown[i].text.startsWith(list_[i].text) : shown[i].text == list_[i].text);
        std::string out;
        if (!same) {
            std::string seen, meant;
            for (const auto& b : shown)
                seen += " '" + Utf8(Messages::displayText(b.text)) + "'";
            for (const Box& b : list_)
                meant += " '" + Utf8(Messages::displayText(b.text)) + (b.prefix ? "…'" : "'");
            out = "the boxes shown were" + (seen.empty() ? std::string(" none") : seen) + ", the user expected" +
                  (meant.empty() ? std::string(" none") : meant);
        }
        begin();
        return out;
    }

private:
    struct Box {
        MessageKind kind;
        QString text;
        bool prefix;
    };
    CheckerMessages& messages_;
    std::vector<Box> list_;
    std::vector<CheckerMessages::Shown> earlier_;
};

// ---- Sizes of a window ---------------------------------------------------------

// How the user sizes a window: dragging its bottom-right corner to a size,
// its top-left corner (the right and bottom edges stay), maximising it, or
// bringing it back from maximised.
enum class Sizing { DragCorner, DragTopLeft, Maximise, Restore };

inline const char* SizingName(Sizing s)
{
    switch (s) {
    case Sizing::DragCorner: return "drag the corner to";
    case Sizing::DragTopLeft: return "drag the top-left corner to";
    case Sizing::Maximise: return "maximise";
    case Sizing::Restore: return "restore";
    }
    return "";
}

// Sizes a window (a TSizableForm or the main window) as the user does;
// `size` is where a drag ends. A window manager keeps a drag within the
// window's smallest and largest size, as setGeometry does.
template <class Window>
void SizeWindow(Window* window, Sizing how, QSize size)
{
    switch (how) {
    case Sizing::DragCorner: window->setGeometryLimited(QRect(window->geometry().topLeft(), size)); break;
    case Sizing::DragTopLeft: {
        const QRect g = window->geometry();
        window->setGeometryLimited(QRect(QPoint(g.right() + 1 - size.width(), g.bottom() + 1 - size.height()), size));
        break;
    }
    case Sizing::Maximise: window->showMaximized(); break;
    case Sizing::Restore: window->showNormal(); break;
    }
    QCoreApplication::processEvents();
}

} // namespace windowcheck
} // namespace kelbrin::testing
