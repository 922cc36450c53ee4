#pragma once
// The system dialogs the preview window asks: the print dialog, the printer
// set-up and the file chooser for saving a PDF. The real service shows Qt's
// dialogs; a test installs its own for its length and answers them. (Which
// printers there are is the print system's, platform/printsystem.h.)
#include <QString>

class QPrinter;
class QWidget;

namespace kelbrin {

class ReportDialogService {
public:
    virtual ~ReportDialogService() = default;
    // The print dialog on the printer of a report of pageCount pages:
    // printer, paper, the pages (all, a range, the page shown) and copies are
    // chosen into the printer; false when the user cancelled.
    virtual bool print(QWidget* parent, QPrinter& printer, int pageCount) = 0;
    // Printer set-up: the printer and its paper are chosen, nothing is
    // printed; false when the user cancelled.
    virtual bool setup(QWidget* parent, QPrinter& printer) = 0;
    // The file to save the report to as a PDF ("" when cancelled).
    virtual QString pdfFileName(QWidget* parent, const QString& suggested) = 0;
};

ReportDialogService& CurrentReportDialogs();
// Installs a service (nullptr: the real one again); returns the previous one.
ReportDialogService* InstallReportDialogs(ReportDialogService* service);

// Installs itself while it lives.
class ScopedReportDialogs {
public:
    explicit ScopedReportDialogs(ReportDialogService& service) : previous_(InstallReportDialogs(&service)) { }
    ~ScopedReportDialogs() { InstallReportDialogs(previous_); }
    ScopedReportDialogs(const ScopedReportDialogs&) = delete;
    ScopedReportDialogs& operator=(const ScopedReportDialogs&) = delete;

private:
    ReportDialogService* previous_;
};

} // namespace kelbrin
