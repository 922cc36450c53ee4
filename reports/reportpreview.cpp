#include "reports/reportpreview.h"

#include "controls/buttons.h"
#include "foundation/datafile.h"
#include "platform/messages.h"
#include "platform/printsystem.h"
#include "platform/screen.h"
#include "reports/reportdialogs.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <filesystem>
#include <stdexcept>

namespace kelbrin {

namespace {

TColorBitBtn* toolButton(QWidget* parent, QLayout* row, const char* name, const QString& caption,
                         const QString& hint)
{
    auto* b = new TColorBitBtn(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    b->setFocusPolicy(Qt::TabFocus);
    row->addWidget(b);
    return b;
}

// A button of the row as wide as its caption needs: the style's least width
// of a push button would push the row past a 1,024-pixel screen.
void fitToCaption(TColorBitBtn* b)
{
    const QFontMetrics fm(b->font());
    QString caption = b->text();
    caption.remove(QLatin1Char('&'));
    b->setMinimumWidth(0);
    b->setFixedWidth(fm.horizontalAdvance(caption) + fm.height() + 8);
}

} // namespace

TReportPreview::TReportPreview(Setup setup, QWidget* parent)
    : TSizableForm(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                               Qt::WindowMinMaxButtonsHint),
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
    FitPageBitBtn = toolButton(this, row, "FitPageBitBtn", QStringLiteral("全体"), QStringLiteral("ページ全体を表示します"));
    FitWidthBitBtn = toolButton(this, row, "FitWidthBitBtn", QStringLiteral("ページ幅"), QStringLiteral("ページの幅に合わせます"));
    row->addSpacing(8);
    SetupBitBtn = toolButton(this, row, "SetupBitBtn", QStringLiteral("ﾌﾟﾘﾝﾀ設定(&S)"), QStringLiteral("プリンタと用紙を設定します"));
    PrintBitBtn = toolButton(this, row, "PrintBitBtn", QStringLiteral("印刷(&P)"), QStringLiteral("印刷します"));
    PdfBitBtn = toolButton(this, row, "PdfBitBtn", QStringLiteral("PDF保存"), QStringLiteral("PDFファイルに保存します"));
    row->addStretch(1);
    CloseBitBtn = toolButton(this, row, "CloseBitBtn", QStringLiteral("閉じる(&C)"), QStringLiteral("プレビューを閉じます"));
    CloseBitBtn->setCancel(true);

    PreviewWidget = new QPrintPreviewWidget(&printer_, this);
    PreviewWidget->setObjectName(QStringLiteral("PreviewWidget"));
    PreviewWidget->setViewMode(QPrintPreviewWidget::SinglePageView);
    PreviewWidget->fitInView();
    layout->addWidget(PreviewWidget, 1);

