#include "controls/editex.h"

#include "controls/singleline.h"

#include "foundation/bankchars.h"
#include "foundation/sjis.h"
#include "platform/beep.h"
#include "platform/messages.h"

#include <QAbstractItemView>
#include <QAction>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QWheelEvent>

namespace kelbrin {

bool ImeControlActive = false;
bool KanaMode = false;
// Shared by all kana fields, so the state left in one comes back in the next; DontCare leaves the
// input method as it is.
ImeState SavedImeState = ImeState::DontCare;

namespace {

// Kana comes through the keyboard's kana lock: the option is on and the
// keyboard has such a lock. Where it has none, kana fields keep the input
// method, so that kana can still be typed.
bool kanaByLock() { return KanaMode && CurrentKeyboard().available(Key::Kana); }

// Counts characters rather than UTF-16 units: a surrogate pair is tested as one string and the
// index steps over its second half. The first character that fails goes to the caller for the
// message.
int unencodableCount(const QString& text, QString* first = nullptr)
{
    int n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QString one(text.at(i));
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            one = text.mid(i++, 2);
        if (!sjis::canEncode(one)) {
            if (n == 0 && first)
                *first = one;
            ++n;
        }
    }
    return n;
}

bool plainKey(const QKeyEvent* e)
{
    // Shift is not in the list, since shifted characters are ordinary typing.
    return !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

} // namespace

// Refuses an edit by the user that would push the field beyond its length in
// CP932 bytes or bring in a character CP932 cannot hold; of a text with line
// breaks only the first line comes in. Shortening a text that is already too
// long (set by the program) stays possible, and what the program sets is
// never refused.
class EditExValidator : public SingleLineValidator {
public:
    explicit EditExValidator(TEditEx* edit) : SingleLineValidator(edit), edit_(edit) { }

    mutable bool armed = false;
    // The user is bringing text in: a paste, a drop or a composition that
    // gives a text the field held before (the one before a Backspace, say)
    // is still held to the limits.
    mutable bool bringingIn = false;
    // Set by note() during validation and read by userEdit() afterwards, because a message box
    // must not open in the middle of Qt's edit. Validation is const, hence mutable.
    mutable bool refused = false;
    mutable bool tooLong = false;
    mutable QString badChar;

protected:
    bool isUserEdit() const override { return armed; }
    bool takesHeldText() const override { return !bringingIn; }

    State check(QString& after, int& pos, const TextChange& change) const override
    {
        // Typing, pasting and the input method bring their text in converted
        // already; a drop or a middle-button paste is converted here.
        const QString inserted = after.mid(change.at, change.inserted);
        // The converted text is checked again from the start, as its byte length may differ.
        // ToBankCharacters() must leave its own output unchanged, or this recursion would not end.
        const QString converted = edit_->incoming(inserted);
        if (converted != inserted) {
            after.replace(change.at, change.inserted, converted);
            pos = int(change.at + converted.size());
            // The conversion gave back the text already there, so the edit is dropped without a
            // refusal being noted.
            if (after == currentText())
                return Invalid;
            return check(after, pos, TextChange{change.at, change.removed, converted.size()});
        }
        QString bad;
        // Just the inserted part is tested, so a character the program set earlier does not block
        // editing around it.
        if (!sjis::canEncode(after.mid(change.at, change.inserted), &bad)) {
            note(false, bad);
            return Invalid;
        }
        const qsizetype bytes = sjis::byteLength(after);
        const int limit = edit_->maxLength();
        // With a limit of 4 and a program-set text of 8 bytes, deleting down to 6 is accepted
        // although it is still over the limit; growing to 9 is refused.
        if (limit > 0 && bytes > limit && bytes > sjis::byteLength(currentText())) {
            note(true, {});
            return Invalid;
        }
        return Acceptable;
    }

private:
    void note(bool isTooLong, const QString& bad) const
    {
        refused = true;
        tooLong = isTooLong;
        badChar = bad;
    }

    TEditEx* edit_;
};

TEditEx::TEditEx(QWidget* parent)
    : QLineEdit(parent), validator_(new EditExValidator(this)), composition_(new FieldComposition(this))
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(validator_);
}

