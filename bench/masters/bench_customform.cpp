// The customer editor with 100,000 customers: opening it (load and first
// display), registering (check and save) and each sort choice, against
// floors measured in the same run: the record reader over the same file,
// one write of the same bytes, and a stable sort of the same keys as raw
// bytes.
#include "benchutil.h"
#include "sortfloor.h"
#include "controls/strcolgridview.h"
#include "foundation/datafile.h"
#include "masters/customform.h"
#include "masters/files/masterfiles.h"
#include "masters/sortform.h"
#include "platform/messages.h"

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

void BM_OpenFloor(benchmark::State& state)
{
    for (auto _ : state) {
        RecordReader reader;
        std::vector<std::string> fields;
        std::size_t n = 0;
        if (OpenRecords(reader, kCustomerMasterName))
            while (ReadNextRecord(reader, fields))
                ++n;
        CloseRecords(reader);
        benchmark::DoNotOptimize(n);
    }
}

void BM_Open(benchmark::State& state)
{
    for (auto _ : state) {
        auto form = openEditor();
        benchmark::DoNotOptimize(form->Grid().RowCount());
        state.PauseTiming();
        form.reset();
        state.ResumeTiming();
    }
}

void BM_RegisterFloor(benchmark::State& state)
{
    const std::string path = g_path + ".floor";
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const ssize_t n = ::write(fd, g_bytes.data(), g_bytes.size());
        ::close(fd);
        benchmark::DoNotOptimize(n);
    }
}

// The same write made durable, as a data file's replacement is.
void BM_RegisterFloorFsync(benchmark::State& state)
{
    const std::string path = g_path + ".floor";
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const ssize_t n = ::write(fd, g_bytes.data(), g_bytes.size());
        ::fsync(fd);
        ::close(fd);
        benchmark::DoNotOptimize(n);
    }
}

void BM_Register(benchmark::State& state)
{
    AnswerYes yes;
    MessageService* previous = InstallMessageService(&yes);
    auto form = openEditor();
    for (auto _ : state) {
        form->RegistBitBtnClick();
        benchmark::DoNotOptimize(form->Modified());
    }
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
        {CustomerOrder::Group, {ufGroup1, ufGroup1 + 1, ufGroup1 + 2, ufGroup1 + 3, ufGroup1 + 4, ufGroup1 + 5,
                                ufGroup1 + 6, ufGroup1 + 7, ufGroup1 + 8, ufGroup1 + 9},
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

BENCHMARK(BM_OpenFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegisterFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegisterFloorFsync)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Register)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortFloor)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sort)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    SetExecutablePathOverride(dir.filePath(QStringLiteral("Tovane")).toStdString());
    g_bytes = bench::SampleCustomerMaster(kCustomers);
    g_path = DataFilePath(kCustomerMasterName);
    ReplaceFileAtomically(EnsureDataFile(kCustomerMasterName), g_bytes);
    benchmark::Initialize(&argc, argv);
    std::vector<bench::RatioLine> lines = {
        {"open the editor", "BM_Open", "record reader", "BM_OpenFloor", 4},
        {"register", "BM_Register", "one write", "BM_RegisterFloor", 4},
        {"register", "BM_Register", "one write + fsync", "BM_RegisterFloorFsync", 4},
    };
    const char* sorts[] = {"顧客番号", "預金者名", "銀行名・支店名", "銀行ｺｰﾄﾞ・支店ｺｰﾄﾞ", "預金種目・口座番号",
                           "ｸﾞﾙｰﾌﾟ番号"};
    for (int i = 0; i < 6; ++i)
        lines.push_back({std::string("sort ") + sorts[i], "BM_Sort/" + std::to_string(i), "stable sort of raw keys",
                         "BM_SortFloor/" + std::to_string(i), 10});
    bench::RatioTableReporter reporter(std::move(lines));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
