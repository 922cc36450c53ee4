// TStrColGridView: fitting to the control's size, scaling, the scroll bars
// and which columns and rows are on screen.
#include "controls/strcolgridview.h"

#include <QEvent>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace kelbrin {

// ---------------------------------------------------------------------------
// Fitting and scaling

gridfit::FitFrame TStrColGridView::fitFrame() const
{
    gridfit::FitFrame f;
    f.gridLineWidth = gridLineWidth_;
    f.border = gridfit::BorderWidth(borderStyle_ == bsSingle, ctl3d_);
    f.autoAspect = autoAspect_;
    f.scrollBars = scrollBars_;
    f.verticalBarWidth = verticalScrollBar()->sizeHint().width();
    f.horizontalBarHeight = horizontalScrollBar()->sizeHint().height();
    return f;
}

void TStrColGridView::FitToClient()
{
    if (fitting_)
        return;
    fitting_ = true;
    const gridfit::FitFrame frame = fitFrame();
    bool changed = false;
    if (autoColWidth_)
        changed |= gridfit::FitColumns(colWidths_, model_->FixedCols(), model_->DefaultColCount(), width(), frame);
    if (autoRowCount_)
        changed |= gridfit::FitRows(rowHeights_, defaultRowHeight_, model_->DefaultRowCount(), height(), frame);
    if (changed)
        sizesChanged();
    fitting_ = false;
}

// Fitting while the window is still being built would work on a size the
// grid does not have yet; a hidden grid fits when it is shown.
void TStrColGridView::fitSoon()
{
    if (isVisible())
        FitToClient();
}

void TStrColGridView::ScaleBy(int m, int d)
{
    if (m <= 0 || d <= 0 || m == d)
        return;
    gridfit::ScaleSizes(colWidths_, m, d);
    gridfit::ScaleSizes(rowHeights_, m, d);
    defaultColWidth_ = gridfit::ScaleSize(defaultColWidth_, m, d);
    defaultRowHeight_ = gridfit::ScaleSize(defaultRowHeight_, m, d);
    sizesChanged();
    FitToClient();
}

void TStrColGridView::sizesChanged()
{
    invalidateLayout();
    updateScrollBars();
    placeEditor();
    viewport()->update();
}

// ---------------------------------------------------------------------------
// Layout on screen

void TStrColGridView::invalidateLayout()
{
    layout_.valid = false;
    scrollCacheValid_ = false;
}

void TStrColGridView::ensureScrollCache() const
{
    if (scrollCacheValid_)
        return;
    scrollColsCache_.clear();
    for (int c = model_->FixedCols(); c < static_cast<int>(colWidths_.size()); ++c) {
        if (colWidths_[c] > 0)
            scrollColsCache_.push_back(c);
    }
    scrollRowsCache_.clear();
    for (int r = model_->FixedRows(); r < static_cast<int>(rowHeights_.size()); ++r) {
        if (rowHeights_[r] > 0)
            scrollRowsCache_.push_back(r);
    }
    scrollCacheValid_ = true;
}

int TStrColGridView::fixedExtentX() const
{
    int x = 0;
    for (int c = 0; c < model_->FixedCols() && c < static_cast<int>(colWidths_.size()); ++c) {
        if (colWidths_[c] > 0)
            x += colWidths_[c] + gridLineWidth_;
    }
    return x;
}

int TStrColGridView::fixedExtentY() const
{
    int y = 0;
    for (int r = 0; r < model_->FixedRows() && r < static_cast<int>(rowHeights_.size()); ++r) {
        if (rowHeights_[r] > 0)
            y += rowHeights_[r] + gridLineWidth_;
    }
    return y;
}

namespace {
// Shown sizes with the lines between them (the line after the last one
// may fall outside).
long long extentOf(const std::vector<int>& sizes, int lineWidth)
{
    long long total = 0;
    bool any = false;
    for (int s : sizes) {
        if (s > 0) {
            total += s + lineWidth;
            any = true;
        }
    }
    return any ? total - lineWidth : 0;
}

// The first scroll position from which the rest fits into `space`.
int lastScrollPos(const std::vector<int>& sizes, const std::vector<int>& scrolled, int fixedExtent, int space,
                  int lineWidth)
{
    if (scrolled.empty())
        return 0;
    long long used = fixedExtent - lineWidth;
    int pos = static_cast<int>(scrolled.size());
    while (pos > 0) {
        const long long next = used + sizes[scrolled[pos - 1]] + lineWidth;
        if (next > space && pos < static_cast<int>(scrolled.size()))
            break;
        used = next;
        --pos;
    }
    return pos;
}
} // namespace

