#pragma once
// The result window's rows for a spreadsheet: the texts a row of the detail
// grid gives when copied or written to a CSV file, the tab-separated text of
// a copy, and the grid of the failed rows only.
//
// A row's texts are its cells as the window shows them, with two changes a
// spreadsheet needs: the spaces the bank pads its fields with at the end are
// left off, and the amount is a plain number (no leading zeros, no
// thousands separators) so that it adds up.
#include "foundation/csv.h"

#include <QString>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kelbrin {

class TStrColGrid;

// The texts (CP932 bytes) of every column of one row of a result detail grid
// (the data number "#n" first, the result text among them).
std::vector<std::string> ResultRowTexts(const TStrColGrid& grid, int row);
// The column titles of the grid, as CP932 bytes.
std::vector<std::string> ResultColumnTitles(const TStrColGrid& grid);

// The rows as tab-separated text for the clipboard: one line per row, in the
// order given, each ended by a line feed. A field holding a tab, a line
// break or a double quote is put in double quotes with its quotes doubled,
// the way spreadsheets read a pasted table.
QString ResultRowsAsTabText(const TStrColGrid& grid, const std::vector<int>& rows);

// Columns put before a row's own (none unless given): their titles, and
// their texts for a row of the grid.
struct ResultCsvLead {
    std::vector<std::string> titles;
    std::function<std::vector<std::string>(int row)> fields;
};

// The CSV file of the rows: the column titles, then one record per row in
// the order given, in the chosen encoding.
std::string ResultRowsAsCsv(const TStrColGrid& grid, const std::vector<int>& rows, CsvEncoding encoding,
                            const ResultCsvLead& lead = {});
// A field of the bank's file as a CSV field has it: without the spaces the
// bank pads it with at the end.
std::string ResultCsvField(std::string_view field);

// Fills `chosen` (a grid shaped like `all`: same columns, titles and column
// formats) with the rows of `all` listed in `rows`, in that order: every
// column as it stands, the data number "#n" kept, and the cells' background
// colours. With no rows, `chosen` keeps one empty row.
void FillChosenRows(const TStrColGrid& all, const std::vector<int>& rows, TStrColGrid& chosen);

} // namespace kelbrin
