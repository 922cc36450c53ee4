#include "controls/strcolgridview.h"

#include "controls/singleline.h"
#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/sjis.h"
#include "platform/beep.h"
#include "platform/messages.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QValidator>

#include <algorithm>

namespace kelbrin {

namespace {

const char kPositionOutOfRange[] = "パラメータ位置がグリッドの範囲外です。";

Qt::Alignment horizontalAlignment(TAlignment a)
{
    switch (a) {
    case taRightJustify:
        return Qt::AlignRight;
    case taCenter:
        return Qt::AlignHCenter;
    case taLeftJustify:
        break;
    }
    return Qt::AlignLeft;
}

// Grid lines between title cells are dark, those between data cells light.
const QColor kFixedLineColor(0, 0, 0);
const QColor kDataLineColor(192, 192, 192);

} // namespace

QColor ResolveColor(TColor color, const QPalette& palette)
{
    if (!IsSystemColor(color))
        return QColor(ColorRed(color), ColorGreen(color), ColorBlue(color));
    switch (color & 0xFFu) {
    case 0x05: // window background
        return palette.color(QPalette::Base);
    case 0x08: // window text
        return palette.color(QPalette::Text);
    case 0x0F: // button face
        return palette.color(QPalette::Button);
    case 0x0D: // highlight
        return palette.color(QPalette::Highlight);
    case 0x0E: // highlighted text
        return palette.color(QPalette::HighlightedText);
    case 0x10: // button shadow
        return palette.color(QPalette::Dark);
    case 0x14: // button highlight
        return palette.color(QPalette::Light);
    case 0x15: // dark 3-D shadow
        return palette.color(QPalette::Shadow);
    case 0x16: // light 3-D edge
        return palette.color(QPalette::Midlight);
    case 0x06: // window frame
    case 0x07: // menu text
        return palette.color(QPalette::WindowText);
    case 0x11: // grey text
        return palette.color(QPalette::Disabled, QPalette::Text);
    case 0x12: // button text
        return palette.color(QPalette::ButtonText);
    case 0x17: // tooltip text
        return palette.color(QPalette::ToolTipText);
    case 0x18: // tooltip background
        return palette.color(QPalette::ToolTipBase);
    default:
        return palette.color(QPalette::Window);
    }
}

// ---------------------------------------------------------------------------
// The editor's check of what the user brings in: only the first line of a
// text with line breaks, every new character one that code page 932 can
// hold, and no more characters than the grid's editor limit. What the grid
// puts in from a cell is never refused.

class GridTextValidator : public SingleLineValidator {
public:
    explicit GridTextValidator(TInplaceEditEx* editor) : SingleLineValidator(editor), editor_(editor) {}

protected:
    bool isUserEdit() const override { return !editor_->loading_; }

