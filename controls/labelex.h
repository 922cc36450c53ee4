#pragma once
// TLabelEx (a label with 3-D frame and 3-D text), TMargin (its inner
// margins) and TPanelEx (a panel whose border scales with its window).
#include "controls/controlbase.h"

#include <QColor>
#include <QFrame>
#include <QWidget>

class QPainter;

namespace kelbrin {

class TLabelEx;

// Inner margins of a TLabelEx; changing one repaints the label.
class TMargin {
public:
    explicit TMargin(TLabelEx* owner) : owner_(owner) { }
    TMargin(const TMargin&) = delete;
    TMargin& operator=(const TMargin&) = delete;

    short left() const { return left_; }
    short top() const { return top_; }
    short right() const { return right_; }
    short bottom() const { return bottom_; }
    void setLeft(short v) { set(left_, v); }
    void setTop(short v) { set(top_, v); }
    void setRight(short v) { set(right_, v); }
    void setBottom(short v) { set(bottom_, v); }
    void setAll(short left, short top, short right, short bottom);

private:
    void set(short& field, short v);
    void changed();

    TLabelEx* owner_;
    short left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
};

// Draws a 3-D frame of `width` pixels inside r and shrinks r by it: lowered
// has the shadow colour on top and left, raised the highlight.
void DrawBevel(QPainter& p, QRect& r, TPanelBevel bevel, int width, const QColor& highlight, const QColor& shadow);

class TLabelEx : public QWidget, public ScalableControl {
    Q_OBJECT
public:
    explicit TLabelEx(QWidget* parent = nullptr);
    explicit TLabelEx(const QString& caption, QWidget* parent = nullptr);
    ~TLabelEx() override;

    QString text() const { return caption_; }
    void setText(const QString& caption);

    // Horizontal placement of the caption (Qt::AlignLeft by default).
    Qt::Alignment alignment() const { return alignment_; }
    void setAlignment(Qt::Alignment a);
    // Vertical placement of the caption.
    TTextLayout textLayout() const { return layout_; }
    void setTextLayout(TTextLayout l);
    // Placement of the lines of a centred multi-line caption within their block.
    Qt::Alignment multiAlignment() const { return multiAlignment_; }
    void setMultiAlignment(Qt::Alignment a);
    bool wordWrap() const { return wordWrap_; }
    void setWordWrap(bool on);
    // The label takes the size of its caption (keeping its right edge when
    // right-aligned). On by default; framed display fields turn it off.
    bool autoSize() const { return autoSize_; }
    void setAutoSize(bool on);
    void adjustBounds();

    // Background colour; invalid (the default) leaves the parent's background.
    QColor color() const { return color_; }
    void setColor(const QColor& c);
    // Caption colour; invalid (the default) uses the palette's text colour.
    QColor fontColor() const { return fontColor_; }
    void setFontColor(const QColor& c);

    TBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(TBorderStyle s);
    bool ctl3D() const { return ctl3DStyle_ != bvNone; }
    void setCtl3D(bool on) { setCtl3DStyle(on ? bvRaised : bvNone); }
    TPanelBevel ctl3DStyle() const { return ctl3DStyle_; }
    void setCtl3DStyle(TPanelBevel s);
    int ctl3DWidth() const { return ctl3DWidth_; }
    void setCtl3DWidth(int w);
    bool font3D() const { return font3D_; }
    void setFont3D(bool on);
    TFont3DStyle font3DStyle() const { return font3DStyle_; }
    void setFont3DStyle(TFont3DStyle s);
    int fontDepth() const { return fontDepth_; }
    void setFontDepth(int depth);
    QColor backFont() const { return backFont_; }
    void setBackFont(const QColor& c);
    int outLineWidth() const { return outLineWidth_; }
    void setOutLineWidth(int w);
    QColor outLineColor() const { return outLineColor_; }
    void setOutLineColor(const QColor& c);

    TMargin& margin() { return margin_; }
    const TMargin& margin() const { return margin_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Placed or scaled with its window: an auto-sized label takes the size
    // of its caption.
    void ScaleBy(int m, int d) override;
    void Placed() override { adjustBounds(); }

protected:
    void paintEvent(QPaintEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    friend class TMargin;
    void changed(bool affectsSize);
    int frameWidth() const;
    QRect captionRect() const;
    int textFlags() const;
    void drawCaption(QPainter& p, const QRect& r, const QColor& color) const;

    QString caption_;
    Qt::Alignment alignment_ = Qt::AlignLeft;
    TTextLayout layout_ = tlCenter;
    Qt::Alignment multiAlignment_ = Qt::AlignHCenter;
    bool wordWrap_ = false;
    bool autoSize_ = true;
    QColor color_;
    QColor fontColor_;
    TBorderStyle borderStyle_ = bsNone;
    TPanelBevel ctl3DStyle_ = bvNone;
    int ctl3DWidth_ = 1;
    bool font3D_ = false;
    TFont3DStyle font3DStyle_ = f3Lowered;
    int fontDepth_ = 1;
    QColor backFont_ = Qt::white;
    int outLineWidth_ = 0;
    QColor outLineColor_ = Qt::black;
    TMargin margin_;
};

// A panel: outer bevel, border, inner bevel, and a caption in the middle.
// With borderScaled the border width scales with the window.
class TPanelEx : public QFrame, public ScalableControl {
    Q_OBJECT
public:
    explicit TPanelEx(QWidget* parent = nullptr);

    QString text() const { return caption_; }
    void setText(const QString& caption);
    Qt::Alignment alignment() const { return alignment_; }
    void setAlignment(Qt::Alignment a);

    TPanelBevel bevelOuter() const { return bevelOuter_; }
    void setBevelOuter(TPanelBevel b);
    TPanelBevel bevelInner() const { return bevelInner_; }
    void setBevelInner(TPanelBevel b);
    int bevelWidth() const { return bevelWidth_; }
    void setBevelWidth(int w);
    int borderWidth() const { return borderWidth_; }
    void setBorderWidth(int w);
    bool borderScaled() const { return borderScaled_; }
    void setBorderScaled(bool on) { borderScaled_ = on; }

    // Background colour; invalid (the default) uses the palette's window colour.
    QColor color() const { return color_; }
    void setColor(const QColor& c);

    // The area inside the bevels and the border.
    QRect clientRect() const;

    void ScaleBy(int m, int d) override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void changed();
    int edgeWidth() const;

    QString caption_;
    Qt::Alignment alignment_ = Qt::AlignHCenter;
    TPanelBevel bevelOuter_ = bvRaised;
    TPanelBevel bevelInner_ = bvNone;
    int bevelWidth_ = 1;
    int borderWidth_ = 0;
    bool borderScaled_ = false;
    QColor color_;
};

// The title band at the top of a window: a sunken label named "TitleLabel"
// with the text at the left, placed at design coordinates.
TLabelEx* NewTitleLabel(QWidget* parent, const QString& text, int x, int y, int width, int height);

// The status line at the bottom of a window: a sunken panel named
// "StatusPanel" with the text at the left, placed at design coordinates.
TPanelEx* NewStatusPanel(QWidget* parent, const QString& text, int x, int y, int width, int height);

} // namespace kelbrin
