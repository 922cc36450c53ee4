// The customer editor with 100,000 customers: opening it (load, first
// display, the state later edits are measured against), registering (check,
// save, that state taken again) and each sort choice, against floors
// measured in the same run (bench/floors.h, bench/windowfloor.h): read(2) of
// Custom.dat into memory split at its records with a bare window of the
// editor's size shown, a durable replace of the same bytes, and a stable
// sort of the same keys as raw bytes. The program's application (its font
// and style) runs it. The opening is measured in turns with its floor;
// bench_tables measures it in fresh processes at up to 1,000,000 customers,
// over the program's main window, with the memory after it.
#include "benchutil.h"
#include "floors.h"
#include "app/application.h"
#include "controls/strcolgridview.h"
#include "foundation/datafile.h"
#include "masters/customform.h"
#include "masters/files/masterfiles.h"
#include "masters/files/customersort.h"
#include "platform/messages.h"
#include "windowfloor.h"

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <numeric>
#include <unistd.h>

using namespace kelbrin;

namespace {

constexpr int kCustomers = 100000;

std::string g_bytes;
std::string g_path;

// Every question answered Yes, nothing shown.
class AnswerYes : public MessageService {
public:
    bool show(QWidget*, MessageKind, const QString&, const QString&) override { return true; }
};

std::unique_ptr<TCustomForm> openEditor()
{
    auto form = std::make_unique<TCustomForm>(nullptr, GroupTable{});
    form->show();
    QApplication::processEvents();
    return form;
}

void BM_Open(benchmark::State& state)
{
    const QSize size = bench::CustomerEditorSize();
    std::unique_ptr<TCustomForm> form;
    bench::Alternate(
        state, "open",
        [&] {
            std::unique_ptr<QWidget> window;
            const bench::Sample s = bench::TimeOnce([&] {
                if (bench::ReadFloor(g_path).pieces != std::size_t(kCustomers))
                    state.SkipWithError("the floor read the wrong number of records");
                bench::ShowBareWindow(size, window);
            });
            window.reset(); // not counted
            return s;
        },
        [&] {
            const bench::Sample s = bench::TimeOnce([&] { form = openEditor(); });
            if (form->size() != size)
                state.SkipWithError("the floor's window is not of the editor's size");
            form.reset(); // not counted
            return s;
        });
}

// Registering an edited list: one amount changed, then 登録 (check, save,
// the state taken again), in turns with a durable replace of the same bytes.
void BM_Register(benchmark::State& state)
{
    AnswerYes yes;
    MessageService* previous = InstallMessageService(&yes);
    auto form = openEditor();
    const std::string floorPath = g_path + ".floor";
    int round = 0;
    bench::Alternate(
        state, "register",
        [&] {
            const std::string bytes = form->Grid().SaveToBytes(true); // made first, not counted
            return bench::TimeOnce([&] {
                if (!bench::DurableReplace(floorPath, bytes))
                    state.SkipWithError("the floor's write failed");
            });
        },
        [&] {
            form->Grid().SetCell(ufSeikyuu, 1, ++round % 2 ? "1234" : "4321");
            const bench::Sample s = bench::TimeOnce([&] { form->RegistBitBtnClick(); });
            if (form->Modified())
                state.SkipWithError("not registered");
            return s;
        });
    InstallMessageService(previous);
}

struct SortChoice {
    CustomerOrder order;
    std::vector<int> keyCols; // for the floor
    bool byColumn;
};

const std::vector<SortChoice>& choices()
{
    static const std::vector<SortChoice> c = {
        {CustomerOrder::CustomNo, {ufCustomNo}, true},
        {CustomerOrder::AccountName, {ufAccountName}, true},
        {CustomerOrder::BankName, {ufBank, ufShiten}, false},
        {CustomerOrder::BankCode, {ufBankCode, ufShitenCode}, false},
        {CustomerOrder::Account, {ufShubetsu, ufAccount}, false},
        {CustomerOrder::Group,
         {ufGroup1, ufGroup1 + 1, ufGroup1 + 2, ufGroup1 + 3, ufGroup1 + 4, ufGroup1 + 5, ufGroup1 + 6, ufGroup1 + 7,
          ufGroup1 + 8, ufGroup1 + 9},
         false},
    };
    return c;
}

void BM_SortFloor(benchmark::State& state)
{
    const SortChoice& c = choices()[std::size_t(state.range(0))];
    TStrColGrid g(CustomerRecord::kFieldCount, 2, 1, 1);
    g.LoadFromBytes(g_bytes, true);
    kelbrin::bench::RawKeySortFloor(state, g, c.keyCols, !c.byColumn);
}

// The sort dialog's Start: the sort of the editor's list, then the editor
// shows its current record again.
void BM_Sort(benchmark::State& state)
{
    const SortChoice& c = choices()[std::size_t(state.range(0))];
    auto form = openEditor();
    for (auto _ : state) {
        state.PauseTiming();
        form->Grid().LoadFromBytes(g_bytes, true);
        state.ResumeTiming();
        form->ListReordered(SortCustomers(form->Grid(), c.order));
    }
}

BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond)->Iterations(15)->UseManualTime();
BENCHMARK(BM_Register)->Unit(benchmark::kMillisecond)->Iterations(15)->UseManualTime();
BENCHMARK(BM_SortFloor)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sort)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TovaneApplication app(argc, argv);
    QTemporaryDir dir;
    SetExecutablePathOverride(dir.filePath(QStringLiteral("Tovane")).toStdString());
    g_bytes = bench::SampleCustomerMaster(kCustomers);
    g_path = DataFilePath(kCustomerMasterName);
    ReplaceFileAtomically(EnsureDataFile(kCustomerMasterName), g_bytes);
    benchmark::Initialize(&argc, argv);
    std::vector<bench::RatioLine> lines;
    const char* sorts[] = {"顧客番号",           "預金者名",           "銀行名・支店名",
                           "銀行ｺｰﾄﾞ・支店ｺｰﾄﾞ", "預金種目・口座番号", "ｸﾞﾙｰﾌﾟ番号"};
    for (int i = 0; i < 6; ++i)
        lines.push_back({std::string("sort ") + sorts[i], "BM_Sort/" + std::to_string(i), "stable sort of raw keys",
                         "BM_SortFloor/" + std::to_string(i), 10});
    bench::RatioTableReporter reporter(
        std::move(lines),
        {{"open the editor", "open", "read(2) of Custom.dat into memory + split + a bare window shown", 5},
         {"register an edited list", "register", "a durable replace of the same bytes", 5}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
