// The two lists (the request list and the customer list) at 10,000, 100,000
// and 1,000,000 customers, as the user meets them:
//
// - the preview's first page: from the preview button to page 1 painted on
//   the screen, against the same for a list of 10 customers (one page) in
//   the same loop; goal <= 3 times at any size;
// - saving every page as a PDF from the preview (with its progress window
//   and the durable replace of the file), against the floor of drawing the
//   same texts, lines and box at the same places with QPainter onto the same
//   kind of PDF writer, written to a file the same way (the texts' places
//   are worked out beforehand and not timed); goal <= 2 times;
// - the process's memory (VmRSS, and VmHWM, the peak since it was reset)
//   with the data loaded, at the first page, after paging through 250 pages,
//   after closing the preview, and while saving the PDF.
//
// KELBRIN_BENCH_SIZES="10000,100000" measures other sizes.
#include "benchutil.h"
#include "controls/buttons.h"
#include "foundation/datafile.h"
#include "foundation/sjis.h"
#include "masters/files/masterfiles.h"
#include "platform/messages.h"
#include "reports/engine/customerreport.h"
#include "reports/engine/reportpages.h"
#include "reports/engine/transferreport.h"
#include "reports/pageview.h"
#include "reports/reportdialogs.h"
#include "reports/reportpreview.h"
#include "workspace/set/transferdataset.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <malloc.h>
#include <map>
#include <memory>
#include <sstream>
#include <unistd.h>

using namespace kelbrin;

namespace {

constexpr int kOnePage = 10;
// A constant instead of the clock, so each benchmark and each run builds the report from the same
// input.
const QDateTime kPrintedAt(QDate(2026, 4, 5), QTime(9, 5, 7));

std::vector<int> sizes()
{
    std::vector<int> out;
    std::stringstream list(qEnvironmentVariableIsSet("KELBRIN_BENCH_SIZES")
                               ? qgetenv("KELBRIN_BENCH_SIZES").toStdString()
                               : std::string("10000,100000,1000000"));
    for (std::string item; std::getline(list, item, ',');)
        if (const int n = std::atoi(item.c_str()); n > 0)
            out.push_back(n);
    return out;
}

// ---- Memory -------------------------------------------------------------------

// A line of /proc/self/status in MiB ("VmRSS", "VmHWM").
double statusMiB(const char* key)
{
    std::ifstream in("/proc/self/status");
    const std::string prefix = std::string(key) + ":";
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0)
            return std::atof(line.c_str() + prefix.size()) / 1024.0;
    return 0;
}
double rssMiB() { return statusMiB("VmRSS"); }
double peakMiB() { return statusMiB("VmHWM"); }
// Starts VmHWM again from the present VmRSS.
void resetPeak()
{
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
}

// ---- The lists ------------------------------------------------------------------

// A request set of n detail rows, as a saved set opens: every seventh row
// without an amount (not payable, left out of the list).
std::unique_ptr<TransferDataSet> requestSet(int n)
{
    auto set = std::make_unique<TransferDataSet>();
    set->IraiName = "\xb6)\xc3\xbd\xc4";
    set->MonthText = "4";
    set->DayText = "27";
    TStrColGrid& h = set->HeaderStrColGrid;
    h.SetCell(hcBank, 1, "\xc3\xbd\xc4");
    h.SetCell(hcShiten, 1, "\xce\xdd\xc3\xdd");
    h.SetCell(hcShubetsu, 1, sjis::fromUnicode(QStringLiteral("普通")));
    h.SetCell(hcAccount, 1, "7654321");
    std::string bytes;
    std::vector<std::string> f(kDetailColumns);
    const std::string type = sjis::fromUnicode(QStringLiteral("普通"));
    for (int r = 1; r <= n; ++r) {
        f[dcDataNo] = "#" + std::to_string(r);
        f[dcCustomNo] = std::to_string(100000 + r);
        f[dcAccountName] = "\xd4\xcf\xc0\xde \xc0\xdb\xb3";
        f[dcShubetsu] = type;
        f[dcAccount] = std::to_string(1000000 + r % 9000000);
        f[dcSeikyuu] = r % 7 == 0 ? "" : std::to_string(1000 + r * 37 % 500000);
        f[dcBankCode] = "0001";
        f[dcShitenCode] = "001";
        f[dcBank] = "\xd0\xbd\xde\xce";
        f[dcShiten] = "\xce\xdd\xc3\xdd";
        AppendRecord(bytes, f);
    }
    set->DataStrColGrid.LoadFromOwnedBytes(std::move(bytes), true);
    set->RecalcTotals();
    return set;
}

