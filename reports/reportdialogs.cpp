/*
 * Puts the report's questions to the user through Qt's print and file dialogs; the answers come
 * back in the caller's QPrinter or as a path. Callers go through CurrentReportDialogs, which
 * prefers an installed service and otherwise falls back on one shared object made at its first
 * use. The installed pointer is global, unlocked and not owned, so a service must outlive its
 * installation.
 */
#include "reports/reportdialogs.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <algorithm>

namespace kelbrin {

namespace {

class QtReportDialogs : public ReportDialogService {
public:
    // A pageCount of 0 still gives the range 1 to 1, as the upper end is kept from falling below
    // the lower.
    bool print(QWidget* parent, QPrinter& printer, int pageCount) override
    {
        QPrintDialog dialog(&printer, parent);
        dialog.setWindowTitle(QStringLiteral("印刷"));
        dialog.setObjectName(QStringLiteral("PrintDialog"));
        // The pages are chosen among those of the report; the preview's
        // page may be printed alone.
        dialog.setMinMax(1, std::max(pageCount, 1));
        dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, true);
        return dialog.exec() == QDialog::Accepted;
    }
    bool setup(QWidget* parent, QPrinter& printer) override
    {
        QPrintDialog dialog(&printer, parent);
        dialog.setWindowTitle(QStringLiteral("プリンタの設定"));
        dialog.setObjectName(QStringLiteral("PrinterSetupDialog"));
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        // Nothing is printed here: the button confirms the set-up.
        if (auto* box = dialog.findChild<QDialogButtonBox*>())
            if (QPushButton* ok = box->button(QDialogButtonBox::Ok))
                ok->setText(QStringLiteral("OK"));
        return dialog.exec() == QDialog::Accepted;
    }
    QString pdfFileName(QWidget* parent, const QString& suggested) override
    {
        QFileDialog dialog(parent, QStringLiteral("PDFファイルに保存"), suggested,
                           QStringLiteral("PDFファイル (*.pdf)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("pdf"));
        // Accepted without a file counts as cancelled too, so a caller has only the empty path to
        // test for.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        return dialog.selectedFiles().constFirst();
    }
};

QtReportDialogs& realService()
{
    static QtReportDialogs service;
    return service;
}

ReportDialogService* installed = nullptr;

} // namespace

ReportDialogService& CurrentReportDialogs() { return installed ? *installed : realService(); }

// Returning the previous pointer lets nested installations unwind in reverse order: with A
// installed, installing B returns A, and passing A back restores it.
ReportDialogService* InstallReportDialogs(ReportDialogService* service)
{
    ReportDialogService* previous = installed;
    installed = service;
    return previous;
}

} // namespace kelbrin
