#include "reports/reportpreview.h"

#include "controls/buttons.h"
#include "foundation/durablefile.h"
#include "foundation/datafile.h"
#include "platform/messages.h"
#include "platform/printsystem.h"
#include "platform/screen.h"
#include "reports/pageview.h"
#include "reports/reportdialogs.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPdfWriter>
#include <QPrintEngine>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <filesystem>
#include <stdexcept>

namespace kelbrin {

namespace {

TColorBitBtn* toolButton(QWidget* parent, QLayout* row, const char* name, const QString& caption, const QString& hint)
{
    auto* b = new TColorBitBtn(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    b->setFocusPolicy(Qt::TabFocus);
    row->addWidget(b);
    return b;
}

// Qt's print plug-in hands the pages painted so far to the print queue when
// the painter ends, aborted or not. A job of no copies is one the server
// refuses, so that nothing of a list stopped half-way reaches the printer.
// The job's options as they were come back when the object goes.
class JobRefusal {
public:
    explicit JobRefusal(QPrinter& printer) : engine_(printer.printEngine())
    {
        if (engine_) {
            options_ = engine_->property(kCupsOptions);
            copies_ = engine_->property(QPrintEngine::PPK_CopyCount);
        }
    }
    ~JobRefusal()
    {
        if (engine_ && refused_) {
            engine_->setProperty(kCupsOptions, options_);
            engine_->setProperty(QPrintEngine::PPK_CopyCount, copies_);
        }
    }
    JobRefusal(const JobRefusal&) = delete;
    JobRefusal& operator=(const JobRefusal&) = delete;

    void refuse()
    {
        if (!engine_)
            return;
        refused_ = true;
        // The plug-in's own copies would come before the CUPS options.
        engine_->setProperty(QPrintEngine::PPK_CopyCount, 1);
        engine_->setProperty(kCupsOptions, options_.toStringList() << QStringLiteral("copies") << QStringLiteral("0"));
    }

private:
    // The CUPS options of Qt's print plug-in.
    static constexpr auto kCupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);
    QPrintEngine* engine_;
    QVariant options_;
    QVariant copies_;
    bool refused_ = false;
};

// A button of the row as wide as its caption needs: the style's least width
// of a push button would push the row past a 1,024-pixel screen.
void fitToCaption(TColorBitBtn* b)
{
    const QFontMetrics fm(b->font());
    QString caption = b->text();
    // The ampersand only marks the mnemonic and is not drawn: "印刷(&P)" is measured as "印刷(P)".
    caption.remove(QLatin1Char('&'));
    b->setMinimumWidth(0);
    // The font's height plus 8 pixels is the room at the sides, so the margin grows with the
    // scaled font.
    b->setFixedWidth(fm.horizontalAdvance(caption) + fm.height() + 8);
}

} // namespace

TReportPreview::TReportPreview(Setup setup, QWidget* parent)
    : TSizableForm(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint),
      setup_(std::move(setup))
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(setup_.caption);
    // The printer's own paper; A4 when the system has no printer.
    if (QPrinterInfo::defaultPrinter().isNull())
        printer_.setPageLayout(DefaultPageLayout());
    // The job's name in the queue, and the file name the print dialog
    // suggests for printing to a file.
    printer_.setDocName(setup_.title);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    FirstBitBtn = toolButton(this, row, "FirstBitBtn", QStringLiteral("|◀"), QStringLiteral("最初のページ"));
    PriorBitBtn = toolButton(this, row, "PriorBitBtn", QStringLiteral("◀"), QStringLiteral("前のページ"));
    PageLabel = new QLabel(this);
    PageLabel->setObjectName(QStringLiteral("PageLabel"));
    PageLabel->setAlignment(Qt::AlignCenter);
    row->addWidget(PageLabel);
    NextBitBtn = toolButton(this, row, "NextBitBtn", QStringLiteral("▶"), QStringLiteral("次のページ"));
    LastBitBtn = toolButton(this, row, "LastBitBtn", QStringLiteral("▶|"), QStringLiteral("最後のページ"));
    row->addSpacing(8);
    ZoomInBitBtn = toolButton(this, row, "ZoomInBitBtn", QStringLiteral("拡大"), QStringLiteral("拡大します"));
    ZoomOutBitBtn = toolButton(this, row, "ZoomOutBitBtn", QStringLiteral("縮小"), QStringLiteral("縮小します"));
    FitPageBitBtn =
        toolButton(this, row, "FitPageBitBtn", QStringLiteral("全体"), QStringLiteral("ページ全体を表示します"));
    FitWidthBitBtn =
        toolButton(this, row, "FitWidthBitBtn", QStringLiteral("ページ幅"), QStringLiteral("ページの幅に合わせます"));
    row->addSpacing(8);
    SetupBitBtn = toolButton(this, row, "SetupBitBtn", QStringLiteral("ﾌﾟﾘﾝﾀ設定(&S)"),
                             QStringLiteral("プリンタと用紙を設定します"));
    PrintBitBtn = toolButton(this, row, "PrintBitBtn", QStringLiteral("印刷(&P)"), QStringLiteral("印刷します"));
    PdfBitBtn =
        toolButton(this, row, "PdfBitBtn", QStringLiteral("PDF保存"), QStringLiteral("PDFファイルに保存します"));
    row->addStretch(1);
    CloseBitBtn =
        toolButton(this, row, "CloseBitBtn", QStringLiteral("閉じる(&C)"), QStringLiteral("プレビューを閉じます"));
    CloseBitBtn->setCancel(true);

