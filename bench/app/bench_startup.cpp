// Time from starting the Tovane process to its main window being shown
// (offscreen), against a minimal Qt Widgets program that shows one empty window;
// and the same start with the shipped bank code table (every bank and branch,
// data/BankCode.dat) beside the program, against the start with an empty table.
#include "benchutil.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Starts the program and waits for its "shown" line; false when it did not
// show its window.
bool startAndWait(const QString& program)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("KELBRIN_STARTUP_PROBE"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.start(program, {});
    if (!p.waitForStarted(30000))
        return false;
    QByteArray out;
    while (!out.contains("shown") && p.waitForReadyRead(30000))
        out += p.readAllStandardOutput();
    p.waitForFinished(30000);
    return out.contains("shown");
}

void runOnce(benchmark::State& state, const QString& program)
{
    if (!startAndWait(program))
        state.SkipWithError("the program did not start or did not show its window");
}

void BM_EmptyWindowFloor(benchmark::State& state)
{
    for (auto _ : state)
        runOnce(state, QStringLiteral(EMPTY_WINDOW_BINARY));
}

// A copy of the program in a directory of its own, so its data files land
// there; with the given BankCode.dat beside it (none: the program creates an
// empty one on its first start).
QString programIn(QTemporaryDir& dir, const char* table)
{
    const QString path = dir.path() + QStringLiteral("/Tovane");
    QFile::copy(QStringLiteral(TOVANE_BINARY), path);
    if (table)
        QFile::copy(QString::fromUtf8(table), dir.path() + QStringLiteral("/BankCode.dat"));
    // One start before the measured ones: the program's files are then in
    // place (the empty table created) and in the page cache for both alike.
    startAndWait(path);
    return path;
}

void BM_TovaneStartup(benchmark::State& state)
{
    static QTemporaryDir dir;
    static const QString exe = programIn(dir, nullptr);
    for (auto _ : state)
        runOnce(state, exe);
}

void BM_TovaneStartupNationalTable(benchmark::State& state)
{
    static QTemporaryDir dir;
    static const QString exe = programIn(dir, NATIONAL_BANK_TABLE);
    for (auto _ : state)
        runOnce(state, exe);
    // Starting reads the table and writes nothing back.
    QFile shipped(QStringLiteral(NATIONAL_BANK_TABLE)), used(dir.path() + QStringLiteral("/BankCode.dat"));
    if (!shipped.open(QIODevice::ReadOnly) || !used.open(QIODevice::ReadOnly) || shipped.readAll() != used.readAll())
        state.SkipWithError("the table beside the program changed");
}

BENCHMARK(BM_EmptyWindowFloor)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3);
BENCHMARK(BM_TovaneStartup)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3);
BENCHMARK(BM_TovaneStartupNationalTable)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    kelbrin::bench::RatioTableReporter reporter({
        {"Tovane start-up to main window shown", "BM_TovaneStartup", "empty window floor", "BM_EmptyWindowFloor", 2},
        {"start-up with the national bank code table", "BM_TovaneStartupNationalTable",
         "start-up with an empty table", "BM_TovaneStartup", 1.3},
    });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
