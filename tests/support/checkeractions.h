#pragma once
// The user's actions the checkers of every window perform alike, and the
// checks they share: text made of pieces and the ways it comes into the
// focused widget (typed, composed, pasted; Ctrl with a letter as a keyboard
// sends it), a click on a grid cell or into a field's text, the field's
// context menu, a composition left open, a choice from a drop-down list, the
// wheel, a repeating button held down, the screens the windows are checked
// on and the window sized as the user does it; then a field against its
// model, the boxes an action must show, and the layout invariant: no
// visible control covers another of its container or lies outside it.
#include "controls/buttons.h"
#include "controls/strcolgridview.h"
#include "tests/support/actioncheck.h"
#include "tests/support/checkersupport.h"
#include "tests/support/fieldmodel.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QThread>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kelbrin::testing {

// Text of one to `maxPieces` pieces, each one of `pieces` (UTF-8).
inline rc::Gen<std::string> PiecesText(std::vector<std::string> pieces, int maxPieces)
{
    const auto lists = rc::gen::mapcat(rc::gen::inRange(1, maxPieces + 1), [pieces](int n) {
        return rc::gen::container<std::vector<std::string>>(std::size_t(n), rc::gen::elementOf(pieces));
    });
    return rc::gen::map(lists, [](const std::vector<std::string>& v) {
        std::string s;
        for (const auto& p : v)
            s += p;
        return s;
    });
}

// How text comes into the focused widget: typed key by key, committed by
// the input method, or pasted through the clipboard.
enum class TextWay { Typed, Composed, Pasted };

inline const char* TextWayName(TextWay way)
{
    switch (way) {
    case TextWay::Typed:
        return "type";
    case TextWay::Composed:
        return "compose";
    case TextWay::Pasted:
        return "paste";
    }
    return "";
}

// Brings `utf8` in that way; `afterEach` runs after each typed key. A
// pasted text of more than two bytes has a second line, which a one-line
// field leaves out.
inline void BringIn(TextWay way, const std::string& utf8, const std::function<void()>& afterEach = {})
{
    const QString text = QString::fromStdString(utf8);
    switch (way) {
    case TextWay::Typed:
        TypeKeys(text, afterEach);
        break;
    case TextWay::Composed:
        Compose(text);
        break;
    case TextWay::Pasted:
        Paste(text + (utf8.size() > 2 ? QStringLiteral("\nSECOND") : QString()));
        break;
    }
}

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

// A click on a cell of a grid, on whatever lies there (the in-place
// editor, on the current cell of an editing grid).
inline void ClickGridCell(TStrColGridView* view, int col, int row)
{
    const QRect cell = view->cellRect(col, row);
    Require(!cell.isEmpty(), "row " + std::to_string(row) + " is not on screen");
    QWidget* target = view->viewport();
    QPoint at = cell.center();
    if (QWidget* child = target->childAt(at)) {
        at = child->mapFrom(target, at);
        target = child;
    }
    QTest::mouseClick(target, Qt::LeftButton, {}, at);
}

// "answers はい いいえ": the answers an action gives its questions, in order.
inline std::string AnswersText(const std::vector<bool>& answers)
{
    std::string out = "answers";
    for (bool a : answers)
        out += a ? " はい" : " いいえ";
    return out;
}

// The action showed `text` as its first box, a question.
inline void RequireFirstQuestion(const CheckerMessages& messages, const QString& text)
{
    Require(!messages.shown().empty() && messages.shown().front().kind == MessageKind::Question &&
                messages.shown().front().text == text,
            "expected the question '" + Utf8(text) + "'; shown:" + messages.ShownTexts());
}

// The action showed this one box and no other.
inline void RequireOnlyMessage(const CheckerMessages& messages, MessageKind kind, const QString& text)
{
    Require(messages.shown().size() == 1 && messages.shown()[0].kind == kind && messages.shown()[0].text == text,
            "expected only '" + Utf8(text) + "'; shown:" + messages.ShownTexts());
}