    PreviewWidget = new TPageView(this);
    PreviewWidget->setObjectName(QStringLiteral("PreviewWidget"));
    layout->addWidget(PreviewWidget, 1);

    StatusBar = new QLabel(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setFrameShape(QFrame::Panel);
    StatusBar->setFrameShadow(QFrame::Sunken);
    StatusBar->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(StatusBar);

    connect(PreviewWidget, &TPageView::currentPageChanged, this, [this] { showPageNumber(); });
    // A page past those counted so far is counted as far as it takes.
    connect(PreviewWidget, &TPageView::pageBeyondCount, this, [this](int page) {
        if (pages_ && !pages_->Counted()) {
            pages_->HasPage(page - 1);
            showCount();
        }
    });
    // The rest of a long list is counted once its first page is on the screen.
    countTimer_ = new QTimer(this);
    countTimer_->setInterval(0);
    connect(countTimer_, &QTimer::timeout, this, [this] {
        pages_->CountSome(kCountStep);
        showCount();
    });
    connect(PreviewWidget, &TPageView::pagePainted, this, [this] {
        if (pages_ && !pages_->Counted() && !countTimer_->isActive())
            countTimer_->start();
    });
    connect(FirstBitBtn, &QPushButton::clicked, this, [this] { PreviewWidget->setCurrentPage(1); });
    connect(PriorBitBtn, &QPushButton::clicked, this, [this] { PreviewWidget->setCurrentPage(CurrentPage() - 1); });
    connect(NextBitBtn, &QPushButton::clicked, this, [this] { PreviewWidget->setCurrentPage(CurrentPage() + 1); });
    connect(LastBitBtn, &QPushButton::clicked, this, [this] {
        countAll();
        PreviewWidget->setCurrentPage(PageCount());
    });
    connect(ZoomInBitBtn, &QPushButton::clicked, this, [this] { PreviewWidget->zoomIn(); });
    connect(ZoomOutBitBtn, &QPushButton::clicked, this, [this] { PreviewWidget->zoomOut(); });
    connect(FitPageBitBtn, &QPushButton::clicked, this, [this] { PreviewWidget->fitInView(); });
    connect(FitWidthBitBtn, &QPushButton::clicked, this, [this] { PreviewWidget->fitToWidth(); });
    connect(SetupBitBtn, &QPushButton::clicked, this, [this] { SetupBitBtnClick(); });
    connect(PrintBitBtn, &QPushButton::clicked, this, [this] { PrintBitBtnClick(); });
    connect(PdfBitBtn, &QPushButton::clicked, this, [this] { PdfBitBtnClick(); });
    connect(CloseBitBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });

