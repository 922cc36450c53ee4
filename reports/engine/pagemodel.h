#pragma once
// The page model of a report: pages of positioned texts, lines and boxes.
//
// Units: one design unit is 1/96 inch, so a font height of N units is N
// pixels at 96 dpi. x counts from the left edge of the printable area, y from
// its top. The model knows nothing of the device it is painted on; painting
// scales it to the device's resolution.
#include <QPageLayout>
#include <QPageRanges>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <vector>

class QPagedPaintDevice;
class QPainter;

namespace kelbrin {

// The one font of the reports.
QString ReportFontFamily(); // "IPAGothic"

enum class TextAlign { Left, Center, Right };

struct ReportText {
    QRectF rect; // the text's box: left, top, width, line height
    QString text;
    TextAlign align = TextAlign::Left;
    int fontHeight = 13; // units (pixels at 96 dpi)
    bool bold = false;
    friend bool operator==(const ReportText&, const ReportText&) = default;
};

struct ReportLine {
    QPointF from;
    QPointF to;
    double penWidth = 1;
    friend bool operator==(const ReportLine&, const ReportLine&) = default;
};

struct ReportBox {
    QRectF rect;
    double penWidth = 1;
    friend bool operator==(const ReportBox&, const ReportBox&) = default;
};

struct ReportPage {
    std::vector<ReportText> texts;
    std::vector<ReportLine> lines;
    std::vector<ReportBox> boxes;
    friend bool operator==(const ReportPage&, const ReportPage&) = default;
};

struct PageModel {
    QString title;        // the report's title (the document name when printed)
    QSizeF printableSize; // units
    std::vector<ReportPage> pages;
    friend bool operator==(const PageModel&, const PageModel&) = default;
};

// A4 portrait with a quarter inch kept free on every side, as most printers
// do; its printable area is 745.7 x 1074.5 units.
QPageLayout DefaultPageLayout();
QSizeF DefaultPrintableSize();

// The printable area of a printer or PDF writer in units.
QSizeF PrintableSizeOf(const QPagedPaintDevice& device);

// Paints one page. The painter's origin is the printable area's top left and
// one painter unit is one design unit. A text wider than its box is narrowed
// to fit it, so that it neither runs into its neighbour nor loses characters.
void PaintPage(QPainter& painter, const ReportPage& page);

// Paints the pages onto a paged device (printer, PDF writer), one device page
// per model page, starting at the device's printable area. progress(i, count)
// is called before page i (0-based) and may stop the output by returning
// false. False when the device could not be painted on or output was stopped.
bool RenderPages(QPagedPaintDevice& device, const PageModel& model,
                 const std::function<bool(int page, int count)>& progress = {});

// The same for the model's pages in the given order (0-based indices, a page
// may come more than once); progress(i, count) counts the sheets of that
// order.
bool RenderPageSequence(QPagedPaintDevice& device, const PageModel& model, const std::vector<int>& sequence,
                        const std::function<bool(int sheet, int count)>& progress = {});

// The same with each page made when its sheet comes: page(index) gives the
// page of that index (0 <= index < pageCount), which is painted and dropped.
bool RenderPageSequence(QPagedPaintDevice& device, int pageCount, const std::function<ReportPage(int index)>& page,
                        const std::vector<int>& sequence,
                        const std::function<bool(int sheet, int count)>& progress = {});

// The pages to print, 0-based, in order: those of `ranges` (page numbers from
// 1; empty: every page) that the report has, `copies` times. Collated copies
// repeat the whole run (1 2 3 1 2 3), uncollated ones each page (1 1 2 2 3 3).
// Empty when the ranges hold no page of the report.
std::vector<int> PrintSequence(int pageCount, const QPageRanges& ranges, int copies, bool collate);

} // namespace kelbrin
