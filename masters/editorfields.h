#pragma once
// What the company and customer editors share about their input fields: the
// four bank fields with the bank code table, the long-vowel mark of the
// names, and an entry still being typed when the window is asked to close.
#include <QString>

#include <functional>
#include <initializer_list>

class QAbstractButton;
class QWidget;

namespace kelbrin {

class BankCodeSource;
struct BankBranch;
class TEditEx;
class TLabelEx;
class TPanelEx;

// ---- The input area's layout ------------------------------------------------
// The raised panel that holds the input fields, at design coordinates.
TPanelEx* NewInputPanel(QWidget* parent, int x, int y, int width, int height);
// A caption in the input area, beside the field at (x, y).
TLabelEx* PlaceCaption(QWidget* panel, const QString& text, int x, int y, int width);
// "《ﾃﾞｰﾀ番号:" with the record's number after it and "》": the number's label.
TLabelEx* PlaceDataNumber(QWidget* panel, int numberWidth);
// An entry field of the input area: left-aligned, at most maxBytes, its hint.
TEditEx* NewInputEdit(QWidget* panel, const char* name, int maxBytes, const QString& hint);

struct BankFields {
    TEditEx* Bank = nullptr;
    TEditEx* BankCode = nullptr;
    TEditEx* Shiten = nullptr;
    TEditEx* ShitenCode = nullptr;
};

// Shows the bank code dialog; on a confirmed choice the four fields take the
// chosen bank name, bank code, branch name and branch code, and true. The
// empty row of a table without entries chooses nothing.
bool PickBankCode(BankCodeSource* bankCodes, const BankFields& fields);
// The four fields take the bank name, bank code, branch name and branch code
// given (CP932), as a choice from the bank code dialog puts them in.
void SetBankFields(const BankFields& fields, const BankBranch& chosen);

// Hands the four fields' texts to the bank code table, which keeps them when
// they form a complete, valid, new combination.
void LearnBankCode(BankCodeSource* bankCodes, const BankFields& fields);

// Every half-width long-vowel mark "ｰ" in the fields becomes "-"; a field is
// set only when its text changes.
void LongVowelsToHyphens(std::initializer_list<TEditEx*> fields);

// The entry field or drop-down list of `window` that has the focus and was
// changed since it got it has its data-change event now, as leaving it
// would (a composition of the input method still open is committed into
// the field first). True when so.
bool CommitFocusedEntry(QWidget* window);

// The focus goes to the field with its whole text selected, as entering it
// by Tab does, also when the field had the focus already (a command pressed
// by its mnemonic while the user typed there).
void FocusEntry(QWidget* field);

// Connects a command button of an editor: what is being typed in its window
// counts first, as leaving the field would, then the handler runs, unless
// that made the button unavailable; so it is however the button is pressed
// (a click, its mnemonic, Enter, Space).
void ConnectCommand(QAbstractButton* button, std::function<void()> handler);

} // namespace kelbrin
