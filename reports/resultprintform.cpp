#include "reports/resultprintform.h"

#include "controls/buttons.h"
#include "controls/labelex.h"
#include "platform/clock.h"
#include "reports/reportpreview.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>

namespace kelbrin {

TResultPrintForm::TResultPrintForm(std::shared_ptr<const ResultFile> file, const QString& fileName, QWidget* parent)
    : TSizableForm(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), file_(std::move(file)),
      fileName_(fileName)
{
    setObjectName(QStringLiteral("ResultPrintForm"));
    setWindowTitle(QStringLiteral("振替結果の印刷"));
    setDesignClientSize(427, 262);

    NewTitleLabel(this, QStringLiteral("★ 表示している振替結果を印刷します"), 8, 8, 411, 32);

    auto* frame = new QGroupBox(QStringLiteral("印刷する明細"), this);
    frame->setObjectName(QStringLiteral("RowsBox"));
    place(frame, 8, 48, 411, 66);
    auto* buttons = new QButtonGroup(this);
    FailedFirstRadioButton =
        new QRadioButton(ResultListRowsText(ResultListRows::FailedFirst) + QStringLiteral("(&A)"), frame);
    FailedFirstRadioButton->setObjectName(QStringLiteral("FailedFirstRadioButton"));
    buttons->addButton(FailedFirstRadioButton);
    place(FailedFirstRadioButton, 16, 28, 190, 24);
    FailedOnlyRadioButton =
        new QRadioButton(ResultListRowsText(ResultListRows::FailedOnly) + QStringLiteral("(&F)"), frame);
    FailedOnlyRadioButton->setObjectName(QStringLiteral("FailedOnlyRadioButton"));
    buttons->addButton(FailedOnlyRadioButton);
    place(FailedOnlyRadioButton, 216, 28, 180, 24);
    FailedFirstRadioButton->setChecked(true);

    StatusPanel = new TLabelEx(
        QStringLiteral(
            "印刷する明細を選んで \"ﾌﾟﾚﾋﾞｭｰ\" を押してください\nﾌﾟﾚﾋﾞｭｰ画面で印刷とプリンタの設定ができます"),
        this);
    StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    StatusPanel->setAutoSize(false);
    StatusPanel->setCtl3DStyle(bvLowered);
    StatusPanel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    place(StatusPanel, 8, 126, 411, 56);

    PreviewBitBtn = new TColorBitBtn(QStringLiteral("ﾌﾟﾚﾋﾞｭｰ(&P)"), this);
    PreviewBitBtn->setObjectName(QStringLiteral("PreviewBitBtn"));
    PreviewBitBtn->setDefault(true);
    place(PreviewBitBtn, 195, 210, 108, 32);
    connect(PreviewBitBtn, &QPushButton::clicked, this, [this] { PreviewBitBtnClick(); });

    StopBitBtn = new TColorBitBtn(QStringLiteral("閉じる(&C)"), this);
    StopBitBtn->setObjectName(QStringLiteral("StopBitBtn"));
    StopBitBtn->setCancel(true);
    place(StopBitBtn, 311, 210, 108, 32);
    connect(StopBitBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });

    ScaleToScreen();
    setMaxWidth(width());
    setMaxHeight(height());
    centerOnScreen();
    PreviewBitBtn->setFocus();
}

TResultPrintForm::~TResultPrintForm() = default;

ResultListRows TResultPrintForm::SelectedRows() const
{
    return FailedOnlyRadioButton->isChecked() ? ResultListRows::FailedOnly : ResultListRows::FailedFirst;
}

void TResultPrintForm::PreviewBitBtnClick()
{
    auto report = std::make_shared<BandedReport>(ResultReport(file_, SelectedRows(), fileName_, CurrentDateTime()));
    TReportPreview::Setup s;
    s.report = report;
    s.caption = ResultPreviewCaption();
    s.progressCaption = ResultProgressCaption();
    s.printMode = TReportPreview::PrintMode::DialogFirst;
    s.title = report->title;
    TReportPreview preview(std::move(s), this);
    preview.exec();
}

void RunResultReport(QWidget* parent, std::shared_ptr<const ResultFile> file, const QString& fileName)
{
    TResultPrintForm form(std::move(file), fileName, parent);
    form.exec();
}

} // namespace kelbrin
