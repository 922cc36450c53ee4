#include "reports/custprintform.h"

#include "controls/buttons.h"
#include "controls/labelex.h"
#include "foundation/sjis.h"
#include "platform/clock.h"
#include "reports/engine/customerreport.h"
#include "reports/reportpreview.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>

namespace kelbrin {

TCustomPri::TCustomPri(const TStrColGrid& customers, const GroupTable& groups, QWidget* parent)
    : TSizableForm(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), customers_(customers)
{
    setObjectName(QStringLiteral("CustomPri"));
    setWindowTitle(QStringLiteral("請求先マスタの印刷"));
    setDesignClientSize(427, 292);

    NewTitleLabel(this, QStringLiteral("★ グループを指定して請求先マスタを印刷します"), 8, 8, 411, 32);

    auto* frame = new QGroupBox(QStringLiteral("所属ｸﾞﾙｰﾌﾟ"), this);
    frame->setObjectName(QStringLiteral("GroupBox"));
    place(frame, 8, 48, 411, 96);
    auto* buttons = new QButtonGroup(this);
    const int step = 64;
    AllRadioButton = new QRadioButton(QStringLiteral("全て"), frame);
    AllRadioButton->setObjectName(QStringLiteral("AllRadioButton"));
    AllRadioButton->setProperty("tag", 0);
    buttons->addButton(AllRadioButton);
    place(AllRadioButton, 16, 28, step - 4, 22);
    for (int n = 1; n <= kGroupCount; ++n) {
        auto* rb = new QRadioButton(QStringLiteral("#%1").arg(n), frame);
        rb->setObjectName(QStringLiteral("GroupRadioButton%1").arg(n));
        // The group's column in the customer list.
        rb->setProperty("tag", 9 + n);
        rb->setToolTip(sjis::toUnicode(groups[size_t(n - 1)]));
        buttons->addButton(rb);
        const int col = (n - 1) % 5 + 1;
        place(rb, 16 + col * step, n <= 5 ? 28 : 60, step - 4, 22);
        GroupRadioButton[size_t(n - 1)] = rb;
    }
    AllRadioButton->setChecked(true);

    StatusPanel = new TLabelEx(
        QStringLiteral("グループを選択して \"ﾌﾟﾚﾋﾞｭｰ\" を押してください\nﾌﾟﾚﾋﾞｭｰ画面で印刷とプリンタの設定ができます"),
        this);
    StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    StatusPanel->setAutoSize(false);
    StatusPanel->setCtl3DStyle(bvLowered);
    StatusPanel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    place(StatusPanel, 8, 156, 411, 56);

    PreviewBitBtn = new TColorBitBtn(QStringLiteral("ﾌﾟﾚﾋﾞｭｰ(&P)"), this);
    PreviewBitBtn->setObjectName(QStringLiteral("PreviewBitBtn"));
    PreviewBitBtn->setDefault(true);
    place(PreviewBitBtn, 195, 240, 108, 32);
    connect(PreviewBitBtn, &QPushButton::clicked, this, [this] { PreviewBitBtnClick(); });

    StopBitBtn = new TColorBitBtn(QStringLiteral("閉じる(&C)"), this);
    StopBitBtn->setObjectName(QStringLiteral("StopBitBtn"));
    StopBitBtn->setCancel(true);
    place(StopBitBtn, 311, 240, 108, 32);
    connect(StopBitBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });

    ScaleToScreen();
    setMaxWidth(width());
    setMaxHeight(height());
    centerOnScreen();
}

TCustomPri::~TCustomPri() = default;

int TCustomPri::SelectedGroup() const
{
    for (int n = 1; n <= kGroupCount; ++n)
        if (GroupRadioButton[size_t(n - 1)]->isChecked())
            return n;
    return 0;
}

void TCustomPri::PreviewBitBtnClick()
{
    auto report = std::make_shared<BandedReport>(CustomerReport(customers_, SelectedGroup(), CurrentDateTime()));
    TReportPreview::Setup s;
    s.report = report;
    s.caption = CustomerPreviewCaption();
    s.progressCaption = CustomerProgressCaption();
    s.printMode = TReportPreview::PrintMode::DefaultPrinter;
    s.title = report->title;
    TReportPreview preview(std::move(s), this);
    preview.exec();
}

void RunCustomerReport(QWidget* parent, const TStrColGrid& customers, const GroupTable& groups)
{
    TCustomPri form(customers, groups, parent);
    form.exec();
}

} // namespace kelbrin
