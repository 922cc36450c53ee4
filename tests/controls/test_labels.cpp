#include "controls/labelex.h"
#include "controls/sizableform.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

using namespace kelbrin;

namespace {

QImage render(QWidget* w)
{
    QImage img(w->size(), QImage::Format_ARGB32);
    img.fill(Qt::magenta);
    w->render(&img);
    return img;
}

// The leftmost column holding a pixel of the given colour, or -1.
int leftmostColumnOf(const QImage& img, QRgb rgb, QRect area)
{
    for (int x = area.left(); x <= area.right(); ++x)
        for (int y = area.top(); y <= area.bottom(); ++y)
            if ((img.pixel(x, y) & 0xFFFFFF) == (rgb & 0xFFFFFF))
                return x;
    return -1;
}

bool contains(const QImage& img, QRgb rgb) { return leftmostColumnOf(img, rgb, img.rect()) >= 0; }

TLabelEx* framedLabel(QWidget* parent)
{
    auto* l = new TLabelEx(QStringLiteral("ご請求金額"), parent);
    l->setAutoSize(false);
    l->setGeometry(0, 0, 160, 30);
    l->setColor(QColor(128, 128, 128));
    l->setFontColor(Qt::black);
    return l;
}

} // namespace

TEST(LabelEx, Ctl3DAndItsStyleFollowEachOther)
{
    TLabelEx l;
    EXPECT_FALSE(l.ctl3D());
    EXPECT_EQ(l.ctl3DStyle(), bvNone);
    l.setCtl3D(true);
    EXPECT_EQ(l.ctl3DStyle(), bvRaised);
    l.setCtl3DStyle(bvLowered);
    EXPECT_TRUE(l.ctl3D());
    l.setCtl3DStyle(bvNone);
    EXPECT_FALSE(l.ctl3D());
    // Defaults of the other properties.
    EXPECT_EQ(l.ctl3DWidth(), 1);
    EXPECT_EQ(l.fontDepth(), 1);
    EXPECT_EQ(l.backFont(), QColor(Qt::white));
    EXPECT_EQ(l.textLayout(), tlCenter);
    EXPECT_EQ(l.font3DStyle(), f3Lowered);
    EXPECT_EQ(l.borderStyle(), bsNone);
    EXPECT_EQ(l.margin().left(), 0);
}

TEST(LabelEx, FramesUseShadowOnTopLeftWhenLowered)
{
    QWidget parent;
    TLabelEx* l = framedLabel(&parent);
    const QRgb shadow = l->palette().color(QPalette::Dark).rgb();
    const QRgb light = l->palette().color(QPalette::Light).rgb();
    l->setBorderStyle(bsSingle);
    QImage img = render(l);
    EXPECT_EQ(img.pixel(5, 0), shadow);
    EXPECT_EQ(img.pixel(0, 5), shadow);
    EXPECT_EQ(img.pixel(5, 29), light);
    EXPECT_EQ(img.pixel(159, 5), light);

    l->setBorderStyle(bsNone);
    l->setCtl3DStyle(bvRaised);
    l->setCtl3DWidth(2);
    img = render(l);
    EXPECT_EQ(img.pixel(5, 0), light);
    EXPECT_EQ(img.pixel(5, 1), light);
    EXPECT_EQ(img.pixel(5, 29), shadow);
    EXPECT_EQ(img.pixel(5, 28), shadow);
}

TEST(LabelEx, ChangingAMarginMovesTheCaption)
{
    QWidget parent;
    TLabelEx* l = framedLabel(&parent);
    const QRect area(0, 0, 160, 30);
    const int before = leftmostColumnOf(render(l), qRgb(0, 0, 0), area);
    ASSERT_GE(before, 0);
    l->margin().setLeft(7);
    const int after = leftmostColumnOf(render(l), qRgb(0, 0, 0), area);
    EXPECT_EQ(after, before + 7);
}