    State check(QString& after, int& pos, const TextChange& change) const override
    {
        QString bad;
        if (!sjis::canEncode(after.mid(change.at, change.inserted), &bad)) {
            editor_->grid()->refuseText(bad);
            return Invalid;
        }
        const qsizetype limit = editor_->grid()->EditorMaxLength();
        const qsizetype before = currentText().size();
        if (limit > 0 && after.size() > limit && after.size() > before) {
            // As much of the inserted text as there is room for.
            const qsizetype room = std::max(limit, before) - (after.size() - change.inserted);
            if (room <= 0) {
                Beep();
                return Invalid;
            }
            after.remove(change.at + room, change.inserted - room);
            pos = static_cast<int>(change.at + room);
        }
        return Acceptable;
    }

private:
    TInplaceEditEx* editor_;
};

// ---------------------------------------------------------------------------
// TInplaceEditEx

TInplaceEditEx::TInplaceEditEx(TStrColGridView* grid, QWidget* parent) : QLineEdit(parent), grid_(grid)
{
    setObjectName(QStringLiteral("InplaceEdit"));
    setFrame(false);
    validator_ = new GridTextValidator(this);
    setValidator(validator_);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    updateTextMargins();
    connect(this, &QLineEdit::textChanged, this, [this]() {
        if (alignment() & Qt::AlignHCenter)
            updateTextMargins();
    });
}

void TInplaceEditEx::SetArrangement(TArrangement a)
{
    if (a == arrangement_)
        return;
    arrangement_ = a;
    updateTextMargins();
}

void TInplaceEditEx::SetTextAlignment(TAlignment a)
{
    const Qt::Alignment want = horizontalAlignment(a) | Qt::AlignTop;
    if (alignment() != want) {
        setAlignment(want);
        updateTextMargins();
    }
}

// The text stands where the grid draws the cell's text: 2 pixels in from the
// left (or, right-aligned, ending 2 pixels before the right edge), its top
// by the grid's Arrangement: arTop 2; arCenter (height + font height + 1)
// div 2 - font height; arBottom height - font height - 2. QLineEdit puts its
// text 1 pixel below the top of its text rectangle and 2 pixels inside it at
// the sides, so the margins say where that rectangle lies.
void TInplaceEditEx::updateTextMargins()
{
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this);
    const int fh = fontMetrics().height();
    const int h = height();
    int top = 2;
    switch (arrangement_) {
    case arTop:
        top = 2;
        break;
    case arCenter:
        top = (h + fh + 1) / 2 - fh;
        break;
    case arBottom:
        top = h - fh - 2;
        break;
    }
    // Where QLineEdit puts a text that fits into its line rectangle (2 pixels
    // inside the text rectangle at each side): left-aligned at its left;
    // right-aligned ending 2 pixels before its right; centred with one pixel
    // for the caret counted in. The margins move the text rectangle so that
    // the text lands where the grid draws it.
    const QFontMetrics fm = fontMetrics();
    const int w = width();
    int left = -contents.left();          // line rectangle from 2 ...
    int right = contents.right() + 1 - w; // ... to width - 2
    const Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask;
    if (horizontal & Qt::AlignRight) {
        right -= 2;
    } else if (horizontal & Qt::AlignHCenter) {
        const int tw = fm.horizontalAdvance(text());
        const int want = (w - tw) / 2;
        for (int shift = -2; shift <= 2; ++shift) {
            const int lineWidth = w - 4 - shift;
            if (shift + 2 - (tw + 1 - lineWidth) / 2 == want) {
                left += shift;
                break;
            }
        }
    }
    const QMargins m(left, top - 1 - contents.top(), right, 0);
    if (textMargins() != m)
        setTextMargins(m);
}

void TInplaceEditEx::resizeEvent(QResizeEvent* e)
{
    QLineEdit::resizeEvent(e);
    updateTextMargins();
}

void TInplaceEditEx::changeEvent(QEvent* e)
{
    QLineEdit::changeEvent(e);
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)
        updateTextMargins();
}

void TInplaceEditEx::focusOutEvent(QFocusEvent* e)
{
    // Shift+Tab from the editor lands on the grid, which passes it on.
    if (e->reason() == Qt::BacktabFocusReason)
        grid_->backtabFromEditor_ = true;
    QLineEdit::focusOutEvent(e);
}

void TInplaceEditEx::keyPressEvent(QKeyEvent* e)
{
    grid_->editorKeyPress(e);
}

void TInplaceEditEx::baseKeyPress(QKeyEvent* e) { QLineEdit::keyPressEvent(e); }

// ---------------------------------------------------------------------------
// TStrColGridView: construction and model

TStrColGridView::TStrColGridView(QWidget* parent)
    : QAbstractScrollArea(parent), ownModel_(std::make_unique<TStrColGrid>())
{
    model_ = ownModel_.get();
    init();
    attachModel(model_);
}

TStrColGridView::TStrColGridView(TStrColGrid* model, QWidget* parent) : QAbstractScrollArea(parent)
{
    if (!model)
        ownModel_ = std::make_unique<TStrColGrid>();
    model_ = model ? model : ownModel_.get();
    init();
    attachModel(model_);
}

TStrColGridView::~TStrColGridView()
{
    QObject::disconnect(focusConnection_);
    if (model_)
        model_->RemoveObserver(this);
    delete editor_;
    editor_ = nullptr;
}

void TStrColGridView::init()
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    horizontalScrollBar()->setFocusPolicy(Qt::NoFocus);
    verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
    horizontalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setSingleStep(1);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor_ = new TInplaceEditEx(this, viewport());
    editor_->hide();
    connect(editor_, &QLineEdit::textChanged, this, [this](const QString& t) { editorTextChanged(t); });
    focusConnection_ = connect(qApp, &QApplication::focusChanged, this,
                               [this](QWidget* old, QWidget* now) { onFocusChanged(old, now); });
    updateFrame();
}

