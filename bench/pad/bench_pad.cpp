#include "pad/PageLayout.h"
#include "pad/PagePainter.h"
#include "pad/TCalendarPad.h"

#include "TestSupport.h"

#include "platform/core/RegularFile.h"

#include <QApplication>
#include <QFile>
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
    QImage image {PageLayout::kPadSize, QImage::Format_RGB32};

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
        // What the tick draws on a pad that shows: the column's rectangle only.
        f.pad.render(&f.image, column.topLeft(), QRegion(column), QWidget::RenderFlags());
        benchmark::DoNotOptimize(f.image.constBits());
    }
}
BENCHMARK(BM_MinuteTick)->Unit(benchmark::kMicrosecond);

// The largest day files the pad takes (1 MiB), in the two shapes that stress it: one line
// that the memo wraps into tens of thousands, and tens of thousands of short lines. A load is
// what a page turn does (read, fill, lay out and paint); a save writes the memo's wrapped lines.
enum Shape { OneLine, OneWord, ShortLines };

QByteArray hugeNotes(Shape shape)
{
    const qsizetype size = platform::kDayFileMaxBytes - 64;
    if (shape == OneLine)
        return QByteArray("Lorem ipsum dolor sit amet, ").repeated(size / 28);
    if (shape == OneWord) // nowhere to break but between any two letters
        return QByteArray(size, 'x');
    return QByteArray("Rendez-vous a 15h avec Paul\r\n").repeated(size / 29);
}

void writeNotes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

void BM_LoadHugeDay(benchmark::State& state)
{
    PadFixture f;
    f.pad.setExtensionFile(QStringLiteral("tav"));
    writeNotes(f.dir.filePath(QStringLiteral("060398N.tav")), hugeNotes(Shape(state.range(0))));
    for (auto _ : state) {
        f.pad.LoadDay();
        f.pad.render(&f.image);
        benchmark::DoNotOptimize(f.image.constBits());
    }
}
BENCHMARK(BM_LoadHugeDay)->Arg(OneLine)->Arg(OneWord)->Arg(ShortLines)->Unit(benchmark::kMillisecond);

void BM_SaveHugeDay(benchmark::State& state)
{
    PadFixture f;
    f.pad.setExtensionFile(QStringLiteral("tav"));
    writeNotes(f.dir.filePath(QStringLiteral("060398N.tav")), hugeNotes(Shape(state.range(0))));
    f.pad.LoadDay();
    f.pad.render(&f.image);
    for (auto _ : state)
        f.pad.SaveDay();
}
BENCHMARK(BM_SaveHugeDay)->Arg(OneLine)->Arg(OneWord)->Arg(ShortLines)->Unit(benchmark::kMillisecond);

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
