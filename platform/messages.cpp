#include "platform/messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <stdexcept>

namespace kelbrin {

namespace {

MessageService*& installed()
{
    static MessageService* s = nullptr;
    return s;
}

QtMessageService& realService()
{
    static QtMessageService s;
    return s;
}

QString& captionStore()
{
    static QString c = QStringLiteral("Kelbrin");
    return c;
}

bool ask(QWidget* parent, MessageKind kind, const QString& text, const QString& caption)
{
    return CurrentMessageService().show(parent, kind, caption.isEmpty() ? Messages::defaultCaption() : caption, text);
}

} // namespace

MessageService& CurrentMessageService()
{
    MessageService* s = installed();
    return s ? *s : realService();
}

MessageService* InstallMessageService(MessageService* service)
{
    MessageService* old = installed();
    installed() = service;
    return old;
}

namespace Messages {

bool question(QWidget* parent, const QString& text, const QString& caption)
{
    return ask(parent, MessageKind::Question, text, caption);
}

void error(QWidget* parent, const QString& text, const QString& caption)
{
    ask(parent, MessageKind::Error, text, caption);
}

void warning(QWidget* parent, const QString& text, const QString& caption)
{
    ask(parent, MessageKind::Warning, text, caption);
}

void information(QWidget* parent, const QString& text, const QString& caption)
{
    ask(parent, MessageKind::Information, text, caption);
}

Answer choice(QWidget* parent, MessageKind kind, const QString& text, const QString& caption)
{
    return CurrentMessageService().showChoice(parent, kind, caption.isEmpty() ? Messages::defaultCaption() : caption,
                                              text);
}

QString defaultCaption() { return captionStore(); }

void setDefaultCaption(const QString& caption) { captionStore() = caption; }

QString displayText(const QString& text)
{
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

} // namespace Messages

Answer MessageService::showChoice(QWidget* parent, MessageKind, const QString& caption, const QString& text)
{
    return show(parent, MessageKind::Question, caption, text) ? Answer::Yes : Answer::Cancel;
}

namespace {

void setUpBox(QMessageBox& box, const QString& caption, const QString& text)
{
    box.setWindowTitle(caption);
    box.setText(Messages::displayText(text));
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
}

} // namespace

Answer QtMessageService::showChoice(QWidget* parent, MessageKind kind, const QString& caption, const QString& text)
{
    QMessageBox box(parent ? parent : QApplication::activeWindow());
    setUpBox(box, caption, text);
    box.setIcon(kind == MessageKind::Warning ? QMessageBox::Warning : QMessageBox::Question);
    QPushButton* yes = box.addButton(QStringLiteral("はい"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("いいえ"), QMessageBox::NoRole);
    QPushButton* cancel = box.addButton(QStringLiteral("キャンセル"), QMessageBox::RejectRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == yes)
        return Answer::Yes;
    return box.clickedButton() == no ? Answer::No : Answer::Cancel;
}

bool QtMessageService::show(QWidget* parent, MessageKind kind, const QString& caption, const QString& text)
{
    if (!parent)
        parent = QApplication::activeWindow();
    QMessageBox box(parent);
    setUpBox(box, caption, text);
    switch (kind) {
    case MessageKind::Question: {
        box.setIcon(QMessageBox::Question);
        QPushButton* yes = box.addButton(QStringLiteral("はい"), QMessageBox::YesRole);
        QPushButton* no = box.addButton(QStringLiteral("いいえ"), QMessageBox::NoRole);
        box.setDefaultButton(yes);
        box.setEscapeButton(no);
        box.exec();
        return box.clickedButton() == yes;
    }
    case MessageKind::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case MessageKind::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MessageKind::Information:
        box.setIcon(QMessageBox::Information);
        break;
    }
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
    return true;
}

QStringList ScriptedMessages::Shown::lines() const { return Messages::displayText(text).split(QLatin1Char('\n')); }

ScriptedMessages::ScriptedMessages() { previous_ = InstallMessageService(this); }

namespace {
ScriptedMessages::Reporter strictReporter = nullptr;

QString answerText(Answer a)
{
    switch (a) {
    case Answer::Yes:
        return QStringLiteral("はい");
    case Answer::No:
        return QStringLiteral("いいえ");
    case Answer::Cancel:
        break;
    }
    return QStringLiteral("キャンセル");
}
} // namespace

ScriptedMessages::Reporter ScriptedMessages::setStrictReporter(Reporter reporter)
{
    const Reporter previous = strictReporter;
    strictReporter = reporter;
    return previous;
}

ScriptedMessages::~ScriptedMessages()
{
    InstallMessageService(previous_);
    if (strictReporter && !answers_.empty()) {
        QStringList left;
        for (Answer a : answers_)
            left << answerText(a);
        strictReporter(QStringLiteral("%1 answer(s) left over, no question took them: %2; shown:\n%3")
                           .arg(answers_.size())
                           .arg(left.join(QStringLiteral(", ")), shownTexts()));
    }
}

QString ScriptedMessages::shownTexts() const
{
    if (shown_.empty())
        return QStringLiteral("(none)");
    QStringList texts;
    for (const Shown& s : shown_)
        texts << QStringLiteral("  '%1'").arg(
            Messages::displayText(s.text).replace(QLatin1Char('\n'), QStringLiteral(" / ")));
    return texts.join(QLatin1Char('\n'));
}

void ScriptedMessages::queueAnswers(std::initializer_list<bool> answers)
{
    for (bool a : answers)
        queueAnswer(a);
}

std::size_t ScriptedMessages::count(MessageKind kind) const
{
    std::size_t n = 0;
    for (const Shown& s : shown_)
        n += s.kind == kind ? 1 : 0;
    return n;
}

const ScriptedMessages::Shown& ScriptedMessages::last() const
{
    if (shown_.empty())
        throw std::out_of_range("no message box was shown");
    return shown_.back();
}

Answer ScriptedMessages::takeAnswer(const Shown& shown, Answer noAnswer)
{
    if (answers_.empty()) {
        if (strictReporter)
            strictReporter(QStringLiteral("a question nobody answered: '%1'").arg(Messages::displayText(shown.text)));
        return noAnswer;
    }
    const Answer a = answers_.front();
    answers_.pop_front();
    if (a == Answer::Cancel && !shown.withCancel) {
        if (strictReporter)
            strictReporter(QStringLiteral("キャンセル queued for a question without it: '%1'")
                               .arg(Messages::displayText(shown.text)));
        return Answer::No;
    }
    return a;
}

bool ScriptedMessages::show(QWidget* parent, MessageKind kind, const QString& caption, const QString& text)
{
    shown_.push_back(Shown{kind, caption, text, parent, false});
    bool answer = true;
    if (kind == MessageKind::Question)
        answer = takeAnswer(shown_.back(), Answer::No) == Answer::Yes;
    if (onShow)
        onShow(shown_.back());
    return answer;
}

Answer ScriptedMessages::showChoice(QWidget* parent, MessageKind kind, const QString& caption, const QString& text)
{
    shown_.push_back(Shown{kind, caption, text, parent, true});
    const Answer answer = takeAnswer(shown_.back(), Answer::Cancel);
    if (onShow)
        onShow(shown_.back());
    return answer;
}

} // namespace kelbrin