TEditEx::~TEditEx() = default;

bool TEditEx::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::Drop:
    case QEvent::ContextMenu:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        break;
    default:
        return QLineEdit::event(e);
    }
    bool result = false;
    if (e->type() == QEvent::MouseButtonPress)
        commitComposition();
    if (e->type() == QEvent::InputMethod)
        return compositionEvent(static_cast<QInputMethodEvent*>(e));
    const bool was = validator_->bringingIn;
    if (e->type() == QEvent::Drop)
        validator_->bringingIn = true;
    userEdit([&] { result = QLineEdit::event(e); });
    validator_->bringingIn = was;
    return result;
}

bool TEditEx::commitComposition() { return composition_->commit(); }

QString TEditEx::composition() const { return composition_->preedit(); }

bool TEditEx::compositionEvent(QInputMethodEvent* im)
{
    composition_->before(im);
    bool result = false;
    bool refused = false;
    const bool was = validator_->bringingIn;
    validator_->bringingIn = true;
    const QString commit = bankCharacters_ ? incoming(im->commitString()) : im->commitString();
    if (commit != im->commitString()) {
        QInputMethodEvent converted(im->preeditString(), im->attributes());
        converted.setCommitString(commit, im->replacementStart(), im->replacementLength());
        refused = userEdit([&] { result = QLineEdit::event(&converted); });
        im->setAccepted(converted.isAccepted());
    } else {
        refused = userEdit([&] { result = QLineEdit::event(im); });
    }
    validator_->bringingIn = was;
    composition_->after(im, refused);
    return result;
}

bool TEditEx::userEdit(const std::function<void()>& edit)
{
    const bool wasArmed = validator_->armed;
    validator_->armed = true;
    validator_->refused = false;
    const QString before = text();
    try {
        edit();
    } catch (...) {
        validator_->armed = wasArmed;
        throw;
    }
    validator_->armed = wasArmed;
    if (validator_->refused && text() == before) {
        validator_->refused = false;
        refuse(validator_->tooLong, validator_->badChar);
        return true;
    }
    return false;
}

void TEditEx::contextMenuEvent(QContextMenuEvent* e)
{
    // The menu stays open after this event: its paste comes back as an edit
    // of the user's own.
    QMenu* menu = createStandardContextMenu();
    RoutePasteAction(menu, [this] { (void)userEdit([this] { pasteClipboard(); }); });
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
}

void TEditEx::refuse(bool tooLong, const QString& badChar)
{
    // Without a character to name there is nothing to put in the warning, so that case beeps too.
    if (tooLong || badChar.isEmpty())
        Beep();
    else
        Messages::warning(window(), sjis::unencodableMessage(badChar));
}

QString TEditEx::incoming(const QString& text) const { return bankCharacters_ ? ToBankCharacters(text) : text; }

void TEditEx::pasteClipboard()
{
    const bool was = validator_->bringingIn;
    validator_->bringingIn = true;
    PasteFirstLine(this, QClipboard::Clipboard, [this](const QString& text) { return incoming(text); });
    validator_->bringingIn = was;
}

// Builds the text as it would be after typing and applies the validator's limits to it, without
// changing the field. With a limit of 5 and "ああ" (4 bytes), another "あ" makes 6 and is refused;
// typed over one selected "あ" it stays at 4 and passes. It tells the refusal itself, so the caller
// just drops the key.
bool TEditEx::acceptsTypedText(const QString& typed)
{
    QString bad;
    if (unencodableCount(typed, &bad) > 0) {
        refuse(false, bad);
        return false;
    }
    QString after = text();
    if (hasSelectedText())
        after.replace(selectionStart(), selectedText().size(), typed);
    else
        after.insert(cursorPosition(), typed);
    const qsizetype bytes = sjis::byteLength(after);
    if (maxBytes_ > 0 && bytes > maxBytes_ && bytes > sjis::byteLength(text())) {
        refuse(true, {});
        return false;
    }
    return true;
}

