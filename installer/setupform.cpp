#include "installer/setupform.h"

#include "controls/labelex.h"
#include "installer/setupservices.h"

#include <QResizeEvent>

namespace kelbrin {

namespace {

TLabelEx* bandLabel(const QString& name, const QString& text, QWidget* parent)
{
    auto* label = new TLabelEx(text, parent);
    label->setObjectName(name);
    label->setAutoSize(false);
    label->setAlignment(Qt::AlignHCenter);
    label->setFontColor(QColor(0, 255, 255));
    return label;
}

} // namespace

TSetupForm::TSetupForm(QWidget* parent) : TSizableMainWindow(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("SetupForm"));
    setWindowTitle(QStringLiteral("Kelbrinのインストール"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0, 0, 255));
    setPalette(pal);

    TitleLabel = bandLabel(QStringLiteral("TitleLabel"), QStringLiteral("Kelbrin\u3000セットアップ"), this);
    QFont title(QStringLiteral("IPAGothic"));
    title.setPixelSize(37);
    title.setBold(true);
    title.setItalic(true);
    TitleLabel->setFont(title);
    TitleLabel->setFont3D(true);
    TitleLabel->setFont3DStyle(f3Lowered);
    TitleLabel->setFontDepth(2);
    TitleLabel->setBackFont(Qt::black);

    QFont notice = font();
    notice.setPixelSize(13);
    notice.setBold(true);
    NoticeLabel1 =
        bandLabel(QStringLiteral("NoticeLabel1"), QStringLiteral("Kelbrin 口座振替データ作成プログラム"), this);
    NoticeLabel1->setFont(notice);
    NoticeLabel2 =
        bandLabel(QStringLiteral("NoticeLabel2"), QStringLiteral("このﾌﾟﾛｸﾞﾗﾑの無断複製・配布を禁じます"), this);
    NoticeLabel2->setFont(notice);
    BottomLabel = bandLabel(QStringLiteral("BottomLabel"), QString(), this);
    setWindowState(Qt::WindowMaximized);
}

void TSetupForm::resizeEvent(QResizeEvent* e)
{
    TSizableMainWindow::resizeEvent(e);
    const int w = width(), h = height();
    TitleLabel->setGeometry(0, 0, w, 145);
    BottomLabel->setGeometry(0, h - 59, w, 59);
    NoticeLabel2->setGeometry(0, h - 59 - 32, w, 32);
    NoticeLabel1->setGeometry(0, h - 59 - 32 - 24, w, 24);
}

} // namespace kelbrin
