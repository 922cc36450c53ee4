#pragma once
// The plain model of a one-line entry field for the action-sequence
// checkers: the text the user sees, where the caret stands, what is
// selected, and what one undo (Ctrl+Z, the menu's 元に戻す, Esc in a field
// that undoes) brings back. The model is told each edit the user makes and
// computes the field from it; the checkers compare the field with it.
//
// The rules, as a clerk meets them in a one-line field:
//  - The program putting a text in (a record shown, a row entered) leaves
//    the caret at its end, nothing selected, and nothing to undo.
//  - A caret that moves (Home, End, the arrows, a click, Ctrl+A) ends the
//    edit in progress: the next edit is a new step of undo.
//  - Characters typed one after another (keys, the input method) are one
//    step; so are Backspaces one after another, and Deletes. A change of
//    kind (typing after Backspace) begins a new step. A paste (Ctrl+V,
//    Shift+Insert, the context menu) is a step of its own.
//  - An edit that replaces or removes a selection begins a new step that
//    also brings the selection back; what follows it at once (typing after a
//    cut) belongs to the same step.
//  - Undo brings the text, the caret and the selection back as they were
//    before the step. Undoing twice goes further back than the model
//    follows: after an undo the model knows what a second one gives only
//    once a new step has begun.
//  - A text the field had to cut or convert on its way in (a paste of
//    several lines through the context menu) leaves nothing to undo.
//  - The caret stands between characters as the user sees them: a
//    half-width voicing mark (ﾞ, ﾟ) belongs to the kana before it, so the
//    arrows, Delete and a click pass over both; Backspace takes one.
#include <QString>

#include <algorithm>
#include <optional>
#include <string>