void TStrColGridView::attachModel(TStrColGrid* model)
{
    if (model_)
        model_->RemoveObserver(this); // (not yet registered when the view is made)
    model_ = model;
    model_->AddObserver(this);
    editorActive_ = false;
    editor_->hide();
    syncSizes();
    invalidateLayout();
    updateScrollBars();
    if (model_->HasOption(goAlwaysShowEditor) && model_->HasOption(goEditing))
        model_->ShowEditor();
    updateEditor();
    viewport()->update();
}

void TStrColGridView::setModel(TStrColGrid* model)
{
    if (!model) {
        if (!ownModel_)
            ownModel_ = std::make_unique<TStrColGrid>();
        model = ownModel_.get();
    }
    if (model == model_)
        return;
    const bool hadFocus = editor_->hasFocus();
    if (hadFocus)
        setFocus(Qt::OtherFocusReason);
    attachModel(model);
}

void TStrColGridView::syncSizes()
{
    colWidths_.resize(static_cast<std::size_t>(model_->ColCount()), defaultColWidth_);
    rowHeights_.resize(static_cast<std::size_t>(model_->RowCount()), defaultRowHeight_);
}

// ---------------------------------------------------------------------------
// Sizes and properties

int TStrColGridView::ColWidth(int col) const
{
    return (col >= 0 && col < static_cast<int>(colWidths_.size())) ? colWidths_[col] : 0;
}

int TStrColGridView::RowHeight(int row) const
{
    return (row >= 0 && row < static_cast<int>(rowHeights_.size())) ? rowHeights_[row] : 0;
}

void TStrColGridView::setColWidth(int col, int width)
{
    if (col < 0 || col >= static_cast<int>(colWidths_.size()))
        throw ERangeError(std::string(kPositionOutOfRange));
    width = std::max(0, width);
    if (colWidths_[col] == width)
        return;
    colWidths_[col] = width;
    sizesChanged();
}

void TStrColGridView::setRowHeight(int row, int height)
{
    if (row < 0 || row >= static_cast<int>(rowHeights_.size()))
        throw ERangeError(std::string(kPositionOutOfRange));
    height = std::max(0, height);
    if (rowHeights_[row] == height)
        return;
    rowHeights_[row] = height;
    sizesChanged();
}

void TStrColGridView::setColWidths(const std::vector<int>& widths)
{
    const std::size_t n = std::min(widths.size(), colWidths_.size());
    for (std::size_t i = 0; i < n; ++i)
        colWidths_[i] = std::max(0, widths[i]);
    sizesChanged();
}

void TStrColGridView::setRowHeights(const std::vector<int>& heights)
{
    const std::size_t n = std::min(heights.size(), rowHeights_.size());
    for (std::size_t i = 0; i < n; ++i)
        rowHeights_[i] = std::max(0, heights[i]);
    sizesChanged();
}

void TStrColGridView::setDefaultColWidth(int width)
{
    defaultColWidth_ = std::max(0, width);
    std::fill(colWidths_.begin(), colWidths_.end(), defaultColWidth_);
    sizesChanged();
}

void TStrColGridView::setDefaultRowHeight(int height)
{
    defaultRowHeight_ = std::max(0, height);
    std::fill(rowHeights_.begin(), rowHeights_.end(), defaultRowHeight_);
    sizesChanged();
}

void TStrColGridView::setGridLineWidth(int width)
{
    width = std::max(0, width);
    if (width == gridLineWidth_)
        return;
    gridLineWidth_ = width;
    sizesChanged();
}

namespace {
// Applies whole numbers of 0 or more in order, stopping at the first other entry.
void applySizeList(const QStringList& list, std::vector<int>& sizes)
{
    const std::size_t n = std::min(sizes.size(), static_cast<std::size_t>(list.size()));
    for (std::size_t i = 0; i < n; ++i) {
        bool ok = false;
        const int v = list[static_cast<qsizetype>(i)].trimmed().toInt(&ok, 10);
        if (!ok || v < 0)
            return;
        sizes[i] = v;
    }
}
} // namespace

void TStrColGridView::setColWidthList(const QStringList& list)
{
    colWidthList_ = list;
    applySizeList(list, colWidths_);
    sizesChanged();
}

