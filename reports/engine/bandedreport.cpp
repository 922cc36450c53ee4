#include "reports/engine/bandedreport.h"

#include <cmath>

namespace kelbrin {

namespace {

// Places a band's contents at height y of the page.
void placeBand(ReportPage& page, const Band& band, double y, const std::vector<QString>* values,
               int pageNumber)
{
    for (const BandText& t : band.texts) {
        ReportText out;
        out.rect = t.rect.translated(0, y);
        out.align = t.align;
        out.fontHeight = t.fontHeight;
        out.bold = t.bold;
        switch (t.kind) {
        case BandText::Fixed: out.text = t.text; break;
        case BandText::Field:
            if (values && t.field >= 0 && size_t(t.field) < values->size())
                out.text = (*values)[size_t(t.field)];
            break;
        case BandText::PageNumber: out.text = t.text + QString::number(pageNumber); break;
        }
        page.texts.push_back(std::move(out));
    }
    for (const ReportLine& l : band.lines)
        page.lines.push_back({l.from + QPointF(0, y), l.to + QPointF(0, y), l.penWidth});
    for (const ReportBox& b : band.boxes)
        page.boxes.push_back({b.rect.translated(0, y), b.penWidth});
}

// A band fits when it ends no lower than the limit (with a little slack for
// the fractions of a unit that paper sizes give).
bool fits(double y, double height, double limit) { return y + height <= limit + 1e-6; }

} // namespace

double LineHeight(int fontHeight) { return std::ceil(fontHeight * 1.25); }

BandText FixedText(const QString& text, double left, double top, double width, int fontHeight, TextAlign align,
                   bool bold)
{
    BandText t;
    t.kind = BandText::Fixed;
    t.text = text;
    t.rect = QRectF(left, top, width, LineHeight(fontHeight));
    t.align = align;
    t.fontHeight = fontHeight;
    t.bold = bold;
    return t;
}

BandText FieldText(int field, double left, double top, double width, int fontHeight, TextAlign align)
{
    BandText t = FixedText(QString(), left, top, width, fontHeight, align);
    t.kind = BandText::Field;
    t.field = field;
    return t;
}

BandText PageNumberText(const QString& before, double left, double top, double width, int fontHeight,
                        TextAlign align)
{
    BandText t = FixedText(before, left, top, width, fontHeight, align);
    t.kind = BandText::PageNumber;
    return t;
}

PageModel GenerateReport(const BandedReport& report, QSizeF printable)
{
    PageModel model;
    model.title = report.title;
    model.printableSize = printable;
    const double footerTop = printable.height() - report.pageFooter.height;

    double y = 0;
    auto startPage = [&] {
        model.pages.emplace_back();
        const int number = int(model.pages.size());
        ReportPage& page = model.pages.back();
        placeBand(page, report.pageHeader, 0, nullptr, number);
        y = report.pageHeader.height;
        if (number == 1) {
            placeBand(page, report.titleBand, y, nullptr, number);
            y += report.titleBand.height;
        }
        placeBand(page, report.columnHeader, y, nullptr, number);
        y += report.columnHeader.height;
    };
    auto endPage = [&] {
        placeBand(model.pages.back(), report.pageFooter, footerTop, nullptr, int(model.pages.size()));
    };

    if (report.BeforePrint)
        report.BeforePrint();
    startPage();
    bool linesOnPage = false;
    std::vector<QString> values;
    while (report.NeedData) {
        values.assign(size_t(report.detailFieldCount), QString());
        if (!report.NeedData(values))
            break;
        // A page always takes at least one line, so a band taller than the
        // room on a page cannot make pages without end.
        if (linesOnPage && !fits(y, report.detail.height, footerTop)) {
            endPage();
            startPage();
            linesOnPage = false;
        }
        placeBand(model.pages.back(), report.detail, y, &values, int(model.pages.size()));
        y += report.detail.height;
        linesOnPage = true;
    }
    endPage();
    return model;
}

LinesPerPage DetailLinesPerPage(const BandedReport& report, QSizeF printable)
{
    const double room = printable.height() - report.pageFooter.height - report.pageHeader.height -
                        report.columnHeader.height;
    const double h = report.detail.height;
    if (h <= 0)
        return {};
    return {int(std::floor((room - report.titleBand.height) / h + 1e-6)), int(std::floor(room / h + 1e-6))};
}

} // namespace kelbrin
