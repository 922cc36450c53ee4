#include "app/aboutbox.h"

#include "controls/buttons.h"
#include "controls/labelex.h"

#include <QLabel>
#include <QStyle>

namespace kelbrin {

TAboutBox::TAboutBox(QWidget* parent) : TSizableForm(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("バージョン情報"));
    setDesignClientSize(300, 200);

    auto* frame = new TPanelEx(this);
    frame->setObjectName(QStringLiteral("Panel1"));
    frame->setBevelOuter(bvLowered);
    frame->setBorderScaled(true);
    place(frame, 8, 8, 284, 146);

    auto* icon = new QLabel(frame);
    icon->setObjectName(QStringLiteral("ProgramIcon"));
    icon->setPixmap(style()->standardIcon(QStyle::SP_DriveFDIcon).pixmap(32, 32));
    place(icon, 12, 12, 36, 36);

    auto* product = new TLabelEx(QStringLiteral("Kelbrin"), frame);
    product->setObjectName(QStringLiteral("ProductName"));
    QFont big = product->font();
    big.setPointSizeF(big.pointSizeF() * 2.2);
    big.setBold(true);
    product->setFont(big);
    product->setFont3D(true);
    product->setFont3DStyle(f3Lowered);
    product->setAutoSize(false);
    product->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    place(product, 60, 10, 210, 40);

    auto* version = new TLabelEx(QStringLiteral("ﾊﾞｰｼﾞｮﾝ 1.2 (32ﾋﾞｯﾄ)"), frame);
    version->setObjectName(QStringLiteral("Version"));
    version->setAutoSize(false);
    place(version, 60, 62, 210, 22);

    auto* notice = new TLabelEx(QStringLiteral("口座振替データ作成プログラム"), frame);
    notice->setObjectName(QStringLiteral("Copyright"));
    notice->setAutoSize(false);
    place(notice, 12, 110, 260, 22);

    OKButton = new TColorBitBtn(QStringLiteral("はい"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    place(OKButton, 112, 164, 76, 28);
    connect(OKButton, &QPushButton::clicked, this, [this] { done(mrOk); });

    ScaleToScreen();
    centerOnScreen();
    OKButton->setFocus();
}

} // namespace kelbrin
