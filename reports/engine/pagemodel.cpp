#include "reports/engine/pagemodel.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>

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

int flagsOf(TextAlign a)
{
    switch (a) {
    case TextAlign::Center: return Qt::AlignHCenter | Qt::AlignTop;
    case TextAlign::Right: return Qt::AlignRight | Qt::AlignTop;
    case TextAlign::Left: break;
    }
    return Qt::AlignLeft | Qt::AlignTop;
}

} // namespace

QPageLayout DefaultPageLayout()
{
    const double mm = kMarginInches * 25.4;
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(mm, mm, mm, mm),
                       QPageLayout::Millimeter);
}

QSizeF DefaultPrintableSize()
{
    return DefaultPageLayout().paintRect(QPageLayout::Inch).size() * kUnitsPerInch;
}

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
    for (const ReportText& t : page.texts) {
        if (t.text.isEmpty())
            continue;
        const QFont font = reportFont(t.fontHeight, t.bold);
        painter.setFont(font);
        const double width = QFontMetricsF(font).horizontalAdvance(t.text);
        if (width <= t.rect.width() + 0.01) {
            painter.drawText(t.rect, flagsOf(t.align) | Qt::TextSingleLine, t.text);
            continue;
        }
        painter.save();
        painter.translate(t.rect.left(), 0);
        painter.scale(t.rect.width() / width, 1.0);
        painter.drawText(QRectF(0, t.rect.top(), width, t.rect.height()),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, t.text);
        painter.restore();
    }
    painter.restore();
}

bool RenderPages(QPagedPaintDevice& device, const PageModel& model,
                 const std::function<bool(int page, int count)>& progress)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const double scale = device.logicalDpiX() / kUnitsPerInch;
    const int count = int(model.pages.size());
    for (int i = 0; i < count; ++i) {
        if (progress && !progress(i, count)) {
            painter.end();
            return false;
        }
        if (i > 0 && !device.newPage()) {
            painter.end();
            return false;
        }
        painter.save();
        painter.scale(scale, device.logicalDpiY() / kUnitsPerInch);
        PaintPage(painter, model.pages[size_t(i)]);
        painter.restore();
    }
    return painter.end();
}

QByteArray PdfBytes(const QPageLayout& layout, const std::function<PageModel(QSizeF printable)>& build)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageLayout(layout);
        writer.setResolution(600);
        writer.setCreator(QStringLiteral("Kelbrin"));
        const PageModel model = build(PrintableSizeOf(writer));
        writer.setTitle(model.title);
        if (!RenderPages(writer, model))
            return {};
    }
    return buffer.data();
}

} // namespace kelbrin
