#pragma once
// Pieces the action-sequence checkers of the windows share: a message
// service that answers from the current action's plan and tells what went
// wrong instead of failing the test (so RapidCheck can shrink), a driver for
// the modal windows an action opens, and the real user's input paths.
#include "deadline.h"
#include "modalwatch.h"
#include "platform/messages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <optional>
#include <functional>
#include <string>
#include <vector>

namespace kelbrin::testing {

inline std::string Utf8(const QString& s) { return s.toStdString(); }

// Message boxes during a sequence: questions take the answers the action
// queued; a question without an answer is answered No and remembered as a
// problem. Every box is recorded for the action to check.
class CheckerMessages : public MessageService {
public:
    CheckerMessages() { previous_ = InstallMessageService(this); }
    ~CheckerMessages() override { InstallMessageService(previous_); }
    CheckerMessages(const CheckerMessages&) = delete;
    CheckerMessages& operator=(const CheckerMessages&) = delete;

    struct Shown {
        MessageKind kind;
        QString text;
    };

    // Before an action: the answers its questions get, in order.
    void Begin(std::vector<bool> answers)
    {
        answers_.assign(answers.begin(), answers.end());
        shown_.clear();
        unanswered_.clear();
    }
    const std::vector<Shown>& shown() const { return shown_; }
    // The texts shown during the action, for a failure's message.
    std::string ShownTexts() const
    {
        std::string out;
        for (const Shown& s : shown_)
            out += " '" + Utf8(Messages::displayText(s.text)) + "'";
        return out.empty() ? std::string(" (none)") : out;
    }
    // A question nobody answered during the action ("" when none).
    const std::string& Unanswered() const { return unanswered_; }
    // How many of the action's answers its questions took.
    std::size_t Left() const { return answers_.size(); }

    bool show(QWidget*, MessageKind kind, const QString&, const QString& text) override
    {
        shown_.push_back({kind, text});
        if (kind != MessageKind::Question)
            return true;
        if (answers_.empty()) {
            unanswered_ = Utf8(Messages::displayText(text));
            return false;
        }
        const bool a = answers_.front();
        answers_.pop_front();
        return a;
    }

private:
    MessageService* previous_ = nullptr;
    std::deque<bool> answers_;
    std::vector<Shown> shown_;
    std::string unanswered_;
};

// A box an action must show: its kind and text, or for an error about a
// file how its text begins (the system's reason follows).
struct ExpectedBox {
    MessageKind kind;
    QString text;
    bool prefix = false;
};

// "" when the boxes shown are those expected, in order; otherwise what differs.
inline std::string BoxesProblem(const std::vector<CheckerMessages::Shown>& shown,
                                const std::vector<ExpectedBox>& expected)
{
    bool same = shown.size() == expected.size();
    for (std::size_t i = 0; same && i < shown.size(); ++i) {
        const ExpectedBox& e = expected[i];
        same = shown[i].kind == e.kind &&
               (e.prefix ? shown[i].text.startsWith(e.text) && shown[i].text.size() > e.text.size()
                         : shown[i].text == e.text);
    }
    if (same)
        return {};
    std::string seen, meant;
    for (const auto& b : shown)
        seen += " '" + Utf8(Messages::displayText(b.text)) + "'";
    for (const ExpectedBox& b : expected)
        meant += " '" + Utf8(Messages::displayText(b.text)) + (b.prefix ? "…'" : "'");
    return "the boxes shown were" + (seen.empty() ? std::string(" none") : seen) + ", the user expected" +
           (meant.empty() ? std::string(" none") : meant);
}

// How long the drivers wait for a modal window to close once it was
// answered: the wait limit; but once a window did not close while a
// sequence ran, only a short while for the rest of that seed's sequences
// (the replays that shorten a failing sequence meet the same window, which
// will not close then either). The checker resets it for every seed.
struct CheckerWaits {
    static bool& shortened()
    {
        static bool on = false;
        return on;
    }
    static int closeLimitMs() { return shortened() ? 300 : WaitLimitMs(); }
};

// Runs `trigger`, which opens modal windows one after another (each exec()
// returns when its window closes), and gives the n-th window that becomes
// active to answers[n]. Returns what went wrong: "" when as many windows
// opened as there are answers and each was answered and closed.
inline std::string AnswerModals(const std::function<void()>& trigger,
                                const std::vector<std::function<void(QWidget*)>>& answers)
{
    QPointer<QWidget> window;
    std::optional<ModalWatch::Answering> watching;
    std::size_t answered = 0;
    bool waitingForClose = false;
    std::string problem;
    QElapsedTimer since;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* m = QApplication::activeModalWidget();
        if (waitingForClose) {
            if (window && window->isVisible()) {
                if (since.elapsed() <= CheckerWaits::closeLimitMs())
                    return;
                problem = "the window " + Utf8(window->objectName()) + " did not close";
                if (QWidget* top = QApplication::activeModalWidget(); top && top != window)
                    problem += "; over it " + std::string(top->metaObject()->className()) + " '" +
                               Utf8(top->windowTitle()) + "'";
                if (QWidget* focus = QApplication::focusWidget())
                    problem +=
                        "; focus on " + std::string(focus->metaObject()->className()) + " " + Utf8(focus->objectName());
                CheckerWaits::shortened() = true;
                poll.stop();
                ForceClose(window);
                return;
            }
            waitingForClose = false;
            watching.reset();
            since.invalidate();
        }
        if (!m || m == window)
            return;
        if (answered >= answers.size()) {
            problem = "an unexpected window " + std::string(m->metaObject()->className()) + " '" +
                      Utf8(m->windowTitle()) + "' opened";
            poll.stop();
            ForceClose(m);
            return;
        }
        // The user meets the window once it is active. A window manager
        // activates a new modal window; the offscreen platform does so only
        // some time after the show on a busy machine.
        if (QApplication::activeWindow() != m) {
            QApplication::setActiveWindow(m);
            if (!since.isValid())
                since.start();
            if (QApplication::activeWindow() != m && since.elapsed() < WaitLimitMs())
                return;
        }
        window = m;
        // From here this driver keeps the deadline of the window.
        watching.emplace(m);
        answers[answered++](m);
        waitingForClose = true;
        since.restart();
    });
    QPointer<QWidget> before = QApplication::activeWindow();
    poll.start();
    trigger();
    poll.stop();
    // As a window manager does, the window the modal one belonged to is
    // active again (the offscreen platform leaves no window active).
    if (before && before->isVisible() && QApplication::activeWindow() != before) {
        QApplication::setActiveWindow(before);
        (void)QTest::qWaitForWindowActive(before);
    }
    if (problem.empty() && answered < answers.size())
        problem = answered == 0 ? "no modal window opened"
                                : "only " + std::to_string(answered) + " of " + std::to_string(answers.size()) +
                                      " windows opened";
    return problem;
}

