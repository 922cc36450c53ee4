#pragma once
// The preview's page: one sheet of paper at a time, with the report's page
// painted on it, zoomed to fit the view, its width, or by steps. The page is
// laid out when it comes into view and only the page shown is kept, so a
// list of any length costs what one page costs.
//
// PageUp and PageDown scroll the sheet and turn to the page before or after
// at its top or bottom; Ctrl+Home and Ctrl+End go to the first and last page.
#include "reports/engine/pagemodel.h"

#include <QPageLayout>
#include <QScrollArea>
#include <functional>
#include <optional>

namespace kelbrin {

class TPageView : public QScrollArea {
    Q_OBJECT
public:
    explicit TPageView(QWidget* parent = nullptr);
    ~TPageView() override;

    // The pages to show: how many there are, each made by page(index) when
    // it comes into view, on paper of the given layout (the printable area
    // where the page's origin lies). Shows the first page.
    void setPages(int count, std::function<ReportPage(int index)> page, const QPageLayout& paper);

    // The pages known grew (or shrank): the page shown stays, held within
    // the new count.
    void setPageCount(int count);
    // The page shown is laid out again (what it shows changed).
    void refreshPage();

    int pageCount() const { return count_; }
    // 1-based; 0 when there are no pages.
    int currentPage() const { return current_; }
    // Turns to the page, held within 1 .. pageCount().
    void setCurrentPage(int page);

    // Screen pixels per unit of the page (1/96 inch).
    qreal zoomFactor() const { return zoom_; }
    void zoomIn(qreal factor = 1.25);
    void zoomOut(qreal factor = 1.25);
    void fitInView();
    void fitToWidth();

    // The page on the screen as it was last painted; nullptr before.
    const ReportPage* PageShown() const { return shown_ ? &*shown_ : nullptr; }

    // How many times a page was laid out, and how many times one was
    // painted, since the view was made (for measuring).
    int pagesLaidOut() const { return laidOut_; }
    int pagesPainted() const { return painted_; }

signals:
    void currentPageChanged(int page);
    // A page past the last one known was asked for (turning past it, Ctrl+End
    // for a page number as high as it goes); a receiver connected directly
    // may give more pages with setPageCount before the page is turned to.
    void pageBeyondCount(int page);
    // The page of that number was painted on the screen.
    void pagePainted(int page);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    class Sheet;
    enum class Fit { None, Page, Width };
    void setZoom(qreal zoom, Fit fit);
    void applyFit();
    void resizeSheet();
    // The page shown, laid out when it is first asked for.
    const ReportPage& shownPage();
    void paintSheet(QPainter& painter);

    Sheet* sheet_ = nullptr;
    int count_ = 0;
    int current_ = 0;
    std::function<ReportPage(int)> page_;
    QRectF paperUnits_;   // the whole sheet, units
    QPointF printableAt_; // the printable area's top left on it, units
    std::optional<ReportPage> shown_;
    int shownIndex_ = -1;
    qreal zoom_ = 1.0;
    Fit fit_ = Fit::Page;
    int laidOut_ = 0;
    int painted_ = 0;
};

} // namespace kelbrin
