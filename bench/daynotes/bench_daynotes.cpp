#include "daynotes/DayNoteFiles.h"

#include "TestSupport.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

daynotes::DayPage fullPage()
{
    daynotes::DayPage page;
    for (int i = 1; i <= 30; ++i)
        page.notes.append(QStringLiteral("Ligne %1 des notes, réunion à préparer").arg(i));
    for (int i = 1; i <= daynotes::kHourCount; ++i)
        page.hours.append(QStringLiteral("Rendez-vous numéro %1").arg(i));
    return page;
}

// One page turn's file work: the day left behind is saved, the next one loaded.
void BM_SaveAndLoadFullPage(benchmark::State& state)
{
    const ScopedRegional regional;
    QTemporaryDir dir;
    const daynotes::DayPage page = fullPage();
    for (auto _ : state) {
        daynotes::saveDayPage(dir.path(), QStringLiteral("tav"), QStringLiteral("06/03/1998"), page);
        const daynotes::DayPage back
            = daynotes::loadDayPage(dir.path(), QStringLiteral("tav"), QStringLiteral("06/03/1998"));
        benchmark::DoNotOptimize(back.notes.size());
    }
}
BENCHMARK(BM_SaveAndLoadFullPage)->Unit(benchmark::kMicrosecond);

void BM_LoadFullPage(benchmark::State& state)
{
    const ScopedRegional regional;
    QTemporaryDir dir;
    daynotes::saveDayPage(dir.path(), QStringLiteral("tav"), QStringLiteral("06/03/1998"), fullPage());
    for (auto _ : state) {
        const daynotes::DayPage back
            = daynotes::loadDayPage(dir.path(), QStringLiteral("tav"), QStringLiteral("06/03/1998"));
        benchmark::DoNotOptimize(back.notes.size());
    }
}
BENCHMARK(BM_LoadFullPage)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