void TEditEx::keyPressEvent(QKeyEvent* e)
{
    if (OnKeyDown) {
        int key = e->key();
        OnKeyDown(this, key, e->modifiers());
        // Only 0 has an effect; another value written by the handler does not replace the key.
        if (key == 0) {
            e->accept();
            return;
        }
    }
    const QChar typed = TypedChar(e);
    // Decided before OnKeyPress, so the handler does not see an Enter or Esc that belongs to a
    // button. Ignoring the event lets it travel on to the dialog.
    if (GoesToDialogButton(this, typed)) {
        e->ignore();
        return;
    }
    if (!typed.isNull()) {
        QChar key = typed;
        if (OnKeyPress) {
            OnKeyPress(this, key);
            if (key.isNull()) {
                e->accept();
                return;
            }
        }
        // Compares the character after the handler, so a key the handler turned into Enter or Esc
        // acts as one.
        if (key == QChar(13)) {
            e->accept();
            if (ignoreKeys_ & igRETURN)
                return;
            if (OnReturn)
                OnReturn(this);
            else
                Beep();
            return;
        }
        if (key == QChar(27)) {
            e->accept();
            if (ignoreKeys_ & igESCAPE)
                return;
            undo();
            selectAll();
            return;
        }
        if (!isReadOnly() && key.unicode() >= 0x20 && plainKey(e)) {
            // The handler may have replaced the character; a bank-character
            // field may turn it into another.
            const QString text = incoming(key != typed ? QString(key) : e->text());
            // Qt would insert the event's own text, so a changed text is inserted here and the
            // event ends. An unchanged one is only checked and then left to the base class. The
            // whole e->text() is used for it because the typed character holds just the first
            // UTF-16 unit.
            if (key != typed || text != e->text()) {
                if (acceptsTypedText(text))
                    insert(text);
                e->accept();
                return;
            }
            if (!acceptsTypedText(e->text())) {
                e->accept();
                return;
            }
        }
    }
    // Left to the parent as a possible mnemonic, and kept out of the text.
    if (IsAltChord(e)) {
        e->ignore();
        return;
    }
    // Ctrl+V has already passed OnKeyPress as character 22, so a handler can drop it before this
    // point.
    if (e->matches(QKeySequence::Paste) && !isReadOnly()) {
        pasteClipboard();
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void TEditEx::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    // On a return from another window the remembered text and the selection stay, so OnDataChange
    // still compares with the text at the real enter.
    if (!focus_.enter(e->reason()))
        return;
    remembered_ = text();
    // After a mouse click the cursor stays where the user put it.
    if (e->reason() != Qt::MouseFocusReason) {
        if (autoSelect_)
            selectAll();
        else
            deselect();
    }
    switchKeyboardOnEnter();
}

void TEditEx::switchKeyboardOnEnter()
{
    if (!ImeControlActive)
        return;
    KeyboardService& kb = CurrentKeyboard();
    // A field without kana gets the input method closed and the lock off; a kana field using the
    // lock gets it closed and the lock on. A kana field without the lock takes the branch below
    // and gets back the state saved on the last leave.
    if (!kanaKey_ || kanaByLock()) {
        kb.closeInputMethod(this);
        SetKeyToggle(Key::Kana, kanaKey_ && kanaByLock());
    } else if (SavedImeState != ImeState::DontCare) {
        kb.setInputMethodState(this, SavedImeState);
    }
}

void TEditEx::focusOutEvent(QFocusEvent* e)
{
    // What the user composed belongs to the field, however the focus left.
    if (e->reason() != Qt::PopupFocusReason && e->reason() != Qt::MenuBarFocusReason)
        commitComposition();
    const bool leaving = focus_.leave(e->reason());
    if (leaving && ImeControlActive && kanaKey_ && !kanaByLock())
        SavedImeState = CurrentKeyboard().inputMethodState(this);
    // The base commits a composition in progress, so the text is complete below.
    QLineEdit::focusOutEvent(e);
    if (!leaving)
        return;
    const QString now = text();
    if (now != remembered_ && OnDataChange)
        OnDataChange(this);
    remembered_ = text();
}

void TEditEx::showEvent(QShowEvent* e)
{
    // Otherwise a field hidden while another window was active would take its next focus for a
    // return and skip the enter steps.
    focus_.reset();
    QLineEdit::showEvent(e);
}

// ---------------------------------------------------------------------------

TComboBoxEx::TComboBoxEx(QWidget* parent) : QComboBox(parent)
{
    // Not the wheel's focus: a wheel turned over the box to scroll the
    // window must not choose anything.
    setFocusPolicy(Qt::StrongFocus);
}

void TComboBoxEx::wheelEvent(QWheelEvent* e)
{
    if (!hasFocus()) {
        e->ignore();
        return;
    }
    QComboBox::wheelEvent(e);
}

void TComboBoxEx::setTextOfBox(const QString& text)
{
    if (isEditable()) {
        const int i = findText(text, Qt::MatchExactly);
        // The index goes first because setting it overwrites the edit text; setEditText() then
        // also covers a text that is not in the list.
        if (i >= 0)
            setCurrentIndex(i);
        setEditText(text);
    } else {
        setCurrentIndex(findText(text, Qt::MatchExactly));
    }
}

void TComboBoxEx::showPopup()
{
    // A typed text does not move the current index, so the list is first brought to the matching
    // item.
    const int i = findText(currentText(), Qt::MatchExactly);
    if (i >= 0 && i != currentIndex())
        setCurrentIndex(i);
    QComboBox::showPopup();
}

void TComboBoxEx::keyPressEvent(QKeyEvent* e)
{
    const QChar typed = TypedChar(e);
    if ((typed == QChar(13) && FindDefaultButton(window())) || (typed == QChar(27) && FindCancelButton(window()))) {
        e->ignore();
        return;
    }
    if (typed == QChar(13) && OnReturn) {
        e->accept();
        OnReturn(this);
        return;
    }
    if (typed == QChar(27)) {
        e->accept();
        const QString now = currentText();
        setTextOfBox(restore_);
        restore_ = now;
        if (QLineEdit* le = lineEdit())
            le->selectAll();
        return;
    }
    if (IsAltChord(e)) {
        e->ignore();
        return;
    }
    QComboBox::keyPressEvent(e);
}

void TComboBoxEx::keepOneLine()
{
    QLineEdit* le = lineEdit();
    // Called on each show and focus because a box made editable later gets a new line edit without
    // this validator.
    if (le && !dynamic_cast<const SingleLineValidator*>(le->validator()))
        le->setValidator(new SingleLineValidator(le));
}

void TComboBoxEx::focusInEvent(QFocusEvent* e)
{
    keepOneLine();
    QComboBox::focusInEvent(e);
    if (focus_.enter(e->reason()))
        remembered_ = restore_ = currentText();
}

void TComboBoxEx::focusOutEvent(QFocusEvent* e)
{
    QComboBox::focusOutEvent(e);
    // The box's own drop-down list taking the focus is no leave (and the
    // focus coming back from it no enter), whatever reason the list gives.
    if (view() && view()->window()->isVisible()) {
        (void)focus_.leave(Qt::PopupFocusReason);
        return;
    }
    if (focus_.leave(e->reason()) && currentText() != remembered_ && OnDataChange)
        OnDataChange(this);
}

void TComboBoxEx::showEvent(QShowEvent* e)
{
    keepOneLine();
    focus_.reset();
    QComboBox::showEvent(e);
}

// ---------------------------------------------------------------------------

TCheckBoxEx::TCheckBoxEx(QWidget* parent) : QCheckBox(parent) { }

TCheckBoxEx::TCheckBoxEx(const QString& text, QWidget* parent) : QCheckBox(text, parent) { }

void TCheckBoxEx::nextCheckState()
{
    // Qt calls this for a click or the Space key but not for setChecked(), so the program's own
    // changes are not asked about. After a veto clicked() still follows, with the old state.
    if (OnCheck && !OnCheck(this))
        return;
    QCheckBox::nextCheckState();
}

void TCheckBoxEx::keyPressEvent(QKeyEvent* e)
{
    if (TypedChar(e) == QChar(13) && !FindDefaultButton(window()) && OnReturn) {
        e->accept();
        OnReturn(this);
        return;
    }
    QCheckBox::keyPressEvent(e);
}

} // namespace kelbrin
