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
#include <QElapsedTimer>

#include <functional>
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

// An item chosen from a drop-down list: the list opened with a click or
// with F4, the item clicked or reached with the arrows and Enter. The list
// takes a click on an item at once only while the double-click interval is
// 0 (it ignores the release of the click that opened it within it).
inline void ChooseFromList(QComboBox* box, int item, bool mouse)
{
    if (mouse) {
        QTest::mouseClick(box, Qt::LeftButton);
    } else {
        box->setFocus(Qt::TabFocusReason);
        PressKey(Qt::Key_F4);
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
    if (mouse) {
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
}

} // namespace kelbrin::testing