const TStrColGridView::BarLayout& TStrColGridView::barLayout() const
{
    if (layout_.valid && layout_.forSize == size())
        return layout_;
    BarLayout l;
    l.forSize = size();
    const int fw = frameWidth();
    const int innerW = width() - 2 * fw;
    const int innerH = height() - 2 * fw;
    const int vsw = verticalScrollBar()->sizeHint().width();
    const int hsh = horizontalScrollBar()->sizeHint().height();
    const bool hasH = HasHorizontalBar(scrollBars_);
    const bool hasV = HasVerticalBar(scrollBars_);
    const long long ex = extentOf(colWidths_, gridLineWidth_);
    const long long ey = extentOf(rowHeights_, gridLineWidth_);
    // A bar that appears takes room from the other direction: settle in turns.
    for (int i = 0; i < 3; ++i) {
        l.vw = innerW - (l.showV ? vsw : 0);
        l.vh = innerH - (l.showH ? hsh : 0);
        l.needH = hasH && ex > l.vw;
        l.needV = hasV && ey > l.vh;
        l.showH = hasH && (l.needH || tag_ < 0);
        l.showV = hasV && (l.needV || tag_ < 0);
    }
    l.vw = std::max(0, innerW - (l.showV ? vsw : 0));
    l.vh = std::max(0, innerH - (l.showH ? hsh : 0));
    l.valid = true;
    layout_ = l;
    return layout_;
}

