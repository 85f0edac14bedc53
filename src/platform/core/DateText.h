#pragma once

#include "platform/core/DatePattern.h"

#include <QDate>
#include <QString>
#include <QTime>

// Date texts: dates written in the user's short date format. Every date the program stores or
// compares goes through these two functions, so texts of the same day are equal as texts.
namespace platform {

// Years take four digits in a date text, so the calendar stops at 9999.
inline constexpr int kLastEncodableYear = 9999;

// Whether encodeDate() takes these numbers.
bool isEncodableDate(int year, int month, int day);

// Fails with ConvertError "'<text>' is not a valid date".
QDate parseDateText(const QString& text);
QString formatDateText(const QDate& date);

// Fails with DateEncodeError for a day the calendar does not have (29 February 2100).
QDate encodeDate(int year, int month, int day);

// Formats with a QDate-style pattern; day and month names come from the process-wide lists.
QString formatDate(const QDate& date, const QString& pattern);

// The time of day in the user's long time format.
QString formatTimeText(const QTime& time);

// 1 = Sunday ... 7 = Saturday.
int dayOfWeek(const QDate& date);

} // namespace platform
