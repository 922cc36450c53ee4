// The bank's result file as it comes from the medium or a bank's web
// service: its records, in either form, and what the result window shows.
//
// Promises, each checked on the input and on files made from it:
// - the form is the fixed one exactly when the bytes before any Ctrl-Z hold
//   no CR and start "191"; the records are the lines, or 120-byte slices back
//   to back with one LF skipped after each;
// - reading never fails and never reads past a record; the header, the rows,
//   the totals and the problem are those of a plain walk over the records;
// - a file of fixed records is never shown as an empty result: without a
//   problem it has its trailer;
// - the same records written clean with CR LF show the same; with LF alone
//   and without breaks they show the same as each other;
// - such a stream cut at any length shows its own rows, the one cut padded,
//   and never an empty result; an LF between two records changes nothing; a
//   CR appearing late makes it a file of lines;
// - bytes after the point where reading stopped change nothing.
#include "bank/core/recordformat.h"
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

std::string_view content(std::string_view bytes) { return bytes.substr(0, bytes.find('\x1A')); }

bool fixedForm(std::string_view bytes)
{
    const std::string_view c = content(bytes);
    return c.substr(0, 3) == "191" && c.find('\r') == std::string_view::npos;
}

std::vector<std::string_view> records(std::string_view bytes)
{
    const std::string_view c = content(bytes);
    std::vector<std::string_view> out;
    std::size_t pos = 0;
    if (fixedForm(bytes)) {
        do {
            const std::size_t n = std::min(kRecordLength, c.size() - pos);
            out.push_back(c.substr(pos, n));
            pos += n;
            if (pos < c.size() && c[pos] == '\n')
                ++pos;
        } while (pos < c.size());
        return out;
    }
    do {
        const std::size_t cr = c.find('\r', pos);
        out.push_back(c.substr(pos, (cr == std::string_view::npos ? c.size() : cr) - pos));
        pos = cr == std::string_view::npos ? c.size() : cr + 1;
        if (cr != std::string_view::npos && pos < c.size() && c[pos] == '\n')
            ++pos;
    } while (pos < c.size());
    return out;
}

struct Walk {
    bool header = false;
    std::vector<std::string> rows;
    std::optional<std::array<std::string, 6>> totals;
    ResultProblem problem = ResultProblem::None;
    std::size_t visited = 0; // records looked at
    bool stopped = false;    // reading ended before the records did
};

Walk walk(std::string_view bytes)
{
    const bool fixed = fixedForm(bytes);
    const std::vector<std::string_view> rs = records(bytes);
    Walk w;
    // A line that goes on past its record with an LF holds further records.
    auto glued = [&](std::string_view r) { return !fixed && r.size() > kRecordLength + 1 && r[kRecordLength] == '\n'; };
    auto stop = [&](ResultProblem p) {
        w.problem = p;
        w.stopped = true;
        return w;
    };
    w.visited = 1;
    if (RecordFromLine(rs[0]).compare(0, 4, "1910") != 0)
        return stop(ResultProblem::NotTransferFile);
    w.header = true;
    if (glued(rs[0]))
        return stop(ResultProblem::Damaged);
    for (std::size_t i = 1; i < rs.size(); ++i) {
        w.visited = i + 1;
        const std::string r = RecordFromLine(rs[i]);
        if (r[0] == '8') {
            w.totals = {StripLeadingZeros(trl::Count.of(r)),     std::string(trl::Amount.of(r)),
                        StripLeadingZeros(trl::DoneCount.of(r)), std::string(trl::DoneAmount.of(r)),
                        StripLeadingZeros(trl::FailCount.of(r)), std::string(trl::FailAmount.of(r))};
            return stop(ResultProblem::None);
        }
        if (r[0] == '9')
            return stop(fixed ? ResultProblem::Damaged : ResultProblem::None);
        if (r[0] != '2')
            return stop(ResultProblem::Damaged);
        w.rows.push_back(r);
        if (glued(rs[i]))
            return stop(ResultProblem::Damaged);
    }
    if (fixed)
        w.problem = ResultProblem::Damaged; // ends before its trailer
    return w;
}

