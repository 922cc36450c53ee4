/*
 * Paints a text label and a bevelled panel, both of which peel nested frames off a shrinking
 * rectangle until only the caption area is left. Label setters store a value and go through
 * TLabelEx::changed, which refits the widget when the size is affected and then schedules a
 * repaint. The size computed by sizeHint and the area left by paintEvent must agree, so a new
 * frame or text effect has to be added to both. The panel instead publishes its edge as contents
 * margins. Two factory functions at the end build preset title and status widgets.
 */
#include "controls/labelex.h"

#include "controls/sizableform.h" // place

#include <QEvent>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

namespace kelbrin {

namespace {

QString displayCaption(const QString& caption)
{
    QString s = caption;
    // The pair is replaced first: were the lone carriage return handled before it, "a\r\nb" would
    // become "a\n\nb" and show an empty line.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

// Keeps the horizontal bits only and falls back to left, so the stored alignment is never zero.
// Qt::AlignLeft | Qt::AlignVCenter becomes Qt::AlignLeft, and Qt::AlignVCenter alone becomes
// Qt::AlignLeft too.
Qt::Alignment horizontal(Qt::Alignment a)
{
    const Qt::Alignment h = a & Qt::AlignHorizontal_Mask;
    return h ? h : Qt::AlignLeft;
}

QColor highlightOf(const QWidget* w) { return w->palette().color(QPalette::Light); }
QColor shadowOf(const QWidget* w) { return w->palette().color(QPalette::Dark); }

} // namespace

void DrawBevel(QPainter& p, QRect& r, TPanelBevel bevel, int width, const QColor& highlight, const QColor& shadow)
{
    if (bevel == bvNone || width <= 0)
        return;
    const QColor topLeft = bevel == bvLowered ? shadow : highlight;
    const QColor bottomRight = bevel == bvLowered ? highlight : shadow;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    // One ring per pass, each a pixel further in: a 10 by 10 rectangle with width 2 leaves 6 by 6
    // for the caller. The loop ends early once the rectangle is used up.
    for (int i = 0; i < width && r.width() > 0 && r.height() > 0; ++i) {
        p.setPen(topLeft);
        p.drawLine(r.left(), r.top(), r.right(), r.top());
        p.drawLine(r.left(), r.top(), r.left(), r.bottom());
        // Drawn after the top and left lines, so the top-right and bottom-left corner pixels take
        // this colour.
        p.setPen(bottomRight);
        p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        p.drawLine(r.right(), r.top(), r.right(), r.bottom());
        r.adjust(1, 1, -1, -1);
    }
    p.restore();
}

// --- TMargin -------------------------------------------------------------------

void TMargin::setAll(short left, short top, short right, short bottom)
{
    left_ = left;
    top_ = top;
    right_ = right;
    bottom_ = bottom;
    // All four fields are assigned before the single notification, so the label is measured once
    // and not with half-updated margins.
    changed();
}

void TMargin::set(short& field, short v)
{
    if (field == v)
        return;
    field = v;
    changed();
}

// Margins are part of the label's size hint, hence true: an auto-sized label is refitted as well
// as repainted.
void TMargin::changed()
{
    if (owner_)
        owner_->changed(true);
}

// --- TLabelEx ------------------------------------------------------------------

TLabelEx::TLabelEx(QWidget* parent) : QWidget(parent), margin_(this) { }

// Delegates first so that every member, the margins included, is initialised before setText
// measures the caption.
TLabelEx::TLabelEx(const QString& caption, QWidget* parent) : TLabelEx(parent) { setText(caption); }

TLabelEx::~TLabelEx() = default;

void TLabelEx::setText(const QString& caption)
{
    if (caption_ == caption)
        return;
    caption_ = caption;
    changed(true);
}

void TLabelEx::setAlignment(Qt::Alignment a)
{
    // Vertical bits passed in are dropped; vertical placement comes from layout_ alone.
    alignment_ = horizontal(a);
    changed(false);
}

void TLabelEx::setTextLayout(TTextLayout l)
{
    layout_ = l;
    changed(false);
}

void TLabelEx::setMultiAlignment(Qt::Alignment a)
{
    multiAlignment_ = horizontal(a);
    changed(false);
}

void TLabelEx::setWordWrap(bool on)
{
    wordWrap_ = on;
    changed(true);
}

void TLabelEx::setAutoSize(bool on)
{
    // Switching on fits the label at once; switching off leaves it at its present size.
    autoSize_ = on;
    changed(true);
}

void TLabelEx::setColor(const QColor& c)
{
    color_ = c;
    changed(false);
}

void TLabelEx::setFontColor(const QColor& c)
{
    fontColor_ = c;
    changed(false);
}

void TLabelEx::setBorderStyle(TBorderStyle s)
{
    borderStyle_ = s;
    changed(true);
}

void TLabelEx::setCtl3DStyle(TPanelBevel s)
{
    ctl3DStyle_ = s;
    changed(true);
}

void TLabelEx::setCtl3DWidth(int w)
{
    // A negative width would make frameWidth too small, so it is clamped to 0.
    ctl3DWidth_ = std::max(0, w);
    changed(true);
}

void TLabelEx::setFont3D(bool on)
{
    font3D_ = on;
    changed(true);
}

void TLabelEx::setFont3DStyle(TFont3DStyle s)
{
    // Both styles need the same extra room, fontDepth_ in each direction, so the size stays as it
    // is.
    font3DStyle_ = s;
    changed(false);
}

void TLabelEx::setFontDepth(int depth)
{
    fontDepth_ = std::max(0, depth);
    changed(true);
}

void TLabelEx::setBackFont(const QColor& c)
{
    backFont_ = c;
    changed(false);
}

void TLabelEx::setOutLineWidth(int w)
{
    outLineWidth_ = std::max(0, w);
    changed(true);
}

void TLabelEx::setOutLineColor(const QColor& c)
{
    outLineColor_ = c;
    changed(false);
}

// Pass true when the new value enters sizeHint. The layout is then told of the new hint and an
// auto-sized label resizes itself. The repaint is requested in either case, since a changed value
// can leave the geometry the same.
void TLabelEx::changed(bool affectsSize)
{
    if (affectsSize) {
        updateGeometry();
        adjustBounds();
    }
    update();
}

// Thickness of the frames on one side, matching the rings paintEvent draws: an outline of 2, a
// single border and a bevel of 1 give 4.
int TLabelEx::frameWidth() const
{
    return outLineWidth_ + (borderStyle_ == bsSingle ? 1 : 0) + (ctl3DStyle_ != bvNone ? ctl3DWidth_ : 0);
}

// Used for measuring and for drawing alike, so both break lines the same way and both treat an
// ampersand as a mnemonic mark that takes no room.
int TLabelEx::textFlags() const
{
    int flags = int(alignment_) | Qt::TextShowMnemonic;
    switch (layout_) {
    case tlTop:
        flags |= Qt::AlignTop;
        break;
    case tlCenter:
        flags |= Qt::AlignVCenter;
        break;
    case tlBottom:
        flags |= Qt::AlignBottom;
        break;
    }
    if (wordWrap_)
        flags |= Qt::TextWordWrap;
    return flags;
}

QRect TLabelEx::captionRect() const
{
    const int f = frameWidth();
    return rect().adjusted(f + margin_.left(), f + margin_.top(), -f - margin_.right(), -f - margin_.bottom());
}

// Measures the caption and adds frames, margins and 3-D depth. With a frame of 1 and left and
// right margins of 3, extraW is 2 + 3 + 3 = 8. With word wrap the result depends on the current
// width.
QSize TLabelEx::sizeHint() const
{
    const QFontMetrics fm(font());
    const int f = frameWidth();
    const int extraW = 2 * f + margin_.left() + margin_.right();
    const int extraH = 2 * f + margin_.top() + margin_.bottom();
    const int depth = font3D_ ? fontDepth_ : 0;
    QRect bounds;
    const QString text = displayCaption(caption_);
    // Wrapping needs a width to break at. If the frames and margins already use up the current
    // width, the caption is measured unwrapped instead.
    if (wordWrap_ && width() > extraW)
        bounds = fm.boundingRect(QRect(0, 0, width() - extraW - depth, 100000), textFlags(), text);
    else
        bounds = fm.boundingRect(QRect(0, 0, 100000, 100000), textFlags() & ~Qt::TextWordWrap, text);
    // An empty caption still gets the height of one line, so an auto-sized label does not collapse
    // vertically.
    const int textH = text.isEmpty() ? fm.height() : bounds.height();
    return QSize(bounds.width() + extraW + depth, textH + extraH + depth);
}

QSize TLabelEx::minimumSizeHint() const { return sizeHint(); }

void TLabelEx::adjustBounds()
{
    if (!autoSize_)
        return;
    const QSize s = sizeHint();
    const QRect g = geometry();
    int x = g.x();
    if (alignment_ & Qt::AlignRight)
        x = g.x() + g.width() - s.width();
    // A wrapped label keeps its width, because the lines were broken to fit it; the height alone
    // follows the text.
    const int w = wordWrap_ ? g.width() : s.width();
    if (QRect(x, g.y(), w, s.height()) != g)
        setGeometry(x, g.y(), w, s.height());
}

// The factors are ignored: an auto-sized label is measured again from its caption and current
// font, and any other label is left alone.
void TLabelEx::ScaleBy(int, int) { adjustBounds(); }

void TLabelEx::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // A new font changes the measured caption, while the enabled state and the palette affect
    // colours only.
    if (e->type() == QEvent::FontChange)
        changed(true);
    else if (e->type() == QEvent::EnabledChange || e->type() == QEvent::PaletteChange)
        update();
}

void TLabelEx::drawCaption(QPainter& p, const QRect& r, const QColor& color) const
{
    const QString text = displayCaption(caption_);
    p.setPen(color);
    const int flags = textFlags();
    // Only captions with explicit line breaks qualify; lines made by word wrap alone stay centred
    // in r. With r 200 wide and a widest line of 80, the block starts 60 in, and left-aligned
    // lines all start there.
    if ((alignment_ & Qt::AlignHCenter) && text.contains(QLatin1Char('\n')) && multiAlignment_ != Qt::AlignHCenter) {
        // The lines form a centred block; within it they follow MultiAlignment.
        const QRect block = p.fontMetrics().boundingRect(r, flags, text);
        p.drawText(block, (flags & ~Qt::AlignHorizontal_Mask) | int(multiAlignment_), text);
        return;
    }
    p.drawText(r, flags, text);
}

void TLabelEx::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QRect r = rect();
    if (color_.isValid())
        p.fillRect(r, color_);
    // The frames go from the outside in, each drawn in what the previous one left: outline, single
    // border, bevel, then margins.
    for (int i = 0; i < outLineWidth_ && r.width() > 0 && r.height() > 0; ++i) {
        p.setPen(outLineColor_);
        // A one-pixel pen makes drawRect cover one pixel more than the given width and height, so
        // both are reduced by 1 to stay inside r.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        r.adjust(1, 1, -1, -1);
    }
    if (borderStyle_ == bsSingle)
        DrawBevel(p, r, bvLowered, 1, highlightOf(this), shadowOf(this));
    DrawBevel(p, r, ctl3DStyle_, ctl3DWidth_, highlightOf(this), shadowOf(this));
    r.adjust(margin_.left(), margin_.top(), -margin_.right(), -margin_.bottom());
    if (r.width() <= 0 || r.height() <= 0 || caption_.isEmpty())
        return;
    p.setFont(font());
    // A disabled label bypasses fontColor_ and the 3-D text settings.
    if (!isEnabled()) {
        // Engraved: a white copy one pixel down-right, then grey.
        drawCaption(p, r.translated(1, 1), QColor(Qt::white));
        drawCaption(p, r, palette().color(QPalette::Disabled, QPalette::WindowText));
        return;
    }
    const QColor fg = fontColor_.isValid() ? fontColor_ : palette().color(QPalette::WindowText);
    if (font3D_ && fontDepth_ > 0) {
        const int d = font3DStyle_ == f3Lowered ? fontDepth_ : -fontDepth_;
        // Text and back copy share r: each gets a rectangle smaller by the depth, and the two are
        // offset by it. With depth 2, lowered puts the text at (0,0) and the copy at (2,2); raised
        // puts the text at (2,2) and the copy at (0,0).
        QRect textRect = r.adjusted(0, 0, -fontDepth_, -fontDepth_);
        if (font3DStyle_ == f3Raised)
            textRect.translate(fontDepth_, fontDepth_);
        drawCaption(p, textRect.translated(d, d), backFont_);
        drawCaption(p, textRect, fg);
        return;
    }
    drawCaption(p, r, fg);
}