void TStrColGridView::setRowHeightList(const QStringList& list)
{
    rowHeightList_ = list;
    applySizeList(list, rowHeights_);
    sizesChanged();
}

void TStrColGridView::setScrollBars(TScrollStyle s)
{
    if (s == scrollBars_)
        return;
    scrollBars_ = s;
    invalidateLayout();
    updateScrollBars();
    fitSoon();
}

void TStrColGridView::setBorderStyle(TBorderStyle s)
{
    if (s == borderStyle_)
        return;
    borderStyle_ = s;
    updateFrame();
}

void TStrColGridView::setCtl3D(bool on)
{
    if (on == ctl3d_)
        return;
    ctl3d_ = on;
    updateFrame();
}

void TStrColGridView::updateFrame()
{
    if (borderStyle_ == bsNone) {
        setFrameStyle(QFrame::NoFrame);
    } else if (ctl3d_) {
        setFrameStyle(QFrame::WinPanel | QFrame::Sunken); // 2 pixels each side
    } else {
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setLineWidth(1);
    }
    invalidateLayout();
    updateScrollBars();
    viewport()->update();
}

void TStrColGridView::setAutoAspect(TAutoAspect a)
{
    autoAspect_ = a;
    if (a == asNone) {
        autoColWidth_ = false;
        autoRowCount_ = false;
        return;
    }
    if (model_->DefaultColCount() > 0)
        autoColWidth_ = true;
    if (model_->DefaultRowCount() > 0)
        autoRowCount_ = true;
    fitSoon();
}

void TStrColGridView::setAutoColWidth(bool on)
{
    autoColWidth_ = on;
    if (on)
        fitSoon();
}

void TStrColGridView::setAutoRowCount(bool on)
{
    autoRowCount_ = on;
    if (on)
        fitSoon();
}

void TStrColGridView::setAlwaysShowSelection(bool on)
{
    if (on == alwaysShowSelection_)
        return;
    alwaysShowSelection_ = on;
    viewport()->update();
}

void TStrColGridView::setTag(int tag)
{
    if (tag == tag_)
        return;
    tag_ = tag;
    invalidateLayout();
    updateScrollBars();
}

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
int scrollToShow(const std::vector<int>& sizes, const std::vector<int>& scrolled, int pos, int current,
                 int space, int lineWidth)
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
            verticalScrollBar()->setValue(scrollToShow(rowHeights_, scrollRowsCache_, pos,
                                                       verticalScrollBar()->value(), space, gridLineWidth_));
        }
    }
    if (col >= model_->FixedCols() && ColWidth(col) > 0) {
        const int pos = scrollPosOf(scrollColsCache_, col);
        if (pos < static_cast<int>(scrollColsCache_.size())) {
            const int space = l.vw - fixedExtentX();
            horizontalScrollBar()->setValue(scrollToShow(colWidths_, scrollColsCache_, pos,
                                                         horizontalScrollBar()->value(), space, gridLineWidth_));
        }
    }
}

// ---------------------------------------------------------------------------
// Drawing