namespace kelbrin::testing {
// The company, group and main window checkers' own models and actions,
// apart from those of the customer checker (tests/support/) until the two
// are one.
inline namespace windowcheck {

// The length of a text in Shift-JIS bytes: ASCII and the half-width katakana
// (U+FF61 to U+FF9F) one byte each, every other character two.
inline int Cp932Length(const QString& s)
{
    int n = 0;
    for (const QChar c : s)
        n += (c.unicode() < 0x80 || (c.unicode() >= 0xFF61 && c.unicode() <= 0xFF9F)) ? 1 : 2;
    return n;
}

class FieldModel {
public:
    // The half-width voicing marks, which belong to the character before them.
    static bool JoinsPrevious(QChar c) { return c.unicode() == 0xFF9E || c.unicode() == 0xFF9F; }
    // Whether the caret can stand before character `i` of the text.
    static bool IsBoundary(const QString& t, int i)
    {
        return i <= 0 || i >= t.size() || !JoinsPrevious(t.at(i));
    }
    int nextBoundary(int i) const
    {
        const int n = int(now_.text.size());
        do
            ++i;
        while (i < n && !IsBoundary(now_.text, i));
        return std::min(i, n);
    }
    int previousBoundary(int i) const
    {
        do
            --i;
        while (i > 0 && !IsBoundary(now_.text, i));
        return std::max(i, 0);
    }
    // The places the caret can stand, from the start to the end.
    std::vector<int> boundaries() const
    {
        std::vector<int> out;
        for (int i = 0; i <= now_.text.size(); ++i)
            if (IsBoundary(now_.text, i))
                out.push_back(i);
        return out;
    }

    struct State {
        QString text;
        int caret = 0;
        int anchor = 0;
        friend bool operator==(const State&, const State&) = default;
    };
    enum class Edit { Insert, Backspace, Delete };

    const QString& text() const { return now_.text; }
    int caret() const { return now_.caret; }
    bool hasSelection() const { return now_.caret != now_.anchor; }
    int selectionStart() const { return std::min(now_.caret, now_.anchor); }
    int selectionEnd() const { return std::max(now_.caret, now_.anchor); }
    QString selectedText() const { return now_.text.mid(selectionStart(), selectionEnd() - selectionStart()); }
    const State& state() const { return now_; }

    // The program puts a text in.
    void load(const QString& text)
    {
        now_ = {text, int(text.size()), int(text.size())};
        undo_ = Undo::Nothing;
        last_ = Step::None;
        pending_ = false;
    }
    // The program (or Ctrl+A) selects the whole text, the caret at its end.
    void selectAll()
    {
        if (!now_.text.isEmpty())
            pending_ = true;
        now_.anchor = 0;
        now_.caret = int(now_.text.size());
    }
    // The caret goes to `pos`; with `extend` the selection grows or shrinks
    // from where it was anchored.
    void moveCaret(int pos, bool extend)
    {
        pos = std::clamp(pos, 0, int(now_.text.size()));
        if (pos != now_.caret)
            pending_ = true;
        now_.caret = pos;
        if (!extend)
            now_.anchor = pos;
    }
    // The selection goes, the caret stays (the field lost the focus).
    void deselect() { now_.anchor = now_.caret; }

    // What an edit gives, without making it: the text and caret afterwards.
    State after(Edit kind, const QString& inserted = {}) const
    {
        State s = now_;
        const int a = selectionStart();
        const int b = selectionEnd();
        if (a != b) {
            s.text.remove(a, b - a);
            s.caret = a;
        } else if (kind == Edit::Backspace && s.caret > 0) {
            s.text.remove(--s.caret, 1);
        } else if (kind == Edit::Delete && s.caret < s.text.size()) {
            s.text.remove(s.caret, nextBoundary(s.caret) - s.caret);
        }
        if (kind == Edit::Insert) {
            s.text.insert(s.caret, inserted);
            s.caret += int(inserted.size());
        }
        s.anchor = s.caret;
        return s;
    }
    // Whether the edit changes anything (Backspace at the start does not).
    bool changes(Edit kind, const QString& inserted = {}) const
    {
        if (hasSelection())
            return true;
        switch (kind) {
        case Edit::Insert: return !inserted.isEmpty();
        case Edit::Backspace: return now_.caret > 0;
        case Edit::Delete: return now_.caret < now_.text.size();
        }
        return false;
    }

    // The field takes the edit; false when it changes nothing (then the
    // field does not tell of a change either).
    bool apply(Edit kind, const QString& inserted = {})
    {
        if (!changes(kind, inserted))
            return false;
        const bool selection = hasSelection();
        const bool continues = !pending_ && !selection;
        const Step step = kind == Edit::Insert ? Step::Typing : kind == Edit::Backspace ? Step::Backspace : Step::Delete;
        if (continues && last_ == Step::Unknown) {
            undo_ = Undo::Unknown;
        } else if (continues && last_ != Step::None && (last_ == Step::Removal || last_ == step)) {
            // the same step goes on
        } else {
            undo_ = Undo::Known;
            undoTo_ = now_;
        }
        last_ = selection && kind != Edit::Insert ? Step::Removal : step;
        pending_ = false;
        now_ = after(kind, inserted);
        return true;
    }
    // Something ends the edit in progress without moving the caret (the
    // context menu's paste before and after its text).
    void separate() { pending_ = true; }
    // An edit the field refused after it had begun it (a character code
    // page 932 cannot hold): the text stays; the caret move before it no
    // longer separates the next edit.
    void refusedInside() { pending_ = false; }
    // An edit that is a step of its own whatever comes before and after it
    // (the context menu's 貼り付け and 削除).
    bool applySeparate(Edit kind, const QString& inserted = {})
    {
        if (!changes(kind, inserted))
            return false;
        pending_ = true;
        apply(kind, inserted);
        pending_ = true;
        return true;
    }
    // The field had to cut or convert what came in: nothing to undo.
    void rewritten(const State& s)
    {
        now_ = s;
        undo_ = Undo::Nothing;
        last_ = Step::None;
        pending_ = true;
    }

    // The field goes back to a state it had before (it took back an edit of
    // its own): what a further undo gives is no longer known.
    void restore(const State& s)
    {
        now_ = s;
        undo_ = Undo::Unknown;
        last_ = Step::Unknown;
        pending_ = false;
    }

    // Whether the model knows what one undo brings back.
    bool undoKnown() const { return undo_ != Undo::Unknown; }
    // Whether there is something to undo (and the model knows what).
    bool hasUndo() const { return undo_ == Undo::Known; }
    // False when there was nothing to undo.
    bool undo()
    {
        if (undo_ != Undo::Known)
            return false;
        now_ = undoTo_;
        undo_ = Undo::Unknown;
        last_ = Step::Unknown;
        pending_ = false;
        return true;
    }

private:
    enum class Undo { Nothing, Known, Unknown };
    enum class Step { None, Typing, Backspace, Delete, Removal, Unknown };

    State now_;
    Undo undo_ = Undo::Nothing;
    State undoTo_;
    Step last_ = Step::None;
    bool pending_ = false;
};

} // namespace windowcheck
} // namespace kelbrin::testing
