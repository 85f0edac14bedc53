#include "platform/core/Clock.h"

#include <optional>

namespace platform {

namespace {
    std::optional<QDateTime>& fixedDateTime()
    {
        static std::optional<QDateTime> value;
        return value;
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

void setFixedDateTime(const QDateTime& dateTime)
{
    fixedDateTime() = dateTime;
}

void resetClock()
{
    fixedDateTime().reset();
}

} // namespace platform
