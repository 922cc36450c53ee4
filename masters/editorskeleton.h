#pragma once
// The frame the company and customer editors share around their own rules:
// the record list above the input area, the navigation buttons (先頭, 前, 次,
// 最終; 前 and 次 repeat while held), the four bank fields with 一覧 and the
// bank code table learning what was typed there, Enter at the end of the
// input area, and the close refused while changes are pending. What is
// typed counts first before every command (masters/editorfields.h).
#include "masters/editorfields.h"

#include <QString>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class QWidget;

namespace kelbrin {

class BankCodeSource;
class TColorBitBtn;
class TEditEx;
class TStrColGridView;

// ---- The record list ----------------------------------------------------------
// The list of records at the top of an editor: a fixed title row and a
// fixed column of data numbers (rowTitles: that column's texts, none to
// leave it to the editor), whole rows selected, nothing edited in place,
// reached by a click only. selectRow runs before the list moves to another
// row (the record left is committed there).
TStrColGridView* NewRecordList(QWidget* form, const char* name, int columns, int rows,
                               std::initializer_list<QString> titles, const std::vector<std::string>& rowTitles,
                               std::function<void(int row)> selectRow);

// ---- Navigation -------------------------------------------------------------
struct NavigationButtons {
    TColorBitBtn* First = nullptr;
    TColorBitBtn* Prior = nullptr;
    TColorBitBtn* Next = nullptr;
    TColorBitBtn* Last = nullptr;
};

struct NavigationHandlers {
    std::function<void()> first;
    // focusFields: false while the button is held and repeats; the focus
    // stays on it until it is let go.
    std::function<void(bool focusFields)> prior;
    std::function<void(bool focusFields)> next;
    std::function<void()> last;
    // The focus to the input area: when a held 前 or 次 stops repeating.
    std::function<void()> focusFields;
};

// 先頭(&F), 前(&B), 次(&N) and 最終(&L) in a row from (x, y), each `width`
// wide and `step` from the one before; 前 and 次 repeat while held. Each
// press counts what is typed first (ConnectCommand).
NavigationButtons NewNavigationButtons(QWidget* form, int x, int y, int width, int step, NavigationHandlers handlers);

// The navigation buttons of an editor that names them and their handlers as
// the company and customer editors do (FirstBitBtn … LastBitBtn,
// FirstBitBtnClick(), PriorBitBtnClick(bool focusFields), …,
// MoveBitBtnRepeatExpired()).
template <class Editor>
void PlaceNavigationButtons(Editor* editor, int x, int y, int width, int step)
{
    const NavigationButtons b = NewNavigationButtons(
        editor, x, y, width, step,
        {[editor] { editor->FirstBitBtnClick(); }, [editor](bool focus) { editor->PriorBitBtnClick(focus); },
         [editor](bool focus) { editor->NextBitBtnClick(focus); }, [editor] { editor->LastBitBtnClick(); },
         [editor] { editor->MoveBitBtnRepeatExpired(); }});
    editor->FirstBitBtn = b.First;
    editor->PriorBitBtn = b.Prior;
    editor->NextBitBtn = b.Next;
    editor->LastBitBtn = b.Last;
}

// Sets which buttons can be pressed. Those that become enabled come first:
// a focused button that becomes disabled hands the focus to the next one as
// it now stands.
void SetNavigation(const NavigationButtons& buttons, bool first, bool prior, bool next, bool last);

// Enter in the last field of the input area: on to 次 when it can be
// pressed, else back to the first field.
void FocusNextButtonOr(TColorBitBtn* next, QWidget* firstField);

// ---- The bank fields ----------------------------------------------------------
// The editor's columns of the four bank fields.
struct BankColumns {
    int Bank;
    int BankCode;
    int Shiten;
    int ShitenCode;
};

// Makes one entry field of the editor's input area, tied to its column.
using MakeInputEdit = std::function<TEditEx*(const char* name, int column, int maxBytes, const QString& hint)>;

struct PlacedBankFields {
    BankFields fields;
    TColorBitBtn* list = nullptr; // "一覧(&V)…"
};

// 銀行名 and 銀行ｺｰﾄﾞ on the row at y, 支店名 and 支店ｺｰﾄﾞ 32 below, with their
// captions; the button "一覧(&V)…" at (listX, listY), reached by a click and
// its mnemonic, not by Tab. The names take kana and come in as bank
// characters, the codes are digits without the input method. Leaving a
// changed bank field runs changed; the button runs listClicked.
PlacedBankFields PlaceBankFields(QWidget* panel, int y, const BankColumns& columns, const MakeInputEdit& makeEdit,
                                 int listX, int listY, std::function<void()> changed,
                                 std::function<void()> listClicked);

// The bank code table learns the bank and branch the user typed into a
// record once he leaves the record (or registers): the four texts go to the
// table when a bank field was changed since the record was shown.
class BankLearning {
public:
    explicit BankLearning(BankCodeSource* table) : table_(table) { }
    BankCodeSource* Table() const { return table_; }
    // A bank field was left changed.
    void Changed() { changed_ = true; }
    // The fields show what was read or registered: nothing to learn.
    void Forget() { changed_ = false; }
    // Hands the fields to the table when one changed since.
    void Learn(const BankFields& fields);

private:
    BankCodeSource* table_ = nullptr;
    bool changed_ = false;
};

// ---- Closing ----------------------------------------------------------------
// The editor's close query: the field typed into and not yet left counts as
// a change first; while modified() the window says `warning` and stays.
bool CloseUnlessModified(QWidget* window, const std::function<bool()>& modified, const QString& warning);

} // namespace kelbrin
