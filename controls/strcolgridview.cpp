// TStrColGridView: construction, the model it shows, sizes and properties,
// and the model's notifications.
#include "controls/strcolgridview.h"

#include "foundation/errors.h"
#include "foundation/sjis.h"

#include <QApplication>
#include <QScrollBar>

#include <algorithm>

namespace kelbrin {

namespace {

const char kPositionOutOfRange[] = "パラメータ位置がグリッドの範囲外です。";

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

void TStrColGridView::centreTitles()
{
    // Every grid of the windows shows its title cells (the title row and
    // the row-number column) centred; a window that wants otherwise sets
    // the alignment after making its grid.
    model_->SetFixedAlignment(taCenter);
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
    centreTitles();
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
