// Start-up to the first painted main window, next to a bare window of the same size, so the
// figure shows what the pad, its stored description, the purge and the first day's load add.
#include "TestSupport.h"

#include "pad/TCalendarPad.h"
#include "platform/core/IniFile.h"
#include "platform/gui/Sound.h"
#include "shell/TForm1.h"
#include "shell/Tapropos.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QTemporaryDir>
#include <QWidget>

#include <benchmark/benchmark.h>

namespace {

// Notes the first paint a widget receives.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget* widget) { widget->installEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

void waitFor(const FirstPaint& watch)
{
    while (!watch.painted)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The program's own surroundings: a start directory and a fixed language and clock.
struct StartEnvironment {
    QTemporaryDir dir;
    QString oldDir = QDir::currentPath();
    ScopedRegional regional;
    ScopedClock clock {QDateTime(QDate(2000, 4, 1), QTime(14, 35))};

    StartEnvironment()
    {
        QDir::setCurrent(dir.path());
        platform::setSettingsFilePathForTesting(dir.filePath(QStringLiteral("Tavel.ini")));
        platform::setSoundHook([](const QString&) {});
    }
    ~StartEnvironment()
    {
        platform::setSoundHook({});
        platform::setSettingsFilePathForTesting({});
        QDir::setCurrent(oldDir);
    }
};

void BM_MainWindowToFirstPaint(benchmark::State& state)
{
    StartEnvironment environment;
    for (auto _ : state) {
        TForm1 form;
        FirstPaint watch(form.CP);
        form.show();
        waitFor(watch);
    }
}
BENCHMARK(BM_MainWindowToFirstPaint)->Unit(benchmark::kMillisecond);

void BM_MainWindowWithAboutToFirstPaint(benchmark::State& state)
{
    StartEnvironment environment;
    for (auto _ : state) {
        TForm1 form;
        Tapropos about(nullptr, Tapropos::Contents::OnFirstShow); // as the program does
        form.setAboutWindow(&about);
        FirstPaint watch(form.CP);
        form.show();
        waitFor(watch);
    }
}
BENCHMARK(BM_MainWindowWithAboutToFirstPaint)->Unit(benchmark::kMillisecond);

// What the deferred About window adds to its first showing (at exit, or from the menu).
void BM_AboutBuiltOnFirstShow(benchmark::State& state)
{
    StartEnvironment environment;
    for (auto _ : state) {
        Tapropos about(nullptr, Tapropos::Contents::OnFirstShow);
        about.build();
    }
}
BENCHMARK(BM_AboutBuiltOnFirstShow)->Unit(benchmark::kMillisecond);

void BM_PlainWindowToFirstPaint(benchmark::State& state)
{
    for (auto _ : state) {
        QWidget window;
        window.resize(387, 278);
        FirstPaint watch(&window);
        window.show();
        waitFor(watch);
    }
}
BENCHMARK(BM_PlainWindowToFirstPaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