// The customer editor's list of n customers, as it loads Custom.dat.
std::unique_ptr<TStrColGrid> customerList(int n)
{
    auto g = std::make_unique<TStrColGrid>(CustomerRecord::kFieldCount, 2, 1, 1);
    g->LoadFromOwnedBytes(bench::SampleCustomerMaster(n), true);
    return g;
}

enum class List { Request, Customer };
const char* nameOf(List l) { return l == List::Request ? "request list" : "customer list"; }

struct Data {
    std::unique_ptr<TransferDataSet> set;
    std::unique_ptr<TStrColGrid> customers;
};

// The lists of n customers; a large size drops the other large one first.
Data& dataOf(int n)
{
    static std::map<int, Data> cache;
    if (cache.find(n) == cache.end()) {
        for (auto it = cache.begin(); it != cache.end();)
            it = it->first > 1000 && n > 1000 ? cache.erase(it) : std::next(it);
        cache[n] = {requestSet(n), customerList(n)};
    }
    return cache[n];
}

std::shared_ptr<BandedReport> reportOf(List list, int n)
{
    Data& d = dataOf(n);
    return std::make_shared<BandedReport>(list == List::Request ? TransferReport(*d.set, kPrintedAt)
                                                                : CustomerReport(*d.customers, 0, kPrintedAt));
}

// ---- The preview ----------------------------------------------------------------

class SilentMessages : public MessageService {
public:
    bool show(QWidget*, MessageKind, const QString&, const QString& text) override
    {
        std::fprintf(stderr, "message: %s\n", text.toUtf8().constData());
        return true;
    }
};

// The PDF goes to the file the bench names.
class PdfTo : public ReportDialogService {
public:
    bool print(QWidget*, QPrinter&, int) override { return false; }
    bool setup(QWidget*, QPrinter&) override { return false; }
    QString pdfFileName(QWidget*, const QString&) override { return path; }
    QString path;
};