QString TStrColGridView::DisplayText(int col, int row) const
{
    const std::string& bytes = model_->Cell(col, row);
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
    TAlignment align;
    if (fixed) {
        back = colorOf(model_->FixedColor());
        text = colorOf(model_->FontColor());
        align = model_->FixedAlignment();
    } else {
        if (highlight) {
            back = palette().color(QPalette::Highlight);
            text = palette().color(QPalette::HighlightedText);
        } else {
            back = colorOf(model_->CellBackColor(col, row));
            text = colorOf(model_->CellFontColor(col, row));
        }
        align = model_->CellAlignment(col, row);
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

// ---------------------------------------------------------------------------
// Qt events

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

bool TStrColGridView::focusNextPrevChild(bool next)
{
    // With goTabs, Tab moves between the cells instead of leaving the grid.
    if (model_->HasOption(goTabs))
        return false;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

void TStrColGridView::focusInEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusInEvent(e);
    if (backtabFromEditor_) {
        // Shift+Tab out of the editor: go on to the control before the grid.
        backtabFromEditor_ = false;
        if (e->reason() == Qt::BacktabFocusReason) {
            QAbstractScrollArea::focusNextPrevChild(false);
            return;
        }
    }
    if (EditorVisible())
        editor_->setFocus(e->reason());
    viewport()->update();
}

void TStrColGridView::focusOutEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusOutEvent(e);
    viewport()->update();
}

void TStrColGridView::onFocusChanged(QWidget* old, QWidget* now)
{
    const bool wasIn = old && (old == this || isAncestorOf(old));
    const bool isIn = now && (now == this || isAncestorOf(now));
    if (wasIn == isIn)
        return;
    viewport()->update();
    // The focus going to another window (a message box, another program) and
    // coming back from it is neither a leave nor an enter.
    QWidget* const ownWindow = window();
    if (isIn) {
        const bool returning = focusParked_ && !(old && old->window() == ownWindow);
        focusParked_ = false;
        if (returning)
            return;
        if (OnEnter)
            OnEnter(this);
        // Entering a grid whose editor is always shown opens the editor again.
        if (model_->HasOption(goAlwaysShowEditor) && model_->HasOption(goEditing) && !model_->EditorMode())
            model_->ShowEditor();
    } else if (!(now && now->window() == ownWindow)) {
        focusParked_ = true;
    } else {
        focusParked_ = false;
        if (OnExit)
            OnExit(this);
    }
}

// ---------------------------------------------------------------------------
// Keys and mouse

bool TStrColGridView::fireKeyDown(QKeyEvent* e)
{
    if (!OnKeyDown)
        return true;
    int key = e->key();
    OnKeyDown(this, key, e->modifiers());
    return key != 0;
}

bool TStrColGridView::fireKeyPress(QChar& key)
{
    if (OnKeyPress)
        OnKeyPress(this, key);
    return !key.isNull();
}

bool TStrColGridView::gridKey(int key, Qt::KeyboardModifiers mods, TGridKey& out) const
{
    const bool ctrl = mods & Qt::ControlModifier;
    switch (key) {
    case Qt::Key_Up:
        out = TGridKey::Up;
        return true;
    case Qt::Key_Down:
        out = TGridKey::Down;
        return true;
    case Qt::Key_Left:
        out = TGridKey::Left;
        return true;
    case Qt::Key_Right:
        out = TGridKey::Right;
        return true;
    case Qt::Key_PageUp:
        out = TGridKey::PageUp;
        return true;
    case Qt::Key_PageDown:
        out = TGridKey::PageDown;
        return true;
    case Qt::Key_Home:
        out = ctrl ? TGridKey::CtrlHome : TGridKey::Home;
        return true;
    case Qt::Key_End:
        out = ctrl ? TGridKey::CtrlEnd : TGridKey::End;
        return true;
    case Qt::Key_Tab:
        out = (mods & Qt::ShiftModifier) ? TGridKey::ShiftTab : TGridKey::Tab;
        return true;
    case Qt::Key_Backtab:
        out = TGridKey::ShiftTab;
        return true;
    default:
        return false;
    }
}

bool TStrColGridView::handleNavigationKey(QKeyEvent* e, bool fromEditor)
{
    TGridKey key;
    if (!gridKey(e->key(), e->modifiers(), key))
        return false;
    if ((key == TGridKey::Tab || key == TGridKey::ShiftTab) && !model_->HasOption(goTabs))
        return false;
    if (fromEditor) {
        // Inside the editor the caret moves first; the grid takes Left and
        // Right only at the ends of the text, and never Home or End.
        const bool noSelection = !editor_->hasSelectedText();
        switch (key) {
        case TGridKey::Left:
            if (!(noSelection && editor_->cursorPosition() == 0))
                return false;
            break;
        case TGridKey::Right:
            if (!(noSelection && editor_->cursorPosition() == editor_->text().size()))
                return false;
            break;
        case TGridKey::Home:
        case TGridKey::End:
            return false;
        default:
            break;
        }
    }
    moveBy(key);
    return true;
}

bool TStrColGridView::editorBytes(std::string& out) const
{
    return editor_->textBytes_.bytes(out);
}

void TStrColGridView::moveBy(TGridKey key)
{
    std::string text;
    const std::string* editorText = nullptr;
    if (editorActive_ && editorCol_ == model_->Col() && editorRow_ == model_->Row() && editorBytes(text))
        editorText = &text;
    const bool known = model_->KeyDown(key, std::max(1, VisibleRowCount()), editorText);
    if (!known && (key == TGridKey::Left || key == TGridKey::Right)) {
        // Whole-row selection: the arrows scroll the columns.
        QScrollBar* hb = horizontalScrollBar();
        hb->setValue(hb->value() + (key == TGridKey::Left ? -1 : 1));
    }
}

void TStrColGridView::keyPressEvent(QKeyEvent* e)
{
    if (e == forwardedKey_) {
        // Left over by the editor: on to the window, not through the grid again.
        forwardedKey_ = nullptr;
        e->ignore();
        return;
    }
    if (!fireKeyDown(e)) {
        e->accept();
        return;
    }
    if (handleNavigationKey(e, false)) {
        e->accept();
        return;
    }
    const bool editing = model_->HasOption(goEditing);
    if (e->key() == Qt::Key_F2 && editing) {
        ScrollToCell(model_->Col(), model_->Row());
        ShowEditor();
        if (EditorVisible()) {
            editor_->setFocus(Qt::OtherFocusReason);
            editor_->deselect();
            editor_->end(false);
        }
        e->accept();
        return;
    }
    QChar ch = TypedChar(e);
    if (ch.isNull()) {
        e->ignore();
        return;
    }
    if (!fireKeyPress(ch)) {
        e->accept();
        return;
    }
    if (ch.unicode() == 13) {
        if (editing && !model_->HasOption(goAlwaysShowEditor)) {
            model_->SetEditorMode(!model_->EditorMode());
            e->accept();
        } else {
            e->ignore();
        }
        return;
    }
    if (editing && ch.unicode() >= 0x20 && ch.unicode() != 0x7F) {
        // Typing starts editing: the character replaces the cell's text.
        ScrollToCell(model_->Col(), model_->Row());
        ShowEditor();
        if (EditorVisible()) {
            editor_->setFocus(Qt::OtherFocusReason);
            editor_->selectAll();
            editor_->insert(QString(ch));
            e->accept();
            return;
        }
    }
    e->ignore();
}

void TStrColGridView::editorKeyPress(QKeyEvent* e)
{
    if (!fireKeyDown(e)) {
        e->accept();
        return;
    }
    if (handleNavigationKey(e, true)) {
        e->accept();
        return;
    }
    const QChar typed = TypedChar(e);
    if (typed.unicode() == 27) {
        // Esc: one step of undo, all text selected; then on to the window's
        // cancel button when it has one, otherwise on as a key of the grid.
        if (editor_->isUndoAvailable())
            editor_->undo();
        editor_->selectAll();
        if (FindCancelButton(window())) {
            forwardedKey_ = e;
            e->ignore();
            return;
        }
        QChar key = typed;
        fireKeyPress(key);
        e->accept();
        return;
    }
    if (!typed.isNull()) {
        QChar key = typed;
        if (!fireKeyPress(key)) {
            e->accept();
            return;
        }
        if (key.unicode() == 13) {
            if (model_->HasOption(goEditing) && !model_->HasOption(goAlwaysShowEditor)) {
                HideEditor();
                e->accept();
            } else {
                forwardedKey_ = e;
                e->ignore();
            }
            return;
        }
        if (key != typed) {
            if (key.unicode() >= 0x20 && key.unicode() != 0x7F)
                editor_->insert(QString(key));
            e->accept();
            return;
        }
    }
    if (e->matches(QKeySequence::Paste) && !editor_->isReadOnly()) {
        PasteFirstLine(editor_);
        e->accept();
        return;
    }
    editor_->baseKeyPress(e);
    if (!e->isAccepted())
        forwardedKey_ = e;
}

void TStrColGridView::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(e);
        return;
    }
    QPointer<TStrColGridView> self(this);
    if (!hasFocusInside())
        setFocus(Qt::MouseFocusReason);
    if (!self)
        return;
    const QPoint cell = cellAt(e->position().toPoint());
    if (cell.x() < 0 || model_->IsFixedCell(cell.x(), cell.y())) {
        e->accept();
        return;
    }
    if (cell.x() == model_->Col() && cell.y() == model_->Row()) {
        // A click on the current cell opens it for editing.
        if (model_->HasOption(goEditing))
            ShowEditor();
    } else {
        std::string text;
        const std::string* editorText = nullptr;
        if (editorActive_ && editorCol_ == model_->Col() && editorRow_ == model_->Row() && editorBytes(text))
            editorText = &text;
        model_->MoveTo(cell.x(), cell.y(), editorText);
    }
    e->accept();
}

