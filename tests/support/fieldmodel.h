#pragma once
// Plain models of the entry controls as their user edits them, for the
// action-sequence checkers of every window: a one-line field (its text, the
// caret and the selection, what Esc or Ctrl+Z takes back step by step, the
// byte limit and the bank characters of what comes in, an open composition)
// and a drop-down list. The rules are written out here once, as the user
// meets them; nothing of the program's own text handling is called, so a
// fault in it makes the window and the model differ.
//
// The text rules, for the characters the checkers type:
//  - CP932 bytes: one for ASCII and for the half-width katakana, two for
//    every other character CP932 holds; "€" is the one it lacks.
//  - Bank characters: a-z become A-Z, full-width letters, digits and
//    symbols their ASCII form, kana the half-width katakana (voiced ones
//    with their mark, small ones large, ヲ as ｵ), both long-vowel marks "-".
//    The bank takes space, $ & ( ) * , - . /, digits, A to Z, the half-width
//    corner brackets and the half-width katakana with their marks.
//
// The editing rules (those of the platform's line edit, as the user sees
// them):
//  - Characters typed, or committed by the input method, go in at the
//    caret, over the selection when there is one; a pasted text comes in as
//    its first line. What would make the text longer than the limit, or
//    holds a character CP932 lacks, is refused whole (a beep; a warning box
//    naming the character).
//  - Undo (Esc, Ctrl+Z, the menu's 元に戻す) takes back one step and gives
//    back the text, the caret and the selection from before it. One step is:
//    characters typed one after another; Backspaces one after another;
//    Deletes one after another; a paste; and whatever removes a selection
//    together with what is typed, deleted or cut right after it. Moving the
//    caret (a key, a click, selecting all of a text) ends the step, so do a
//    paste, the menu's 削除 and a refused paste or composition; a change of
//    kind (typing after Backspace) begins a new step without ending the one
//    before for good: after an undo has taken the new one back, what comes
//    next of the earlier kind joins the earlier step again, while a step the
//    caret's move or a paste began stays apart, and so does what comes after
//    a caret move made before the undo.
//  - An edit the line edit itself begins and then refuses (its check of
//    what comes in says no) takes away the end of the step that a caret move
//    before it made: what comes next joins the step before the move. The
//    end of a step that an undo went back to stays.
//  - A composition begun over a selection takes the selection away at once;
//    when what it commits is refused, the text, caret and selection come
//    back as they were before it began.
//  - The caret and Delete move over a kana with its voicing mark as one
//    character; Backspace takes the mark alone.
//  - Text set by the program leaves nothing to undo, the caret at its end;
//    so does a text the field had to cut or convert on its way in.
//  - Leaving the field drops the selection; entering it by Tab, Enter or by
//    the program selects the whole text, entering it by a click does not.
#include <QChar>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace kelbrin::testing {

// ---- Text rules ----------------------------------------------------------

inline bool Cp932Holds(QChar c) { return c != QChar(0x20AC) && !c.isSurrogate(); }

inline bool HalfWidthKana(QChar c) { return c.unicode() >= 0xFF61 && c.unicode() <= 0xFF9F; }

inline int Cp932Bytes(const QString& s)
{
    int n = 0;
    for (const QChar c : s)
        n += (c.unicode() < 0x80 || HalfWidthKana(c)) ? 1 : 2;
    return n;
}