// How the user opens a drop-down list: a click on it, or F4 or Alt+Down
// while it has the focus.
enum class DropDownWay { Click, F4, AltDown };

// Opens the list of `box` and waits until the user sees it; its view.
inline QAbstractItemView* OpenDropDown(QComboBox* box, DropDownWay way)
{
    switch (way) {
    case DropDownWay::Click:
        QTest::mouseClick(box, Qt::LeftButton);
        break;
    case DropDownWay::F4:
        PressKey(Qt::Key_F4);
        break;
    case DropDownWay::AltDown:
        PressKey(Qt::Key_Down, Qt::AltModifier);
        break;
    }
    QAbstractItemView* list = box->view();
    Require(list && list->isVisible(), "the drop-down list did not open");
    // The user sees the list before pointing into it: a click made before
    // the list's window is on the screen and the active popup would land on
    // whatever lies beneath it (on a busy machine, the slot list).
    QElapsedTimer since;
    since.start();
    while (QApplication::activePopupWidget() != list->window() && since.elapsed() < WaitLimitMs())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    Require(QApplication::activePopupWidget() == list->window(), "the drop-down list is not the active popup");
    (void)QTest::qWaitForWindowExposed(list->window(), WaitLimitMs());
    return list;
}

// In an open list: `item` clicked, or reached with the arrows from the item
// the list marks and Enter; -1 closes the list with Esc.
inline void PickInOpenList(QAbstractItemView* list, int item, bool mouse)
{
    if (item < 0) {
        QTest::keyClick(list, Qt::Key_Escape);
    } else if (mouse) {
        // The pointer moves onto the item, then clicks it.
        QCoreApplication::processEvents();
        list->scrollTo(list->model()->index(item, 0));
        const QRect r = list->visualRect(list->model()->index(item, 0));
        Require(list->viewport()->rect().contains(r.center()), "the item is not in view in the drop-down list");
        QTest::mouseMove(list->viewport(), r.center());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    } else {
        int from = list->currentIndex().row();
        if (from < 0) {
            QTest::keyClick(list, Qt::Key_Down);
            from = std::max(0, list->currentIndex().row());
        }
        for (int i = from; i < item; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        for (int i = from; i > item; --i)
            QTest::keyClick(list, Qt::Key_Up);
        QTest::keyClick(list, Qt::Key_Return);
    }
    Require(!list->isVisible(), "the drop-down list stayed open");
}

// An item chosen from a drop-down list: the list opened with a click or
// with F4, the item clicked or reached with the arrows and Enter. The list
// takes a click on an item at once only while the double-click interval is
// 0 (it ignores the release of the click that opened it within it).
inline void ChooseFromList(QComboBox* box, int item, bool mouse)
{
    if (!mouse)
        box->setFocus(Qt::TabFocusReason);
    PickInOpenList(OpenDropDown(box, mouse ? DropDownWay::Click : DropDownWay::F4), item, mouse);
}

// A repeating button held down with the mouse for `ticks` ticks of its
// timer, then released. Before each click the button gives (each tick and
// the release) `possible` says whether the user's model expects a move;
// `step` makes it.
// (Any button with a repeat timer: TColorBitBtn, TSpeedButtonEx.)
template <typename Button>
void HoldRepeating(Button* b, int ticks, const std::function<bool()>& possible, const std::function<void()>& step)
{
    QTest::mousePress(b, Qt::LeftButton);
    for (int i = 0; i < ticks && b->repeatTimer().isActive(); ++i) {
        const bool on = possible();
        b->repeatTimer().fire();
        if (on)
            step();
    }
    const bool on = b->isEnabled() && possible();
    QTest::mouseRelease(b, Qt::LeftButton);
    if (on)
        step();
    // A button its own click disabled gets no release; its timer's next tick
    // (within a tenth of a second) ends the repetition.
    for (int i = 0; i < 3 && b->repeatTimer().isActive(); ++i)
        b->repeatTimer().fire();
}

// ---- Text fields ---------------------------------------------------------

// Where a click puts the caret before character `pos` of the field's text:
// the middle of the stretch of points that give that place. None when no
// point of the field does.
inline std::optional<QPoint> CaretPoint(QLineEdit* e, int pos)
{
    // The user points at the text as it is drawn: the field lays out the
    // text it holds (its scroll and alignment) when it paints.
    e->repaint();
    const int y = e->height() / 2;
    int from = -1, to = -1;
    for (int x = 0; x < e->width(); ++x) {
        if (e->cursorPositionAt(QPoint(x, y)) == pos) {
            if (from < 0)
                from = x;
            to = x;
        } else if (from >= 0) {
            break;
        }
    }
    if (from < 0)
        return std::nullopt;
    return QPoint((from + to) / 2, y);
}

// A click of `button` into the field, before character `pos` of its text.
inline void ClickIntoText(QLineEdit* e, int pos, Qt::MouseButton button = Qt::LeftButton)
{
    const std::optional<QPoint> at = CaretPoint(e, pos);
    Require(at.has_value(),
            "no point of the field " + Utf8(e->objectName()) + " puts the caret at " + std::to_string(pos));
    QTest::mouseClick(e, button, {}, *at);
}

// The items of a field's context menu, by the names Qt gives them.
enum class MenuItem { Undo, Cut, Paste, Delete };

inline const char* MenuItemName(MenuItem item)
{
    switch (item) {
    case MenuItem::Undo:
        return "元に戻す";
    case MenuItem::Cut:
        return "切り取り";
    case MenuItem::Paste:
        return "貼り付け";
    case MenuItem::Delete:
        return "削除";
    }
    return "";
}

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

// A right click into the field, then `item` of the menu it opens clicked;
// an item that is disabled cannot be clicked, and the user closes the menu
// with Esc. False when the item was disabled. Afterwards the field's window
// is active again, as a window manager makes it.
inline bool ChooseFromContextMenu(QLineEdit* e, MenuItem item)
{
    const QPoint at(4, e->height() / 2);
    QTest::mousePress(e, Qt::RightButton, {}, at);
    QTest::mouseRelease(e, Qt::RightButton, {}, at);
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, e->mapToGlobal(at));
    QApplication::sendEvent(e, &menuEvent);
    // The menu goes when it closes.
    QPointer<QMenu> menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    Require(menu != nullptr, "the context menu of " + Utf8(e->objectName()) + " did not open");
    (void)QTest::qWaitForWindowExposed(menu, WaitLimitMs());
    QAction* action = FindMenuItem(menu, item);
    Require(action != nullptr, std::string("the context menu has no item ") + MenuItemName(item));
    const bool enabled = action->isEnabled();
    if (enabled) {
        const QRect r = menu->actionGeometry(action);
        QTest::mouseMove(menu, r.center());
        QTest::mouseClick(menu, Qt::LeftButton, {}, r.center());
    }
    if (menu && QApplication::activePopupWidget() == menu) {
        QTest::keyClick(menu, Qt::Key_Escape);
        QTest::mouseMove(e, at);
    }
    QCoreApplication::processEvents();
    Require(!menu || !menu->isVisible(), "the context menu stayed open");
    Require(Activate(e->window()), "the window of the field did not become active again");
    return enabled;
}

