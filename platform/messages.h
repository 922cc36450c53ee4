#pragma once
// Message boxes. Every message to the user goes through one of the calls
// below, which hand it to the installed MessageService: the real one shows a
// QMessageBox, a ScriptedMessages in tests answers from a queue and records
// what was shown.
//
//   if (!kelbrin::Messages::question(this, QStringLiteral("…いいですか？"))) return;
//   kelbrin::Messages::error(this, QStringLiteral("…"));
//   switch (kelbrin::Messages::choice(this, MessageKind::Question, QStringLiteral("…変更しますか？"))) { … }
//
// A carriage return ("\r", or "\r\n") in a text starts a second line.
// The caption is the application's title ("Kelbrin") unless one is given.
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <initializer_list>
#include <vector>

class QWidget;

namespace kelbrin {

enum class MessageKind {
    Question,    // buttons "はい" and "いいえ"
    Error,       // OK
    Warning,     // OK
    Information, // OK
};

// The answer to a question with three buttons: "はい", "いいえ", "キャンセル".
// Closing the box without a button is Cancel.
enum class Answer { Yes, No, Cancel };

class MessageService {
public:
    virtual ~MessageService() = default;
    // Shows one box, centred on the parent (or the active window, or the
    // screen). Returns true when a question was answered Yes; the OK boxes
    // return true.
    virtual bool show(QWidget* parent, MessageKind kind, const QString& caption, const QString& text) = 0;
    // Shows a question with はい, いいえ and キャンセル, with the icon of kind
    // (Question or Warning). A service that knows only two buttons shows a
    // Yes/No question through show() and answers Yes or Cancel: on No
    // nothing goes on, as a question's No promises.
    virtual Answer showChoice(QWidget* parent, MessageKind kind, const QString& caption, const QString& text);
};

// The service in use (the QMessageBox one unless another was installed).
MessageService& CurrentMessageService();
// Installs a service; nullptr restores the real one. Returns the previous
// service (nullptr when it was the real one).
MessageService* InstallMessageService(MessageService* service);

namespace Messages {
// Yes/No question; true only for Yes.
bool question(QWidget* parent, const QString& text, const QString& caption = {});
void error(QWidget* parent, const QString& text, const QString& caption = {});
void warning(QWidget* parent, const QString& text, const QString& caption = {});
void information(QWidget* parent, const QString& text, const QString& caption = {});
// はい/いいえ/キャンセル, with the icon of a question or of a warning.
Answer choice(QWidget* parent, MessageKind kind, const QString& text, const QString& caption = {});

// The caption used when none is given; "Kelbrin" unless changed.
QString defaultCaption();
void setDefaultCaption(const QString& caption);

// The text as it is shown: each "\r\n" or lone "\r" becomes a line break "\n".
QString displayText(const QString& text);
} // namespace Messages

// The real service: QMessageBox with Japanese button texts.
class QtMessageService : public MessageService {
public:
    bool show(QWidget* parent, MessageKind kind, const QString& caption, const QString& text) override;
    Answer showChoice(QWidget* parent, MessageKind kind, const QString& caption, const QString& text) override;
};

// Test double. Installs itself while it lives. Questions take their answers
// from one queue, in the order they are asked: queueAnswer(true) is Yes for
// a Yes/No question or for a three-button one, queueChoice(Answer::Cancel)
// only for a three-button one. With an empty queue a question is answered
// No, a three-button one Cancel. Every box shown is recorded with its kind,
// caption and text as passed, and whether it had the Cancel button.
//
// Strict when a reporter is set (the test programs set one that fails the
// running test): a question that finds no answer in the queue, a Cancel
// queued for a Yes/No question, and answers still queued when the script
// ends, are reported.
class ScriptedMessages : public MessageService {
public:
    // Process-wide; nullptr turns strictness off. Returns the previous one.
    using Reporter = void (*)(const QString& problem);
    static Reporter setStrictReporter(Reporter reporter);

    struct Shown {
        MessageKind kind;
        QString caption;
        QString text;
        QWidget* parent;
        bool withCancel = false;   // a three-button question (showChoice)
        QStringList lines() const; // the text split at its line breaks
    };

    ScriptedMessages();
    ~ScriptedMessages() override;
    ScriptedMessages(const ScriptedMessages&) = delete;
    ScriptedMessages& operator=(const ScriptedMessages&) = delete;

    void queueAnswer(bool yes) { answers_.push_back(yes ? Answer::Yes : Answer::No); }
    void queueAnswers(std::initializer_list<bool> answers);
    void queueChoice(Answer answer) { answers_.push_back(answer); }
    std::size_t pendingAnswers() const { return answers_.size(); }

    const std::vector<Shown>& shown() const { return shown_; }
    std::size_t count() const { return shown_.size(); }
    std::size_t count(MessageKind kind) const;
    const Shown& last() const; // throws std::out_of_range when nothing was shown
    void clear() { shown_.clear(); }
    // The texts shown so far, one a line, for a failure's message.
    QString shownTexts() const;

    // Called after a box is recorded and before the answer is returned,
    // e.g. to check the state of a window while its question is open.
    std::function<void(const Shown&)> onShow;

    bool show(QWidget* parent, MessageKind kind, const QString& caption, const QString& text) override;
    Answer showChoice(QWidget* parent, MessageKind kind, const QString& caption, const QString& text) override;

private:
    // The next queued answer for a question; noAnswer when the queue is empty
    // (reported when strict).
    Answer takeAnswer(const Shown& shown, Answer noAnswer);

    std::deque<Answer> answers_;
    std::vector<Shown> shown_;
    MessageService* previous_ = nullptr;
};

} // namespace kelbrin
