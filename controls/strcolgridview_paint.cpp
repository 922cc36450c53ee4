// TStrColGridView: drawing the cells.
#include "controls/strcolgridview.h"

#include "foundation/format.h"
#include "foundation/sjis.h"

#include <QApplication>
#include <QPainter>
#include <QPaintEvent>

#include <algorithm>

namespace kelbrin {

namespace {

// Grid lines between title cells are dark, those between data cells light.
const QColor kFixedLineColor(0, 0, 0);
const QColor kDataLineColor(192, 192, 192);

} // namespace

// ---------------------------------------------------------------------------
// Drawing

QString TStrColGridView::DisplayText(int col, int row) const
{
    // Drawing reads a loaded row in place: showing a large table splits no row into strings.
    const std::string_view bytes = model_->CellText(col, row);
    if (!model_->IsFixedCell(col, row) && model_->CellFormat(col, row) == 1)
        return sjis::toUnicode(FormatAmountText(bytes));
    return sjis::toUnicode(bytes);
}

QString TStrColGridView::DrawnText(int col, int row) const
{
    // The text stands 2 pixels in from either side of its cell.
    const int room = std::max(0, ColWidth(col) - 4);
    return fontMetrics().elidedText(DisplayText(col, row), Qt::ElideRight, room);
}

TAlignment TStrColGridView::DrawnAlignment(int col, int row) const
{
    return model_->IsFixedCell(col, row) ? model_->FixedAlignment() : model_->CellAlignment(col, row);
}

void TStrColGridView::InvalidateCell(int col, int row)
{
    const QRect r = cellRect(col, row);
    if (!r.isEmpty())
        viewport()->update(r.adjusted(0, 0, gridLineWidth_, gridLineWidth_));
}

bool TStrColGridView::hasFocusInside() const
{
    const QWidget* f = QApplication::focusWidget();
    return f && (f == this || isAncestorOf(f));
}

bool TStrColGridView::selectionShown() const
{
    if (!model_->HasOption(goRowSelect) && !model_->HasOption(goDrawFocusSelected))
        return false;
    return alwaysShowSelection_ || hasFocusInside();
}

void TStrColGridView::paintCell(QPainter& p, int col, int row, const QRect& rect, bool highlight) const
{
    const bool fixed = model_->IsFixedCell(col, row);
    QColor back;
    QColor text;
    const TAlignment align = DrawnAlignment(col, row);
    if (fixed) {
        back = colorOf(model_->FixedColor());
        text = colorOf(model_->FontColor());
    } else if (highlight) {
        back = palette().color(QPalette::Highlight);
        text = palette().color(QPalette::HighlightedText);
    } else {
        back = colorOf(model_->CellBackColor(col, row));
        text = colorOf(model_->CellFontColor(col, row));
    }
    p.fillRect(rect, back);
    if (fixed && ctl3d_ && rect.width() > 1 && rect.height() > 1) {
        // A raised edge: light along the top and left, grey along the bottom and right.
        p.setPen(colorOf(clBtnHighlight));
        p.drawLine(rect.left(), rect.top(), rect.right(), rect.top());
        p.drawLine(rect.left(), rect.top(), rect.left(), rect.bottom());
        p.setPen(colorOf(clBtnShadow));
        p.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
        p.drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
    }
    const QString s = DrawnText(col, row);
    if (s.isEmpty())
        return;
    const QFontMetrics fm = p.fontMetrics();
    const int tw = fm.horizontalAdvance(s);
    const int fh = fm.height();
    const int left = rect.left();
    const int right = rect.left() + rect.width();
    const int top = rect.top();
    const int bottom = rect.top() + rect.height();
    int x = left + 2;
    if (align == taRightJustify)
        x = right - tw - 2;
    else if (align == taCenter)
        x = left + (rect.width() - tw) / 2;
    int y = top + 2;
    switch (model_->Arrangement()) {
    case arTop:
        y = top + 2;
        break;
    case arCenter:
        y = (top + bottom - fh + 1) / 2;
        break;
    case arBottom:
        y = bottom - fh - 2;
        break;
    }
    p.save();
    p.setClipRect(rect, Qt::IntersectClip);
    p.setPen(text);
    p.drawText(x, y + fm.ascent(), s);
    p.restore();
}

void TStrColGridView::paintEvent(QPaintEvent* e)
{
    QPainter p(viewport());
    p.setFont(font());
    const QRect clip = e->rect();
    p.fillRect(clip, colorOf(model_->Color()));
    const auto cols = visibleCols();
    const auto rows = visibleRows();
    const bool showSel = selectionShown();
    const TGridRect sel = model_->Selection();
    const int gl = gridLineWidth_;
    for (const Span& r : rows) {
        for (const Span& c : cols) {
            const QRect cell(c.pos, r.pos, c.size, r.size);
            if (!cell.adjusted(0, 0, gl, gl).intersects(clip))
                continue;
            const bool fixed = model_->IsFixedCell(c.index, r.index);
            paintCell(p, c.index, r.index, cell, showSel && !fixed && sel.Contains(c.index, r.index));
            if (gl > 0) {
                const bool vert = model_->HasOption(fixed ? goFixedVertLine : goVertLine);
                const bool horz = model_->HasOption(fixed ? goFixedHorzLine : goHorzLine);
                const QColor lineColor = fixed ? kFixedLineColor : kDataLineColor;
                if (vert)
                    p.fillRect(QRect(c.pos + c.size, r.pos, gl, r.size + gl), lineColor);
                if (horz)
                    p.fillRect(QRect(c.pos, r.pos + r.size, c.size + gl, gl), lineColor);
            }
        }
    }
    // Where the editor is not standing in for it, the current cell (or row)
    // carries a focus frame while the grid has the focus.
    if (hasFocus() && !EditorVisible()) {
        QRect focus;
        if (model_->HasOption(goRowSelect)) {
            for (const Span& c : cols) {
                if (c.index >= model_->FixedCols())
                    focus = focus.united(cellRect(c.index, model_->Row()));
            }
        } else {
            focus = cellRect(model_->Col(), model_->Row());
        }
        if (!focus.isEmpty()) {
            QPen pen(palette().color(QPalette::Text), 1, Qt::DotLine);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawRect(focus.adjusted(0, 0, -1, -1));
        }
    }
}

} // namespace kelbrin
