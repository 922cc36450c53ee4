// Time from starting the Tovane process to its main window being shown
// (offscreen), against a minimal Qt Widgets program that shows one empty window.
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

// Starts the program and waits for its "shown" line.
void runOnce(benchmark::State& state, const QString& program)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("KELBRIN_STARTUP_PROBE"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.start(program, {});
    if (!p.waitForStarted(30000)) {
        state.SkipWithError("cannot start the program");
        return;
    }
    QByteArray out;
    while (!out.contains("shown") && p.waitForReadyRead(30000))
        out += p.readAllStandardOutput();
    p.waitForFinished(30000);
    if (!out.contains("shown"))
        state.SkipWithError("the program did not show its window");
}

void BM_EmptyWindowFloor(benchmark::State& state)
{
    for (auto _ : state)
        runOnce(state, QStringLiteral(EMPTY_WINDOW_BINARY));
}

void BM_TovaneStartup(benchmark::State& state)
{
    // The program runs from a directory of its own, so its data files land there.
    static const QString exe = [] {
        static QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/Tovane");
        QFile::copy(QStringLiteral(TOVANE_BINARY), path);
        return path;
    }();
    for (auto _ : state)
        runOnce(state, exe);
}

BENCHMARK(BM_EmptyWindowFloor)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_TovaneStartup)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    kelbrin::bench::FloorRatioReporter reporter("Tovane start-up to main window shown", "empty window floor", 2);
    return kelbrin::bench::RunWithRatio(argc, argv, reporter);
}