// --- TPanelEx ------------------------------------------------------------------

TPanelEx::TPanelEx(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::NoFrame);
    // Applies the default raised outer bevel, so the contents margins are 1 from the start.
    changed();
}

void TPanelEx::setText(const QString& caption)
{
    if (caption_ == caption)
        return;
    caption_ = caption;
    update();
}

void TPanelEx::setAlignment(Qt::Alignment a)
{
    alignment_ = horizontal(a);
    update();
}

void TPanelEx::setBevelOuter(TPanelBevel b)
{
    bevelOuter_ = b;
    changed();
}

void TPanelEx::setBevelInner(TPanelBevel b)
{
    bevelInner_ = b;
    changed();
}

void TPanelEx::setBevelWidth(int w)
{
    bevelWidth_ = std::max(0, w);
    changed();
}

void TPanelEx::setBorderWidth(int w)
{
    borderWidth_ = std::max(0, w);
    changed();
}

void TPanelEx::setColor(const QColor& c)
{
    color_ = c;
    update();
}

// A bevel set to bvNone takes no room. An outer bevel of width 2, a border of 5 and no inner bevel
// give 7.
int TPanelEx::edgeWidth() const
{
    return (bevelOuter_ != bvNone ? bevelWidth_ : 0) + borderWidth_ + (bevelInner_ != bvNone ? bevelWidth_ : 0);
}

