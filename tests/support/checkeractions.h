#pragma once
// The user's actions the checkers of several windows perform alike: text
// made of pieces and the ways it comes into the focused widget, a click on a
// grid cell, a choice from a drop-down list, a repeating button held down,
// and the checks on the boxes an action showed.
#include "controls/buttons.h"
#include "controls/strcolgridview.h"
#include "tests/support/actioncheck.h"
#include "tests/support/checkersupport.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QThread>
#include <QWheelEvent>

#include <algorithm>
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
    case TextWay::Typed: return "type";
    case TextWay::Composed: return "compose";
    case TextWay::Pasted: return "paste";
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
    case TextWay::Typed: TypeKeys(text, afterEach); break;
    case TextWay::Composed: Compose(text); break;
    case TextWay::Pasted: Paste(text + (utf8.size() > 2 ? QStringLiteral("\nSECOND") : QString())); break;
    }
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
    case DropDownWay::Click: QTest::mouseClick(box, Qt::LeftButton); break;
    case DropDownWay::F4: PressKey(Qt::Key_F4); break;
    case DropDownWay::AltDown: PressKey(Qt::Key_Down, Qt::AltModifier); break;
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
void HoldRepeating(Button* b, int ticks, const std::function<bool()>& possible,
                  const std::function<void()>& step)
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
    Require(at.has_value(), "no point of the field " + Utf8(e->objectName()) + " puts the caret at " +
                                std::to_string(pos));
    QTest::mouseClick(e, button, {}, *at);
}

// The items of a field's context menu, by the names Qt gives them.
enum class MenuItem { Undo, Cut, Paste, Delete };

inline const char* MenuItemName(MenuItem item)
{
    switch (item) {
    case MenuItem::Undo: return "元に戻す";
    case MenuItem::Cut: return "切り取り";
    case MenuItem::Paste: return "貼り付け";
    case MenuItem::Delete: return "削除";
    }
    return "";
}

// A right click into the field, then `item` of the menu it opens clicked;
// an item that is disabled cannot be clicked, and the user closes the menu
// with Esc. False when the item was disabled.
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
    // Known by the name Qt gives the item, or by its text (untranslated or
    // in Japanese) where it has no name.
    static const char* const names[] = {"edit-undo", "edit-cut", "edit-paste", "edit-delete"};
    static const char* const texts[] = {"&Undo", "Cu&t", "&Paste", "Delete"};
    QAction* action = nullptr;
    for (QAction* a : menu->actions()) {
        const QString text = a->text().section(QLatin1Char('\t'), 0, 0);
        if (a->objectName() == QLatin1String(names[int(item)]) || text == QLatin1String(texts[int(item)]) ||
            text.startsWith(QString::fromUtf8(MenuItemName(item))))
            action = a;
    }
    Require(action != nullptr, std::string("the context menu has no item ") + MenuItemName(item));
    const bool enabled = action->isEnabled();
    if (!enabled) {
        QTest::keyClick(menu, Qt::Key_Escape);
        QTest::mouseMove(e, at);
    } else {
        const QRect r = menu->actionGeometry(action);
        QTest::mouseMove(menu, r.center());
        QTest::mouseClick(menu, Qt::LeftButton, {}, r.center());
    }
    Require(!menu || !menu->isVisible(), "the context menu stayed open");
    // As a window manager does, the field's window is active again.
    Require(Activate(e->window()), "the window of the field did not become active again");
    return enabled;
}

// A composition of the input method opened in the focused widget and not
// yet committed; and the composition committed (as the user confirms it).
inline void OpenComposition(const QString& text)
{
    if (QWidget* w = QApplication::focusWidget()) {
        QInputMethodEvent preedit(text, {});
        QApplication::sendEvent(w, &preedit);
    }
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

// ---- The window's size and layout -----------------------------------------

// Lets the window settle after a change of its size or state.
inline void Settle(QWidget* window)
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    (void)window;
}

// The user drags the window's bottom edge until its height is `height`.
inline void ResizeWindowTo(QWidget* window, int height)
{
    window->resize(window->width(), height);
    Settle(window);
}

// The maximise box of the title bar.
inline void PressMaximise(QWidget* window)
{
    window->setWindowState(window->windowState() | Qt::WindowMaximized);
    Settle(window);
}

// What is wrong with the layout of the window as the user sees it: a visible
// control that overlaps another of the same container, or that does not lie
// wholly inside its container. Containers are the window and every control
// holding controls of the window's designed layout (placed ones); controls
// inside a compound control (a list's scroll bars, a drop-down's parts) are
// its own. "" when nothing is.
inline std::string LayoutProblems(QWidget* window)
{
    std::string problems;
    const auto name = [](const QWidget* w) {
        return w->objectName().isEmpty() ? std::string(w->metaObject()->className()) + " '" +
                                               Utf8(w->property("text").toString()) + "'"
                                         : Utf8(w->objectName());
    };
    const auto rect = [](const QRect& r) {
        return "(" + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
               std::to_string(r.height()) + ")";
    };
    std::vector<QWidget*> containers{window};
    for (std::size_t i = 0; i < containers.size(); ++i) {
        QWidget* box = containers[i];
        std::vector<QWidget*> shown;
        for (QObject* o : box->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            if (!w || w->isWindow() || !w->isVisible())
                continue;
            shown.push_back(w);
            const bool holdsPlaced = std::any_of(w->children().begin(), w->children().end(), [](QObject* c) {
                return c->isWidgetType() && c->property("kelbrinPlaced").toBool();
            });
            if (holdsPlaced)
                containers.push_back(w);
        }
        for (std::size_t a = 0; a < shown.size(); ++a) {
            const QRect ra = shown[a]->geometry();
            if (!box->rect().contains(ra))
                problems += " " + name(shown[a]) + " " + rect(ra) + " lies outside " + name(box) + " " +
                            rect(box->rect()) + ";";
            for (std::size_t b = a + 1; b < shown.size(); ++b)
                if (ra.intersects(shown[b]->geometry()))
                    problems += " " + name(shown[a]) + " " + rect(ra) + " overlaps " + name(shown[b]) + " " +
                                rect(shown[b]->geometry()) + ";";
        }
    }
    return problems;
}

} // namespace kelbrin::testing