    setDesignClientSize(900, 700);
    ScaleToScreen();
    // After the scaling, which gave the buttons their font.
    for (TColorBitBtn* b : {FirstBitBtn, PriorBitBtn, NextBitBtn, LastBitBtn, ZoomInBitBtn, ZoomOutBitBtn,
                            FitPageBitBtn, FitWidthBitBtn, SetupBitBtn, PrintBitBtn, PdfBitBtn, CloseBitBtn})
        fitToCaption(b);
    PageLabel->setMinimumWidth(PageLabel->fontMetrics().horizontalAdvance(QStringLiteral("99999 / 99999 ページ")) + 8);
    fitToScreen();
    centerOnScreen();
    showReport();
    PreviewWidget->setFocus();
}

TReportPreview::~TReportPreview() = default;

// Pages count from 1 here, as in the widget, while the progress callback of printReport counts
// from 0.
int TReportPreview::CurrentPage() const { return PreviewWidget->currentPage(); }
int TReportPreview::PageCount() const { return PreviewWidget->pageCount(); }

void TReportPreview::showReport()
{
    const QSizeF printable = PrintableSizeOf(printer_);
    if (pages_ && pages_->PrintableSize() == printable)
        return;
    countTimer_->stop();
    // The pages of the former paper go before the new ones are counted; the
    // page number shown stays where the new paper has it.
    const int shown = PreviewWidget->currentPage();
    PreviewWidget->setPages(0, {}, printer_.pageLayout());
    pages_.reset();
    pages_ = std::make_unique<ReportPages>(setup_.report, printable);
    countShown_ = false;
    // A short list is counted before its first page shows, a long one as
    // far as that page needs.
    pages_->CountSome(kFirstCount);
    PreviewWidget->setPages(
        pages_->PageCount(), [this](int index) { return pages_->Page(index); }, printer_.pageLayout());
    showCount();
    if (shown > 1)
        PreviewWidget->setCurrentPage(shown);
}

void TReportPreview::showCount()
{
    PreviewWidget->setPageCount(pages_->PageCount());
    if (pages_->Counted() && !countShown_) {
        countShown_ = true;
        countTimer_->stop();
        // The number of lines appears where the report shows it.
        if (ShowsLineCount(*setup_.report))
            PreviewWidget->refreshPage();
    }
    showPageNumber();
}

void TReportPreview::countAll()
{
    pages_->CountAll();
    showCount();
}

void TReportPreview::showPageNumber()
{
    const int count = PageCount();
    const int page = count > 0 ? CurrentPage() : 0;
    // While a long list is counted, the pages known so far.
    const bool more = pages_ && !pages_->Counted();
    PageLabel->setText(
        QStringLiteral("%1 / %2%3 ページ").arg(page).arg(count).arg(more ? QStringLiteral("+") : QString()));
    FirstBitBtn->setEnabled(page > 1);
    PriorBitBtn->setEnabled(page > 1);
    NextBitBtn->setEnabled(page < count || more);
    LastBitBtn->setEnabled(page < count || more);
}

void TReportPreview::fitToScreen()
{
    // The frame the window manager puts around the window is known once it
    // is shown; until then room is kept for a title bar and a border.
    const QSize frame = frameGeometry().size() - geometry().size();
    const QSize decoration(frame.width() > 0 ? frame.width() : 8, frame.height() > 0 ? frame.height() : 36);
    const QSize room = ScreenWorkArea().size() - decoration;
    // The window is only ever made smaller. With a work area of 1024 x 768 and no frame known yet,
    // the room is 1016 x 732: a window of 900 x 700 stays as it is, one of 1200 x 900 is cut to
    // 1016 x 732.
    resize(std::min(width(), room.width()), std::min(height(), room.height()));
}

