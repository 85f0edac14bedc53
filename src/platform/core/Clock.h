#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

// The one place that reads the clock, so tests can stand it still.
namespace platform {

QDate today();
QTime currentTime();

void setFixedDateTime(const QDateTime& dateTime);
void resetClock();

} // namespace platform
