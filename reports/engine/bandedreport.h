#pragma once
// A banded report: page header, title (first page only), column header,
// detail and page footer bands, fed line by line by a need-data callback, laid
// out into a page model. Positions inside a band are design units from the
// band's top left; band heights are design units too.
#include "reports/engine/pagemodel.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace kelbrin {

struct BandText {
    // What the text shows: a fixed text, the value of one detail field, the
    // page number after the fixed text ("ﾍﾟｰｼﾞ " + n), or the number of the
    // report's lines (detail bands) after the fixed text.
    enum Kind { Fixed, Field, PageNumber, LineCount };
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

    // Optional, so that a page can be laid out without those before it (the
    // preview shows page 1 at once and any page when asked; ReportPages):
    // SkipData moves past one line as NeedData does, answering the same, but
    // fills nothing (it only decides whether there is a line: no texts are
    // made); GetBookmark tells where the row cursor stands and GotoBookmark
    // puts it back there. A report without SkipData is counted with NeedData;
    // one without the bookmarks is laid out from its first line again when a
    // page before the last one laid out is asked for.
    std::function<bool()> SkipData;
    std::function<std::int64_t()> GetBookmark;
    std::function<void(std::int64_t bookmark)> GotoBookmark;
};

// Shorthands for a band's texts: (left, top, width) in the band, the line
// height following from the font height.
BandText FixedText(const QString& text, double left, double top, double width, int fontHeight,
                   TextAlign align = TextAlign::Left, bool bold = false);
BandText FieldText(int field, double left, double top, double width, int fontHeight, TextAlign align = TextAlign::Left);
BandText PageNumberText(const QString& before, double left, double top, double width, int fontHeight, TextAlign align);
BandText LineCountText(double left, double top, double width, int fontHeight, TextAlign align = TextAlign::Left);
// The line height of a font height: a fifth more than the font.
double LineHeight(int fontHeight);

// Places a band's contents at height y of a page: fields from values (none
// for nullptr), the page number and the number of lines (none while it is
// not known: a negative lineCount) into its texts.
void PlaceBand(ReportPage& page, const Band& band, double y, const std::vector<QString>* values, int pageNumber,
               std::int64_t lineCount);
// Moves past the report's next line: SkipData, or NeedData filling scratch
// where the report has no SkipData. False when there is none.
bool SkipLine(const BandedReport& report, std::vector<QString>& scratch);
// Whether a band of the report shows the number of its lines.
bool ShowsLineCount(const BandedReport& report);
// A band fits when it ends no lower than the limit (with a little slack for
// the fractions of a unit that paper sizes give).
bool BandFits(double y, double height, double limit);

// Generates the report for a printable area (units): runs BeforePrint, then
// asks for lines until NeedData answers false, starting a new page when the
// next detail band would reach into the page footer. Always at least one
// page, which has the title and the column header even without lines. A
// report that shows the number of its lines is counted first (BeforePrint,
// then SkipData or NeedData to the end).
PageModel GenerateReport(const BandedReport& report, QSizeF printable);

// Detail lines that fit on the first page and on each later page.
struct LinesPerPage {
    int first = 0;
    int later = 0;
};
LinesPerPage DetailLinesPerPage(const BandedReport& report, QSizeF printable);

} // namespace kelbrin