// A composition of the input method opened in the focused widget and not
// yet committed; and the composition committed (as the user confirms it).
inline void OpenComposition(const QString& text)
{
    QWidget* w = QApplication::focusWidget();
    if (!w || !w->testAttribute(Qt::WA_InputMethodEnabled))
        return;
    QInputMethodEvent preedit(text, {});
    QApplication::sendEvent(w, &preedit);
}
inline void CommitComposition(const QString& text)
{
    if (QWidget* w = QApplication::focusWidget()) {
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(w, &commit);
    }
}

// The mouse wheel turned one notch (up or down) over the middle of `w`.
inline void TurnWheel(QWidget* w, bool up)
{
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent wheel(at, w->mapToGlobal(at), QPoint(), QPoint(0, up ? 120 : -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &wheel);
}

// A character typed into a drop-down list that has the focus: the list
// looks for an item beginning with it, a new search after a pause.
inline void TypeAhead(QChar c)
{
    QThread::msleep(3);
    TypeKeys(QString(c));
}

// ---- Screens and the window's size ------------------------------------------

// The screens a window is checked on: the design size, a wide laptop, full
// HD, and a 4:3 screen that scales every window by 1.5.
inline const std::array<QSize, 4>& CheckedScreens()
{
    static const std::array<QSize, 4> screens = {QSize(1024, 768), QSize(1366, 768), QSize(1920, 1080),
                                                 QSize(1536, 1152)};
    return screens;
}

inline std::string SizeText(QSize s) { return std::to_string(s.width()) + "x" + std::to_string(s.height()); }

// Lets the window settle after a change of its size or state.
inline void Settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// How the user sizes a window: dragging its bottom-right corner to a size,
// its top-left corner (the right and bottom edges stay), maximising it, or
// bringing it back from maximised.
enum class Sizing { DragCorner, DragTopLeft, Maximise, Restore };

inline const char* SizingName(Sizing s)
{
    switch (s) {
    case Sizing::DragCorner:
        return "drag the corner to";
    case Sizing::DragTopLeft:
        return "drag the top-left corner to";
    case Sizing::Maximise:
        return "maximise";
    case Sizing::Restore:
        return "restore";
    }
    return "";
}

// Sizes a window (a TSizableForm or the main window) as the user does;
// `size` is where a drag ends. A window manager keeps a drag within the
// window's smallest and largest size, as setGeometryLimited does.
template <class Window>
void SizeWindow(Window* window, Sizing how, QSize size = {})
{
    switch (how) {
    case Sizing::DragCorner:
        window->setGeometryLimited(QRect(window->geometry().topLeft(), size));
        break;
    case Sizing::DragTopLeft: {
        const QRect g = window->geometry();
        window->setGeometryLimited(QRect(QPoint(g.right() + 1 - size.width(), g.bottom() + 1 - size.height()), size));
        break;
    }
    case Sizing::Maximise:
        window->showMaximized();
        break;
    case Sizing::Restore:
        window->showNormal();
        break;
    }
    Settle();
}

// One sizing of a window by the user, as a checker's action holds it:
// picked at random (a drag ends at a size of at least `least`), or given.
struct WindowSizing {
    Sizing how = Sizing::Restore;
    QSize size;

    static WindowSizing Random(QSize least)
    {
        // Drawn one after another, in this order.
        const Sizing how =
            *rc::gen::element(Sizing::DragCorner, Sizing::DragTopLeft, Sizing::Maximise, Sizing::Restore);
        const int width = *rc::gen::inRange(least.width(), 2000);
        const int height = *rc::gen::inRange(least.height(), 1200);
        return {how, QSize(width, height)};
    }
    std::string describe() const
    {
        std::string d = SizingName(how);
        if (how == Sizing::DragCorner || how == Sizing::DragTopLeft)
            d += " " + std::to_string(size.width()) + "x" + std::to_string(size.height());
        return d;
    }
};

// ---- A field against its model ----------------------------------------------

// "" when the field shows the model's text, caret and selection (with
// `selection` false, its text alone); otherwise what differs.
inline std::string FieldProblem(const std::string& name, const QLineEdit* e, const FieldModel& f, bool selection = true)
{
    if (e->text() != f.text)
        return name + " shows '" + Utf8(e->text()) + "', the user meant '" + Utf8(f.text) + "'";
    if (!selection)
        return {};
    const int start = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
    const int end = start + int(e->selectedText().size());
    if (e->cursorPosition() == f.cursor && start == f.selStart() && end == f.selEnd())
        return {};
    return name + " has the caret at " + std::to_string(e->cursorPosition()) + " with " + std::to_string(start) + ".." +
           std::to_string(end) + " selected; the user has it at " + std::to_string(f.cursor) + " with " +
           std::to_string(f.selStart()) + ".." + std::to_string(f.selEnd());
}

// ---- The boxes an action shows ------------------------------------------------

// The boxes an action must show, against those the checker's message
// service recorded during the action, also before the answers its
// questions get were given.
class ExpectedBoxes {
public:
    explicit ExpectedBoxes(CheckerMessages& messages) : messages_(messages) { }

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
        const std::string out = BoxesProblem(shown, list_);
        begin();
        return out;
    }

private:
    CheckerMessages& messages_;
    std::vector<ExpectedBox> list_;
    std::vector<CheckerMessages::Shown> earlier_;
};

