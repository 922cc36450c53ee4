#include "reports/engine/bandedreport.h"

#include <algorithm>
#include <cmath>

namespace kelbrin {

void PlaceBand(ReportPage& page, const Band& band, double y, const std::vector<QString>* values, int pageNumber,
               std::int64_t lineCount)
{
    for (const BandText& t : band.texts) {
        ReportText out;
        out.rect = t.rect.translated(0, y);
        out.align = t.align;
        out.fontHeight = t.fontHeight;
        out.bold = t.bold;
        switch (t.kind) {
        case BandText::Fixed:
            out.text = t.text;
            break;
        case BandText::Field:
            if (values && t.field >= 0 && size_t(t.field) < values->size())
                out.text = (*values)[size_t(t.field)];
            break;
        case BandText::PageNumber:
            out.text = t.text + QString::number(pageNumber);
            break;
        case BandText::LineCount:
            if (lineCount >= 0)
                out.text = t.text + QString::number(lineCount);
            break;
        }
        page.texts.push_back(std::move(out));
    }
    for (const ReportLine& l : band.lines)
        page.lines.push_back({l.from + QPointF(0, y), l.to + QPointF(0, y), l.penWidth});
    for (const ReportBox& b : band.boxes)
        page.boxes.push_back({b.rect.translated(0, y), b.penWidth});
}

bool BandFits(double y, double height, double limit) { return y + height <= limit + 1e-6; }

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

BandText PageNumberText(const QString& before, double left, double top, double width, int fontHeight, TextAlign align)
{
    BandText t = FixedText(before, left, top, width, fontHeight, align);
    t.kind = BandText::PageNumber;
    return t;
}

bool ShowsLineCount(const BandedReport& report)
{
    for (const Band* band :
         {&report.pageHeader, &report.titleBand, &report.columnHeader, &report.detail, &report.pageFooter})
        for (const BandText& t : band->texts)
            if (t.kind == BandText::LineCount)
                return true;
    return false;
}

BandText LineCountText(double left, double top, double width, int fontHeight, TextAlign align)
{
    BandText t = FixedText(QString(), left, top, width, fontHeight, align);
    t.kind = BandText::LineCount;
    return t;
}

bool SkipLine(const BandedReport& report, std::vector<QString>& scratch)
{
    if (report.SkipData)
        return report.SkipData();
    if (!report.NeedData)
        return false;
    scratch.assign(size_t(std::max(report.detailFieldCount, 0)), QString());
    return report.NeedData(scratch);
}

namespace {

std::int64_t countLines(const BandedReport& report)
{
    if (report.BeforePrint)
        report.BeforePrint();
    std::vector<QString> scratch;
    std::int64_t n = 0;
    while (SkipLine(report, scratch))
        ++n;
    return n;
}

} // namespace

PageModel GenerateReport(const BandedReport& report, QSizeF printable)
{
    const std::int64_t lineCount = ShowsLineCount(report) ? countLines(report) : -1;
    PageModel model;
    model.title = report.title;
    model.printableSize = printable;
    const double footerTop = printable.height() - report.pageFooter.height;

    double y = 0;
    auto startPage = [&] {
        model.pages.emplace_back();
        const int number = int(model.pages.size());
        ReportPage& page = model.pages.back();
        PlaceBand(page, report.pageHeader, 0, nullptr, number, lineCount);
        y = report.pageHeader.height;
        if (number == 1) {
            PlaceBand(page, report.titleBand, y, nullptr, number, lineCount);
            y += report.titleBand.height;
        }
        PlaceBand(page, report.columnHeader, y, nullptr, number, lineCount);
        y += report.columnHeader.height;
    };
    auto endPage = [&] {
        PlaceBand(model.pages.back(), report.pageFooter, footerTop, nullptr, int(model.pages.size()), lineCount);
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
        if (linesOnPage && !BandFits(y, report.detail.height, footerTop)) {
            endPage();
            startPage();
            linesOnPage = false;
        }
        PlaceBand(model.pages.back(), report.detail, y, &values, int(model.pages.size()), lineCount);
        y += report.detail.height;
        linesOnPage = true;
    }
    endPage();
    return model;
}

LinesPerPage DetailLinesPerPage(const BandedReport& report, QSizeF printable)
{
    const double room =
        printable.height() - report.pageFooter.height - report.pageHeader.height - report.columnHeader.height;
    const double h = report.detail.height;
    if (h <= 0)
        return {};
    return {int(std::floor((room - report.titleBand.height) / h + 1e-6)), int(std::floor(room / h + 1e-6))};
}

} // namespace kelbrin
