/*
 * Lets the user pick a CSV path together with a text encoding, and writes generated bytes to a
 * path. The two functions are independent: the caller carries the path from the choice to the
 * write and applies the encoding itself when producing the bytes. The last accepted folder is held
 * in a function-local static shared by both modes.
 */
#include "controls/csvfiledialog.h"

#include "foundation/datafile.h"
#include "foundation/errors.h"
#include "platform/busycursor.h"
#include "platform/messages.h"

#include <QFile>

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>

namespace kelbrin {
namespace {

// The folder of the last file chosen, for the next dialog of this run.
QString& LastFolder()
{
    static QString folder;
    return folder;
}

} // namespace

std::optional<CsvFileChoice> AskCsvFile(QWidget* parent, CsvFileMode mode, const QString& title)
{
    const QString start = LastFolder().isEmpty() ? QDir::homePath() : LastFolder();
    QFileDialog dialog(parent, title, start, QStringLiteral("CSV (*.csv)"));
    dialog.setObjectName(QStringLiteral("CsvFileDialog"));
    // Qt's own dialog has a layout() to which the encoding row can be added; a native one would
    // not show these widgets.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // Replacing a file is asked below, through the program's own message boxes.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    // A typed "data" comes back as "data.csv", so the exists() check below tests the completed
    // name.
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    if (mode == CsvFileMode::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }

    auto* label = new QLabel(QStringLiteral("文字コード:"), &dialog);
    label->setObjectName(QStringLiteral("CsvEncodingLabel"));
    auto* encoding = new QComboBox(&dialog);
    encoding->setObjectName(QStringLiteral("CsvEncodingComboBox"));
    encoding->addItem(QStringLiteral("Shift-JIS"), int(CsvEncoding::ShiftJis));
    encoding->addItem(QStringLiteral("UTF-8"), int(CsvEncoding::Utf8));
    encoding->addItem(QStringLiteral("UTF-8 (BOM付き)"), int(CsvEncoding::Utf8WithBom));
    encoding->setCurrentIndex(0);
    label->setBuddy(encoding);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        // rowCount() is the index just past the last row, so the new widgets land below the
        // existing ones.
        const int row = grid->rowCount();
        grid->addWidget(label, row, 0);
        grid->addWidget(encoding, row, 1);
    } else if (dialog.layout()) {
        dialog.layout()->addWidget(label);
        dialog.layout()->addWidget(encoding);
    }

    // Answering No runs the same dialog object again, so the encoding picked so far is kept.
    for (;;) {
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        const QString path = dialog.selectedFiles().constFirst();
        const QFileInfo info(path);
        if (mode == CsvFileMode::Save && info.exists()) {
            const QString question = QStringLiteral("「%1」はもうあります。\r置き換えます。いいですか？")
                                         .arg(QDir::toNativeSeparators(path));
            if (!Messages::question(parent, question))
                continue;
        }
        // Reached only on an accepted choice; cancelling leaves the remembered folder unchanged.
        LastFolder() = info.absolutePath();
        return CsvFileChoice{path, static_cast<CsvEncoding>(encoding->currentData().toInt())};
    }
}

bool WriteCsvFile(QWidget* parent, const QString& path, const std::function<std::string()>& bytes)
{
    try {
        BusyCursor busy;
        // bytes() runs before the replacement starts, so an Error it throws is reported too and
        // leaves the file untouched. Unwinding destroys busy before the message box opens.
        ReplaceFileAtomically(QFile::encodeName(path).toStdString(), bytes());
    } catch (const Error& e) {
        Messages::error(parent, QStringLiteral("CSVファイルに書き出せませんでした\r%1").arg(e.message()));
        return false;
    }
    return true;
}

} // namespace kelbrin