// ---- Checks -----------------------------------------------------------------

bool sameShown(const ResultFile& a, const ResultFile& b)
{
    if (a.headerRead != b.headerRead || a.totals != b.totals || a.RowCount() != b.RowCount())
        return false;
    for (std::size_t i = 0; i < a.RowCount(); ++i)
        if (a.Record(i) != b.Record(i))
            return false;
    const ResultHeader& x = a.header;
    const ResultHeader& y = b.header;
    return x.IraiCode == y.IraiCode && x.IraiName == y.IraiName && x.Month == y.Month && x.Day == y.Day &&
           x.Bank == y.Bank && x.Shiten == y.Shiten && x.Shubetsu == y.Shubetsu && x.Account == y.Account;
}

// Decodes bytes and checks them against the walk; returns what was decoded.
// Quick: without the records' split and the tail, for many cuts of a file.
ResultFile check(std::string_view bytes, bool quick = false)
{
    const bool fixed = fixedForm(bytes);
    KELBRIN_FUZZ_CHECK((ResultFileFormOf(bytes) == ResultFileForm::Fixed) == fixed);
    const std::vector<std::string_view> rs = records(bytes);
    if (!quick)
        KELBRIN_FUZZ_CHECK(SplitResultRecords(bytes) == rs);

    const ResultFile f = DecodeResultFile(std::string(bytes));
    const Walk w = walk(bytes);
    KELBRIN_FUZZ_CHECK(f.headerRead == w.header);
    KELBRIN_FUZZ_CHECK(f.problem == w.problem);
    KELBRIN_FUZZ_CHECK(f.totals == w.totals);
    KELBRIN_FUZZ_CHECK(f.RowCount() == w.rows.size());
    for (std::size_t i = 0; i < f.RowCount(); ++i) {
        const std::string& r = w.rows[i];
        KELBRIN_FUZZ_CHECK(f.Record(i) == r);
        KELBRIN_FUZZ_CHECK(f.Cell(i, rcDataNo) == "#" + std::to_string(i + 1));
        KELBRIN_FUZZ_CHECK(f.Cell(i, rcCustomNo) == dat::CustomNo.of(r));
        KELBRIN_FUZZ_CHECK(f.Cell(i, rcSeikyuu) == dat::Amount.of(r));
        KELBRIN_FUZZ_CHECK(f.Cell(i, rcResult) == ResultCodeText(r[dat::Result.offset]));
        KELBRIN_FUZZ_CHECK(f.Failed(i) == (r[dat::Result.offset] != '0'));
    }
    if (f.headerRead) {
        const std::string h = RecordFromLine(rs[0]);
        KELBRIN_FUZZ_CHECK(f.header.IraiCode == hdr::IraiCode.of(h));
        KELBRIN_FUZZ_CHECK(f.header.Shubetsu == HeaderAccountTypeText(h[hdr::Shubetsu.offset]));
    }
    if (f.totals)
        KELBRIN_FUZZ_CHECK(!(*f.totals)[0].empty() && ((*f.totals)[0] == "0" || (*f.totals)[0][0] != '0'));
    // Never an empty result without a word.
    if (fixed)
        KELBRIN_FUZZ_CHECK(f.problem != ResultProblem::None || f.totals);
    KELBRIN_FUZZ_CHECK((f.problem == ResultProblem::None) == ResultProblemText(f).isEmpty());

    // Reading stops where it stops: a tail after the records read changes nothing.
    if (w.stopped && !quick) {
        std::size_t seen = 0;
        const std::size_t end = ForEachResultRecord(bytes, [&](std::string_view) { return ++seen < w.visited; });
        std::string longer(bytes.substr(0, end));
        if (fixed) {
            // The last record read, when short, filled up as the reader pads it.
            const std::size_t last = rs[w.visited - 1].size();
            if (end == static_cast<std::size_t>(rs[w.visited - 1].data() - bytes.data()) + last)
                longer.append(kRecordLength - last, ' ');
            longer += "5JUNK\n2";
        } else {
            const bool ended = end > 0 && (bytes[end - 1] == '\r' || (end > 1 && bytes[end - 1] == '\n' && bytes[end - 2] == '\r'));
            if (!ended)
                longer += "\r\n"; // the last line had no end of its own
            longer += "5JUNK\r\n2";
        }
        const ResultFile g = DecodeResultFile(longer);
        KELBRIN_FUZZ_CHECK(sameShown(g, f) && g.problem == f.problem);
    }
    return f;
}

