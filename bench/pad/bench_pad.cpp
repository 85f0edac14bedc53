#include "pad/PadSize.h"
#include "pad/PagePainter.h"
#include "pad/TCalendarPad.h"

#include "TestSupport.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

// A whole page (picture, texts, week number, hour column) against the minute tick, which
// repaints the hour column alone.
namespace {

struct PadFixture {
    ScopedRegional regional;
    ScopedClock clock {QDateTime(QDate(1998, 3, 6), QTime(14, 35))};
    QTemporaryDir dir;
    TCalendarPad pad;
    QImage image {kPadWidth, kPadHeight, QImage::Format_RGB32};

    PadFixture()
    {
        pad.setDirectory(dir.path());
        pad.setLanguage(laFrench);
        pad.setDate(QStringLiteral("06/03/1998"));
    }
};

void BM_FullPaint(benchmark::State& state)
{
    PadFixture f;
    for (auto _ : state) {
        f.pad.render(&f.image);
        benchmark::DoNotOptimize(f.image.constBits());
    }
}
BENCHMARK(BM_FullPaint)->Unit(benchmark::kMicrosecond);

void BM_MinuteTick(benchmark::State& state)
{
    PadFixture f;
    const QRect column = hourColumnRect();
    for (auto _ : state) {
        f.pad.DrawHourColumn();
        // What the tick's update() leads to: a paint of the column's rectangle only.
        f.pad.render(&f.image, column.topLeft(), QRegion(column), QWidget::RenderFlags());
        benchmark::DoNotOptimize(f.image.constBits());
    }
}
BENCHMARK(BM_MinuteTick)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
