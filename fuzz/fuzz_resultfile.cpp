// The bank's result file as it comes from the medium, a bank's web service
// or an editor: its records in any framing, and what the result window shows.
//
// Promises, each checked on the input and on files made from it:
// - the records are those of a plain walk: the bytes before the first
//   Ctrl-Z, cut at every run of CR and LF into lines, each line into pieces
//   of 120 bytes; a last piece shorter than 120 of a longer line is
//   Overlong (a break follows) or Cut (the file ends);
// - reading never fails and never reads past a record; the groups (header,
//   rows, totals, answered), the end record and the problem are those of a
//   plain walk over the records; nothing of a file whose records are not of
//   120 bytes is kept;
// - the same records (each padded to 120 bytes) show the same whatever
//   breaks stand between them: CR LF, CR, LF, several, none, or a mix;
// - such a stream of records back to back, cut at any length, shows whole
//   rows of the stream only, and either the same as the whole or something
//   the user is told (a box or a notice); a group repeated shows twice;
// - bytes after the point where reading stopped change nothing.
#include "bank/core/recordformat.h"
#include "bank/core/resultcheck.h"
#include "bank/core/resultreader.h"
#include "controls/gridmodel/strcolgrid.h"
#include "fuzzsupport.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace kelbrin;

namespace {

// ---- A plain walk over the records, the reader's reference -------------------

bool isBreak(char c) { return c == '\r' || c == '\n'; }

struct Piece {
    std::string_view bytes;
    ResultRecord::Fit fit;
    std::size_t line;
    std::size_t lineLength;
};

std::vector<Piece> pieces(std::string_view bytes)
{
    const std::string_view c = bytes.substr(0, bytes.find('\x1A'));
    std::vector<Piece> out;
    std::size_t pos = 0, line = 1;
    do {
        std::size_t end = pos;
        while (end < c.size() && !isBreak(c[end]))
            ++end;
        const std::string_view l = c.substr(pos, end - pos);
        if (l.size() <= kRecordLength) {
            out.push_back({l, l.size() == kRecordLength ? ResultRecord::Whole : ResultRecord::Short, line, l.size()});
        } else {
            for (std::size_t at = 0; at < l.size(); at += kRecordLength) {
                const std::string_view p = l.substr(at, kRecordLength);
                ResultRecord::Fit fit = ResultRecord::Whole;
                if (p.size() < kRecordLength)
                    fit = end < c.size() ? ResultRecord::Overlong : ResultRecord::Cut;
                out.push_back({p, fit, line, at + p.size()});
            }
        }
        pos = end;
        while (pos < c.size() && isBreak(c[pos])) {
            if (c[pos] == '\r' && pos + 1 < c.size() && c[pos + 1] == '\n')
                ++pos;
            ++pos;
            ++line;
        }
    } while (pos < c.size());
    return out;
}

std::string padded(std::string_view r)
{
    std::string s(r);
    s.resize(kRecordLength, ' ');
    return s;
}

struct WalkGroup {
    std::string header;
    std::vector<std::string> rows;
    std::optional<std::array<std::string, 6>> totals;
};

struct Walk {
    std::vector<WalkGroup> groups;
    bool end = false;
    ResultProblem problem = ResultProblem::None;
    std::size_t visited = 0; // pieces looked at
    bool stopped = false;    // reading ended before the pieces did
};

std::array<std::string, 6> trailerOf(const std::string& r)
{
    return {StripLeadingZeros(trl::Count.of(r)),     std::string(trl::Amount.of(r)),
            StripLeadingZeros(trl::DoneCount.of(r)), std::string(trl::DoneAmount.of(r)),
            StripLeadingZeros(trl::FailCount.of(r)), std::string(trl::FailAmount.of(r))};
}

Walk walk(std::string_view bytes)
{
    const std::vector<Piece> ps = pieces(bytes);
    Walk w;
    const auto stop = [&](ResultProblem p) {
        w.problem = p;
        w.stopped = true;
        return w;
    };
    if (bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF") ||
        bytes.starts_with(std::string_view("1\0", 2))) {
        w.visited = 0;
        w.problem = ResultProblem::OtherEncoding;
        w.stopped = true;
        return w;
    }
    bool afterTrailer = false;
    for (std::size_t i = 0; i < ps.size(); ++i) {
        w.visited = i + 1;
        const Piece& p = ps[i];
        if (p.fit == ResultRecord::Overlong)
            return stop(ResultProblem::OtherEncoding);
        const std::string r = padded(p.bytes);
        const bool cut = p.fit == ResultRecord::Cut;
        if (i == 0) {
            if (r.compare(0, 4, "1910") != 0)
                return stop(ResultProblem::NotTransferFile);
            w.groups.push_back({r, {}, std::nullopt});
            continue;
        }
        if (afterTrailer) {
            if (r[0] != '1') {
                w.end = r[0] == '9';
                w.stopped = true;
                return w;
            }
            if (r.compare(0, 4, "1910") != 0 || cut)
                return stop(ResultProblem::Damaged);
            w.groups.push_back({r, {}, std::nullopt});
            afterTrailer = false;
            continue;
        }
        if (cut && r[0] != '9')
            return stop(ResultProblem::Damaged);
        if (r[0] == '8') {
            w.groups.back().totals = trailerOf(r);
            afterTrailer = true;
        } else if (r[0] == '9') {
            w.end = true;
            w.stopped = true;
            return w;
        } else if (r[0] == '2') {
            w.groups.back().rows.push_back(r);
        } else {
            return stop(ResultProblem::Damaged);
        }
    }
    return w;
}

// The walk's problem once a damaged record is looked at again: in a line
// whose last piece is Overlong or Cut (not the damaged one itself), the
// records were out of step.
ResultProblem finalProblem(std::string_view bytes, const Walk& w)
{
    if (w.problem != ResultProblem::Damaged)
        return w.problem;
    const std::vector<Piece> ps = pieces(bytes);
    const std::size_t d = w.visited - 1;
    for (std::size_t i = d; i < ps.size() && ps[i].line == ps[d].line; ++i)
        if (ps[i].fit == ResultRecord::Overlong || (ps[i].fit == ResultRecord::Cut && i != d))
            return ResultProblem::OtherEncoding;
    return ResultProblem::Damaged;
}

// ---- Checks -----------------------------------------------------------------

// What the window shows of a file, for comparing two.
struct Shown {
    std::vector<std::string> headers, rows;
    std::vector<std::optional<std::array<std::string, 6>>> totals;
    std::vector<bool> answered;
    bool end = false;
    ResultProblem problem = ResultProblem::None;
    bool operator==(const Shown&) const = default;
};

Shown shownOf(const ResultFile& f)
{
    Shown s;
    for (const ResultGroup& g : f.groups) {
        s.headers.push_back(g.headerRecord);
        s.totals.push_back(g.totals);
        s.answered.push_back(g.answered);
    }
    for (std::size_t i = 0; i < f.RowCount(); ++i)
        s.rows.emplace_back(f.Record(i));
    s.end = f.endRead;
    s.problem = f.problem;
    return s;
}

bool answeredGroup(const WalkGroup& g)
{
    if (g.rows.empty() || !g.totals)
        return true;
    for (int i = 2; i < 6; ++i)
        if ((*g.totals)[i].empty() || (*g.totals)[i].find_first_not_of('0') != std::string::npos)
            return true;
    return std::any_of(g.rows.begin(), g.rows.end(), [](const std::string& r) { return r[dat::Result.offset] != '0'; });
}

// Decodes bytes and checks them against the walk; returns what was decoded.
// Quick: without the records' split and the tail, for many cuts of a file.
ResultFile check(std::string_view bytes, bool quick = false)
{
    if (!quick) {
        const std::vector<Piece> ps = pieces(bytes);
        const std::vector<ResultRecord> rs = SplitResultRecords(bytes);
        KELBRIN_FUZZ_CHECK(rs.size() == ps.size());
        for (std::size_t i = 0; i < rs.size(); ++i) {
            KELBRIN_FUZZ_CHECK(rs[i].bytes == ps[i].bytes);
            KELBRIN_FUZZ_CHECK(rs[i].bytes.data() == ps[i].bytes.data());
            KELBRIN_FUZZ_CHECK(rs[i].fit == ps[i].fit);
            KELBRIN_FUZZ_CHECK(rs[i].line == ps[i].line);
            if (rs[i].fit == ResultRecord::Overlong || rs[i].fit == ResultRecord::Cut)
                KELBRIN_FUZZ_CHECK(rs[i].lineLength == ps[i].lineLength);
        }
    }

    const ResultFile f = DecodeResultFile(std::string(bytes));
    const Walk w = walk(bytes);
    const ResultProblem problem = finalProblem(bytes, w);
    KELBRIN_FUZZ_CHECK(f.problem == problem);
    if (problem == ResultProblem::OtherEncoding) {
        // Nothing of such a file is kept.
        KELBRIN_FUZZ_CHECK(f.groups.empty() && f.RowCount() == 0);
        KELBRIN_FUZZ_CHECK(ResultProblemText(f).contains(QStringLiteral("文字コード")));
        KELBRIN_FUZZ_CHECK(ResultNotices(f).isEmpty());
        return f;
    }
    KELBRIN_FUZZ_CHECK(f.endRead == w.end);
    KELBRIN_FUZZ_CHECK(f.GroupCount() == w.groups.size());
    std::size_t row = 0;
    for (std::size_t g = 0; g < w.groups.size(); ++g) {
        const WalkGroup& wg = w.groups[g];
        const ResultGroup& fg = f.groups[g];
        KELBRIN_FUZZ_CHECK(fg.headerRecord == wg.header);
        KELBRIN_FUZZ_CHECK(fg.header.IraiCode == hdr::IraiCode.of(wg.header));
        KELBRIN_FUZZ_CHECK(fg.header.Shubetsu == HeaderAccountTypeText(wg.header[hdr::Shubetsu.offset]));
        KELBRIN_FUZZ_CHECK(fg.firstRow == row && fg.rowCount == wg.rows.size());
        KELBRIN_FUZZ_CHECK(fg.totals == wg.totals);
        KELBRIN_FUZZ_CHECK(fg.answered == answeredGroup(wg));
        if (fg.totals)
            KELBRIN_FUZZ_CHECK(!(*fg.totals)[0].empty() && ((*fg.totals)[0] == "0" || (*fg.totals)[0][0] != '0'));
        for (std::size_t k = 0; k < wg.rows.size(); ++k, ++row) {
            const std::string& r = wg.rows[k];
            KELBRIN_FUZZ_CHECK(f.Record(row) == r);
            KELBRIN_FUZZ_CHECK(f.GroupOf(row) == g);
            KELBRIN_FUZZ_CHECK(f.Cell(row, rcDataNo) == "#" + std::to_string(k + 1));
            KELBRIN_FUZZ_CHECK(f.Cell(row, rcCustomNo) == dat::CustomNo.of(r));
            KELBRIN_FUZZ_CHECK(f.Cell(row, rcSeikyuu) == dat::Amount.of(r));
            KELBRIN_FUZZ_CHECK(f.Cell(row, rcResult) ==
                               (fg.answered ? ResultShownText(r[dat::Result.offset]) : NoResultText()));
            KELBRIN_FUZZ_CHECK(f.Failed(row) == (r[dat::Result.offset] != '0'));
            KELBRIN_FUZZ_CHECK(f.Code(row) == r[dat::Result.offset]);
        }
    }
    KELBRIN_FUZZ_CHECK(f.RowCount() == row);
    KELBRIN_FUZZ_CHECK((f.problem == ResultProblem::None) == ResultProblemText(f).isEmpty());
    // The checks of the totals never fail, whatever the fields hold.
    for (std::size_t g = 0; g < f.GroupCount(); ++g) {
        const QString t = GroupTotalsText(f, g);
        KELBRIN_FUZZ_CHECK(t.isEmpty() == (f.groups[g].totals && TotalsDifferences(f, g).isEmpty()));
    }

    // Reading stops where it stops: a tail after the records read changes
    // nothing, when the last of them was no piece cut short.
    if (w.stopped && !quick && w.visited > 0 && pieces(bytes)[w.visited - 1].fit != ResultRecord::Cut) {
        std::size_t seen = 0;
        const std::size_t end = ForEachResultRecord(bytes, [&](const ResultRecord&) { return ++seen < w.visited; });
        std::string longer(bytes.substr(0, end));
        if (longer.empty() || !isBreak(longer.back()))
            longer += "\r\n";
        longer += "5JUNK\r\n2";
        const ResultFile g = DecodeResultFile(longer);
        KELBRIN_FUZZ_CHECK(shownOf(g) == shownOf(f));
    }
    return f;
}

std::string joined(const std::vector<std::string>& rs, const std::vector<std::string_view>& breaks)
{
    std::string out;
    for (std::size_t i = 0; i < rs.size(); ++i)
        out.append(rs[i]).append(breaks[i % breaks.size()]);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const ResultFile f = check(bytes);

    // The window's tables hold exactly the cells decoded.
    TStrColGrid header(4, 2, 0, 1), grid(kResultColumns, 2, 1, 1), totals(6, 2, 0, 1);
    FillResultGrids(f, header, grid, totals);
    KELBRIN_FUZZ_CHECK(grid.RowCount() == static_cast<int>(std::max<std::size_t>(1, f.RowCount())) + 1);
    for (std::size_t i = 0; i < f.RowCount(); ++i) {
        const int r = static_cast<int>(i) + 1;
        for (int c = 0; c < kResultColumns; ++c)
            KELBRIN_FUZZ_CHECK(grid.Cell(c, r) == f.Cell(i, c));
        KELBRIN_FUZZ_CHECK(grid.CellBackColor(rcResult, r) == (f.Failed(i) ? clRed : clWindow));
    }
    const bool hasTotals = f.HeaderRead() && f.groups[0].totals;
    KELBRIN_FUZZ_CHECK(totals.Cell(0, 1) == (hasTotals ? (*f.groups[0].totals)[0] : std::string()));

    // The same records in other framings show the same, unless a piece was
    // cut short or too long (which no framing of whole records has).
    const std::vector<Piece> ps = pieces(bytes);
    if (std::any_of(ps.begin(), ps.end(),
                    [](const Piece& p) { return p.fit == ResultRecord::Overlong || p.fit == ResultRecord::Cut; }))
        return 0;
    std::vector<std::string> clean;
    for (const Piece& p : ps)
        clean.push_back(padded(p.bytes));
    const Shown expected = shownOf(f);
    const std::size_t pick = size ? data[size - 1] : 0;
    const std::vector<std::vector<std::string_view>> framings = {
        {"\r\n"}, {"\r"}, {"\n"}, {""}, {"\n\r\n"}, {"\r\n\r\n"}, {"", "\r\n"}, {"\n", "", "\r"},
    };
    for (const std::vector<std::string_view>& breaks : framings)
        KELBRIN_FUZZ_CHECK(shownOf(check(joined(clean, breaks))) == expected);
    // Breaks picked by the input, record by record.
    std::vector<std::string_view> mixed;
    for (std::size_t i = 0; i < clean.size(); ++i)
        mixed.push_back(std::array<std::string_view, 4>{"", "\r\n", "\n", "\r"}[(pick >> (i % 4 * 2)) % 4]);
    KELBRIN_FUZZ_CHECK(shownOf(check(joined(clean, mixed))) == expected);

    // A file of one whole group: the group twice before the end record
    // shows both, each as the one.
    const Walk w = walk(bytes);
    if (f.problem == ResultProblem::None && f.GroupCount() == 1 && f.groups[0].totals && f.endRead) {
        const std::size_t records = 2 + f.RowCount(); // header, rows, trailer
        std::vector<std::string> twice(clean.begin(), clean.begin() + static_cast<std::ptrdiff_t>(records));
        twice.insert(twice.end(), clean.begin(), clean.begin() + static_cast<std::ptrdiff_t>(records));
        twice.push_back(clean[records]); // the end record
        const ResultFile two = check(joined(twice, {"\r\n"}));
        KELBRIN_FUZZ_CHECK(two.problem == ResultProblem::None && two.GroupCount() == 2);
        KELBRIN_FUZZ_CHECK(two.RowCount() == 2 * f.RowCount());
        for (std::size_t i = 0; i < f.RowCount(); ++i)
            KELBRIN_FUZZ_CHECK(two.Record(i) == f.Record(i) && two.Record(f.RowCount() + i) == f.Record(i));
        KELBRIN_FUZZ_CHECK(two.groups[1].totals == f.groups[0].totals);
        KELBRIN_FUZZ_CHECK(ResultNotices(two).size() == 1 + 2 * ResultNotices(f).size());
    }

    // A short stream of records back to back, cut at every length: whole
    // rows only, and either what the whole shows or told.
    const std::string unbroken = joined(clean, {""});
    if (unbroken.size() > 6 * kRecordLength)
        return 0;
    const ResultFile whole = DecodeResultFile(unbroken);
    const bool wholeClean = whole.problem == ResultProblem::None && ResultNotices(whole).isEmpty();
    for (std::size_t n = 0; n <= unbroken.size(); ++n) {
        const ResultFile cut = check(std::string_view(unbroken).substr(0, n), true);
        if (cut.problem == ResultProblem::OtherEncoding)
            continue; // a cut inside the first record of a line cannot be told from a longer one
        KELBRIN_FUZZ_CHECK(cut.RowCount() <= whole.RowCount());
        for (std::size_t i = 0; i < cut.RowCount(); ++i)
            KELBRIN_FUZZ_CHECK(cut.Record(i) == whole.Record(i));
        const bool told = cut.problem != ResultProblem::None || !ResultNotices(cut).isEmpty();
        if (wholeClean && !told)
            KELBRIN_FUZZ_CHECK(shownOf(cut) == shownOf(whole));
    }
    (void)w;
    return 0;
}