std::string joined(const std::vector<std::string>& rs, std::string_view lineEnd)
{
    std::string out;
    for (const std::string& r : rs)
        out.append(r).append(lineEnd);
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
    KELBRIN_FUZZ_CHECK(totals.Cell(0, 1) == (f.totals ? (*f.totals)[0] : std::string()));

    // The same records clean with CR LF show the same, but for the damage
    // that belongs to the form (records out of step, records behind an LF).
    std::vector<std::string> clean;
    for (const std::string_view r : records(bytes))
        clean.push_back(RecordFromLine(r));
    // A damaged file may show less: its rows are the first of those.
    const ResultFile withCrLf = check(joined(clean, "\r\n"));
    if (f.problem == ResultProblem::Damaged) {
        KELBRIN_FUZZ_CHECK(withCrLf.headerRead && f.RowCount() <= withCrLf.RowCount());
        for (std::size_t i = 0; i < f.RowCount(); ++i)
            KELBRIN_FUZZ_CHECK(f.Record(i) == withCrLf.Record(i));
    } else {
        KELBRIN_FUZZ_CHECK(sameShown(withCrLf, f) && withCrLf.problem == f.problem);
    }

    // With LF alone and without breaks: the same as each other, and as the
    // CR LF file where that one has its trailer. A record that begins with
    // an LF would be taken for the break before it.
    if (clean.front().compare(0, 3, "191") != 0)
        return 0;
    const std::string lf = joined(clean, "\n");
    const std::string unbroken = joined(clean, "");
    const ResultFile a = check(lf);
    const ResultFile b = check(unbroken);
    KELBRIN_FUZZ_CHECK(sameShown(a, withCrLf));
    KELBRIN_FUZZ_CHECK(a.problem == (withCrLf.problem == ResultProblem::None && !withCrLf.totals ? ResultProblem::Damaged
                                                                                                 : withCrLf.problem));
    const bool lfFirst = std::any_of(clean.begin() + 1, clean.end(), [](const std::string& r) { return r[0] == '\n'; });
    if (!lfFirst)
        KELBRIN_FUZZ_CHECK(sameShown(b, a) && b.problem == a.problem);

    // A short stream: cut at every length, an LF put between two records,
    // a CR appearing late.
    if (unbroken.size() > 5 * kRecordLength || lfFirst)
        return 0;
    for (std::size_t n = 0; n <= unbroken.size(); ++n) {
        const ResultFile cut = check(std::string_view(unbroken).substr(0, n), true);
        KELBRIN_FUZZ_CHECK(cut.RowCount() <= b.RowCount());
        for (std::size_t i = 0; i < cut.RowCount(); ++i) {
            const std::size_t have = std::min(kRecordLength, n - kRecordLength * (i + 1));
            KELBRIN_FUZZ_CHECK(cut.Record(i).substr(0, have) == b.Record(i).substr(0, have));
            KELBRIN_FUZZ_CHECK(cut.Record(i).find_first_not_of(' ', have) == std::string_view::npos);
        }
    }
    const std::size_t pick = size ? data[size - 1] : 0;
    const std::size_t at = (pick % clean.size()) * kRecordLength;
    std::string stray = unbroken;
    stray.insert(at == 0 ? kRecordLength : at, "\n");
    const ResultFile s = check(stray);
    KELBRIN_FUZZ_CHECK(sameShown(s, b) && s.problem == b.problem);
    check(stray.insert(at == 0 ? kRecordLength : at, "\n")); // a blank line: the walk says what it is
    std::string late = lf;
    late.insert(late.size() - 1 - pick % std::min<std::size_t>(late.size(), 2 * kRecordLength), "\r");
    KELBRIN_FUZZ_CHECK(ResultFileFormOf(late) == ResultFileForm::Lines);
    check(late);
    return 0;
}
