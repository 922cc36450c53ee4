#include "reports/reportpreview.h"

#include "controls/buttons.h"
#include "foundation/datafile.h"
#include "platform/messages.h"
#include "reports/reportdialogs.h"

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
    printer_.setDocName(setup_.caption);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    FirstBitBtn = toolButton(this, row, "FirstBitBtn", QStringLiteral("|◀"), QStringLiteral("最初のページ"));
    PriorBitBtn = toolButton(this, row, "PriorBitBtn", QStringLiteral("◀"), QStringLiteral("前のページ"));
    PageLabel = new QLabel(this);
    PageLabel->setObjectName(QStringLiteral("PageLabel"));
    PageLabel->setAlignment(Qt::AlignCenter);
    PageLabel->setMinimumWidth(110);
    row->addWidget(PageLabel);
    NextBitBtn = toolButton(this, row, "NextBitBtn", QStringLiteral("▶"), QStringLiteral("次のページ"));
    LastBitBtn = toolButton(this, row, "LastBitBtn", QStringLiteral("▶|"), QStringLiteral("最後のページ"));
    row->addSpacing(12);
    ZoomInBitBtn = toolButton(this, row, "ZoomInBitBtn", QStringLiteral("拡大"), QStringLiteral("拡大します"));
    ZoomOutBitBtn = toolButton(this, row, "ZoomOutBitBtn", QStringLiteral("縮小"), QStringLiteral("縮小します"));
    FitPageBitBtn = toolButton(this, row, "FitPageBitBtn", QStringLiteral("全体"), QStringLiteral("ページ全体を表示します"));
    FitWidthBitBtn = toolButton(this, row, "FitWidthBitBtn", QStringLiteral("ページ幅"), QStringLiteral("ページの幅に合わせます"));
    row->addSpacing(12);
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

void TReportPreview::SetupBitBtnClick()
{
    if (!CurrentReportDialogs().setup(this, printer_))
        return;
    printerChosen_ = true;
    PreviewWidget->updatePreview();
}

void TReportPreview::PrintBitBtnClick()
{
    ReportDialogService& dialogs = CurrentReportDialogs();
    const bool direct = setup_.printMode == PrintMode::DefaultPrinter &&
                        (printerChosen_ || dialogs.hasDefaultPrinter());
    if (!direct) {
        if (!dialogs.print(this, printer_))
            return;
        printerChosen_ = true;
    }
    printReport();
    // The paper may have changed in the print dialog.
    PreviewWidget->updatePreview();
}

void TReportPreview::printReport()
{
    const PageModel model = setup_.build(PrintableSizeOf(printer_));
    // Printed to a file, the list goes to a file beside it first and takes
    // the file's name only when every page is in: a print stopped or failed
    // half-way leaves no shortened list, and a file of that name stays as it
    // was.
    const QString target = printer_.outputFileName();
    const bool toFile = printer_.outputFormat() == QPrinter::PdfFormat && !target.isEmpty();
    const QString partial = target + QStringLiteral(".~printing");
    if (toFile)
        printer_.setOutputFileName(partial);

    QProgressDialog progress(this);
    progress.setObjectName(QStringLiteral("ProgressDialog"));
    progress.setWindowTitle(setup_.progressCaption);
    progress.setCancelButtonText(QStringLiteral("中止"));
    progress.setRange(0, int(model.pages.size()));
    progress.setMinimumDuration(0);
    progress.setWindowModality(Qt::WindowModal);
    progress.setAutoClose(false);
    progress.show();
    bool cancelled = false;
    bool ok = RenderPages(printer_, model, [&](int page, int count) {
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
    if (!ok && !cancelled)
        Messages::error(this, QStringLiteral("印刷できませんでした。"));
}

void TReportPreview::PdfBitBtnClick()
{
    const QString path = CurrentReportDialogs().pdfFileName(this, setup_.pdfName);
    if (path.isEmpty())
        return;
    try {
        const QByteArray bytes = PdfBytes(printer_.pageLayout(), setup_.build);
        if (bytes.isEmpty())
            throw std::runtime_error("no pdf");
        ReplaceFileAtomically(path.toStdString(), std::string_view(bytes.constData(), size_t(bytes.size())));
    } catch (const std::exception&) {
        Messages::error(this, QStringLiteral("PDFファイルを保存できませんでした。\r") + path);
    }
}

} // namespace kelbrin
