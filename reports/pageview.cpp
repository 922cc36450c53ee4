/*
 * Draws a report as one zoomed sheet of paper inside a scroll area. Turning, zooming and resizing
 * only change the page number or the zoom and let the sheet repaint; the page is built from within
 * that repaint, by the callback given to setPages, and held until another is needed. Page numbers
 * start at 1 outside and at 0 for the callback. A zoom change runs applyFit before resizeSheet,
 * because the sheet's size comes from the resulting zoom.
 */
#include "reports/pageview.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <limits>

namespace kelbrin {

namespace {
constexpr double kUnitsPerInch = 96.0;
// Grey around the sheet, in screen pixels.
constexpr int kRim = 10;
constexpr qreal kMinZoom = 0.1;
constexpr qreal kMaxZoom = 8.0;
} // namespace

// The sheet of paper inside the scrolled area.
class TPageView::Sheet : public QWidget {
public:
    // Qt clears nothing behind an opaque widget, so paintSheet has to fill the whole rectangle
    // itself or old pixels would remain.
    explicit Sheet(TPageView* view) : QWidget(view), view_(view) { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        view_->paintSheet(painter);
    }

private:
    TPageView* view_;
};

TPageView::TPageView(QWidget* parent) : QScrollArea(parent)
{
    setBackgroundRole(QPalette::Dark);
    setAlignment(Qt::AlignCenter);
    setFocusPolicy(Qt::StrongFocus);
    sheet_ = new Sheet(this);
    setWidget(sheet_);
    setWidgetResizable(false);
}

TPageView::~TPageView() = default;

void TPageView::setPages(int count, std::function<ReportPage(int index)> page, const QPageLayout& paper)
{
    count_ = std::max(count, 0);
    page_ = std::move(page);
    // Inches become units of 1/96: A4, about 8.27 by 11.69 inches, gives roughly 794 by 1122.
    paperUnits_ = QRectF(QPointF(0, 0), paper.fullRect(QPageLayout::Inch).size() * kUnitsPerInch);
    printableAt_ = paper.paintRect(QPageLayout::Inch).topLeft() * kUnitsPerInch;
    // The held page goes even when the new list also opens at index 0, since it came from the
    // former callback.
    shown_.reset();
    shownIndex_ = -1;
    current_ = count_ > 0 ? 1 : 0;
    applyFit();
    resizeSheet();
    sheet_->update();
    emit currentPageChanged(current_);
}

void TPageView::setPageCount(int count)
{
    count_ = std::max(count, 0);
    // A view without pages stands at 0, so the first pages to arrive move it to 1; a view on page
    // 9 moves to 5 when the count drops to 5.
    const int held = count_ > 0 ? std::clamp(current_, 1, count_) : 0;
    if (held != current_) {
        current_ = held;
        sheet_->update();
        emit currentPageChanged(current_);
    }
}

void TPageView::refreshPage()
{
    shown_.reset();
    shownIndex_ = -1;
    sheet_->update();
}

void TPageView::setCurrentPage(int page)
{
    if (page > count_)
        emit pageBeyondCount(page);
    // Held to the count after the signal, as a receiver may have raised it by now: with 5 pages
    // known and 9 asked for, a rise to 7 lands on 7.
    const int next = count_ > 0 ? std::clamp(page, 1, count_) : 0;
    if (next == current_)
        return;
    current_ = next;
    sheet_->update();
    emit currentPageChanged(current_);
}

void TPageView::zoomIn(qreal factor) { setZoom(zoom_ * factor, Fit::None); }
void TPageView::zoomOut(qreal factor) { setZoom(zoom_ / factor, Fit::None); }
void TPageView::fitInView() { setZoom(zoom_, Fit::Page); }
void TPageView::fitToWidth() { setZoom(zoom_, Fit::Width); }

void TPageView::setZoom(qreal zoom, Fit fit)
{
    fit_ = fit;
    zoom_ = std::clamp(zoom, kMinZoom, kMaxZoom);
    applyFit();
    resizeSheet();
    sheet_->update();
}

void TPageView::applyFit()
{
    if (fit_ == Fit::None || paperUnits_.isEmpty())
        return;
    // The rim lies on both sides. A viewport of 820 by 1020 leaves 800 by 1000, so an A4 sheet of
    // 794 by 1122 fits whole at min(1.01, 0.89) = 0.89.
    const QSize room = viewport()->size() - QSize(2 * kRim, 2 * kRim);
    const qreal byWidth = qreal(std::max(room.width(), 1)) / paperUnits_.width();
    const qreal byHeight = qreal(std::max(room.height(), 1)) / paperUnits_.height();
    // Fitted to its width, the sheet is scrolled: the bar takes room.
    const qreal widthWithBar =
        qreal(std::max(room.width() - verticalScrollBar()->sizeHint().width(), 1)) / paperUnits_.width();
    zoom_ = std::clamp(fit_ == Fit::Page ? std::min(byWidth, byHeight) : widthWithBar, kMinZoom, kMaxZoom);
}

void TPageView::resizeSheet()
{
    const QSize paper = (paperUnits_.size() * zoom_).toSize();
    sheet_->resize(paper + QSize(2 * kRim, 2 * kRim));
}

void TPageView::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // A zoom reached by steps has Fit::None and survives a resize of the window.
    if (fit_ != Fit::None) {
        applyFit();
        resizeSheet();
    }
}

void TPageView::keyPressEvent(QKeyEvent* event)
{
    QScrollBar* bar = verticalScrollBar();
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_PageDown:
        // A sheet that fits the view has its minimum equal to its maximum, so the key turns the
        // page at once.
        if (bar->value() >= bar->maximum() && current_ < count_) {
            setCurrentPage(current_ + 1);
            bar->setValue(bar->minimum());
            return;
        }
        break;
    case Qt::Key_PageUp:
        if (bar->value() <= bar->minimum() && current_ > 1) {
            setCurrentPage(current_ - 1);
            bar->setValue(bar->maximum());
            return;
        }
        break;
    case Qt::Key_Home:
        if (ctrl) {
            setCurrentPage(1);
            return;
        }
        break;
    case Qt::Key_End:
        if (ctrl) {
            setCurrentPage(std::numeric_limits<int>::max());
            return;
        }
        break;
    default:
        break;
    }
    QScrollArea::keyPressEvent(event);
}

const ReportPage& TPageView::shownPage()
{
    const int index = current_ - 1;
    if (shownIndex_ != index || !shown_) {
        // The page shown before goes first: no more than one is ever held.
        shown_.reset();
        shown_ = page_ ? page_(index) : ReportPage();
        shownIndex_ = index;
        ++laidOut_;
    }
    return *shown_;
}

void TPageView::paintSheet(QPainter& painter)
{
    painter.fillRect(sheet_->rect(), palette().color(QPalette::Dark));
    if (current_ <= 0)
        return;
    const QRectF paper(QPointF(kRim, kRim), paperUnits_.size() * zoom_);
    painter.fillRect(paper.translated(3, 3), QColor(0, 0, 0, 60));
    painter.fillRect(paper, Qt::white);
    painter.save();
    painter.setClipRect(paper);
    painter.translate(paper.topLeft());
    painter.scale(zoom_, zoom_);
    // Moved after scaling, so the offset counts in page units: at zoom 2 a margin of 48 units
    // starts the page 96 pixels inside the sheet.
    painter.translate(printableAt_);
    PaintPage(painter, shownPage());
    painter.restore();
    ++painted_;
    emit pagePainted(current_);
}

} // namespace kelbrin