    StatusBar = new QLabel(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setFrameShape(QFrame::Panel);
    StatusBar->setFrameShadow(QFrame::Sunken);
    StatusBar->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(StatusBar);

    connect(PreviewWidget, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* p) { paintRequested(p); });
    connect(PreviewWidget, &QPrintPreviewWidget::previewChanged, this, [this] { showPageNumber(); });
    connect(FirstBitBtn, &QPushButton::clicked, this, [this] { PreviewWidget->setCurrentPage(1); showPageNumber(); });
    connect(PriorBitBtn, &QPushButton::clicked, this, [this] {
        PreviewWidget->setCurrentPage(std::max(1, CurrentPage() - 1));
        showPageNumber();
    });
    connect(NextBitBtn, &QPushButton::clicked, this, [this] {
        PreviewWidget->setCurrentPage(std::min(PageCount(), CurrentPage() + 1));
        showPageNumber();
    });
    connect(LastBitBtn, &QPushButton::clicked, this, [this] { PreviewWidget->setCurrentPage(PageCount()); showPageNumber(); });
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
    PageLabel->setMinimumWidth(PageLabel->fontMetrics().horizontalAdvance(QStringLiteral("999 / 999 ページ")) + 8);
    fitToScreen();
    centerOnScreen();
    PreviewWidget->updatePreview();
    showPageNumber();
}

TReportPreview::~TReportPreview() = default;

int TReportPreview::CurrentPage() const { return PreviewWidget->currentPage(); }
int TReportPreview::PageCount() const { return PreviewWidget->pageCount(); }

void TReportPreview::paintRequested(QPrinter* printer)
{
    model_ = setup_.build(PrintableSizeOf(*printer));
    RenderPages(*printer, model_);
}

void TReportPreview::showPageNumber()
{
    const int count = PageCount();
    const int page = count > 0 ? CurrentPage() : 0;
    PageLabel->setText(QStringLiteral("%1 / %2 ページ").arg(page).arg(count));
    FirstBitBtn->setEnabled(page > 1);
    PriorBitBtn->setEnabled(page > 1);
    NextBitBtn->setEnabled(page < count);
    LastBitBtn->setEnabled(page < count);
}

void TReportPreview::fitToScreen()
{
    // The frame the window manager puts around the window is known once it
    // is shown; until then room is kept for a title bar and a border.
    const QSize frame = frameGeometry().size() - geometry().size();
    const QSize decoration(frame.width() > 0 ? frame.width() : 8, frame.height() > 0 ? frame.height() : 36);
    const QSize room = ScreenWorkArea().size() - decoration;
    resize(std::min(width(), room.width()), std::min(height(), room.height()));
}

void TReportPreview::SetupBitBtnClick()
{
    if (!CurrentReportDialogs().setup(this, printer_))
        return;
    printerChosen_ = true;
    PreviewWidget->updatePreview();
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
    const bool direct = setup_.printMode == PrintMode::DefaultPrinter &&
                        (printerChosen_ || !system.defaultPrinter().isEmpty());
    if (!direct) {
        if (!CurrentReportDialogs().print(this, printer_, PageCount()))
            return;
        printerChosen_ = true;
    }
    printReport();
    // The paper may have changed in the print dialog.
    PreviewWidget->updatePreview();
}

std::vector<int> TReportPreview::printSequence(int pageCount) const
{
    QPageRanges ranges; // empty: every page
    switch (printer_.printRange()) {
    case QPrinter::PageRange:
        ranges = printer_.pageRanges();
        break;
    case QPrinter::CurrentPage:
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

void TReportPreview::printReport()
{
    const PageModel model = setup_.build(PrintableSizeOf(printer_));
    const std::vector<int> sequence = printSequence(int(model.pages.size()));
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

    QProgressDialog progress(this);
    progress.setObjectName(QStringLiteral("ProgressDialog"));
    progress.setWindowTitle(setup_.progressCaption);
    progress.setCancelButtonText(QStringLiteral("中止"));
    progress.setRange(0, int(sequence.size()));
    progress.setMinimumDuration(0);
    progress.setWindowModality(Qt::WindowModal);
    progress.setAutoClose(false);
    progress.show();
    bool cancelled = false;
    bool ok = RenderPageSequence(printer_, model, sequence, [&](int page, int count) {
        progress.setLabelText(QStringLiteral("%1 / %2 ページを印刷しています").arg(page + 1).arg(count));
        progress.setValue(page);
        if (OnPrintProgress)
            OnPrintProgress(progress, page, count);
        if (progress.wasCanceled()) {
            cancelled = true;
            printer_.abort();
            return false;
        }
        return true;
    });
    // Right after the hand-over, before anything else asks the print system.
    PrintJobCheck check;
    if (ok && toQueue)
        check = system.jobHandedOver();
    ok = ok && printer_.printerState() != QPrinter::Error;
    progress.close();
    if (toFile) {
        printer_.setOutputFileName(target);
        std::error_code ec;
        if (ok)
            std::filesystem::rename(partial.toStdString(), target.toStdString(), ec);
        if (!ok || ec) {
            ok = false;
            std::filesystem::remove(partial.toStdString(), ec);
        }
    }
    // The status line tells the fate of this job, never of one before it.
    if (cancelled) {
        StatusBar->setText(QStringLiteral("印刷を中止しました"));
    } else if (!ok) {
        StatusBar->setText(QStringLiteral("印刷できませんでした"));
        Messages::error(this, QStringLiteral("印刷できませんでした。"));
    } else if (check.failed) {
        StatusBar->setText(QStringLiteral("印刷できませんでした：") + check.reason.section(QLatin1Char('\r'), 0, 0));
        Messages::error(this, QStringLiteral("印刷できませんでした。\r") + check.reason);
    } else if (toFile) {
        StatusBar->setText(QStringLiteral("PDFファイルに保存しました：") + QFileInfo(target).absoluteFilePath());
    } else if (toQueue && !check.waiting.isEmpty()) {
        StatusBar->setText(QStringLiteral("プリンタ「%1」に送りました。プリンタが停止しているため、再開されると印刷されます")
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
    try {
        const QByteArray bytes = PdfBytes(printer_.pageLayout(), setup_.build);
        if (bytes.isEmpty())
            throw std::runtime_error("no pdf");
        ReplaceFileAtomically(path.toStdString(), std::string_view(bytes.constData(), size_t(bytes.size())));
    } catch (const std::exception&) {
        Messages::error(this, QStringLiteral("PDFファイルを保存できませんでした。\r") + path);
        return;
    }
    StatusBar->setText(QStringLiteral("PDFファイルに保存しました：") + QFileInfo(path).absoluteFilePath());
}

} // namespace kelbrin