void TStrColGridView::updateScrollBars()
{
    if (updatingBars_)
        return;
    updatingBars_ = true;
    const BarLayout l = barLayout();
    ensureScrollCache();

    QScrollBar* hb = horizontalScrollBar();
    const int maxH = l.needH ? lastScrollPos(colWidths_, scrollColsCache_, fixedExtentX(), l.vw, gridLineWidth_) : 0;
    hb->setRange(0, maxH);
    hb->setPageStep(std::max(1, VisibleColCount()));
    hb->setEnabled(l.needH);
    setHorizontalScrollBarPolicy(l.showH ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);

    QScrollBar* vb = verticalScrollBar();
    const int maxV = l.needV ? lastScrollPos(rowHeights_, scrollRowsCache_, fixedExtentY(), l.vh, gridLineWidth_) : 0;
    vb->setRange(0, maxV);
    vb->setPageStep(std::max(1, VisibleRowCount()));
    vb->setEnabled(l.needV);
    setVerticalScrollBarPolicy(l.showV ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    updatingBars_ = false;
}

std::vector<TStrColGridView::Span> TStrColGridView::visibleCols() const
{
    std::vector<Span> out;
    const int limit = barLayout().vw;
    const int fixed = std::min(model_->FixedCols(), static_cast<int>(colWidths_.size()));
    int x = 0;
    for (int c = 0; c < fixed && x < limit; ++c) {
        if (colWidths_[c] > 0) {
            out.push_back({c, x, colWidths_[c]});
            x += colWidths_[c] + gridLineWidth_;
        }
    }
    ensureScrollCache();
    for (std::size_t i = static_cast<std::size_t>(horizontalScrollBar()->value());
         i < scrollColsCache_.size() && x < limit; ++i) {
        const int c = scrollColsCache_[i];
        out.push_back({c, x, colWidths_[c]});
        x += colWidths_[c] + gridLineWidth_;
    }
    return out;
}

std::vector<TStrColGridView::Span> TStrColGridView::visibleRows() const
{
    std::vector<Span> out;
    const int limit = barLayout().vh;
    const int fixed = std::min(model_->FixedRows(), static_cast<int>(rowHeights_.size()));
    int y = 0;
    for (int r = 0; r < fixed && y < limit; ++r) {
        if (rowHeights_[r] > 0) {
            out.push_back({r, y, rowHeights_[r]});
            y += rowHeights_[r] + gridLineWidth_;
        }
    }
    ensureScrollCache();
    for (std::size_t i = static_cast<std::size_t>(verticalScrollBar()->value());
         i < scrollRowsCache_.size() && y < limit; ++i) {
        const int r = scrollRowsCache_[i];
        out.push_back({r, y, rowHeights_[r]});
        y += rowHeights_[r] + gridLineWidth_;
    }
    return out;
}

QRect TStrColGridView::cellRect(int col, int row) const
{
    if (!model_->IsInGrid(col, row) || ColWidth(col) <= 0 || RowHeight(row) <= 0)
        return {};
    const auto cols = visibleCols();
    const auto rows = visibleRows();
    auto ci = std::find_if(cols.begin(), cols.end(), [col](const Span& s) { return s.index == col; });
    auto ri = std::find_if(rows.begin(), rows.end(), [row](const Span& s) { return s.index == row; });
    if (ci == cols.end() || ri == rows.end())
        return {};
    return QRect(ci->pos, ri->pos, ci->size, ri->size);
}

QPoint TStrColGridView::cellAt(const QPoint& pos) const
{
    int col = -1, row = -1;
    for (const Span& s : visibleCols()) {
        if (pos.x() >= s.pos && pos.x() < s.pos + s.size + gridLineWidth_) {
            col = s.index;
            break;
        }
    }
    for (const Span& s : visibleRows()) {
        if (pos.y() >= s.pos && pos.y() < s.pos + s.size + gridLineWidth_) {
            row = s.index;
            break;
        }
    }
    if (col < 0 || row < 0)
        return QPoint(-1, -1);
    return QPoint(col, row);
}

int TStrColGridView::TopRow() const
{
    ensureScrollCache();
    const int v = verticalScrollBar()->value();
    if (v >= 0 && v < static_cast<int>(scrollRowsCache_.size()))
        return scrollRowsCache_[v];
    return model_->FixedRows();
}

int TStrColGridView::LeftCol() const
{
    ensureScrollCache();
    const int v = horizontalScrollBar()->value();
    if (v >= 0 && v < static_cast<int>(scrollColsCache_.size()))
        return scrollColsCache_[v];
    return model_->FixedCols();
}

namespace {
int scrollPosOf(const std::vector<int>& scrolled, int index)
{
    auto it = std::lower_bound(scrolled.begin(), scrolled.end(), index);
    return static_cast<int>(it - scrolled.begin());
}
} // namespace

void TStrColGridView::setTopRow(int row)
{
    ensureScrollCache();
    verticalScrollBar()->setValue(scrollPosOf(scrollRowsCache_, row));
}

void TStrColGridView::setLeftCol(int col)
{
    ensureScrollCache();
    horizontalScrollBar()->setValue(scrollPosOf(scrollColsCache_, col));
}

int TStrColGridView::VisibleRowCount() const
{
    ensureScrollCache();
    const int limit = barLayout().vh;
    int y = fixedExtentY();
    int n = 0;
    for (std::size_t i = static_cast<std::size_t>(std::max(0, verticalScrollBar()->value()));
         i < scrollRowsCache_.size(); ++i) {
        const int h = rowHeights_[scrollRowsCache_[i]];
        if (y + h > limit)
            break;
        y += h + gridLineWidth_;
        ++n;
    }
    return n;
}

int TStrColGridView::VisibleColCount() const
{
    ensureScrollCache();
    const int limit = barLayout().vw;
    int x = fixedExtentX();
    int n = 0;
    for (std::size_t i = static_cast<std::size_t>(std::max(0, horizontalScrollBar()->value()));
         i < scrollColsCache_.size(); ++i) {
        const int w = colWidths_[scrollColsCache_[i]];
        if (x + w > limit)
            break;
        x += w + gridLineWidth_;
        ++n;
    }
    return n;
}

namespace {
// The scroll position that shows item `pos` wholly, moving as little as
// possible from `current`.
int scrollToShow(const std::vector<int>& sizes, const std::vector<int>& scrolled, int pos, int current, int space,
                 int lineWidth)
{
    if (pos < current)
        return pos;
    int used = sizes[scrolled[pos]];
    int first = pos;
    while (first > current && used + lineWidth + sizes[scrolled[first - 1]] <= space) {
        used += lineWidth + sizes[scrolled[first - 1]];
        --first;
    }
    return first;
}
} // namespace

void TStrColGridView::ScrollToCell(int col, int row)
{
    ensureScrollCache();
    const BarLayout& l = barLayout();
    if (row >= model_->FixedRows() && RowHeight(row) > 0) {
        const int pos = scrollPosOf(scrollRowsCache_, row);
        if (pos < static_cast<int>(scrollRowsCache_.size())) {
            const int space = l.vh - fixedExtentY();
            verticalScrollBar()->setValue(
                scrollToShow(rowHeights_, scrollRowsCache_, pos, verticalScrollBar()->value(), space, gridLineWidth_));
        }
    }
    if (col >= model_->FixedCols() && ColWidth(col) > 0) {
        const int pos = scrollPosOf(scrollColsCache_, col);
        if (pos < static_cast<int>(scrollColsCache_.size())) {
            const int space = l.vw - fixedExtentX();
            horizontalScrollBar()->setValue(
                scrollToShow(colWidths_, scrollColsCache_, pos, horizontalScrollBar()->value(), space, gridLineWidth_));
        }
    }
}

// ---------------------------------------------------------------------------
// Size, style and scroll events

void TStrColGridView::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    invalidateLayout();
    FitToClient();
    updateScrollBars();
    placeEditor();
}

void TStrColGridView::showEvent(QShowEvent* e)
{
    QAbstractScrollArea::showEvent(e);
    invalidateLayout();
    FitToClient();
    updateScrollBars();
    updateEditor();
}

void TStrColGridView::changeEvent(QEvent* e)
{
    QAbstractScrollArea::changeEvent(e);
    switch (e->type()) {
    case QEvent::StyleChange:
        invalidateLayout();
        updateScrollBars();
        [[fallthrough]];
    case QEvent::FontChange:
    case QEvent::PaletteChange:
        if (editorActive_)
            styleEditor();
        viewport()->update();
        break;
    default:
        break;
    }
}

void TStrColGridView::scrollContentsBy(int dx, int dy)
{
    (void)dx, (void)dy;
    viewport()->update();
    placeEditor();
}

bool TStrColGridView::viewportEvent(QEvent* e)
{
    if (e->type() == QEvent::Resize)
        placeEditor();
    return QAbstractScrollArea::viewportEvent(e);
}

} // namespace kelbrin
