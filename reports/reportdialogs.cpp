#include "reports/reportdialogs.h"

#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace kelbrin {

namespace {

class QtReportDialogs : public ReportDialogService {
public:
    bool print(QWidget* parent, QPrinter& printer) override
    {
        QPrintDialog dialog(&printer, parent);
        dialog.setWindowTitle(QStringLiteral("印刷"));
        return dialog.exec() == QDialog::Accepted;
    }
    bool setup(QWidget* parent, QPrinter& printer) override
    {
        QPrintDialog dialog(&printer, parent);
        dialog.setWindowTitle(QStringLiteral("プリンタの設定"));
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        return dialog.exec() == QDialog::Accepted;
    }
    QString pdfFileName(QWidget* parent, const QString& suggested) override
    {
        QFileDialog dialog(parent, QStringLiteral("PDFファイルに保存"), suggested,
                           QStringLiteral("PDFファイル (*.pdf)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("pdf"));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        return dialog.selectedFiles().constFirst();
    }
    bool hasDefaultPrinter() override { return !QPrinterInfo::defaultPrinter().isNull(); }
};

QtReportDialogs& realService()
{
    static QtReportDialogs service;
    return service;
}

ReportDialogService* installed = nullptr;

} // namespace

ReportDialogService& CurrentReportDialogs() { return installed ? *installed : realService(); }

ReportDialogService* InstallReportDialogs(ReportDialogService* service)
{
    ReportDialogService* previous = installed;
    installed = service;
    return previous;
}

} // namespace kelbrin
