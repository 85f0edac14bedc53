#include "dates/DateArith.h"
#include "platform/core/Regional.h"

#include "WeekWalk.h"

#include <benchmark/benchmark.h>

// The pad asks for the week number at every paint; a date late in the supported range is the
// worst case for a week-by-week walk.
namespace {

const QString kLateDate = QStringLiteral("31/12/2099");

void useDayMonthYear()
{
    platform::setRegionalSettings(
        {QStringLiteral("fr"), QStringLiteral("dd/MM/yyyy"), QStringLiteral("HH:mm:ss")});
}

void BM_WeekNumberDirect(benchmark::State& state)
{
    useDayMonthYear();
    for (auto _ : state)
        benchmark::DoNotOptimize(WeekNumber(kLateDate));
}
BENCHMARK(BM_WeekNumberDirect);

void BM_WeekNumberWeeklyWalk(benchmark::State& state)
{
    useDayMonthYear();
    for (auto _ : state)
        benchmark::DoNotOptimize(walkWeekNumber(kLateDate));
}
BENCHMARK(BM_WeekNumberWeeklyWalk)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