TEST(LabelEx, DisabledCaptionIsEngravedAnd3DTextHasItsBackCopy)
{
    QWidget parent;
    TLabelEx* l = framedLabel(&parent);
    EXPECT_FALSE(contains(render(l), qRgb(255, 255, 255)));
    l->setFont3D(true);
    EXPECT_TRUE(contains(render(l), qRgb(255, 255, 255))); // white copy (BackFont)
    l->setFont3D(false);
    l->setEnabled(false);
    const QImage img = render(l);
    EXPECT_TRUE(contains(img, qRgb(255, 255, 255)));
    EXPECT_FALSE(contains(img, qRgb(0, 0, 0))); // no black caption when disabled
}

TEST(LabelEx, AutoSizeFollowsTheCaptionKeepingTheRightEdgeWhenRightAligned)
{
    QWidget parent;
    auto* l = new TLabelEx(&parent);
    l->setAlignment(Qt::AlignRight);
    place(l, 100, 10, 300, 40);
    const int right = l->geometry().right();
    l->setText(QStringLiteral("ご請求金額"));
    EXPECT_EQ(l->size(), l->sizeHint());
    EXPECT_EQ(l->geometry().right(), right);
    l->setText(QStringLiteral("円"));
    EXPECT_EQ(l->geometry().right(), right);
    EXPECT_LT(l->width(), 40);

    auto* fixed = new TLabelEx(&parent);
    fixed->setAutoSize(false);
    place(fixed, 0, 60, 200, 24);
    fixed->setText(QStringLiteral("預金者名"));
    EXPECT_EQ(fixed->geometry(), QRect(0, 60, 200, 24));
}

// Placed at a rectangle of the design, an auto-sized label takes the size of
// its caption there and then (a right-aligned one keeping the right edge); a
// label of a fixed size keeps the rectangle.
TEST(LabelEx, PlacedAutoSizedLabelTakesTheSizeOfItsCaption)
{
    QWidget parent;
    auto* left = new TLabelEx(QStringLiteral("ご請求金額"), &parent);
    place(left, 10, 10, 300, 40);
    EXPECT_EQ(left->geometry(), QRect(QPoint(10, 10), left->sizeHint()));

    auto* right = new TLabelEx(QStringLiteral("円"), &parent);
    right->setAlignment(Qt::AlignRight);
    place(right, 10, 60, 300, 40);
    EXPECT_EQ(right->size(), right->sizeHint());
    EXPECT_EQ(right->geometry().right(), 309);

    auto* fixed = new TLabelEx(QStringLiteral("預金者名"), &parent);
    fixed->setAutoSize(false);
    place(fixed, 10, 110, 300, 40);
    EXPECT_EQ(fixed->geometry(), QRect(10, 110, 300, 40));
}

TEST(PanelEx, BorderScalesOnlyWhenAsked)
{
    TPanelEx scaled, plain;
    scaled.setBorderWidth(4);
    scaled.setBorderScaled(true);
    plain.setBorderWidth(4);
    scaled.ScaleBy(1280, 1024);
    plain.ScaleBy(1280, 1024);
    EXPECT_EQ(scaled.borderWidth(), 5);
    EXPECT_EQ(plain.borderWidth(), 4);
    // Bevels and border are left out of the area for the panel's children.
    scaled.resize(100, 50);
    scaled.setBevelInner(bvLowered);
    EXPECT_EQ(scaled.contentsMargins(), QMargins(7, 7, 7, 7));
    EXPECT_EQ(scaled.clientRect(), QRect(7, 7, 86, 36));
}

TEST(PanelEx, RaisedByDefaultWithItsCaption)
{
    TPanelEx p;
    p.resize(120, 30);
    p.setText(QStringLiteral("変更"));
    EXPECT_EQ(p.bevelOuter(), bvRaised);
    const QImage img = render(&p);
    EXPECT_EQ(img.pixel(5, 0), p.palette().color(QPalette::Light).rgb());
    EXPECT_EQ(img.pixel(5, 29), p.palette().color(QPalette::Dark).rgb());
}
