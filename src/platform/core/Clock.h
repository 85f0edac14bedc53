#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <functional>

// The one place that reads the clock, so tests can stand it still.
namespace platform {

QDate today();
QTime currentTime();
// The local date and time together, fixed with the two above.
QDateTime currentDateTime();

void setFixedDateTime(const QDateTime& dateTime);
void resetClock();

// Milliseconds on a clock that only moves forward, from an arbitrary start: what animations
// measure their phase by. Fixing the date and time above leaves it running.
qint64 steadyMilliseconds();
// Tests move it by hand; an empty function restores the real one.
void setSteadyClockForTesting(std::function<qint64()> clock);

} // namespace platform
