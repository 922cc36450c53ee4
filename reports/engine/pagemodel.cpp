#include "reports/engine/pagemodel.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <vector>

namespace kelbrin {

QString ReportFontFamily() { return QStringLiteral("IPAGothic"); }

namespace {
constexpr double kUnitsPerInch = 96.0;
constexpr double kMarginInches = 0.25;

QFont reportFont(int height, bool bold)
{
    QFont f(ReportFontFamily());
    f.setPixelSize(height);
    f.setBold(bold);
    // Metrics must not depend on the device's resolution.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferOutline);
    return f;
}

} // namespace

QPageLayout DefaultPageLayout()
{
    const double mm = kMarginInches * 25.4;
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(mm, mm, mm, mm),
                       QPageLayout::Millimeter);
}

QSizeF DefaultPrintableSize() { return DefaultPageLayout().paintRect(QPageLayout::Inch).size() * kUnitsPerInch; }

QSizeF PrintableSizeOf(const QPagedPaintDevice& device)
{
    return device.pageLayout().paintRect(QPageLayout::Inch).size() * kUnitsPerInch;
}

void PaintPage(QPainter& painter, const ReportPage& page)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    for (const ReportBox& b : page.boxes) {
        painter.setPen(QPen(Qt::black, b.penWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.drawRect(b.rect);
    }
    for (const ReportLine& l : page.lines) {
        painter.setPen(QPen(Qt::black, l.penWidth, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(l.from, l.to);
    }
    painter.setPen(Qt::black);
    // A page uses two or three fonts: each is made and measured once, and
    // set on the painter only when the next text needs another.
    struct Face {
        int height;
        bool bold;
        QFont font;
        QFontMetricsF metrics;
    };
    std::vector<Face> faces;
    const Face* current = nullptr;
    for (const ReportText& t : page.texts) {
        if (t.text.isEmpty())
            continue;
        if (!current || current->height != t.fontHeight || current->bold != t.bold) {
            auto it = std::find_if(faces.begin(), faces.end(),
                                   [&](const Face& f) { return f.height == t.fontHeight && f.bold == t.bold; });
            if (it == faces.end()) {
                const QFont font = reportFont(t.fontHeight, t.bold);
                faces.push_back({t.fontHeight, t.bold, font, QFontMetricsF(font)});
                it = faces.end() - 1;
            }
            current = &*it;
            painter.setFont(current->font);
        }
        const double baseline = t.rect.top() + current->metrics.ascent();
        // No character of the font is wider than its height: a left-aligned
        // text that fits even so needs no measuring.
        if (t.align == TextAlign::Left && !t.bold && t.text.size() * t.fontHeight <= t.rect.width()) {
            painter.drawText(QPointF(t.rect.left(), baseline), t.text);
            continue;
        }
        const double width = current->metrics.horizontalAdvance(t.text);
        if (width <= t.rect.width() + 0.01) {
            double x = t.rect.left();
            if (t.align == TextAlign::Center)
                x += (t.rect.width() - width) / 2;
            else if (t.align == TextAlign::Right)
                x = t.rect.right() - width;
            painter.drawText(QPointF(x, baseline), t.text);
            continue;
        }
        painter.save();
        painter.translate(t.rect.left(), 0);
        painter.scale(t.rect.width() / width, 1.0);
        painter.drawText(QPointF(0, baseline), t.text);
        painter.restore();
    }
    painter.restore();
}

bool RenderPages(QPagedPaintDevice& device, const PageModel& model,
                 const std::function<bool(int page, int count)>& progress)
{
    std::vector<int> all(model.pages.size());
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = int(i);
    return RenderPageSequence(device, model, all, progress);
}

bool RenderPageSequence(QPagedPaintDevice& device, const PageModel& model, const std::vector<int>& sequence,
                        const std::function<bool(int sheet, int count)>& progress)
{
    return RenderPageSequence(
        device, int(model.pages.size()), [&](int index) { return model.pages[size_t(index)]; }, sequence, progress);
}

bool RenderPageSequence(QPagedPaintDevice& device, int pageCount, const std::function<ReportPage(int index)>& page,
                        const std::vector<int>& sequence, const std::function<bool(int sheet, int count)>& progress)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const double scale = device.logicalDpiX() / kUnitsPerInch;
    const int count = int(sequence.size());
    for (int i = 0; i < count; ++i) {
        if (progress && !progress(i, count)) {
            painter.end();
            return false;
        }
        if (i > 0 && !device.newPage()) {
            painter.end();
            return false;
        }
        const int index = sequence[size_t(i)];
        if (index < 0 || index >= pageCount)
            continue;
        painter.save();
        painter.scale(scale, device.logicalDpiY() / kUnitsPerInch);
        PaintPage(painter, page(index));
        painter.restore();
    }
    return painter.end();
}

std::vector<int> PrintSequence(int pageCount, const QPageRanges& ranges, int copies, bool collate)
{
    std::vector<int> run;
    for (int page = 1; page <= pageCount; ++page)
        if (ranges.isEmpty() || ranges.contains(page))
            run.push_back(page - 1);
    copies = std::max(copies, 1);
    std::vector<int> out;
    out.reserve(run.size() * size_t(copies));
    if (collate) {
        for (int c = 0; c < copies; ++c)
            out.insert(out.end(), run.begin(), run.end());
    } else {
        for (int page : run)
            out.insert(out.end(), size_t(copies), page);
    }
    return out;
}

} // namespace kelbrin