void TStrColGridView::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && model_->HasOption(goEditing)) {
        const QPoint cell = cellAt(e->position().toPoint());
        if (cell.x() == model_->Col() && cell.y() == model_->Row()) {
            ShowEditor();
            if (EditorVisible())
                editor_->setFocus(Qt::MouseFocusReason);
        }
        e->accept();
        return;
    }
    QAbstractScrollArea::mouseDoubleClickEvent(e);
}

// ---------------------------------------------------------------------------
// In-place editor

void TStrColGridView::ShowEditor() { model_->ShowEditor(); }

void TStrColGridView::HideEditor() { model_->HideEditor(); }

bool TStrColGridView::EditorVisible() const { return editorActive_ && !editor_->isHidden(); }

QString TStrColGridView::EditorText() const
{
    if (editorActive_)
        return editor_->text();
    return sjis::toUnicode(model_->Cell(model_->Col(), model_->Row()));
}

std::string TStrColGridView::EditorBytes() const
{
    std::string bytes;
    if (editorActive_ && editorBytes(bytes))
        return bytes;
    return model_->Cell(model_->Col(), model_->Row());
}

bool TStrColGridView::setEditorText(const QString& text)
{
    std::string bytes;
    if (!sjis::tryFromUnicode(text, bytes))
        return false;
    if (editorActive_)
        putEditorText(bytes);
    const int col = editorActive_ ? editorCol_ : model_->Col();
    const int row = editorActive_ ? editorRow_ : model_->Row();
    if (model_->IsInGrid(col, row)) {
        writingThrough_ = true;
        model_->SetCell(col, row, std::move(bytes));
        writingThrough_ = false;
    }
    return true;
}