// The bank form of one typed character.
inline QString BankFormOf(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'a' && u <= u'z')
        return QString(QChar(u - u'a' + u'A'));
    if (u >= 0xFF10 && u <= 0xFF19)
        return QString(QChar(u - 0xFF10 + u'0'));
    if (u >= 0xFF21 && u <= 0xFF3A)
        return QString(QChar(u - 0xFF21 + u'A'));
    if (u >= 0xFF41 && u <= 0xFF5A)
        return QString(QChar(u - 0xFF41 + u'A'));
    struct Pair {
        char16_t from;
        const char16_t* to;
    };
    static const Pair pairs[] = {
        {u'ー', u"-"},  {u'ｰ', u"-"},  {u'　', u" "},  {u'＄', u"$"}, {u'（', u"("}, {u'）', u")"},
        {u'－', u"-"},  {u'．', u"."}, {u'／', u"/"},  {u'「', u"｢"}, {u'」', u"｣"}, {u'や', u"ﾔ"},
        {u'ガ', u"ｶﾞ"}, {u'ッ', u"ﾂ"}, {u'ぱ', u"ﾊﾟ"}, {u'ヲ', u"ｵ"}, {u'ｦ', u"ｵ"},  {u'ｧ', u"ｱ"},
        {u'ア', u"ｱ"},  {u'き', u"ｷ"}, {u'ヴ', u"ｳﾞ"}, {u'ゃ', u"ﾔ"}, {u'ま', u"ﾏ"}, {u'そ', u"ｿ"},
    };
    for (const Pair& p : pairs)
        if (p.from == u)
            return QString::fromUtf16(p.to);
    // Kana the table above does not name would need their form written here.
    if ((u >= 0x3041 && u <= 0x30FA))
        throw std::logic_error("no bank form written for a typed kana");
    return QString(c);
}

inline QString BankForm(const QString& typed)
{
    QString out;
    for (const QChar c : typed)
        out += BankFormOf(c);
    return out;
}

// The warning a field shows for a character CP932 cannot hold.
inline QString UnencodableWarning(QChar c)
{
    return QStringLiteral("「%1」(U+%2) はシフトJISで扱えない文字のため入力できません。")
        .arg(QString(c))
        .arg(QString::number(c.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0')));
}

// The text up to its first line break (CR, LF or NUL).
inline QString FirstLineOf(const QString& text)
{
    int n = 0;
    while (n < text.size() && text[n] != QLatin1Char('\r') && text[n] != QLatin1Char('\n') && text[n].unicode() != 0)
        ++n;
    return text.left(n);
}

// ---- Bytes the bank takes --------------------------------------------------

inline bool AllDigits(const std::string& s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}
inline bool AllUpperAlnum(const std::string& s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); });
}
// CP932 bytes the bank takes in a name.
inline bool AllBankText(const std::string& s)
{
    return std::all_of(s.begin(), s.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return c == 0x20 || c == 0x24 || c == 0x26 || (c >= 0x28 && c <= 0x2A) || (c >= 0x2C && c <= 0x39) ||
               (c >= 0x41 && c <= 0x5A) || c == 0xA2 || c == 0xA3 || (c >= 0xB1 && c <= 0xDF);
    });
}

// ---- A one-line field ----------------------------------------------------

struct FieldRules {
    int maxBytes = 0; // 0: no limit
    bool bankCharacters = false;
    bool inputMethod = true; // takes what an input method commits
};

class FieldModel {
public:
    FieldModel() = default;
    explicit FieldModel(FieldRules r) : rules(r) { }

    FieldRules rules;
    QString text;
    int cursor = 0;
    int anchor = 0; // the selection lies between anchor and cursor
    // The text when the field last got the focus, or was shown anew.
    QString remembered;
    // A composition of the input method still open.
    QString composing;
    // Beeps the field gave.
    int beeps = 0;

    // The field as the user sees it.
    struct State {
        QString text;
        int cursor = 0;
        int anchor = 0;
        friend bool operator==(const State&, const State&) = default;
    };
    State state() const { return {text, cursor, anchor}; }

    bool hasSelection() const { return anchor != cursor; }
    int selStart() const { return std::min(anchor, cursor); }
    int selEnd() const { return std::max(anchor, cursor); }
    QString selected() const { return text.mid(selStart(), selEnd() - selStart()); }
    // Whether there is a step to undo (the menu's 元に戻す is enabled).
    bool canUndo() const { return !steps_.empty() || unknownBelow_; }
    // Whether the model knows what the next undo gives.
    bool undoKnown() const { return steps_.empty() ? !unknownBelow_ : steps_.back().known; }

