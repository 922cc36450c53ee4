#pragma once
// One-line fields and the text that comes into them from outside the
// keyboard. A paste, a drop or an input method can bring in CR, LF or NUL,
// which no field value may hold (every record writer would shift its
// fields): a field takes only the first line of such a text, as a one-line
// box does.
#include <QClipboard>
#include <QObject>
#include <QString>
#include <QValidator>

#include <functional>
#include <vector>

class QLineEdit;
class QAction;
class QInputMethodEvent;
class QMenu;
class QWidget;

namespace kelbrin {

// The text up to its first CR, LF or NUL.
QString FirstLine(const QString& text);
// True when the text holds a CR, LF or NUL.
bool HasLineBreak(const QString& text);

// One edit of a field's text: `before` and `after` agree in their first
// `at` characters and in their tails; in between, `removed` characters of
// `before` were replaced by `inserted` characters of `after`. `cursor` is
// the caret after the edit, which stands at the end of what was typed,
// pasted or dropped; it settles where a change among repeated characters
// lies.
struct TextChange {
    qsizetype at = 0;
    qsizetype removed = 0;
    qsizetype inserted = 0;
};
TextChange FindTextChange(const QString& before, const QString& after, qsizetype cursor);

// Ends the field's current undo step without changing its text, caret or
// selection: what is typed next is undone on its own.
void EndUndoStep(QLineEdit* edit);

// Pastes the clipboard's text into the field the way Ctrl+V does, but only
// its first line, passed through `convert` when one is given; like Ctrl+V it
// is an undo step of its own. Nothing happens in a read-only field.
void PasteFirstLine(QLineEdit* edit, QClipboard::Mode mode = QClipboard::Clipboard,
                    const std::function<QString(const QString&)>& convert = {});
// The item of a field's standard context menu that does `what` ("edit-cut",
// "edit-paste", "edit-delete"): known by its name where Qt gives it one, else
// by its text (the field's own translation of it). Null when there is none.
QAction* StandardMenuAction(QMenu* menu, QLatin1StringView what);
// Makes the paste item of a field's standard context menu call `paste`.
void RoutePasteAction(QMenu* menu, const std::function<void()>& paste);

// What a one-line field does with the compositions of the input method,
// beyond the line edit's own handling: a composition begun over a
// selection takes the selection away at once, and when what it commits is
// refused (a character code page 932 cannot hold, no room left) the text
// and the selection come back as they were before it began, as they stay
// when a key typed over them is refused; what is typed after a refused
// composition is a step of undo of its own. A composition still open when the
// user moves on (leaves the field, clicks, a command asks) is committed into
// the field, as the user sees it, also where no input method would commit it
// itself. The field owns it (a child object) and hands it each input method
// event.
class FieldComposition : public QObject {
public:
    explicit FieldComposition(QLineEdit* edit);

    // Before the field takes the event, and after it took it; `refused` when
    // the field refused what the event commits.
    void before(const QInputMethodEvent* e);
    void after(const QInputMethodEvent* e, bool refused);
    // The composition the input method shows now ("" when none).
    const QString& preedit() const { return preedit_; }
    // Commits the composition still open into the field; true when there
    // was one.
    bool commit();

private:
    QLineEdit* edit_;
    QString preedit_;
    bool composing_ = false;
    // The field as it was when the composition in progress began.
    QString text_;
    int selectionStart_ = 0;
    int selectionLength_ = 0;
    int cursor_ = 0;
};

// The composition of the field of `window` that has the focus, when it is a
// one-line field with one open, committed into it; true when there was one.
bool CommitFocusedComposition(QWidget* window);

// The validator of the one-line fields. It follows the field's text and
// looks at each change the user makes: of an inserted text holding a line
// break only the first line is kept; then the field's own checks (check())
// may refuse the change or shorten what it inserts. Text the program puts
// in is never refused or cut, and a text the field held before since the
// program last set it (an undo brings it back) is taken as it is, except
// while the field says the user is bringing text in (takesHeldText()).
class SingleLineValidator : public QValidator {
public:
    explicit SingleLineValidator(QLineEdit* edit);

    State validate(QString& input, int& pos) const final;

    // The text the field holds before the change being checked.
    const QString& currentText() const { return current_; }

protected:
    // False while the program (not the user) changes the text.
    virtual bool isUserEdit() const { return true; }
    // False while the user brings text in (a paste, a drop, a composition):
    // what it gives is checked also when the field held it before.
    virtual bool takesHeldText() const { return true; }
    // The field's own checks of a change by the user, line breaks already
    // cut. `after` and `pos` may be changed to shorten the inserted part
    // (change.inserted tells its length); Invalid refuses the change.
    virtual State check(QString& after, int& pos, const TextChange& change) const
    {
        (void)after, (void)pos, (void)change;
        return Acceptable;
    }

private:
    void follow(const QString& text);
    bool held(const QString& text) const;

    QString current_;
    std::vector<QString> held_; // earlier texts, the latest last
};

} // namespace kelbrin