void TStrColGridView::SetEditorMaxLength(int length)
{
    editorMaxLength_ = std::max(0, length);
}

void TStrColGridView::updateEditor()
{
    const bool want = model_->HasOption(goEditing) && model_->EditorMode();
    if (!want) {
        if (editorActive_) {
            editorActive_ = false;
            if (editor_->hasFocus())
                setFocus(Qt::OtherFocusReason);
            editor_->hide();
            viewport()->update();
        }
        return;
    }
    if (!model_->IsInGrid(model_->Col(), model_->Row()))
        return; // the model is between two states; the next notification settles it
    if (!editorActive_ || editorCol_ != model_->Col() || editorRow_ != model_->Row()) {
        editorActive_ = true;
        loadEditor();
    }
    placeEditor();
}

void TStrColGridView::loadEditor()
{
    editorCol_ = model_->Col();
    editorRow_ = model_->Row();
    putEditorText(model_->Cell(editorCol_, editorRow_));
    styleEditor();
    editor_->selectAll();
}

// Keeps the editor on its cell after the model changed under it.
void TStrColGridView::refreshEditor()
{
    if (!editorActive_ || !model_->IsInGrid(model_->Col(), model_->Row()))
        return;
    std::string shown;
    if (editorCol_ != model_->Col() || editorRow_ != model_->Row() || !editorBytes(shown)
        || shown != model_->Cell(editorCol_, editorRow_))
        loadEditor();
    else
        styleEditor();
    placeEditor();
}

void TStrColGridView::styleEditor()
{
    if (!model_->IsInGrid(editorCol_, editorRow_))
        return;
    editor_->SetTextAlignment(model_->CellAlignment(editorCol_, editorRow_));
    editor_->SetArrangement(model_->Arrangement());
    QPalette pal = editor_->palette();
    pal.setColor(QPalette::Base, colorOf(model_->CellBackColor(editorCol_, editorRow_)));
    pal.setColor(QPalette::Text, colorOf(model_->CellFontColor(editorCol_, editorRow_)));
    editor_->setPalette(pal);
}

