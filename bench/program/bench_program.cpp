// The whole program against a bare Qt window, each started as its own process in a real X
// server: time from start to its window on screen, and peak resident memory once it is up.
// Needs DISPLAY (scripts/test.sh or any desktop session) and xdotool.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// Peak resident set size of a process, in KiB, from the kernel's own account.
double peakKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble();
    }
    return 0;
}

// xdotool's own --sync waits half a second between looks: poll more finely instead.
bool waitForWindow(const QString& title)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 20000) {
        QProcess search;
        search.start(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                QStringLiteral("^%1$").arg(title)});
        search.waitForFinished(2000);
        if (search.exitCode() == 0 && !search.readAllStandardOutput().trimmed().isEmpty())
            return true;
        QThread::msleep(5);
    }
    return false;
}

void runProcess(benchmark::State& state, const QString& program, const QString& title)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        state.SkipWithError("DISPLAY is not set");
        return;
    }
    QTemporaryDir startDir; // a fresh start directory each time: no day files to load
    QTemporaryDir configDir;
    QFile ini(configDir.filePath(QStringLiteral("Tavel.ini")));
    if (ini.open(QIODevice::WriteOnly))
        ini.write("[Propri\xE9t\xE9s]\r\napropos=1\r\n");
    ini.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configDir.path());

    double peak = 0;
    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(startDir.path());
        QElapsedTimer clock;
        clock.start();
        process.start(program, {});
        if (!process.waitForStarted() || !waitForWindow(title)) {
            state.SkipWithError("the window did not appear");
            return;
        }
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        QThread::msleep(300); // let the first paint and the timers settle
        peak = std::max(peak, peakKiB(process.processId()));
        process.terminate();
        if (!process.waitForFinished(5000))
            process.kill();
        process.waitForFinished(2000);
    }
    state.counters["peak_KiB"] = peak;
}

void BM_TavelStartUp(benchmark::State& state)
{
    runProcess(state, QStringLiteral(TAVEL_PROGRAM), QStringLiteral("Tavel 99"));
}
void BM_MinimalWindowStartUp(benchmark::State& state)
{
    runProcess(state, QStringLiteral(MINIMAL_WINDOW_PROGRAM), QStringLiteral("Minimal"));
}

} // namespace

BENCHMARK(BM_MinimalWindowStartUp)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_TavelStartUp)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