double now()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void waitUntilPainted(TReportPreview& preview, int painted)
{
    QElapsedTimer t;
    t.start();
    while (preview.PreviewWidget->pagesPainted() < painted && t.elapsed() < 120000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The preview as the print dialog's button opens it: the report made from
// the list, the window shown, page 1 painted. shown, when given, is the time
// of that painting.
std::unique_ptr<TReportPreview> openPreview(List list, int n, bench::Sample* shown = nullptr,
                                            const bench::Sample* start = nullptr)
{
    TReportPreview::Setup s;
    s.report = reportOf(list, n);
    s.caption = list == List::Request ? TransferPreviewCaption() : CustomerPreviewCaption();
    s.progressCaption = list == List::Request ? TransferProgressCaption() : CustomerProgressCaption();
    s.title = s.report->title;
    auto preview = std::make_unique<TReportPreview>(std::move(s));
    QMetaObject::Connection c;
    if (shown)
        c = QObject::connect(preview->PreviewWidget, &TPageView::pagePainted, [shown, start] {
            if (shown->wall == 0)
                *shown = {now() - start->wall, bench::ProcessCpuMs() - start->cpu};
        });
    preview->show();
    waitUntilPainted(*preview, 1);
    QObject::disconnect(c);
    return preview;
}

void closePreview(std::unique_ptr<TReportPreview>& preview)
{
    preview.reset();
    QApplication::processEvents();
}

// From the preview button to the first page painted: the events that come
// after it (the rest of the list counted) are not waited for.
bench::Sample firstPage(List list, int n)
{
    dataOf(n); // loaded before the clock starts
    const bench::Sample start{now(), bench::ProcessCpuMs()};
    bench::Sample shown;
    std::unique_ptr<TReportPreview> preview = openPreview(list, n, &shown, &start);
    closePreview(preview);
    return shown;
}

void BM_FirstPage(benchmark::State& state)
{
    const List list = List(state.range(0));
    const int n = int(state.range(1));
    dataOf(kOnePage);
    bench::Alternate(
        state, "first/" + std::to_string(state.range(0)) + "/" + std::to_string(n),
        [&] { return firstPage(list, kOnePage); }, [&] { return firstPage(list, n); });
}

// ---- PDF --------------------------------------------------------------------------

// A PDF writer on a file written as the preview writes one: into a file
// beside the target, synced, renamed, the folder synced.
template <class Paint>
void writePdfDurably(const QString& path, const QString& title, Paint&& paint)
{
    const QString partial = path + QStringLiteral(".part");
    QFile file(partial);
    file.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&file);
        writer.setPageLayout(DefaultPageLayout());
        writer.setResolution(600);
        writer.setCreator(QStringLiteral("Kelbrin"));
        writer.setTitle(title);
        paint(writer);
    }
    file.flush();
    ::fsync(file.handle());
    file.close();
    ::rename(partial.toLocal8Bit().constData(), path.toLocal8Bit().constData());
    const int dir = ::open(QFileInfo(path).absolutePath().toLocal8Bit().constData(), O_RDONLY | O_DIRECTORY);
    ::fsync(dir);
    ::close(dir);
}

// What the floor draws of a page: each text at its baseline point with its
// font, and the lines and boxes.
struct FloorText {
    QPointF at;
    QString text;
    int font; // index into the fonts
};
struct FloorPage {
    std::vector<FloorText> texts;
    std::vector<ReportLine> lines;
    std::vector<ReportBox> boxes;
};

class FloorFonts {
public:
    int indexOf(const ReportText& t)
    {
        auto [it, added] = index_.try_emplace({t.fontHeight, t.bold}, int(fonts.size()));
        if (added) {
            QFont font(ReportFontFamily());
            font.setPixelSize(t.fontHeight);
            font.setBold(t.bold);
            font.setHintingPreference(QFont::PreferNoHinting);
            fonts.push_back(font);
            metrics.emplace_back(font);
        }
        return it->second;
    }
    std::vector<QFont> fonts;
    std::vector<QFontMetricsF> metrics;

private:
    std::map<std::pair<int, bool>, int> index_;
};

FloorPage floorOf(const ReportPage& page, FloorFonts& fonts)
{
    FloorPage out;
    for (const ReportText& t : page.texts) {
        if (t.text.isEmpty())
            continue;
        const int f = fonts.indexOf(t);
        const QFontMetricsF& m = fonts.metrics[size_t(f)];
        const double w = m.horizontalAdvance(t.text);
        double x = t.rect.left();
        if (t.align == TextAlign::Center)
            x += (t.rect.width() - w) / 2;
        else if (t.align == TextAlign::Right)
            x = t.rect.right() - w;
        out.texts.push_back({QPointF(x, t.rect.top() + m.ascent()), t.text, f});
    }
    out.lines = page.lines;
    out.boxes = page.boxes;
    return out;
}

void drawFloorPage(QPainter& p, const FloorPage& page, const FloorFonts& fonts, double scale)
{
    p.save();
    p.scale(scale, scale);
    for (const ReportBox& b : page.boxes) {
        p.setPen(QPen(Qt::black, b.penWidth));
        p.drawRect(b.rect);
    }
    for (const ReportLine& l : page.lines) {
        p.setPen(QPen(Qt::black, l.penWidth));
        p.drawLine(l.from, l.to);
    }
    p.setPen(Qt::black);
    int font = -1;
    for (const FloorText& t : page.texts) {
        if (t.font != font) {
            p.setFont(fonts.fonts[size_t(t.font)]);
            font = t.font;
        }
        p.drawText(t.at, t.text);
    }
    p.restore();
}