    // The program sets the text.
    void set(const QString& t)
    {
        text = t;
        cursor = anchor = int(t.size());
        forget(false);
        composing.clear();
    }
    // Shown anew: the text set, and remembered as the text the field has.
    void show(const QString& t)
    {
        set(t);
        remembered = t;
    }
    void enter(bool byMouse)
    {
        remembered = text;
        if (!byMouse)
            selectAll();
    }
    void leave() { anchor = cursor; }

    // ---- Edits under the rules; each gives the warnings it shows ---------
    QStringList type(const QString& keys)
    {
        QStringList warnings;
        for (const QChar k : keys) {
            const QString in = rules.bankCharacters ? BankFormOf(k) : QString(k);
            if (!refused(in, warnings))
                typeIn(in);
        }
        return warnings;
    }
    // An input method commits `committed` (nothing without one).
    QStringList compose(const QString& committed)
    {
        if (!rules.inputMethod)
            return {};
        QStringList warnings = startComposing(committed);
        const QStringList more = finishComposing();
        warnings += more;
        return warnings;
    }
    // A composition opens: it replaces the selection at once.
    QStringList startComposing(const QString& preedit)
    {
        if (!rules.inputMethod || preedit.isEmpty())
            return {};
        replacedSelection_ = hasSelection();
        if (replacedSelection_)
            removeSelection();
        composing = preedit;
        return {};
    }
    // The open composition is committed.
    QStringList finishComposing()
    {
        QStringList warnings;
        if (composing.isEmpty())
            return warnings;
        const QString in = rules.bankCharacters ? BankForm(composing) : composing;
        composing.clear();
        if (refused(in, warnings)) {
            refuseComposition();
            return warnings;
        }
        replacedSelection_ = false;
        typeIn(in);
        return warnings;
    }
    QStringList paste(const QString& clipboard)
    {
        QStringList warnings;
        QString in = FirstLineOf(clipboard);
        if (rules.bankCharacters)
            in = BankForm(in);
        if (in.isEmpty() && !hasSelection())
            return warnings;
        if (refused(in, warnings))
            separated_ = separator_ = true;
        else
            pasteIn(in);
        return warnings;
    }

    // ---- Edits as they come, the field's checks written out by the caller --
    // Characters typed (or committed) at the caret, over the selection.
    bool typeIn(const QString& in)
    {
        if (in.isEmpty() && !hasSelection())
            return false;
        if (hasSelection())
            removeSelection();
        step(Kind::Insert);
        put(in);
        return true;
    }
    // A text that comes in as a step of its own (a paste).
    bool pasteIn(const QString& in)
    {
        if (in.isEmpty() && !hasSelection())
            return false;
        separated_ = separator_ = true;
        if (hasSelection())
            removeSelection();
        else
            newStep(Kind::Insert);
        put(in);
        steps_.back().last = Kind::Insert;
        separated_ = separator_ = true;
        return true;
    }
    bool backspace()
    {
        if (hasSelection()) {
            removeSelection();
            return true;
        }
        if (cursor == 0)
            return false;
        step(Kind::Back);
        text.remove(cursor - 1, 1);
        --cursor;
        anchor = cursor;
        return true;
    }
    bool del()
    {
        if (hasSelection()) {
            removeSelection();
            return true;
        }
        if (cursor >= text.size())
            return false;
        step(Kind::Del);
        text.remove(cursor, next(cursor) - cursor);
        anchor = cursor;
        return true;
    }
    // Ctrl+X and the menu's 切り取り: the selection goes to the clipboard.
    QString cut()
    {
        if (!hasSelection())
            return {};
        const QString taken = selected();
        removeSelection();
        return taken;
    }
    // The menu's 削除: a step of its own.
    bool deleteSelection()
    {
        if (!hasSelection())
            return false;
        removeSelection();
        separated_ = separator_ = true;
        return true;
    }
    // What ends the step in progress without moving the caret.
    void separate() { separated_ = separator_ = true; }
    // An edit the line edit began and refused (see the rules above).
    void refusedInside()
    {
        separator_ = false;
        if (!keptEnd_)
            separated_ = false;
    }
    // A composition refused when it commits: the selection it replaced
    // comes back, and the step ends.
    void refuseComposition()
    {
        if (replacedSelection_)
            undo();
        replacedSelection_ = false;
        separated_ = separator_ = true;
    }
    // The field had to cut or convert what came in: it shows `s`, with
    // nothing to undo.
    void rewrite(const State& s)
    {
        put(s);
        forget(false);
    }
    // The field shows `s` after something the model does not follow step
    // by step: what an undo gives is unknown until a new step begins.
    void assume(const State& s)
    {
        put(s);
        forget(true);
        separated_ = separator_ = false;
    }
    // One step back; false when there was nothing to undo.
    bool undo()
    {
        if (steps_.empty())
            return false;
        if (!steps_.back().known)
            throw std::logic_error("an undo the model cannot follow");
        const Step s = steps_.back();
        steps_.pop_back();
        text = s.text;
        cursor = s.cursor;
        anchor = s.anchor;
        // A step a kind change began leaves the one before open to its kind.
        // So does a caret move made before the undo: what comes next is a
        // step of its own.
        keptEnd_ = s.separatedBefore || (steps_.empty() && !unknownBelow_);
        separated_ = separator_ || keptEnd_;
        return true;
    }
    // Esc: one step back, then the whole text selected.
    void escape()
    {
        undo();
        selectAll();
    }

