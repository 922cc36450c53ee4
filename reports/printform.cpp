#include "reports/printform.h"

#include "controls/buttons.h"
#include "controls/labelex.h"
#include "platform/clock.h"
#include "reports/engine/transferreport.h"
#include "reports/reportpreview.h"
#include "workspace/set/transferdataset.h"

namespace kelbrin {

TPrintForm::TPrintForm(TransferDataSet& set, QWidget* parent)
    : TSizableForm(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), set_(set)
{
    setObjectName(QStringLiteral("PrintForm"));
    setWindowTitle(QStringLiteral("印刷開始の確認"));
    setDesignClientSize(403, 201);

    NewTitleLabel(this, QStringLiteral("★ 表示している口座振替データを印刷します"), 8, 8, 387, 32);

    StatusPanel = new TLabelEx(
        QStringLiteral(" \"ﾌﾟﾚﾋﾞｭｰ\" を押してください\nﾌﾟﾚﾋﾞｭｰ画面で印刷とプリンタの設定ができます"), this);
    StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    StatusPanel->setAutoSize(false);
    StatusPanel->setCtl3DStyle(bvLowered);
    StatusPanel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    place(StatusPanel, 8, 56, 387, 56);

    PreviewBitBtn = new TColorBitBtn(QStringLiteral("ﾌﾟﾚﾋﾞｭｰ(&P)"), this);
    PreviewBitBtn->setObjectName(QStringLiteral("PreviewBitBtn"));
    PreviewBitBtn->setDefault(true);
    place(PreviewBitBtn, 171, 150, 108, 32);
    connect(PreviewBitBtn, &QPushButton::clicked, this, [this] { PreviewBitBtnClick(); });

    StopBitBtn = new TColorBitBtn(QStringLiteral("閉じる(&C)"), this);
    StopBitBtn->setObjectName(QStringLiteral("StopBitBtn"));
    StopBitBtn->setCancel(true);
    place(StopBitBtn, 287, 150, 108, 32);
    connect(StopBitBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });

    ScaleToScreen();
    setMaxWidth(width());
    setMaxHeight(height());
    centerOnScreen();
}

TPrintForm::~TPrintForm() = default;

void TPrintForm::PreviewBitBtnClick()
{
    // The title band takes its values now; the lines are read each time the
    // report is generated (preview, printing, PDF).
    auto report = std::make_shared<BandedReport>(TransferReport(set_, CurrentDateTime()));
    TReportPreview::Setup s;
    s.report = report;
    s.caption = TransferPreviewCaption();
    s.progressCaption = TransferProgressCaption();
    s.printMode = TReportPreview::PrintMode::DialogFirst;
    s.title = report->title;
    TReportPreview preview(std::move(s), this);
    preview.exec();
}

void RunTransferReport(QWidget* parent, TransferDataSet& set)
{
    TPrintForm form(set, parent);
    form.exec();
}

} // namespace kelbrin
