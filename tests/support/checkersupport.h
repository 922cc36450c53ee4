#pragma once
// Pieces the action-sequence checkers of the windows share: a message
// service that answers from the current action's plan and tells what went
// wrong instead of failing the test (so RapidCheck can shrink), a driver for
// the modal windows an action opens, and the real user's input paths.
#include "deadline.h"
#include "modalwatch.h"
#include "platform/messages.h"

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

// Runs `trigger`, which opens a modal window (its exec() returns when the
// window closes), and `answer` on that window once it is active. Returns
// what went wrong: "" when the window opened, was answered and closed.
inline std::string AnswerModal(const std::function<void()>& trigger, const std::function<void(QWidget*)>& answer)
{
    QPointer<QWidget> window;
    bool answered = false;
    std::string problem;
    QElapsedTimer since;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* m = QApplication::activeModalWidget();
        if (!answered) {
            if (!m)
                return;
            if (QApplication::activeWindow() != m) {
                if (!since.isValid())
                    since.start();
                if (since.elapsed() < 2000)
                    return;
            }
            window = m;
            answered = true;
            ModalWatch::Answering busy(m);
            answer(m);
            since.restart();
            return;
        }
        if (!window || !window->isVisible()) {
            poll.stop();
            return;
        }
        if (since.elapsed() > WaitLimitMs()) {
            problem = "the window " + Utf8(window->objectName()) + " did not close";
            poll.stop();
            ForceClose(window);
        }
    });
    QPointer<QWidget> before = QApplication::activeWindow();
    poll.start();
    trigger();
    poll.stop();
    // As a window manager does, the window the modal one belonged to is
    // active again (the offscreen platform leaves no window active).
    if (!QApplication::activeWindow() && before && before->isVisible()) {
        QApplication::setActiveWindow(before);
        (void)QTest::qWaitForWindowActive(before);
    }
    if (!answered && problem.empty())
        problem = "no modal window opened";
    return problem;
}

// ---- Input the way the user gives it -------------------------------------

// One key event per character carrying it as its text, to the focused widget.
inline void TypeKeys(const QString& text)
{
    for (const QChar c : text) {
        QWidget* w = QApplication::focusWidget();
        if (!w)
            return;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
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

// Through the clipboard, as Ctrl+V.
inline void Paste(const QString& text)
{
    QApplication::clipboard()->setText(text);
    PressKey(Qt::Key_V, Qt::ControlModifier);
}

} // namespace kelbrin::testing