QRect TPanelEx::clientRect() const
{
    const int f = edgeWidth();
    return rect().adjusted(f, f, -f, -f);
}

void TPanelEx::changed()
{
    const int f = edgeWidth();
    // Keeps a layout installed on the panel clear of the bevels and the border.
    setContentsMargins(f, f, f, f);
    update();
}

void TPanelEx::ScaleBy(int m, int d)
{
    // Scales the current border width and stores the result, so successive calls build on each
    // other: 4 scaled by 3/2 becomes 6, and the next call starts from 6.
    if (borderScaled_)
        setBorderWidth(MulDiv(borderWidth_, m, d));
}

void TPanelEx::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QRect r = rect();
    p.fillRect(r, color_.isValid() ? color_ : palette().color(QPalette::Window));
    const QColor hi = highlightOf(this);
    const QColor sh = shadowOf(this);
    if (bevelOuter_ != bvNone)
        DrawBevel(p, r, bevelOuter_, bevelWidth_, hi, sh);
    // The border is a plain gap in the background colour between the two bevels, so it must be
    // taken off before the inner one is drawn.
    r.adjust(borderWidth_, borderWidth_, -borderWidth_, -borderWidth_);
    if (bevelInner_ != bvNone)
        DrawBevel(p, r, bevelInner_, bevelWidth_, hi, sh);
    if (!caption_.isEmpty() && r.width() > 0 && r.height() > 0) {
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        // Without a mnemonic flag an ampersand is shown as typed, unlike in TLabelEx. The caption
        // is not word-wrapped.
        p.drawText(r, int(alignment_) | Qt::AlignVCenter, displayCaption(caption_));
    }
}

TLabelEx* NewTitleLabel(QWidget* parent, const QString& text, int x, int y, int width, int height)
{
    auto* title = new TLabelEx(text, parent);
    title->setObjectName(QStringLiteral("TitleLabel"));
    // Must be off for the band to keep the given size; otherwise adjustBounds would fit it to the
    // text.
    title->setAutoSize(false);
    title->setCtl3DStyle(bvLowered);
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    place(title, x, y, width, height);
    return title;
}

TPanelEx* NewStatusPanel(QWidget* parent, const QString& text, int x, int y, int width, int height)
{
    auto* status = new TPanelEx(parent);
    status->setObjectName(QStringLiteral("StatusPanel"));
    status->setBevelOuter(bvLowered);
    // The border width starts at 0, so scaling has no visible effect until setBorderWidth is
    // called.
    status->setBorderScaled(true);
    status->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    status->setText(text);
    place(status, x, y, width, height);
    return status;
}

} // namespace kelbrin
