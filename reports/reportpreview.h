#pragma once
// The preview window of a report: the pages as they will print, page
// navigation, zoom, printer set-up, printing with a progress window, and
// saving the report as a PDF file. The report is generated anew for every
// showing and every output, for the paper of the printer in use.
//
// Printing honours the pages and copies chosen in the print dialog (copies
// are made here where the printer cannot make them, as for a file). The job
// and the file the print dialog suggests are named after the report's
// title. A job the print system refuses or aborts at once is reported; so is
// a system without any printer, where the preview stays open for "PDF保存".
// The status line at the bottom says where the last output went.
#include "controls/sizableform.h"
#include "reports/engine/pagemodel.h"

#include <QPrinter>
#include <functional>
#include <memory>

class QLabel;
class QPrintPreviewWidget;
class QProgressDialog;

namespace kelbrin {

class TColorBitBtn;

class TReportPreview : public TSizableForm {
    Q_OBJECT
public:
    // DialogFirst: Print shows the print dialog first. DefaultPrinter: Print
    // goes to the default printer (or the one chosen in the set-up) and shows
    // the print dialog only when there is none.
    enum class PrintMode { DialogFirst, DefaultPrinter };
    struct Setup {
        std::function<PageModel(QSizeF printable)> build;
        QString caption;         // the window's caption
        QString progressCaption; // the progress window's caption while printing
        PrintMode printMode = PrintMode::DialogFirst;
        // The report's title: the print job's name, and the file name
        // suggested for a PDF (title + ".pdf").
        QString title;
    };
    explicit TReportPreview(Setup setup, QWidget* parent = nullptr);
    ~TReportPreview() override;

    QPrintPreviewWidget* PreviewWidget = nullptr;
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
    // The report as last generated for the preview.
    const PageModel& Model() const { return model_; }
    int CurrentPage() const;
    int PageCount() const;

    void PrintBitBtnClick();
    void SetupBitBtnClick();
    void PdfBitBtnClick();

    // Called before each page is printed, with the progress window showing.
    std::function<void(QProgressDialog& progress, int page, int count)> OnPrintProgress;

private:
    void paintRequested(QPrinter* printer);
    void showPageNumber();
    // Prints the report on printer_; the user is told when it failed.
    void printReport();
    // The pages the print dialog chose, as often as the copies ask.
    std::vector<int> printSequence(int pageCount) const;
    // The window's size: its design size scaled, held within the screen.
    void fitToScreen();

    Setup setup_;
    QPrinter printer_{QPrinter::HighResolution};
    PageModel model_;
    bool printerChosen_ = false;
};

} // namespace kelbrin
