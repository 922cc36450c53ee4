#pragma once
// A banded report: page header, title (first page only), column header,
// detail and page footer bands, fed line by line by a need-data callback, laid
// out into a page model. Positions inside a band are design units from the
// band's top left; band heights are design units too.
#include "reports/engine/pagemodel.h"

#include <QString>
#include <functional>
#include <vector>

namespace kelbrin {

struct BandText {
    // What the text shows: a fixed text, the value of one detail field, or
    // the page number after the fixed text ("ﾍﾟｰｼﾞ " + n).
    enum Kind { Fixed, Field, PageNumber };
    Kind kind = Fixed;
    QString text;   // Fixed: the text; PageNumber: the text before the number
    int field = -1; // Field: index into the values need-data fills
    QRectF rect;    // left, top, width, line height within the band
    TextAlign align = TextAlign::Left;
    int fontHeight = 13;
    bool bold = false;
};

struct Band {
    double height = 0;
    std::vector<BandText> texts;
    std::vector<ReportLine> lines;
    std::vector<ReportBox> boxes;
};

struct BandedReport {
    QString title;
    Band pageHeader;   // every page, at its top
    Band titleBand;    // first page only, under the page header
    Band columnHeader; // every page, under the page header (and the title)
    Band detail;       // one per line
    Band pageFooter;   // every page, at its bottom
    // Each time the report is generated, before the first line: put the row
    // cursor onto the first row.
    std::function<void()> BeforePrint;
    // One call per detail line: fills the values of the line's fields
    // (values holds detailFieldCount empty texts on entry) and answers whether
    // there is a line; false ends the report.
    std::function<bool(std::vector<QString>& values)> NeedData;
    int detailFieldCount = 0;
};

// Shorthands for a band's texts: (left, top, width) in the band, the line
// height following from the font height.
BandText FixedText(const QString& text, double left, double top, double width, int fontHeight,
                   TextAlign align = TextAlign::Left, bool bold = false);
BandText FieldText(int field, double left, double top, double width, int fontHeight,
                   TextAlign align = TextAlign::Left);
BandText PageNumberText(const QString& before, double left, double top, double width, int fontHeight,
                        TextAlign align);
// The line height of a font height: a fifth more than the font.
double LineHeight(int fontHeight);

// Generates the report for a printable area (units): runs BeforePrint, then
// asks for lines until NeedData answers false, starting a new page when the
// next detail band would reach into the page footer. Always at least one
// page, which has the title and the column header even without lines.
PageModel GenerateReport(const BandedReport& report, QSizeF printable);

// Detail lines that fit on the first page and on each later page.
struct LinesPerPage {
    int first = 0;
    int later = 0;
};
LinesPerPage DetailLinesPerPage(const BandedReport& report, QSizeF printable);

} // namespace kelbrin
