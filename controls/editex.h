#pragma once
// Entry fields: TEditEx (one-line field), TComboBoxEx, TCheckBoxEx.
//
// TEditEx adds to QLineEdit:
//  - right-aligned text by default (alignment() is Qt's);
//  - OnReturn: Enter was typed (a beep when no handler is set); Enter never
//    reaches the text. With a default button in the window Enter goes to it.
//  - Esc undoes the last edit and selects all (with a cancel button in the
//    window Esc goes to it);
//  - IgnoreKeys: Enter and/or Esc dropped;
//  - OnDataChange: the field was left with a text that differs (exactly) from
//    the text it had when it got the focus;
//  - OnKeyDown / OnKeyPress before the field handles a key;
//  - maxLength() counts CP932 bytes ("あ" counts 2); typing beyond it is
//    refused with a beep, and a character CP932 cannot hold is refused with a
//    warning box naming it (typed, pasted, dropped or from the input method);
//  - a pasted, dropped or inserted text with a line break or NUL comes in as
//    its first line only (the field never holds CR, LF or NUL);
//  - the kana keyboard switching for KANAKey fields (below);
//  - a composition of the input method still open when the user moves on
//    (leaves the field, clicks into it, or a command asks) is committed into
//    the field, also where no input method would commit it itself;
//  - BankCharacters: what the user types, pastes, drops or commits through
//    the input method is turned into bank characters as it comes in
//    (ToBankCharacters, foundation/bankchars.h); text set by the program is
//    left as it is.
#include "controls/controlbase.h"
#include "platform/keyboard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

class QInputMethodEvent;

namespace kelbrin {

// Program-wide switches of the entry fields.
// ImeControlActive: the kana keyboard switching is on (the main program sets
// it while its main window exists; the installer never does).
extern bool ImeControlActive;
// KanaMode: kana is typed through the keyboard's kana lock rather than the
// input method (the "ｶﾀｶﾅ入力" option).
extern bool KanaMode;
// The input-method state last seen when the focus left a KANAKey field.
extern ImeState SavedImeState;

enum TIgnoreKey { igRETURN = 0x1, igESCAPE = 0x2 };
Q_DECLARE_FLAGS(TIgnoreKeys, TIgnoreKey)
Q_DECLARE_OPERATORS_FOR_FLAGS(TIgnoreKeys)

class EditExValidator;
class FieldComposition;

class TEditEx : public QLineEdit {
    Q_OBJECT
public:
    explicit TEditEx(QWidget* parent = nullptr);
    ~TEditEx() override;

    // Stored; the line is always centred vertically, as the windows expect.
    TArrangement arrangement() const { return arrangement_; }
    void setArrangement(TArrangement a) { arrangement_ = a; }
    // Stored; the field always shows and edits one line.
    bool multiLine() const { return multiLine_; }
    void setMultiLine(bool on) { multiLine_ = on; }
    // The field takes kana: the kana keyboard switching applies to it.
    bool kanaKey() const { return kanaKey_; }
    void setKanaKey(bool on) { kanaKey_ = on; }
    TIgnoreKeys ignoreKeys() const { return ignoreKeys_; }
    void setIgnoreKeys(TIgnoreKeys keys) { ignoreKeys_ = keys; }
    // The most CP932 bytes the field takes ("あ" counts 2); 0 = no limit.
    // Text set by the program is never cut; only typing is held to it.
    // (Hides QLineEdit's character limit, which stays unset.)
    int maxLength() const { return maxBytes_; }
    void setMaxLength(int bytes) { maxBytes_ = bytes > 0 ? bytes : 0; }

    // Typed and pasted text comes in as bank characters (off by default).
    bool BankCharacters() const { return bankCharacters_; }
    void setBankCharacters(bool on) { bankCharacters_ = on; }

    // Select all text when the field is entered other than by a mouse click.
    bool autoSelect() const { return autoSelect_; }
    void setAutoSelect(bool on) { autoSelect_ = on; }

    // The text the field had when it last got the focus; OnDataChange fires
    // when the field is left with a different text.
    QString rememberedText() const { return remembered_; }
    void setRememberedText(const QString& text) { remembered_ = text; }

    // A composition of the input method still open is committed into the
    // field, as the user sees it; true when there was one. Run when the user
    // moves on without leaving the field (a command by its mnemonic, the
    // close box); leaving the field or clicking into it does it as well.
    bool commitComposition();
    // The text of the composition still open ("" when none).
    QString composition() const;

    TNotifyEvent OnReturn{this};
    TNotifyEvent OnDataChange{this};
    TKeyEvent OnKeyDown{this};
    TKeyPressEvent OnKeyPress{this};

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    friend class EditExValidator;
    // Runs an edit of the user's: what it brings in is checked, and a
    // refusal is told (a beep, or a box naming the character). True when
    // the edit was refused.
    bool userEdit(const std::function<void()>& edit);
    // What the input method sends: its composition and what it commits.
    bool compositionEvent(QInputMethodEvent* e);
    void switchKeyboardOnEnter();
    void refuse(bool tooLong, const QString& badChar);
    bool acceptsTypedText(const QString& typed);
    // Ctrl+V and the menu's paste: the first line of the clipboard's text.
    void pasteClipboard();
    // What the user brings in, as the field takes it.
    QString incoming(const QString& text) const;

    TArrangement arrangement_ = arCenter;
    bool multiLine_ = false;
    bool kanaKey_ = false;
    bool autoSelect_ = true;
    bool bankCharacters_ = false;
    int maxBytes_ = 0;
    TIgnoreKeys ignoreKeys_;
    QString remembered_;
    FieldFocus focus_;
    EditExValidator* validator_;
    FieldComposition* composition_;
};

// TComboBoxEx adds to QComboBox: OnReturn, OnDataChange, Esc swapping the
// text with the one it had when it got the focus, and the wheel, which
// changes the choice only while the box has the focus.
class TComboBoxEx : public QComboBox {
    Q_OBJECT
public:
    explicit TComboBoxEx(QWidget* parent = nullptr);

    // The text when the box last got the focus: the reference for
    // OnDataChange and the text Esc brings back.
    QString rememberedText() const { return remembered_; }
    void setRememberedText(const QString& text) { remembered_ = restore_ = text; }
    // Only the reference for OnDataChange (what Esc brings back stays).
    void setChangeReference(const QString& text) { remembered_ = text; }

    TNotifyEvent OnReturn{this};
    TNotifyEvent OnDataChange{this};

    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void showEvent(QShowEvent* e) override;
    // The wheel changes the choice only while the box has the focus; over a
    // box without it the wheel leaves the choice (and the focus) alone.
    void wheelEvent(QWheelEvent* e) override;

private:
    void setTextOfBox(const QString& text);
    // An editable box's field takes only the first line of a paste or drop.
    void keepOneLine();

    QString remembered_;
    QString restore_;
    FieldFocus focus_;
};

class TCheckBoxEx : public QCheckBox {
    Q_OBJECT
public:
    explicit TCheckBoxEx(QWidget* parent = nullptr);
    explicit TCheckBoxEx(const QString& text, QWidget* parent = nullptr);

    // Asked before the box toggles; false keeps the state.
    TCheckEvent OnCheck{this};
    TNotifyEvent OnReturn{this};

protected:
    void nextCheckState() override;
    void keyPressEvent(QKeyEvent* e) override;
};

} // namespace kelbrin
