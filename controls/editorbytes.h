#pragma once
// The bytes behind the text of the grid's in-place editor. A cell holds
// CP932 bytes exactly as stored; bytes that are not valid CP932 show as
// U+FFFD and cannot be encoded again, and some characters have two byte
// forms. So every character of the editor remembers the bytes it was read
// from, and only the characters the user types or pastes are encoded: a
// cell left as it was keeps its bytes, and an edit elsewhere in the text
// keeps them too. Deleting such a character is the user's doing and drops
// its bytes.
#include <QString>

#include <string>
#include <vector>

namespace kelbrin {

class EditorTextBytes {
public:
    // Starts from a cell's bytes; text() is what the editor shows.
    void load(const std::string& bytes);
    const QString& text() const { return now_.text; }

    // Follows one edit of the editor's text to `after` (the caret at
    // `cursor` afterwards). A text held before since load() (an undo brings
    // it back) takes its bytes back.
    void follow(const QString& after, qsizetype cursor);

    // The bytes of the present text; false (and *badChar, when given, the
    // first such character) when a character the user brought in cannot be
    // held in CP932.
    bool bytes(std::string& out, QString* badChar = nullptr) const;

private:
    struct State {
        QString text;
        // Per character: the stored bytes it was read from, or empty for a
        // character the user brought in.
        std::vector<std::string> units;
    };
    State now_;
    std::vector<State> earlier_;
};

// The stored bytes of each character that `bytes` reads as (one entry per
// UTF-16 unit of sjis::toUnicode(bytes)).
std::vector<std::string> SplitCharacterBytes(const std::string& bytes);

} // namespace kelbrin