// The same for one window.
inline std::string AnswerModal(const std::function<void()>& trigger, const std::function<void(QWidget*)>& answer)
{
    return AnswerModals(trigger, {answer});
}

// The window the user works in is the active one, as after a click into it.
inline bool Activate(QWidget* window)
{
    // What is still on its way (a popup's window going) comes first.
    QCoreApplication::processEvents();
    if (QApplication::activeWindow() == window)
        return true;
    QApplication::setActiveWindow(window);
    const bool active = QApplication::activeWindow() == window || QTest::qWaitForWindowActive(window);
    // The window has handled its activation before the user acts in it (a
    // field without the focus drops its selection then).
    QCoreApplication::processEvents();
    return active;
}

// ---- Input the way the user gives it -------------------------------------

// One key event per character carrying it as its text, to the focused widget;
// afterEach (when given) runs after each character, as the user looks at
// the field between two keys.
inline void TypeKeys(const QString& text, const std::function<void()>& afterEach = {})
{
    for (const QChar c : text) {
        QWidget* w = QApplication::focusWidget();
        if (!w)
            return;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
        if (afterEach)
            afterEach();
    }
}

// Text committed by the input method into the focused widget.
inline void Compose(const QString& text)
{
    QWidget* w = QApplication::focusWidget();
    if (!w || !w->testAttribute(Qt::WA_InputMethodEnabled))
        return;
    QInputMethodEvent preedit(text, {});
    QApplication::sendEvent(w, &preedit);
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(w, &commit);
}

inline void PressKey(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    if (QWidget* w = QApplication::focusWidget())
        QTest::keyClick(w, key, mods);
}

// A button's mnemonic (Alt and the letter after "&" in its caption), to the
// focused widget, or to the button's window when nothing has the focus.
inline void PressMnemonic(const QAbstractButton* button)
{
    const QString caption = button->text();
    const int amp = int(caption.indexOf(QLatin1Char('&')));
    if (amp < 0 || amp + 1 >= caption.size())
        return;
    const auto key = Qt::Key(Qt::Key_A + caption.at(amp + 1).toUpper().unicode() - 'A');
    QWidget* w = QApplication::focusWidget();
    QTest::keyClick(w ? w : button->window(), key, Qt::AltModifier);
}

// Through the clipboard, as Ctrl+V.
inline void Paste(const QString& text)
{
    QApplication::clipboard()->setText(text);
    PressKey(Qt::Key_V, Qt::ControlModifier);
}

} // namespace kelbrin::testing
