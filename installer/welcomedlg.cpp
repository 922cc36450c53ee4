#include "installer/welcomedlg.h"

#include "controls/buttons.h"
#include "controls/labelex.h"

#include <QLabel>
#include <QStyle>

namespace kelbrin {

namespace {

TLabelEx* textLabel(const QString& name, const QString& text, QWidget* parent)
{
    auto* label = new TLabelEx(text, parent);
    label->setObjectName(name);
    label->setAutoSize(false);
    return label;
}

} // namespace

TWelcomeDlg::TWelcomeDlg(QWidget* parent)
    : TSizableForm(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("WelcomeDlg"));
    setWindowTitle(QStringLiteral("ようこそ"));
    setDesignClientSize(427, 301);

    SetupImage = new QLabel(this);
    SetupImage->setObjectName(QStringLiteral("SetupImage"));
    SetupImage->setPixmap(style()->standardIcon(QStyle::SP_DriveCDIcon).pixmap(41, 41));
    place(SetupImage, 16, 16, 41, 41);

    auto* welcome =
        textLabel(QStringLiteral("WelcomeLabel"), QStringLiteral("Kelbrinｾｯﾄｱｯﾌﾟﾌﾟﾛｸﾞﾗﾑへようこそ！"), this);
    QFont bold = welcome->font();
    bold.setBold(true);
    welcome->setFont(bold);
    place(welcome, 72, 16, 340, 22);
    place(textLabel(QStringLiteral("InfoLabel1"), QStringLiteral("このﾌﾟﾛｸﾞﾗﾑはKelbrinを"), this), 72, 48, 340, 20);
    place(textLabel(QStringLiteral("InfoLabel2"), QStringLiteral("ｺﾝﾋﾟｭｰﾀにｲﾝｽﾄｰﾙします"), this), 72, 70, 340, 20);

    place(textLabel(QStringLiteral("CautionLabel"), QStringLiteral("＜注意＞"), this), 16, 104, 200, 20);
    auto* frame = new TPanelEx(this);
    frame->setObjectName(QStringLiteral("NoticeBevel"));
    frame->setBevelOuter(bvLowered);
    frame->setBorderScaled(true);
    place(frame, 16, 128, 395, 110);
    const QString notices[] = {
        QStringLiteral("このﾌﾟﾛｸﾞﾗﾑは著作権法により保護されています。"),
        QStringLiteral("ﾌﾟﾛｸﾞﾗﾑの全部または一部を無断で複製・配布する"),
        QStringLiteral("ことを禁じます。"),
    };
    for (int i = 0; i < 3; ++i)
        place(textLabel(QStringLiteral("NoticeLabel%1").arg(i + 1), notices[i], frame), 10, 12 + i * 30, 375, 22);

    OKBtn = new TColorBitBtn(QStringLiteral("次へ"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    OKBtn->setModalResult(mrOk);
    place(OKBtn, 220, 256, 90, 30);
    CancelBtn = new TColorBitBtn(QStringLiteral("中止"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setCancel(true);
    CancelBtn->setModalResult(mrCancel);
    place(CancelBtn, 321, 256, 90, 30);

    ScaleToScreen();
    centerOnScreen();
    OKBtn->setFocus();
}

} // namespace kelbrin
