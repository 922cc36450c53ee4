// The request list of 10,000 payable rows: generating its page model and
// writing it as a PDF, against the floor of drawing the same texts, lines and
// box at the same places with QPainter onto the same kind of PDF writer,
// without the report engine.
#include "benchutil.h"
#include "foundation/sjis.h"
#include "reports/engine/pagemodel.h"
#include "reports/engine/transferreport.h"
#include "workspace/set/transferdataset.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

namespace {

// Data rows only. The grid gets one row more, because row 0 is left for the headings.
constexpr int kRows = 10000;
// A constant instead of the clock, so each benchmark and each run builds the report from the same
// input.
const QDateTime kPrintedAt(QDate(2026, 4, 5), QTime(9, 5, 7));

// Fills the header row and kRows data rows of the set. Texts go in as raw bytes: some are written
// as escapes, the others are converted by sjis::fromUnicode.
void fillSet(kelbrin::TransferDataSet& set)
{
    using namespace kelbrin;
    set.IraiName = "\xb6)\xc3\xbd\xc4";
    set.MonthText = "4";
    set.DayText = "27";
    TStrColGrid& h = set.HeaderStrColGrid;
    h.SetCell(hcBank, 1, "\xc3\xbd\xc4");
    h.SetCell(hcShiten, 1, "\xce\xdd\xc3\xdd");
    h.SetCell(hcShubetsu, 1, sjis::fromUnicode(QStringLiteral("普通")));
    h.SetCell(hcAccount, 1, "7654321");
    TStrColGrid& d = set.DataStrColGrid;
    d.SetRowCount(kRows + 1);
    // Converted once before the loop, as the text is the same for each row.
    const std::string type = sjis::fromUnicode(QStringLiteral("普通"));
    for (int r = 1; r <= kRows; ++r) {
        d.SetCell(dcDataNo, r, "#" + std::to_string(r));
        d.SetCell(dcCustomNo, r, std::to_string(100000 + r));
        d.SetCell(dcAccountName, r, "\xd4\xcf\xc0\xde \xc0\xdb\xb3");
        d.SetCell(dcShubetsu, r, type);
        // The remainder never wraps at this row count: the numbers run from 1000001 to 1010000,
        // seven digits in each row.
        d.SetCell(dcAccount, r, std::to_string(1000000 + r % 9000000));
        // The product is taken before the remainder: row 1 gets 1037, and row 10000 gets 1000 +
        // 370000 = 371000. No amount is zero, so each row stays payable.
        d.SetCell(dcSeikyuu, r, std::to_string(1000 + r * 37 % 500000));
        d.SetCell(dcBank, r, "\xd0\xbd\xde\xce");
        d.SetCell(dcShiten, r, "\xce\xdd\xc3\xdd");
    }
    // Must come after the loop, when the amounts it adds up are in place.
    set.RecalcTotals();
}

// Hands out one set shared by the benchmarks, filled on the first call. Each benchmark calls this
// before its timed loop, so the filling is not measured. The reference is not const, but callers
// must only read from it, or the later benchmarks would measure different data.
kelbrin::TransferDataSet& sampleSet()
{
    static kelbrin::TransferDataSet set;
    static bool filled = false;
    if (!filled) {
        fillSet(set);
        filled = true;
    }
    return set;
}

// What the floor draws: per page, each text at its baseline point with its
// font, and the lines and boxes.
struct FloorText {
    QPointF at;
    QString text;
    int font; // index into fonts
};
struct FloorPage {
    std::vector<FloorText> texts;
    std::vector<kelbrin::ReportLine> lines;
    std::vector<kelbrin::ReportBox> boxes;
};
struct Floor {
    // One font for each distinct pair of height and boldness; FloorText::font points into this
    // list.
    std::vector<QFont> fonts;
    std::vector<FloorPage> pages;
};

// Works out fonts and text positions ahead of time, so that the floor's timed loop has only
// drawing left to do. Pages keep the order of the model, and lines and boxes are copied unchanged.
Floor floorOf(const kelbrin::PageModel& model)
{
    Floor f;
    std::map<std::pair<int, bool>, int> index;
    for (const kelbrin::ReportPage& page : model.pages) {
        FloorPage out;
        for (const kelbrin::ReportText& t : page.texts) {
            if (t.text.isEmpty())
                continue;
            // The current size of the list is the index a new pair would get: the first pair gets
            // 0, the next new one 1. For a known pair the map keeps its old index and added is
            // false, so no second font is made.
            auto [it, added] = index.try_emplace({t.fontHeight, t.bold}, int(f.fonts.size()));
            if (added) {
                QFont font(kelbrin::ReportFontFamily());
                font.setPixelSize(t.fontHeight);
                font.setBold(t.bold);
                // Without hinting the advances are not fitted to the pixel grid, which suits
                // coordinates that are scaled up later for the writer.
                font.setHintingPreference(QFont::PreferNoHinting);
                f.fonts.push_back(font);
            }
            const QFontMetricsF m(f.fonts[size_t(it->second)]);
            const double w = m.horizontalAdvance(t.text);
            // Left-aligned text starts at the rectangle's edge. With left 100, width 200 and a
            // text 80 wide, centring gives 100 + 60 = 160 and right alignment gives 300 - 80 =
            // 220.
            double x = t.rect.left();
            if (t.align == kelbrin::TextAlign::Center)
                x += (t.rect.width() - w) / 2;
            else if (t.align == kelbrin::TextAlign::Right)
                x = t.rect.right() - w;
            // QPainter draws a text given by a point from its baseline, so the ascent is added to
            // the top of the rectangle.
            out.texts.push_back({QPointF(x, t.rect.top() + m.ascent()), t.text, it->second});
        }
        out.lines = page.lines;
        out.boxes = page.boxes;
        f.pages.push_back(std::move(out));
    }
    return f;
}

// Used by both PDF benchmarks, so that they write with the same layout and resolution. It has to
// run before a painter is opened on the writer or its printable size is read.
void setUpWriter(QPdfWriter& writer)
{
    writer.setPageLayout(kelbrin::DefaultPageLayout());
    writer.setResolution(600);
}

void BM_PdfFloor(benchmark::State& state)
{
    // Generated once outside the loop: the floor must not include any work of the report engine.
    const Floor floor = floorOf(
        kelbrin::GenerateReport(kelbrin::TransferReport(sampleSet(), kPrintedAt), kelbrin::DefaultPrintableSize()));
    qint64 bytes = 0;
    for (auto _ : state) {
        // A new buffer in memory for each iteration, so no disk time is measured and bytes counts
        // one document.
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        {
            // The inner block ends the painter first and then the writer, which completes the PDF.
            // Reading the buffer's size before that would miss the end of the document.
            QPdfWriter writer(&buffer);
            setUpWriter(writer);
            QPainter p(&writer);
            // The model counts 96 units to the inch and the writer is set to 600 dots, so the
            // factor is 600 / 96 = 6.25.
            const double scale = writer.logicalDpiX() / 96.0;
            for (size_t i = 0; i < floor.pages.size(); ++i) {
                // The writer already starts on a first page; a call for index 0 would leave a
                // blank page in front.
                if (i > 0)
                    writer.newPage();
                // Saved and restored around each page, since scale() multiplies the current
                // transform: without it the second page would be drawn at 6.25 times 6.25.
                p.save();
                p.scale(scale, scale);
                const FloorPage& page = floor.pages[i];
                for (const kelbrin::ReportBox& b : page.boxes) {
                    p.setPen(QPen(Qt::black, b.penWidth));
                    p.drawRect(b.rect);
                }
                for (const kelbrin::ReportLine& l : page.lines) {
                    p.setPen(QPen(Qt::black, l.penWidth));
                    p.drawLine(l.from, l.to);
                }
                p.setPen(Qt::black);
                // No index is -1, so the first text of each page sets its font. This is needed
                // because restore() dropped the font of the page before.
                int font = -1;
                for (const FloorText& t : page.texts) {
                    if (t.font != font) {
                        p.setFont(floor.fonts[size_t(t.font)]);
                        font = t.font;
                    }
                    p.drawText(t.at, t.text);
                }
                p.restore();
            }
        }
        bytes = buffer.size();
    }
    state.counters["pdf_bytes"] = double(bytes);
    state.counters["pages"] = double(floor.pages.size());
}

// Times the whole way from the filled set to the finished PDF: building the report, generating its
// pages and rendering them. Only the filling of the set stays outside the loop.
void BM_ReportToPdf(benchmark::State& state)
{
    const kelbrin::TransferDataSet& set = sampleSet();
    qint64 bytes = 0;
    for (auto _ : state) {
        const kelbrin::BandedReport report = kelbrin::TransferReport(set, kPrintedAt);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        {
            QPdfWriter writer(&buffer);
            setUpWriter(writer);
            // The page size is read from the writer, so setUpWriter must have run before this.
            const kelbrin::PageModel model = kelbrin::GenerateReport(report, kelbrin::PrintableSizeOf(writer));
            kelbrin::RenderPages(writer, model);
        }
        bytes = buffer.size();
    }
    state.counters["pdf_bytes"] = double(bytes);
}

// The page model alone.
void BM_StepPageModel(benchmark::State& state)
{
    const kelbrin::TransferDataSet& set = sampleSet();
    for (auto _ : state) {
        const kelbrin::PageModel model =
            kelbrin::GenerateReport(kelbrin::TransferReport(set, kPrintedAt), kelbrin::DefaultPrintableSize());
        // Uses the result, so that the compiler cannot drop the work as unneeded.
        benchmark::DoNotOptimize(model.pages.size());
    }
}

BENCHMARK(BM_PdfFloor)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_ReportToPdf)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_StepPageModel)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The platform is chosen while QGuiApplication is constructed, so the default must be set
    // before it. A value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Needed before any font or painter is used. It also takes Qt's own options out of argv before
    // the benchmark library reads the rest.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    kelbrin::bench::RatioTableReporter reporter({
        {"request list of 10,000 payable rows, page model and PDF", "BM_ReportToPdf",
         "the same texts drawn with QPainter on the PDF writer", "BM_PdfFloor", 2},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
