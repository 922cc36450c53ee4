#pragma once
// The preview window of a report: the pages as they will print, page
// navigation, zoom, printer set-up, printing with a progress window, and
// saving the report as a PDF file. The report's lines are counted for the
// paper of the printer in use when the window opens and whenever the paper
// changes; a page is laid out only when it is shown, printed or saved, so
// the first page of a long list shows at once and memory does not grow with
// the pages looked at. Printing and saving go page by page with a progress
// window whose キャンセル stops them (a file saved or printed to is then left
// as it was).
//
// Printing honours the pages and copies chosen in the print dialog (copies
// are made here where the printer cannot make them, as for a file). The job
// and the file the print dialog suggests are named after the report's
// title. A job the print system refuses or aborts at once is reported; so is
// a system without any printer, where the preview stays open for "PDF保存".
// The status line at the bottom says where the last output went.
#include "controls/sizableform.h"
#include "reports/engine/bandedreport.h"
#include "reports/engine/reportpages.h"

#include <QPrinter>
#include <functional>
#include <memory>

class QLabel;
class QProgressDialog;
class QTimer;

namespace kelbrin {

class TColorBitBtn;
class TPageView;

class TReportPreview : public TSizableForm {
    Q_OBJECT
public:
    // DialogFirst: Print shows the print dialog first. DefaultPrinter: Print
    // goes to the default printer (or the one chosen in the set-up) and shows
    // the print dialog only when there is none.
    enum class PrintMode { DialogFirst, DefaultPrinter };
    struct Setup {
        // The report; its lines are read again for every showing and output.
        std::shared_ptr<const BandedReport> report;
        QString caption;         // the window's caption
        QString progressCaption; // the progress window's caption while printing
        PrintMode printMode = PrintMode::DialogFirst;
        // The report's title: the print job's name, and the file name
        // suggested for a PDF (title + ".pdf").
        QString title;
    };
    explicit TReportPreview(Setup setup, QWidget* parent = nullptr);
    ~TReportPreview() override;

    TPageView* PreviewWidget = nullptr;
    TColorBitBtn* FirstBitBtn = nullptr;
    TColorBitBtn* PriorBitBtn = nullptr;
    TColorBitBtn* NextBitBtn = nullptr;
    TColorBitBtn* LastBitBtn = nullptr;
    QLabel* PageLabel = nullptr;
    TColorBitBtn* ZoomInBitBtn = nullptr;
    TColorBitBtn* ZoomOutBitBtn = nullptr;
    TColorBitBtn* FitPageBitBtn = nullptr;
    TColorBitBtn* FitWidthBitBtn = nullptr;
    TColorBitBtn* SetupBitBtn = nullptr;
    TColorBitBtn* PrintBitBtn = nullptr;
    TColorBitBtn* PdfBitBtn = nullptr;
    TColorBitBtn* CloseBitBtn = nullptr;
    QLabel* StatusBar = nullptr;

    // The printer the preview shows and prints on.
    QPrinter& Printer() { return printer_; }
    // The report laid out for the paper shown.
    ReportPages& Pages() { return *pages_; }
    int CurrentPage() const;
    int PageCount() const;

    void PrintBitBtnClick();
    void SetupBitBtnClick();
    void PdfBitBtnClick();

    // Called before each page is printed or saved, with the progress window
    // showing.
    std::function<void(QProgressDialog& progress, int page, int count)> OnPrintProgress;

private:
    // Lays the report out for the printer's paper (again when it changed)
    // and shows its first page.
    void showReport();
    // The pages counted so far go to the view and the page number.
    void showCount();
    void countAll();
    void showPageNumber();
    // Paints the pages of the sequence on the device with the progress
    // window; false when it failed or the user stopped it (cancelled; stop
    // is called first).
    bool renderWithProgress(QPagedPaintDevice& device, ReportPages& pages, const std::vector<int>& sequence,
                            const QString& doing, const std::function<void()>& stop, bool& cancelled);
    // Prints the report on printer_; the user is told when it failed.
    void printReport();
    // The pages the print dialog chose, as often as the copies ask.
    std::vector<int> printSequence(int pageCount) const;
    // The window's size: its design size scaled, held within the screen.
    void fitToScreen();

    Setup setup_;
    QPrinter printer_{QPrinter::HighResolution};
    std::unique_ptr<ReportPages> pages_;
    // Counts the rest of a long list a step at a time after its first page
    // is shown; countShown_ once the whole count is.
    QTimer* countTimer_ = nullptr;
    bool countShown_ = false;
    static constexpr int kFirstCount = 4096;
    static constexpr int kCountStep = 65536;
    bool printerChosen_ = false;
};

} // namespace kelbrin