void TStrColGridView::placeEditor()
{
    if (!editorActive_) {
        if (!editor_->isHidden())
            editor_->hide();
        return;
    }
    const QRect r = cellRect(editorCol_, editorRow_);
    if (r.isEmpty()) {
        // Scrolled away: the grid keeps the focus while the editor is off screen.
        if (editor_->hasFocus())
            setFocus(Qt::OtherFocusReason);
        editor_->hide();
        return;
    }
    if (editor_->geometry() != r)
        editor_->setGeometry(r);
    if (editor_->isHidden()) {
        const bool focusHere = hasFocusInside();
        editor_->show();
        if (focusHere)
            editor_->setFocus(Qt::OtherFocusReason);
        viewport()->update();
    } else if (hasFocus()) {
        editor_->setFocus(Qt::OtherFocusReason);
    }
}

void TStrColGridView::putEditorText(const std::string& bytes)
{
    editor_->loading_ = true;
    editor_->textBytes_.load(bytes);
    editor_->setText(editor_->textBytes_.text());
    editor_->loading_ = false;
}

void TStrColGridView::editorTextChanged(const QString& text)
{
    if (editor_->loading_)
        return;
    editor_->textBytes_.follow(text, editor_->cursorPosition());
    if (!editorActive_ || !model_->IsInGrid(editorCol_, editorRow_))
        return;
    std::string bytes;
    if (!editorBytes(bytes))
        return; // nothing the user brought in gets here; the cell keeps its bytes
    writingThrough_ = true;
    model_->SetCell(editorCol_, editorRow_, std::move(bytes));
    writingThrough_ = false;
}

void TStrColGridView::refuseText(const QString& badChar)
{
    // The message box opens after the key has been dealt with, not in the
    // middle of the editor's own handling.
    const QString text = sjis::unencodableMessage(badChar);
    QPointer<TStrColGridView> self(this);
    QTimer::singleShot(0, this, [self, text]() {
        if (self)
            Messages::error(self, text);
    });
}

// ---------------------------------------------------------------------------
// Model notifications

void TStrColGridView::cellChanged(int col, int row)
{
    InvalidateCell(col, row);
    if (editorActive_ && !writingThrough_ && col == editorCol_ && row == editorRow_) {
        std::string shown;
        if (!editorBytes(shown) || shown != model_->Cell(col, row))
            putEditorText(model_->Cell(col, row));
    }
}

void TStrColGridView::styleChanged(int col, int row)
{
    if (row == 0)
        viewport()->update(); // a column default
    else
        InvalidateCell(col, row);
    if (editorActive_ && col == editorCol_ && (row == editorRow_ || row == 0))
        styleEditor();
}

void TStrColGridView::structureChanged()
{
    syncSizes();
    sizesChanged();
    refreshEditor();
}

void TStrColGridView::rowsInserted(int first, int count)
{
    if (count <= 0)
        return;
    first = std::clamp(first, 0, static_cast<int>(rowHeights_.size()));
    rowHeights_.insert(rowHeights_.begin() + first, static_cast<std::size_t>(count), defaultRowHeight_);
    syncSizes();
    if (editorActive_ && editorRow_ >= first)
        editorRow_ += count;
    sizesChanged();
    refreshEditor();
}

void TStrColGridView::rowsRemoved(int first, int count)
{
    if (count <= 0)
        return;
    const int n = static_cast<int>(rowHeights_.size());
    first = std::clamp(first, 0, n);
    const int last = std::clamp(first + count, first, n);
    rowHeights_.erase(rowHeights_.begin() + first, rowHeights_.begin() + last);
    syncSizes();
    if (editorActive_ && editorRow_ >= last)
        editorRow_ -= last - first;
    sizesChanged();
    refreshEditor();
}

void TStrColGridView::currentCellChanged(int oldCol, int oldRow)
{
    (void)oldCol, (void)oldRow;
    ScrollToCell(model_->Col(), model_->Row());
    if (model_->HasOption(goAlwaysShowEditor) && model_->HasOption(goEditing) && !model_->EditorMode())
        model_->ShowEditor();
    if (editorActive_) {
        loadEditor();
        placeEditor();
    } else {
        updateEditor();
    }
    viewport()->update();
}

void TStrColGridView::selectionChanged() { viewport()->update(); }

void TStrColGridView::editorModeChanged()
{
    updateEditor();
    viewport()->update();
}

void TStrColGridView::displayChanged()
{
    if (model_->HasOption(goAlwaysShowEditor) && model_->HasOption(goEditing) && !model_->EditorMode())
        model_->ShowEditor();
    updateEditor();
    if (editorActive_)
        styleEditor();
    viewport()->update();
}

} // namespace kelbrin