void TReportPreview::SetupBitBtnClick()
{
    if (!CurrentReportDialogs().setup(this, printer_))
        return;
    printerChosen_ = true;
    showReport();
}

void TReportPreview::PrintBitBtnClick()
{
    PrintSystem& system = CurrentPrintSystem();
    // Without a printer the print dialog offers nothing but a file, and it
    // would name it after the report in the home folder unasked.
    if (system.printers().isEmpty()) {
        Messages::warning(this, QStringLiteral("プリンタが設定されていません。PDF保存で保存できます。"));
        return;
    }
    // The print dialog offers the pages of the whole list.
    countAll();
    const bool direct =
        setup_.printMode == PrintMode::DefaultPrinter && (printerChosen_ || !system.defaultPrinter().isEmpty());
    if (!direct) {
        if (!CurrentReportDialogs().print(this, printer_, PageCount()))
            return;
        printerChosen_ = true;
    }
    // The paper may have changed in the print dialog: the pages printed are
    // the pages shown.
    showReport();
    printReport();
}

// Reads the range and copies that the print dialog left in printer_, so it has to run after the
// dialog. Selection is treated like AllPages.
std::vector<int> TReportPreview::printSequence(int pageCount) const
{
    QPageRanges ranges; // empty: every page
    switch (printer_.printRange()) {
    case QPrinter::PageRange:
        ranges = printer_.pageRanges();
        break;
    case QPrinter::CurrentPage:
        // The page on show in the preview is meant, so the preview must not be regenerated between
        // the dialog and this call.
        ranges.addPage(CurrentPage());
        break;
    case QPrinter::AllPages:
    case QPrinter::Selection:
        break;
    }
    // A print queue makes the copies itself; a file gets them here.
    const int copies = printer_.supportsMultipleCopies() ? 1 : printer_.copyCount();
    return PrintSequence(pageCount, ranges, copies, printer_.collateCopies());
}

bool TReportPreview::renderWithProgress(QPagedPaintDevice& device, ReportPages& pages, const std::vector<int>& sequence,
                                        const QString& doing, const std::function<void()>& stop, bool& cancelled)
{
    QProgressDialog progress(this);
    progress.setObjectName(QStringLiteral("ProgressDialog"));
    progress.setWindowTitle(setup_.progressCaption);
    progress.setCancelButtonText(QStringLiteral("キャンセル"));
    progress.setRange(0, int(sequence.size()));
    progress.setMinimumDuration(0);
    progress.setWindowModality(Qt::WindowModal);
    progress.setAutoClose(false);
    progress.show();
    cancelled = false;
    const bool ok = RenderPageSequence(device, pages, sequence, [&](int page, int count) {
        progress.setLabelText(QStringLiteral("%1 / %2 ページを%3").arg(page + 1).arg(count).arg(doing));
        progress.setValue(page);
        if (OnPrintProgress)
            OnPrintProgress(progress, page, count);
        if (progress.wasCanceled()) {
            cancelled = true;
            if (stop)
                stop();
            return false;
        }
        return true;
    });
    progress.close();
    return ok;
}

