#include "bank/core/resultexport.h"

#include "bank/core/resultreader.h"
#include "controls/gridmodel/strcolgrid.h"
#include "foundation/datafile.h"
#include "foundation/sjis.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace kelbrin {

namespace {

// The bank pads its text fields with half-width spaces at the end. (0x20 is
// never the second byte of a CP932 character, so cutting bytes is safe.)
std::string_view withoutPadding(std::string_view text)
{
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// The amount field holds zero-padded digits; a spreadsheet wants the number.
std::string plainAmount(std::string_view text)
{
    const std::string_view t = withoutPadding(text);
    if (t.empty() || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::string(t);
    return StripLeadingZeros(t);
}

QString tabField(const std::string& bytes)
{
    QString text = sjis::toUnicode(bytes);
    if (!text.contains(u'\t') && !text.contains(u'\n') && !text.contains(u'\r') && !text.contains(u'"'))
        return text;
    text.replace(u'"', QStringLiteral("\"\""));
    return u'"' + text + u'"';
}

} // namespace

std::vector<std::string> ResultRowTexts(const TStrColGrid& grid, int row)
{
    std::vector<std::string_view> cells;
    grid.RowTexts(row, cells);
    std::vector<std::string> out;
    out.reserve(cells.size());
    for (std::size_t c = 0; c < cells.size(); ++c)
        out.push_back(static_cast<int>(c) == rcSeikyuu ? plainAmount(cells[c]) : std::string(withoutPadding(cells[c])));
    return out;
}

std::vector<std::string> ResultColumnTitles(const TStrColGrid& grid)
{
    std::vector<std::string> out;
    for (int c = 0; c < grid.ColCount(); ++c)
        out.emplace_back(grid.CellText(c, 0));
    return out;
}

QString ResultRowsAsTabText(const TStrColGrid& grid, const std::vector<int>& rows)
{
    QString out;
    for (const int row : rows) {
        const std::vector<std::string> texts = ResultRowTexts(grid, row);
        for (std::size_t c = 0; c < texts.size(); ++c) {
            if (c > 0)
                out += u'\t';
            out += tabField(texts[c]);
        }
        out += u'\n';
    }
    return out;
}

std::string ResultCsvField(std::string_view field) { return std::string(withoutPadding(field)); }

std::string ResultRowsAsCsv(const TStrColGrid& grid, const std::vector<int>& rows, CsvEncoding encoding,
                            const ResultCsvLead& lead)
{
    std::string text;
    const auto append = [&text](std::vector<std::string> before, const std::vector<std::string>& fields) {
        before.insert(before.end(), fields.begin(), fields.end());
        AppendCsvRecord(text, std::vector<std::string_view>(before.begin(), before.end()));
    };
    append(lead.fields ? lead.titles : std::vector<std::string>(), ResultColumnTitles(grid));
    for (const int row : rows)
        append(lead.fields ? lead.fields(row) : std::vector<std::string>(), ResultRowTexts(grid, row));
    return EncodeCsv(text, encoding);
}

void FillChosenRows(const TStrColGrid& all, const std::vector<int>& rows, TStrColGrid& chosen)
{
    chosen.BeginUpdate();
    const int fixedRows = chosen.FixedRows();
    const int cols = chosen.ColCount();
    if (rows.empty()) {
        chosen.SetRowCount(fixedRows + 1);
        for (int c = 0; c < cols; ++c) {
            chosen.SetCell(c, fixedRows, std::string());
            if (!chosen.IsFixedCell(c, fixedRows) && chosen.HasCellStyle(c, fixedRows))
                chosen.SetCellColor(c, fixedRows, chosen.Color());
        }
        chosen.EndUpdate();
        return;
    }

    // The rows go in as one block in the data-file format; a field that
    // format cannot hold (CR, LF, NUL) goes in empty and is set afterwards.
    struct Later {
        int col, row;
        std::string text;
    };
    std::vector<Later> later;
    std::string bytes;
    std::vector<std::string_view> cells;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        all.RowTexts(rows[i], cells);
        for (int c = 0; c < cols; ++c) {
            const std::string_view v = c < static_cast<int>(cells.size()) ? cells[c] : std::string_view();
            if (IsWritableField(v)) {
                bytes.append(v.data(), v.size());
            } else {
                later.push_back({c, fixedRows + static_cast<int>(i), std::string(v)});
            }
            bytes.append("\r\n", 2);
        }
        bytes.push_back('\0');
    }
    chosen.LoadFromOwnedBytes(std::move(bytes), true);
    for (Later& l : later)
        chosen.SetCell(l.col, l.row, std::move(l.text));

    // The colours travel with the rows; a row that had none has none here.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int to = fixedRows + static_cast<int>(i);
        for (int c = chosen.FixedCols(); c < cols; ++c) {
            if (all.HasCellStyle(c, rows[i]))
                chosen.SetCellColor(c, to, all.CellBackColor(c, rows[i]));
            else if (chosen.HasCellStyle(c, to))
                chosen.SetCellColor(c, to, chosen.Color());
        }
    }
    chosen.EndUpdate();
}

} // namespace kelbrin