// The floor: the texts' places are worked out 500 pages at a time with the
// clock stopped; drawing them and writing the file is timed.
bench::Sample pdfFloor(List list, int n, const QString& path)
{
    ReportPages pages(reportOf(list, n), DefaultPrintableSize());
    FloorFonts fonts;
    double wall = 0, cpu = 0;
    auto timed = [&](auto&& f) {
        const bench::Sample s = bench::TimeOnce(f);
        wall += s.wall;
        cpu += s.cpu;
    };
    timed([&] {
        writePdfDurably(path, pages.Title(), [&](QPdfWriter& writer) {
            QPainter painter;
            painter.begin(&writer);
            const double scale = writer.logicalDpiX() / 96.0;
            // The clock stops while the next pages' places are worked out.
            std::vector<FloorPage> chunk;
            for (int first = 0; first < pages.PageCount(); first += 500) {
                const auto t0 = std::chrono::steady_clock::now();
                const double c0 = bench::ProcessCpuMs();
                chunk.clear();
                for (int i = first; i < std::min(first + 500, pages.PageCount()); ++i)
                    chunk.push_back(floorOf(pages.Page(i), fonts));
                wall -= std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
                cpu -= bench::ProcessCpuMs() - c0;
                for (size_t i = 0; i < chunk.size(); ++i) {
                    if (first + int(i) > 0)
                        writer.newPage();
                    drawFloorPage(painter, chunk[i], fonts, scale);
                }
            }
            painter.end();
        });
    });
    return {wall, cpu};
}

bench::Sample pdfFromPreview(TReportPreview& preview)
{
    return bench::TimeOnce([&] { preview.PdfBitBtnClick(); });
}

void BM_Pdf(benchmark::State& state)
{
    const List list = List(state.range(0));
    const int n = int(state.range(1));
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-pdf-XXXXXX"));
    PdfTo dialogs;
    ScopedReportDialogs installed(dialogs);
    dialogs.path = dir.filePath(QStringLiteral("list.pdf"));
    const QString floorPath = dir.filePath(QStringLiteral("floor.pdf"));
    std::unique_ptr<TReportPreview> preview = openPreview(list, n);
    bench::Alternate(
        state, "pdf/" + std::to_string(state.range(0)) + "/" + std::to_string(n),
        [&] { return pdfFloor(list, n, floorPath); }, [&] { return pdfFromPreview(*preview); });
    state.counters["pages"] = preview->PageCount();
    state.counters["pdf_MiB"] = double(QFileInfo(dialogs.path).size()) / (1 << 20);
    state.counters["floor_MiB"] = double(QFileInfo(floorPath).size()) / (1 << 20);
    closePreview(preview);
}

// ---- Memory lines -------------------------------------------------------------------

struct MemoryLine {
    List list;
    int n;
    int pages = 0;
    double loaded = 0, firstPage = 0, paged = 0, pagedPeak = 0, closed = 0, pdfPeak = 0, afterPdf = 0;
    int laidOut = 0;
    double countedAfter = 0; // ms from the preview button to the whole list counted
    double pdfMs = 0, pdfMiB = 0;
};
std::vector<MemoryLine> memoryLines;

