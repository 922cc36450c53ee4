#pragma once
// The system dialogs the preview window asks: the print dialog, the printer
// set-up and the file chooser for saving a PDF, and whether the system has a
// default printer. The real service shows Qt's dialogs; a test installs its
// own for its length and answers them.
#include <QString>

class QPrinter;
class QWidget;

namespace kelbrin {

class ReportDialogService {
public:
    virtual ~ReportDialogService() = default;
    // The print dialog on the printer (printer, paper, copies); false when
    // the user cancelled.
    virtual bool print(QWidget* parent, QPrinter& printer) = 0;
    // Printer set-up: the printer and its paper are chosen, nothing is
    // printed; false when the user cancelled.
    virtual bool setup(QWidget* parent, QPrinter& printer) = 0;
    // The file to save the report to as a PDF ("" when cancelled).
    virtual QString pdfFileName(QWidget* parent, const QString& suggested) = 0;
    // Whether the system names a default printer.
    virtual bool hasDefaultPrinter() = 0;
};

ReportDialogService& CurrentReportDialogs();
// Installs a service (nullptr: the real one again); returns the previous one.
ReportDialogService* InstallReportDialogs(ReportDialogService* service);

// Installs itself while it lives.
class ScopedReportDialogs {
public:
    explicit ScopedReportDialogs(ReportDialogService& service) : previous_(InstallReportDialogs(&service)) {}
    ~ScopedReportDialogs() { InstallReportDialogs(previous_); }
    ScopedReportDialogs(const ScopedReportDialogs&) = delete;
    ScopedReportDialogs& operator=(const ScopedReportDialogs&) = delete;

private:
    ReportDialogService* previous_;
};

} // namespace kelbrin