    // ---- What an edit would give ------------------------------------------
    enum class Edit { Insert, Backspace, Delete };
    State after(Edit kind, const QString& inserted = {}) const
    {
        FieldModel f = *this;
        switch (kind) {
        case Edit::Insert:
            f.typeIn(inserted);
            break;
        case Edit::Backspace:
            f.backspace();
            break;
        case Edit::Delete:
            f.del();
            break;
        }
        return f.state();
    }

    // ---- The caret -------------------------------------------------------
    void home(bool shift) { moveCaret(0, shift); }
    void end(bool shift) { moveCaret(int(text.size()), shift); }
    void left(bool shift) { moveCaret(prev(cursor), shift); }
    void right(bool shift) { moveCaret(next(cursor), shift); }
    void clickAt(int pos) { moveCaret(std::clamp(pos, 0, int(text.size())), false); }
    void selectAll()
    {
        if (!text.isEmpty())
            separated_ = separator_ = true;
        anchor = 0;
        cursor = int(text.size());
    }
    // The caret goes to `pos`; with `mark` the selection grows or shrinks
    // from where it was anchored.
    void moveCaret(int pos, bool mark)
    {
        pos = std::clamp(pos, 0, int(text.size()));
        if (pos != cursor)
            separated_ = separator_ = true;
        if (!mark)
            anchor = pos;
        cursor = pos;
    }
    // The places the caret can stand at: not between a kana and its mark.
    bool caretPlace(int pos) const
    {
        return pos >= 0 && pos <= text.size() && (pos == text.size() || !voicing(text[pos]) || pos == 0);
    }
    std::vector<int> caretPlaces() const
    {
        std::vector<int> out;
        for (int i = 0; i <= text.size(); ++i)
            if (caretPlace(i))
                out.push_back(i);
        return out;
    }
    // The place after (before) `p`, over a kana with its mark.
    int next(int p) const
    {
        if (p >= text.size())
            return int(text.size());
        ++p;
        while (p < text.size() && voicing(text[p]))
            ++p;
        return p;
    }
    int prev(int p) const
    {
        if (p <= 0)
            return 0;
        --p;
        while (p > 0 && voicing(text[p]))
            --p;
        return p;
    }

private:
    enum class Kind { Insert, Back, Del, Removal };
    struct Step {
        QString text;
        int cursor;
        int anchor;
        Kind last;
        bool separatedBefore; // the step began where a step had ended
        bool known = true;    // false: it joined a step the model does not know
    };

