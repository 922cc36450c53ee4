// The bank code dialog over the shipped table of every bank and branch of
// Japan (data/BankCode.dat, about 29,000 rows), driven as the user drives it:
// creating and showing it, typing a bank name into the search field, each
// sort, and an editor's registering of a combination the table holds. Floors measured in the same run: the dialog over an empty table; a
// scan of the names decoded beforehand for each typed prefix; a stable sort
// of the same keys as raw bytes.
#include "bank/bankcodeform.h"
#include "benchutil.h"
#include "floors.h"
#include "controls/editex.h"
#include "controls/strcolgridview.h"
#include "foundation/datafile.h"
#include "foundation/sjis.h"
#include "platform/messages.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QRadioButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>

using namespace kelbrin;

namespace {

std::string g_table; // the shipped table's bytes

// Nothing is shown; a question counts as Yes.
class AnswerYes : public MessageService {
public:
    bool show(QWidget*, MessageKind, const QString&, const QString&) override { return true; }
};

void putTable(const std::string& bytes) { ReplaceFileAtomically(EnsureDataFile(kBankCodeFileName), bytes); }

// Created as at program start and shown as an editor shows it, painted once.
std::unique_ptr<TBankCodeForm> showForm()
{
    auto form = std::make_unique<TBankCodeForm>();
    form->show();
    QApplication::processEvents();
    benchmark::DoNotOptimize(form->grab());
    return form;
}

void BM_ShowFloor(benchmark::State& state)
{
    putTable(std::string());
    for (auto _ : state)
        showForm();
}

void BM_Show(benchmark::State& state)
{
    putTable(g_table);
    for (auto _ : state)
        showForm();
}

// "ゆうちよ" typed key by key: the bank is near the end of the table.
const QString kTyped = QStringLiteral("ゆうちよ");

void BM_SearchFloor(benchmark::State& state)
{
    putTable(g_table);
    auto form = showForm();
    const TStrColGrid& g = form->BankCodeStrColGrid->model();
    std::vector<QString> names;
    for (int r = g.FixedRows(); r < g.RowCount(); ++r)
        names.push_back(sjis::toUnicode(std::string(g.CellText(bcBank, r)) + std::string(g.CellText(bcShiten, r))));
    const QString bank = QStringLiteral("ﾕｳﾁﾖ");
    for (auto _ : state) {
        for (int n = 1; n <= bank.size(); ++n) {
            const QString prefix = bank.left(n);
            const auto it =
                std::find_if(names.begin(), names.end(), [&](const QString& s) { return s.startsWith(prefix); });
            benchmark::DoNotOptimize(it);
        }
    }
}

void BM_Search(benchmark::State& state)
{
    putTable(g_table);
    auto form = showForm();
    form->SearchEdit->setFocus();
    for (auto _ : state) {
        state.PauseTiming();
        form->SearchEdit->clear();
        form->BankCodeStrColGrid->model().SetRow(1);
        QApplication::processEvents();
        state.ResumeTiming();
        for (QChar c : kTyped) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(form->SearchEdit, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(form->SearchEdit, &release);
            QApplication::processEvents();
        }
        benchmark::DoNotOptimize(form->grab());
    }
    const TStrColGrid& g = form->BankCodeStrColGrid->model();
    if (g.CellText(bcBankCode, g.Row()) != "9900")
        state.SkipWithError("the search did not find the bank");
}

// Sort 0 by code (from the table in name order), 1 by name (from code order).
void BM_SortFloor(benchmark::State& state)
{
    const bool byName = state.range(0) == 1;
    TStrColGrid g(4, 2, 0, 1);
    g.LoadFromBytes(g_table, true);
    kelbrin::bench::RawKeySortFloor(
        state, g, byName ? std::vector<int>{bcBank, bcShiten} : std::vector<int>{bcBankCode, bcShitenCode}, true);
}

// The user's "並替(&T)" with a choice, the list painted afterwards.
void BM_Sort(benchmark::State& state)
{
    const bool byName = state.range(0) == 1;
    putTable(g_table);
    auto form = showForm();
    auto sortBy = [&](bool name) {
        (name ? form->NameRadioButton : form->CodeRadioButton)->setChecked(true);
        form->SortBitBtnClick();
        QApplication::processEvents();
    };
    for (auto _ : state) {
        state.PauseTiming();
        sortBy(!byName);
        state.ResumeTiming();
        sortBy(byName);
        benchmark::DoNotOptimize(form->grab());
    }
}

// An editor registering a combination the table already holds in its last
// row: the whole table is looked through, nothing changes.
void BM_LearnKnown(benchmark::State& state)
{
    putTable(g_table);
    auto form = showForm();
    const TStrColGrid& g = form->BankCodeStrColGrid->model();
    const BankCodeEntry last = BankCodeEntryAt(g, g.RowCount() - 1);
    const int rows = g.RowCount();
    for (auto _ : state)
        form->AddBankCodeEntry(last.Bank, last.BankCode, last.Shiten, last.ShitenCode);
    if (g.RowCount() != rows || form->Table().Changed())
        state.SkipWithError("a known combination changed the table");
}

BENCHMARK(BM_ShowFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Show)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Search)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortFloor)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sort)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LearnKnown)->Unit(benchmark::kMillisecond);

// Besides the ratios: what the user waits for, against the 100 ms under which
// a response feels immediate.
class DialogReporter : public bench::RatioTableReporter {
public:
    using RatioTableReporter::RatioTableReporter;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        RatioTableReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (!r.error_occurred && r.run_name.function_name.find("Floor") == std::string::npos)
                waits_.emplace_back(r.benchmark_name(), r.GetAdjustedRealTime());
    }
    void Finalize() override
    {
        RatioTableReporter::Finalize();
        for (const auto& [name, ms] : waits_)
            std::printf("%s: %.1f ms (no visible lag: <= 100 ms)%s\n", name.c_str(), ms, ms <= 100 ? "" : "  OVER");
    }

private:
    std::vector<std::pair<std::string, double>> waits_;
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AnswerYes answers;
    InstallMessageService(&answers);
    QTemporaryDir dir;
    SetExecutablePathOverride(dir.filePath(QStringLiteral("Tovane")).toStdString());
    QFile shipped(QStringLiteral(NATIONAL_BANK_TABLE));
    if (!shipped.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", NATIONAL_BANK_TABLE);
        return 1;
    }
    g_table = shipped.readAll().toStdString();
    benchmark::Initialize(&argc, argv);
    // Showing and searching are measured against what the user notices (the
    // lines after the table); their floors only show the share of the table.
    // The sorts also against the goal of the other sorts of the program.
    DialogReporter reporter({
        {"sort by code", "BM_Sort/0", "stable sort of raw keys", "BM_SortFloor/0", 10},
        {"sort by name", "BM_Sort/1", "stable sort of raw keys", "BM_SortFloor/1", 10},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    InstallMessageService(nullptr);
    return 0;
}