void measureMemory(List list, int n)
{
    dataOf(n);
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-pdf-XXXXXX"));
    PdfTo dialogs;
    ScopedReportDialogs installed(dialogs);
    dialogs.path = dir.filePath(QStringLiteral("list.pdf"));
    QApplication::processEvents();
    // What earlier steps freed goes back to the system first, so that the
    // preview's own memory shows.
    ::malloc_trim(0);
    MemoryLine m;
    m.list = list;
    m.n = n;
    m.loaded = rssMiB();
    resetPeak();
    const double opened = now();
    std::unique_ptr<TReportPreview> preview = openPreview(list, n);
    m.firstPage = rssMiB();
    // The rest of the list is counted while the first page is shown.
    while (!preview->Pages().Counted())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    m.countedAfter = now() - opened;
    m.pages = preview->PageCount();
    // 50 pages one after the other, then 200 spread to the last one.
    int painted = 1;
    for (int i = 0; i < 50 && preview->CurrentPage() < m.pages; ++i) {
        preview->NextBitBtn->click();
        waitUntilPainted(*preview, ++painted);
    }
    for (int i = 1; i <= 200; ++i) {
        const int page = std::max(1, int(std::int64_t(m.pages) * i / 200));
        if (page == preview->CurrentPage())
            continue;
        preview->PreviewWidget->setCurrentPage(page);
        waitUntilPainted(*preview, ++painted);
    }
    m.laidOut = preview->PreviewWidget->pagesLaidOut();
    m.paged = rssMiB();
    m.pagedPeak = peakMiB();
    if (list == List::Request) {
        resetPeak();
        m.pdfMs = pdfFromPreview(*preview).wall;
        m.pdfPeak = peakMiB();
        m.pdfMiB = double(QFileInfo(dialogs.path).size()) / (1 << 20);
        m.afterPdf = rssMiB();
    }
    closePreview(preview);
    m.closed = rssMiB();
    memoryLines.push_back(m);
}

void printMemory()
{
    std::printf("\nMemory (MiB, VmRSS; a peak is VmHWM since the step began), and when the page count was known:\n");
    std::printf("%-14s %9s %6s %9s %8s %9s %15s %9s %8s %9s %10s %8s %8s\n", "list", "customers", "pages", "count ms",
                "loaded", "1st page", "paged (peak)", "laid out", "closed", "PDF peak", "after PDF", "PDF ms",
                "PDF MiB");
    for (const MemoryLine& m : memoryLines)
        std::printf("%-14s %9d %6d %9.1f %8.1f %9.1f %7.1f (%5.1f) %9d %8.1f %9.1f %10.1f %8.0f %8.1f\n",
                    nameOf(m.list), m.n, m.pages, m.countedAfter, m.loaded, m.firstPage, m.paged, m.pagedPeak,
                    m.laidOut, m.closed, m.pdfPeak, m.afterPdf, m.pdfMs, m.pdfMiB);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SilentMessages messages;
    InstallMessageService(&messages);
    benchmark::Initialize(&argc, argv);

    std::vector<bench::PairLine> pairs;
    for (const int n : sizes()) {
        for (const List list : {List::Request, List::Customer}) {
            const int l = int(list);
            const std::string key = std::to_string(l) + "/" + std::to_string(n);
            const int rounds = n >= 1000000 ? 3 : 7;
            benchmark::RegisterBenchmark(("BM_FirstPage/" + key).c_str(), BM_FirstPage)
                ->Args({l, n})
                ->Iterations(rounds)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
            pairs.push_back({std::string(nameOf(list)) + " of " + std::to_string(n) + ", first page", "first/" + key,
                             "the same list of 10 (one page)", 3});
        }
        const int rounds = n >= 1000000 ? 1 : n >= 100000 ? 3 : 5;
        const std::string key = "0/" + std::to_string(n);
        benchmark::RegisterBenchmark(("BM_Pdf/" + key).c_str(), BM_Pdf)
            ->Args({0, n})
            ->Iterations(rounds)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        pairs.push_back({"request list of " + std::to_string(n) + ", every page to PDF", "pdf/" + key,
                         "the same texts drawn with QPainter on the PDF writer", 2});
    }
    bench::RatioTableReporter reporter({}, pairs);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    for (const int n : sizes())
        for (const List list : {List::Request, List::Customer})
            measureMemory(list, n);
    printMemory();
    return 0;
}