// ---- The layout of a window ---------------------------------------------------

// A control as a failure names it: its object name (else its class), and
// the caption of a button or of a control without a name.
inline std::string ControlName(const QWidget* w)
{
    std::string name = w->objectName().isEmpty() ? std::string(w->metaObject()->className()) : Utf8(w->objectName());
    const QString text = w->property("text").toString();
    if (!text.isEmpty() && (w->objectName().isEmpty() || qobject_cast<const QAbstractButton*>(w)))
        name += " '" + Utf8(text) + "'";
    return name;
}

// What is wrong with the layout of the window as the user sees it: a visible
// control that overlaps another of the same container, or that does not lie
// wholly inside its container. Containers are the window and every control
// that holds others of the window's own: panels and frames, and whatever
// holds controls of the designed layout (placed ones); what lies inside an
// input control (a list's scroll bars, a drop-down's parts, a field's
// buttons) is the control's own. "" when nothing is.
inline std::string LayoutProblems(QWidget* window)
{
    const auto shownChildren = [](QWidget* parent) {
        std::vector<QWidget*> out;
        for (QObject* o : parent->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            if (w && !w->isWindow() && w->isVisible() && !w->geometry().isEmpty())
                out.push_back(w);
        }
        return out;
    };
    const auto holdsOthers = [&](QWidget* w) {
        const bool placed = std::any_of(w->children().begin(), w->children().end(), [](QObject* c) {
            return c->isWidgetType() && c->property("kelbrinPlaced").toBool();
        });
        if (placed)
            return true;
        if (qobject_cast<QAbstractScrollArea*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w) ||
            qobject_cast<QAbstractButton*>(w))
            return false;
        return !shownChildren(w).empty();
    };
    const auto rect = [](const QRect& r) {
        return "(" + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
               std::to_string(r.height()) + ")";
    };
    std::string problems;
    std::vector<QWidget*> containers{window};
    for (std::size_t i = 0; i < containers.size(); ++i) {
        QWidget* box = containers[i];
        const std::vector<QWidget*> shown = shownChildren(box);
        for (std::size_t a = 0; a < shown.size(); ++a) {
            const QRect ra = shown[a]->geometry();
            if (!box->rect().contains(ra))
                problems += " " + ControlName(shown[a]) + " " + rect(ra) + " lies outside " + ControlName(box) + " " +
                            rect(box->rect()) + ";";
            for (std::size_t b = a + 1; b < shown.size(); ++b)
                if (ra.intersects(shown[b]->geometry()))
                    problems += " " + ControlName(shown[a]) + " " + rect(ra) + " overlaps " + ControlName(shown[b]) +
                                " " + rect(shown[b]->geometry()) + ";";
            if (holdsOthers(shown[a]))
                containers.push_back(shown[a]);
        }
    }
    return problems;
}

} // namespace kelbrin::testing
