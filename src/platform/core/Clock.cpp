/*
 * Gives the program's date, time and a forward-only millisecond count. Each is either read from
 * the system or taken from a value that tests installed. The date and time share one fixed value,
 * while the millisecond count has its own injected function.
 */
#include "platform/core/Clock.h"

#include <QElapsedTimer>

#include <optional>

namespace platform {

namespace {
    std::optional<QDateTime>& fixedDateTime()
    {
        static std::optional<QDateTime> value;
        return value;
    }

    std::function<qint64()>& steadyClock()
    {
        static std::function<qint64()> clock;
        return clock;
    }
} // namespace

QDate today()
{
    return fixedDateTime() ? fixedDateTime()->date() : QDate::currentDate();
}

QTime currentTime()
{
    return fixedDateTime() ? fixedDateTime()->time() : QTime::currentTime();
}

QDateTime currentDateTime()
{
    return fixedDateTime() ? *fixedDateTime() : QDateTime::currentDateTime();
}

void setFixedDateTime(const QDateTime& dateTime)
{
    fixedDateTime() = dateTime;
}

void resetClock()
{
    fixedDateTime().reset();
}

qint64 steadyMilliseconds()
{
    if (steadyClock())
        return steadyClock()();
    // The real clock starts on its first read, so the first call answers about zero.
    static const QElapsedTimer start = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return start.elapsed();
}

void setSteadyClockForTesting(std::function<qint64()> clock)
{
    steadyClock() = std::move(clock);
}

} // namespace platform
