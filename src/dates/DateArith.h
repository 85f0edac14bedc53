#pragma once

#include <QString>

#include <cstdint>

// Operations on date texts (dates in the user's short date format) and on year, month, day
// numbers. Month lengths follow the divisible-by-4 rule, not the platform's calendar.

// The years the program offers to go to; the divisible-by-4 rule holds throughout.
constexpr int kFirstYear = 1981;
constexpr int kLastYear = 2099;

QString ZeroPad(int32_t number, int32_t width);
bool LeapYear(uint16_t year);
int DaysInMonth(uint16_t month, int year);

// True when First is the same day as Second or a later one.
bool DateOnOrAfter(const QString& first, const QString& second);

// Selector 0 = day ("06"), 1 = month ("03"), 2 = year in full ("1998").
QString DateField(const QString& text, uint8_t selector);

QString NextDate(const QString& text, int32_t count);
QString PriorDate(const QString& text, int32_t count);
int DayOfYear(const QString& text);

// Weeks run Monday to Sunday, counted from the week of Monday 31 December 1979 (week 1); a week
// may be number 53 only when its Monday lies in one of a fixed list of years.
int WeekNumber(const QString& text);

// Whether a week whose Monday lies in this year may be number 53.
bool AllowsWeek53(int year);
