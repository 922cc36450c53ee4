#pragma once
// One-line fields and the text that comes into them from outside the
// keyboard. A paste, a drop or an input method can bring in CR, LF or NUL,
// which no field value may hold (every record writer would shift its
// fields): a field takes only the first line of such a text, as a one-line
// box does.
#include <QClipboard>
#include <QString>
#include <QValidator>

#include <functional>
#include <vector>

class QLineEdit;
class QAction;
class QMenu;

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

// The validator of the one-line fields. It follows the field's text and
// looks at each change the user makes: of an inserted text holding a line
// break only the first line is kept; then the field's own checks (check())
// may refuse the change or shorten what it inserts. Text the program puts
// in is never refused or cut, and a text the field held before since the
// program last set it (an undo brings it back) is taken as it is.
class SingleLineValidator : public QValidator {
public:
    explicit SingleLineValidator(QLineEdit* edit);

    State validate(QString& input, int& pos) const final;

    // The text the field holds before the change being checked.
    const QString& currentText() const { return current_; }

protected:
    // False while the program (not the user) changes the text.
    virtual bool isUserEdit() const { return true; }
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
