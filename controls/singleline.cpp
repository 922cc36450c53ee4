#include "controls/singleline.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QStringView>

#include <algorithm>

namespace kelbrin {

namespace {
constexpr std::size_t kHeldTexts = 64;

bool isBreak(QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n') || c.unicode() == 0; }
} // namespace

QString FirstLine(const QString& text)
{
    const auto it = std::find_if(text.begin(), text.end(), isBreak);
    return text.left(it - text.begin());
}

bool HasLineBreak(const QString& text) { return std::any_of(text.begin(), text.end(), isBreak); }

TextChange FindTextChange(const QString& before, const QString& after, qsizetype cursor)
{
    const qsizetype nb = before.size();
    const qsizetype na = after.size();
    const QStringView b(before);
    const QStringView a(after);
    qsizetype tail = -1;
    qsizetype prefixLimit = std::min(nb, na);
    if (cursor >= 0 && cursor <= na && na - cursor <= nb && a.right(na - cursor) == b.right(na - cursor)) {
        // The caret stands at the end of the inserted text.
        tail = na - cursor;
        prefixLimit = std::min(nb - tail, cursor);
    }
    qsizetype prefix = 0;
    while (prefix < prefixLimit && a[prefix] == b[prefix])
        ++prefix;
    if (tail < 0) {
        tail = 0;
        const qsizetype tailLimit = std::min(nb, na) - prefix;
        while (tail < tailLimit && a[na - 1 - tail] == b[nb - 1 - tail])
            ++tail;
    }
    return {prefix, nb - tail - prefix, na - tail - prefix};
}

void EndUndoStep(QLineEdit* edit)
{
    // The line edit ends its step where the caret moves: selecting all and
    // putting back the caret and selection does that and nothing else. An
    // empty field is cleared, which ends the step as well.
    if (edit->text().isEmpty()) {
        edit->clear();
        return;
    }
    const int cursor = edit->cursorPosition();
    const int start = edit->selectionStart();
    const int length = int(edit->selectedText().size());
    edit->selectAll();
    if (start < 0)
        edit->setCursorPosition(cursor);
    else if (cursor == start)
        edit->setSelection(start + length, -length);
    else
        edit->setSelection(start, length);
}

void PasteFirstLine(QLineEdit* edit, QClipboard::Mode mode, const std::function<QString(const QString&)>& convert)
{
    if (!edit || edit->isReadOnly())
        return;
    QString text = FirstLine(QGuiApplication::clipboard()->text(mode));
    if (convert)
        text = convert(text);
    if (text.isEmpty() && !edit->hasSelectedText())
        return;
    // A paste is undone on its own, as the line edit's own paste is.
    EndUndoStep(edit);
    edit->insert(text);
    EndUndoStep(edit);
}

QAction* StandardMenuAction(QMenu* menu, QLatin1StringView what)
{
    if (!menu)
        return nullptr;
    QString text;
    if (what == QLatin1StringView("edit-cut"))
        text = QLineEdit::tr("Cu&t");
    else if (what == QLatin1StringView("edit-paste"))
        text = QLineEdit::tr("&Paste");
    else if (what == QLatin1StringView("edit-delete"))
        text = QLineEdit::tr("Delete");
    for (QAction* a : menu->actions()) {
        if (a->objectName() == what || (!text.isEmpty() && a->text().section(QLatin1Char('\t'), 0, 0) == text))
            return a;
    }
    return nullptr;
}

void RoutePasteAction(QMenu* menu, const std::function<void()>& paste)
{
    if (QAction* a = StandardMenuAction(menu, QLatin1StringView("edit-paste"))) {
        QObject::disconnect(a, &QAction::triggered, nullptr, nullptr);
        QObject::connect(a, &QAction::triggered, menu, [paste] { paste(); });
    }
}

FieldComposition::FieldComposition(QLineEdit* edit) : QObject(edit), edit_(edit) { }

void FieldComposition::before(const QInputMethodEvent* e)
{
    preedit_ = e->preeditString();
    if (!composing_ && !preedit_.isEmpty()) {
        composing_ = true;
        text_ = edit_->text();
        selectionStart_ = edit_->hasSelectedText() ? edit_->selectionStart() : edit_->cursorPosition();
        selectionLength_ = int(edit_->selectedText().size());
        cursor_ = edit_->cursorPosition();
    }
}

void FieldComposition::after(const QInputMethodEvent* e, bool refused)
{
    const bool ended = composing_ && e->preeditString().isEmpty();
    if (ended)
        composing_ = false;
    if (!refused)
        return;
    if (ended && selectionLength_ > 0 && edit_->text() != text_) {
        // The selection's removal is the last step of undo: taking it back
        // brings back the text and the selection.
        edit_->undo();
        if (edit_->text() != text_)
            edit_->setText(text_);
        if (cursor_ == selectionStart_)
            edit_->setSelection(selectionStart_ + selectionLength_, -selectionLength_);
        else
            edit_->setSelection(selectionStart_, selectionLength_);
    }
    // A composition refused ends the undo step: what is typed next is undone
    // on its own, not with what the composition replaced.
    if (!e->commitString().isEmpty())
        EndUndoStep(edit_);
}

bool FieldComposition::commit()
{
    if (preedit_.isEmpty())
        return false;
    // An input method commits its composition through an event of its own,
    // to the widget that has the focus.
    if (edit_->hasFocus())
        QGuiApplication::inputMethod()->commit();
    if (!preedit_.isEmpty()) {
        // No input method took it: the field commits what it shows.
        QInputMethodEvent commit;
        commit.setCommitString(preedit_);
        QCoreApplication::sendEvent(edit_, &commit);
        preedit_.clear();
        QGuiApplication::inputMethod()->reset();
    }
    return true;
}

bool CommitFocusedComposition(QWidget* window)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != window)
        return false;
    for (QObject* child : focus->children())
        if (auto* composition = dynamic_cast<FieldComposition*>(child))
            return composition->commit();
    return false;
}

SingleLineValidator::SingleLineValidator(QLineEdit* edit) : QValidator(edit), current_(edit->text())
{
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& t) { follow(t); });
}

void SingleLineValidator::follow(const QString& text)
{
    if (!isUserEdit()) {
        held_.clear();
    } else {
        if (held_.size() >= kHeldTexts)
            held_.erase(held_.begin());
        held_.push_back(current_);
    }
    current_ = text;
}

bool SingleLineValidator::held(const QString& text) const
{
    return std::find(held_.rbegin(), held_.rend(), text) != held_.rend();
}

QValidator::State SingleLineValidator::validate(QString& input, int& pos) const
{
    if (input == current_ || !isUserEdit() || (takesHeldText() && held(input)))
        return Acceptable;
    TextChange change = FindTextChange(current_, input, pos);
    const QString inserted = input.mid(change.at, change.inserted);
    if (HasLineBreak(inserted)) {
        const QString kept = FirstLine(inserted);
        input = input.left(change.at) + kept + input.mid(change.at + change.inserted);
        pos = int(change.at + kept.size());
        change.inserted = kept.size();
        if (input == current_)
            return Invalid; // nothing of it comes in: the field stays as it was
    }
    return check(input, pos, change);
}

} // namespace kelbrin
