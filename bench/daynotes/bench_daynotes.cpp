#include "daynotes/DayNoteFiles.h"

#include "TestSupport.h"

#include <QDate>
#include <QFile>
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

// The month grid's bold days: a year of saved pages, and as many other files as the argument.
// The cost stays that of the month's own names, whatever else the folder holds.
void BM_DaysWithNotesOfMonth(benchmark::State& state)
{
    const ScopedRegional regional;
    QTemporaryDir dir;
    const daynotes::DayPage page = fullPage();
    QDate day(1998, 1, 1);
    for (int i = 0; i < 365; i += 2, day = day.addDays(2))
        daynotes::saveDayPage(
            dir.path(), QStringLiteral("tav"), day.toString(QStringLiteral("dd/MM/yyyy")), page);
    for (int i = 0; i < state.range(0); ++i) {
        QFile other(dir.filePath(QStringLiteral("autre%1.txt").arg(i)));
        if (!other.open(QIODevice::WriteOnly))
            state.SkipWithError("cannot fill the folder");
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(daynotes::daysWithNotes(dir.path(), QStringLiteral("tav"), 1998, 3));
}
BENCHMARK(BM_DaysWithNotesOfMonth)->Arg(0)->Arg(5000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
