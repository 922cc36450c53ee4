#pragma once
// Message boxes. Every message to the user goes through one of the four
// calls below, which hand it to the installed MessageService: the real one
// shows a QMessageBox, a ScriptedMessages in tests answers from a queue and
// records what was shown.
//
//   if (!kelbrin::Messages::question(this, QStringLiteral("…いいですか？"))) return;
//   kelbrin::Messages::error(this, QStringLiteral("…"));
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

class MessageService {
public:
    virtual ~MessageService() = default;
    // Shows one box, centred on the parent (or the active window, or the
    // screen). Returns true when a question was answered Yes; the OK boxes
    // return true.
    virtual bool show(QWidget* parent, MessageKind kind, const QString& caption,
                      const QString& text) = 0;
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

// The caption used when none is given; "Kelbrin" unless changed.
QString defaultCaption();
void setDefaultCaption(const QString& caption);

// The text as it is shown: each "\r\n" or lone "\r" becomes a line break "\n".
QString displayText(const QString& text);
} // namespace Messages

// The real service: QMessageBox with Japanese button texts.
class QtMessageService : public MessageService {
public:
    bool show(QWidget* parent, MessageKind kind, const QString& caption,
              const QString& text) override;
};

// Test double. Installs itself while it lives. Questions take their answers
// from the queue (true = Yes); with an empty queue a question is answered No.
// Every box shown is recorded with its kind, caption and text as passed.
//
// Strict when a reporter is set (the test programs set one that fails the
// running test): a question that finds no answer in the queue, and answers
// still queued when the script ends, are reported.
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
        QStringList lines() const; // the text split at its line breaks
    };

    ScriptedMessages();
    ~ScriptedMessages() override;
    ScriptedMessages(const ScriptedMessages&) = delete;
    ScriptedMessages& operator=(const ScriptedMessages&) = delete;

    void queueAnswer(bool yes) { answers_.push_back(yes); }
    void queueAnswers(std::initializer_list<bool> answers);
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

    bool show(QWidget* parent, MessageKind kind, const QString& caption,
              const QString& text) override;

private:
    std::deque<bool> answers_;
    std::vector<Shown> shown_;
    MessageService* previous_ = nullptr;
};

} // namespace kelbrin
