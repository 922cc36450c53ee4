#pragma once
// The file chooser of the CSV commands: a CSV file to write or to read, and
// the encoding of its text, chosen in the same dialog.
#include "foundation/csv.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace kelbrin {

enum class CsvFileMode { Save, Open };

struct CsvFileChoice {
    QString path;
    CsvEncoding encoding = CsvEncoding::ShiftJis;
};

// Shows the CSV file dialog (objectName "CsvFileDialog", filter "CSV (*.csv)",
// default suffix csv) with the encoding list "CsvEncodingComboBox" below the
// file name: "Shift-JIS" (the default), "UTF-8", "UTF-8 (BOM付き)". On Open
// both UTF-8 choices read the same (a BOM is skipped when there is one). On
// Save an existing file is replaced only when the user says so (a question
// through the message service; on No the dialog comes back). Nothing when
// the user cancels. The dialog starts in the folder of the last choice.
std::optional<CsvFileChoice> AskCsvFile(QWidget* parent, CsvFileMode mode, const QString& title);

// Writes the file's bytes, made by `bytes` under the busy cursor, whole into
// path (atomically). A failure is shown as "CSVファイルに書き出せませんでした"
// with its reason, and false returned.
bool WriteCsvFile(QWidget* parent, const QString& path, const std::function<std::string()>& bytes);

} // namespace kelbrin
