// The bank's result file as it comes from the medium: its lines, and the
// records the result window shows.
//
// Promises: reading never fails and never reads past a line; the header, the
// rows and the totals are the fields of the lines read, in order; the same
// lines written out again as clean 120-byte records with CR LF decode to the
// same result; bytes after the point where reading stopped change nothing.
#include "bank/core/recordformat.h"
#include "bank/core/resultreader.h"
#include "controls/gridmodel/strcolgrid.h"
#include "fuzzsupport.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

using namespace kelbrin;

namespace {

bool same(const ResultFile& a, const ResultFile& b)
{
    if (a.headerRead != b.headerRead || a.problem != b.problem || a.totals != b.totals ||
        a.RowCount() != b.RowCount())
        return false;
    for (std::size_t i = 0; i < a.RowCount(); ++i)
        if (a.Record(i) != b.Record(i))
            return false;
    const ResultHeader& x = a.header;
    const ResultHeader& y = b.header;
    if (x.IraiCode != y.IraiCode || x.IraiName != y.IraiName || x.Month != y.Month || x.Day != y.Day ||
        x.Bank != y.Bank || x.Shiten != y.Shiten || x.Shubetsu != y.Shubetsu || x.Account != y.Account)
        return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const ResultFile f = DecodeResultFile(std::string(bytes));
    const std::vector<std::string_view> lines = SplitResultLines(bytes);
    KELBRIN_FUZZ_CHECK(!lines.empty());

    // What was read is what the lines hold.
    const std::string first = RecordFromLine(lines[0]);
    KELBRIN_FUZZ_CHECK(f.headerRead == (first.compare(0, 4, "1910") == 0));
    KELBRIN_FUZZ_CHECK(f.headerRead || (f.RowCount() == 0 && !f.totals && f.problem == ResultProblem::NotTransferFile));
    if (f.headerRead) {
        KELBRIN_FUZZ_CHECK(f.header.IraiCode == hdr::IraiCode.of(first));
        KELBRIN_FUZZ_CHECK(f.header.Shubetsu == HeaderAccountTypeText(first[hdr::Shubetsu.offset]));
        KELBRIN_FUZZ_CHECK(f.RowCount() + 1 <= lines.size());
        for (std::size_t i = 0; i < f.RowCount(); ++i) {
            const std::string r = RecordFromLine(lines[i + 1]);
            KELBRIN_FUZZ_CHECK(r[0] == kDataKind);
            KELBRIN_FUZZ_CHECK(f.Record(i) == r);
            KELBRIN_FUZZ_CHECK(f.Cell(i, rcDataNo) == "#" + std::to_string(i + 1));
            KELBRIN_FUZZ_CHECK(f.Cell(i, rcCustomNo) == dat::CustomNo.of(r));
            KELBRIN_FUZZ_CHECK(f.Cell(i, rcSeikyuu) == dat::Amount.of(r));
            KELBRIN_FUZZ_CHECK(f.Cell(i, rcResult) == ResultCodeText(r[dat::Result.offset]));
            KELBRIN_FUZZ_CHECK(f.Failed(i) == (r[dat::Result.offset] != '0'));
        }
        if (f.totals) {
            KELBRIN_FUZZ_CHECK(f.problem == ResultProblem::None);
            const std::string t = RecordFromLine(lines[f.RowCount() + 1]);
            KELBRIN_FUZZ_CHECK(t[0] == kTrailerKind);
            KELBRIN_FUZZ_CHECK((*f.totals)[0] == StripLeadingZeros(trl::Count.of(t)));
            KELBRIN_FUZZ_CHECK((*f.totals)[1] == trl::Amount.of(t));
            KELBRIN_FUZZ_CHECK(!(*f.totals)[0].empty() && ((*f.totals)[0] == "0" || (*f.totals)[0][0] != '0'));
        }
    }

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

    // The same lines as clean records decode the same.
    std::string clean;
    for (const std::string_view l : lines)
        clean += RecordFromLine(l) + "\r\n";
    KELBRIN_FUZZ_CHECK(same(DecodeResultFile(clean), f));

    // Reading stops where it stops: a tail after the consumed lines changes nothing.
    const bool stopped = f.totals || f.problem != ResultProblem::None ||
                         (f.headerRead && f.RowCount() + 1 < lines.size());
    if (stopped) {
        std::size_t used = 0;
        const std::size_t consumed = f.headerRead ? f.RowCount() + 2 : 1;
        const std::size_t end = ForEachResultLine(bytes, [&](std::string_view) { return ++used < consumed; });
        std::string longer(bytes.substr(0, end));
        const bool ended = end > 0 && (bytes[end - 1] == '\r' || (end > 1 && bytes[end - 1] == '\n' && bytes[end - 2] == '\r'));
        if (!ended)
            longer += "\r\n"; // the last line had no end of its own
        longer += "5JUNK\r\n2";
        KELBRIN_FUZZ_CHECK(same(DecodeResultFile(longer), f));
    }
    return 0;
}