    static bool voicing(QChar c) { return c.unicode() == 0xFF9E || c.unicode() == 0xFF9F; }
    bool refused(const QString& in, QStringList& warnings)
    {
        for (const QChar c : in)
            if (!Cp932Holds(c)) {
                warnings << UnencodableWarning(c);
                return true;
            }
        QString after = text;
        after.replace(selStart(), selEnd() - selStart(), in);
        const int bytes = Cp932Bytes(after);
        if (rules.maxBytes > 0 && bytes > rules.maxBytes && bytes > Cp932Bytes(text)) {
            ++beeps;
            return true;
        }
        return false;
    }
    void put(const State& s)
    {
        text = s.text;
        cursor = s.cursor;
        anchor = s.anchor;
    }
    void forget(bool unknown)
    {
        steps_.clear();
        unknownBelow_ = unknown;
        separated_ = separator_ = true;
        keptEnd_ = false;
        replacedSelection_ = false;
    }
    void newStep(Kind kind)
    {
        steps_.push_back({text, cursor, anchor, kind, separated_});
        separated_ = separator_ = false;
        keptEnd_ = false;
    }
    // A change of this kind joins the last step or starts one.
    void step(Kind kind)
    {
        if (!separated_ && steps_.empty() && unknownBelow_) {
            // It joins a step the model did not follow.
            steps_.push_back({text, cursor, anchor, kind, false, false});
            return;
        }
        const bool joins = !separated_ && !steps_.empty() &&
                           (!steps_.back().known || steps_.back().last == kind || steps_.back().last == Kind::Removal);
        if (!joins)
            newStep(kind);
        steps_.back().last = kind;
        separated_ = separator_ = false;
        keptEnd_ = false;
    }
    // A selection removed: always a step of its own beginning.
    void removeSelection()
    {
        separated_ = separator_ = true;
        newStep(Kind::Removal);
        const int from = selStart();
        text.remove(from, selEnd() - from);
        cursor = anchor = from;
    }
    void put(const QString& in)
    {
        text.insert(cursor, in);
        cursor += int(in.size());
        anchor = cursor;
    }

    std::vector<Step> steps_;
    // Below the steps lies history the model did not follow.
    bool unknownBelow_ = false;
    bool separated_ = true;
    // A caret move (or what the field does as one) ended the step since the
    // last edit: an undo leaves that as it is.
    bool separator_ = true;
    // The end of a step the last undo went back to: a refused edit does not
    // take it away.
    bool keptEnd_ = false;
    // The open composition took a selection away as it began.
    bool replacedSelection_ = false;
};

// ---- A drop-down list (not editable) -------------------------------------
// Up, Down, PageUp, PageDown step one item (Up from no item stays there,
// Down from no item goes to the first), Home and End go to the first and
// last; the wheel steps one item while the list has the focus; a typed
// character picks the item that begins with it; Esc swaps the text with the
// one it had on entering (so a second Esc brings back what the first one
// replaced).
class DropDownModel {
public:
    explicit DropDownModel(QStringList list = {}) : items(std::move(list)) { }

    QStringList items;
    int index = -1;
    QString remembered; // when it last got the focus, or was shown anew
    QString restore;    // what Esc brings back

    QString current() const { return index >= 0 ? items[index] : QString(); }
    void show(const QString& text)
    {
        index = int(items.indexOf(text));
        remembered = restore = current();
    }
    void enter() { remembered = restore = current(); }
    void choose(int i) { index = i; }
    void up()
    {
        if (index > 0)
            --index;
    }
    void down()
    {
        if (index < items.size() - 1)
            ++index;
    }
    void home() { index = items.isEmpty() ? -1 : 0; }
    void end() { index = int(items.size()) - 1; }
    void typeAhead(QChar c)
    {
        for (int i = 0; i < items.size(); ++i)
            if (items[i].startsWith(c)) {
                index = i;
                return;
            }
    }
    void escape()
    {
        const QString now = current();
        index = int(items.indexOf(restore));
        restore = now;
    }
};

} // namespace kelbrin::testing
