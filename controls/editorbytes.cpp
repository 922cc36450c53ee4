/*
 * Keeps, beside an editor's text, the original bytes of each character, so that untouched
 * characters are written back exactly as they were read. The state holds one byte unit per UTF-16
 * unit of the text, and an empty unit marks a character that was typed. load() sets this up,
 * follow() must be told of each text change, and bytes() joins the kept bytes with newly encoded
 * ones.
 */
#include "controls/editorbytes.h"

#include "controls/singleline.h"
#include "foundation/sjis.h"

#include <algorithm>

namespace kelbrin {

namespace {
constexpr std::size_t kEarlierStates = 64;
}

std::vector<std::string> SplitCharacterBytes(const std::string& bytes)
{
    std::vector<std::string> units;
    const std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n;) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        std::size_t len = 1;
        // A lead byte and the byte after it read as one character when they
        // form a pair; otherwise the lead byte stands alone.
        if (sjis::isLeadByte(b) && i + 1 < n && sjis::toUnicode(std::string_view(bytes).substr(i, 2)).size() == 1)
            len = 2;
        units.push_back(bytes.substr(i, len));
        i += len;
    }
    return units;
}

void EditorTextBytes::load(const std::string& bytes)
{
    now_.text = sjis::toUnicode(bytes);
    now_.units = SplitCharacterBytes(bytes);
    // Keeps the indexes in step; with all units empty, bytes() encodes the whole text anew.
    if (now_.units.size() != static_cast<std::size_t>(now_.text.size()))
        now_.units.assign(static_cast<std::size_t>(now_.text.size()), std::string()); // never expected
    earlier_.clear();
}

void EditorTextBytes::follow(const QString& after, qsizetype cursor)
{
    if (after == now_.text)
        return;
    // An undo comes back to a text seen before, and its saved state still has the bytes a deletion
    // removed. The search starts at the newest state.
    auto known = std::find_if(earlier_.rbegin(), earlier_.rend(), [&](const State& s) { return s.text == after; });
    State next;
    if (known != earlier_.rend()) {
        next = *known;
    } else {
        // Going from "abcd" to "aXd" keeps unit 0, adds an empty one for X and keeps unit 3.
        const TextChange c = FindTextChange(now_.text, after, cursor);
        next.text = after;
        next.units.reserve(static_cast<std::size_t>(after.size()));
        next.units.insert(next.units.end(), now_.units.begin(), now_.units.begin() + c.at);
        next.units.insert(next.units.end(), static_cast<std::size_t>(c.inserted), std::string());
        next.units.insert(next.units.end(), now_.units.begin() + c.at + c.removed, now_.units.end());
    }
    // The state found above was copied, so dropping the oldest entry cannot disturb it.
    if (earlier_.size() >= kEarlierStates)
        earlier_.erase(earlier_.begin());
    earlier_.push_back(std::move(now_));
    now_ = std::move(next);
}

bool EditorTextBytes::bytes(std::string& out, QString* badChar) const
{
    out.clear();
    const qsizetype n = now_.text.size();
    for (qsizetype i = 0; i < n;) {
        const std::string& unit = now_.units[static_cast<std::size_t>(i)];
        if (!unit.empty()) {
            out += unit;
            ++i;
            continue;
        }
        // A run of typed characters is encoded in one go, which keeps surrogate pairs whole. On
        // failure out holds just the bytes before the run.
        qsizetype j = i;
        while (j < n && now_.units[static_cast<std::size_t>(j)].empty())
            ++j;
        std::string typed;
        if (!sjis::tryFromUnicode(now_.text.mid(i, j - i), typed, badChar))
            return false;
        out += typed;
        i = j;
    }
    return true;
}

} // namespace kelbrin