void TReportPreview::printReport()
{
    countAll();
    const std::vector<int> sequence = printSequence(pages_->PageCount());
    if (sequence.empty()) {
        Messages::warning(this, QStringLiteral("指定したページはありません。"));
        return;
    }
    // Printed to a file, the list goes to a file beside it first and takes
    // the file's name only when every page is in: a print stopped or failed
    // half-way leaves no shortened list, and a file of that name stays as it
    // was.
    const QString target = printer_.outputFileName();
    const bool toFile = printer_.outputFormat() == QPrinter::PdfFormat && !target.isEmpty();
    const QString partial = target + QStringLiteral(".~printing");
    if (toFile)
        printer_.setOutputFileName(partial);
    const bool toQueue = printer_.outputFormat() == QPrinter::NativeFormat;
    PrintSystem& system = CurrentPrintSystem();
    if (toQueue)
        system.jobStarting(printer_.printerName(), printer_.docName());

    bool cancelled = false;
    JobRefusal refusal(printer_);
    bool ok = renderWithProgress(
        printer_, *pages_, sequence, QStringLiteral("印刷しています"),
        [&] {
            printer_.abort();
            if (toQueue)
                refusal.refuse();
        },
        cancelled);
    // Right after the hand-over, before anything else asks the print system.
    PrintJobCheck check;
    if (ok && toQueue)
        check = system.jobHandedOver();
    ok = ok && printer_.printerState() != QPrinter::Error;
    if (toFile) {
        printer_.setOutputFileName(target);
        // On the disk before it takes the name, as every file the program
        // writes.
        if (ok)
            ok = PutInPlaceDurably(partial.toStdString(), target.toStdString()) == 0;
        if (!ok) {
            std::error_code ec;
            std::filesystem::remove(partial.toStdString(), ec);
        }
    }
    // The status line tells the fate of this job, never of one before it.
    if (cancelled) {
        StatusBar->setText(QStringLiteral("印刷をキャンセルしました"));
    } else if (!ok) {
        StatusBar->setText(QStringLiteral("印刷できませんでした"));
        Messages::error(this, QStringLiteral("印刷できませんでした。"));
    } else if (check.failed) {
        StatusBar->setText(QStringLiteral("印刷できませんでした：") + check.reason.section(QLatin1Char('\r'), 0, 0));
        Messages::error(this, QStringLiteral("印刷できませんでした。\r") + check.reason);
    } else if (toFile) {
        StatusBar->setText(QStringLiteral("PDFファイルに保存しました：") + QFileInfo(target).absoluteFilePath());
    } else if (toQueue && !check.waiting.isEmpty()) {
        StatusBar->setText(
            QStringLiteral("プリンタ「%1」に送りました。プリンタが停止しているため、再開されると印刷されます")
                .arg(printer_.printerName()));
        Messages::warning(this, check.waiting);
    } else if (toQueue) {
        StatusBar->setText(QStringLiteral("プリンタ「%1」に送りました").arg(printer_.printerName()));
    }
}

void TReportPreview::PdfBitBtnClick()
{
    const QString path = CurrentReportDialogs().pdfFileName(this, setup_.title + QStringLiteral(".pdf"));
    if (path.isEmpty())
        return;
    countAll();
    // The file is written as the pages are painted, into a file beside it
    // that takes its name only when every page is in.
    bool cancelled = false;
    try {
        ReplaceFileStreamed(path.toStdString(), [&](int fd) {
            QFile file;
            if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
                throw std::runtime_error("pdf not opened");
            bool painted = false;
            {
                QPdfWriter writer(&file);
                // The paper of the pages shown.
                writer.setPageLayout(printer_.pageLayout());
                writer.setResolution(600);
                writer.setCreator(QStringLiteral("Kelbrin"));
                writer.setTitle(pages_->Title());
                const std::vector<int> every = PrintSequence(pages_->PageCount(), {}, 1, true);
                painted = renderWithProgress(writer, *pages_, every, QStringLiteral("保存しています"), {}, cancelled);
            }
            if (cancelled)
                return false;
            if (!painted || !file.flush() || file.error() != QFileDevice::NoError)
                throw std::runtime_error("pdf not written");
            return true;
        });
    } catch (const std::exception&) {
        Messages::error(this, QStringLiteral("PDFファイルを保存できませんでした。\r") + path);
        return;
    }
    if (cancelled)
        StatusBar->setText(QStringLiteral("PDF保存をキャンセルしました"));
    else
        StatusBar->setText(QStringLiteral("PDFファイルに保存しました：") + QFileInfo(path).absoluteFilePath());
}

} // namespace kelbrin
