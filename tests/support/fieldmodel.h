#pragma once
// Plain models of the entry controls as their user edits them, for the
// action-sequence checkers: a one-line field (its text, the caret and the
// selection, what Esc or Ctrl+Z takes back, the byte limit and the bank
// characters of what comes in) and a drop-down list. The rules are written
// out here once, as the user meets them; nothing of the program's own text
// handling is called, so a fault in it makes the window and the model differ.
//
// The text rules, for the characters the checkers type:
//  - CP932 bytes: one for ASCII and for the half-width katakana, two for
//    every other character CP932 holds; "€" is the one it lacks.
//  - Bank characters: a-z become A-Z, full-width letters, digits and
//    symbols their ASCII form, kana the half-width katakana (voiced ones
//    with their mark, small ones large, ヲ as ｵ), both long-vowel marks "-".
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
//    caret (a key, a click, selecting all of a text) ends the step, so do an
//    undo, a paste, the menu's 削除 and a refused paste or composition.
//  - A composition begun over a selection takes the selection away at once;
//    when what it commits is refused, the text, caret and selection come
//    back as they were before it began.
//  - The caret and Delete move over a kana with its voicing mark as one
//    character; Backspace takes the mark alone.
//  - Text set by the program leaves nothing to undo, the caret at its end.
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
        {u'ー', u"-"}, {u'ｰ', u"-"}, {u'　', u" "}, {u'＄', u"$"}, {u'（', u"("}, {u'）', u")"},
        {u'－', u"-"}, {u'．', u"."}, {u'／', u"/"}, {u'「', u"｢"}, {u'」', u"｣"}, {u'や', u"ﾔ"},
        {u'ガ', u"ｶﾞ"}, {u'ッ', u"ﾂ"}, {u'ぱ', u"ﾊﾟ"}, {u'ヲ', u"ｵ"}, {u'ｦ', u"ｵ"}, {u'ｧ', u"ｱ"},
        {u'ア', u"ｱ"}, {u'き', u"ｷ"}, {u'ヴ', u"ｳﾞ"}, {u'ゃ', u"ﾔ"}, {u'ま', u"ﾏ"}, {u'そ', u"ｿ"},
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

// ---- A one-line field ----------------------------------------------------

struct FieldRules {
    int maxBytes = 0; // 0: no limit
    bool bankCharacters = false;
    bool inputMethod = true; // takes what an input method commits
};

class FieldModel {
public:
    FieldModel() = default;
    explicit FieldModel(FieldRules r) : rules(r) {}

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

    bool hasSelection() const { return anchor != cursor; }
    int selStart() const { return std::min(anchor, cursor); }
    int selEnd() const { return std::max(anchor, cursor); }
    QString selected() const { return text.mid(selStart(), selEnd() - selStart()); }
    bool canUndo() const { return !steps_.empty(); }

    // The program sets the text.
    void set(const QString& t)
    {
        text = t;
        cursor = anchor = int(t.size());
        steps_.clear();
        separated_ = true;
        composing.clear();
        replacedSelection_ = false;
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

    // ---- Edits; each gives the warnings it shows -------------------------
    QStringList type(const QString& keys)
    {
        QStringList warnings;
        for (const QChar k : keys) {
            const QString in = rules.bankCharacters ? BankFormOf(k) : QString(k);
            if (!refused(in, warnings))
                insert(in);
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
            removeSelection(Kind::Removal);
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
            // The selection the composition replaced comes back, as it
            // stays when a key typed over it is refused.
            if (replacedSelection_)
                undo();
            replacedSelection_ = false;
            separated_ = true;
            return warnings;
        }
        replacedSelection_ = false;
        insert(in);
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
        separated_ = true;
        if (!refused(in, warnings)) {
            if (hasSelection())
                removeSelection(Kind::Removal);
            else
                newStep(Kind::Insert);
            put(in);
            steps_.back().last = Kind::Insert;
        }
        separated_ = true;
        return warnings;
    }
    void backspace()
    {
        if (hasSelection()) {
            removeSelection(Kind::Removal);
            return;
        }
        if (cursor == 0)
            return;
        step(Kind::Back);
        text.remove(cursor - 1, 1);
        --cursor;
        anchor = cursor;
    }
    void del()
    {
        if (hasSelection()) {
            removeSelection(Kind::Removal);
            return;
        }
        if (cursor >= text.size())
            return;
        step(Kind::Del);
        text.remove(cursor, next(cursor) - cursor);
        anchor = cursor;
    }
    // Ctrl+X and the menu's 切り取り: the selection goes to the clipboard.
    QString cut()
    {
        if (!hasSelection())
            return {};
        const QString taken = selected();
        removeSelection(Kind::Removal);
        return taken;
    }
    // The menu's 削除.
    void deleteSelection()
    {
        if (!hasSelection())
            return;
        removeSelection(Kind::Removal);
        separated_ = true;
    }
    void undo()
    {
        if (steps_.empty())
            return;
        const Step s = steps_.back();
        steps_.pop_back();
        text = s.text;
        cursor = s.cursor;
        anchor = s.anchor;
        separated_ = true;
    }
    // Esc: one step back, then the whole text selected.
    void escape()
    {
        undo();
        selectAll();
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
            separated_ = true;
        anchor = 0;
        cursor = int(text.size());
    }
    // The places the caret can stand at: not between a kana and its mark.
    bool caretPlace(int pos) const
    {
        return pos >= 0 && pos <= text.size() && (pos == text.size() || !voicing(text[pos]) || pos == 0);
    }

private:
    enum class Kind { Insert, Back, Del, Removal };
    struct Step {
        QString text;
        int cursor;
        int anchor;
        Kind last;
    };

    static bool voicing(QChar c) { return c.unicode() == 0xFF9E || c.unicode() == 0xFF9F; }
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
    void moveCaret(int pos, bool mark)
    {
        if (pos != cursor)
            separated_ = true;
        if (!mark)
            anchor = pos;
        cursor = pos;
    }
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
    void newStep(Kind kind)
    {
        steps_.push_back({text, cursor, anchor, kind});
        separated_ = false;
    }
    // A change of this kind joins the last step or starts one.
    void step(Kind kind)
    {
        const bool joins = !separated_ && !steps_.empty() &&
                           (steps_.back().last == kind || steps_.back().last == Kind::Removal);
        if (!joins)
            newStep(kind);
        steps_.back().last = kind;
        separated_ = false;
    }
    void removeSelection(Kind kind)
    {
        newStep(kind);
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
    void insert(const QString& in)
    {
        if (hasSelection())
            removeSelection(Kind::Removal);
        step(Kind::Insert);
        put(in);
    }

    std::vector<Step> steps_;
    bool separated_ = true;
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
    explicit DropDownModel(QStringList list = {}) : items(std::move(list)) {}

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
