/*
 * Converts date texts to year, month and day numbers with the platform's parser, and back with its
 * formatter. All calendar arithmetic is done on those numbers with the divisible-by-4 leap rule,
 * and NextDate and PriorDate step one day at a time. WeekNumber works on the platform's own date
 * instead: it finds the Monday of the date's week and counts whole weeks from the fixed first
 * Monday. It then subtracts the latest restart week from a list that is built once, on first use.
 */
#include "dates/DateArith.h"

#include "platform/core/DateText.h"

#include <algorithm>
#include <array>
#include <vector>

using platform::encodeDate;
using platform::formatDateText;
using platform::parseDateText;

namespace {

struct Ymd {
    int year, month, day;
};

Ymd decode(const QString& text)
{
    const QDate d = parseDateText(text);
    return {d.year(), d.month(), d.day()};
}

QString encode(const Ymd& d)
{
    return formatDateText(encodeDate(d.year, d.month, d.day));
}

// Kept in ascending order, which the binary search in AllowsWeek53 needs.
constexpr std::array<int, 22> kWeek53Years = {1980, 1986, 1992, 1997, 2003, 2008, 2014, 2020, 2025, 2031,
    2036, 2042, 2048, 2053, 2059, 2064, 2070, 2076, 2081, 2087, 2092, 2098};

const QDate kFirstMonday(1979, 12, 31);

// Week indexes (weeks after the first Monday) at which the count starts again at 1. A count
// runs 52 weeks, or 53 when the Monday of its 53rd week lies in a 53-week year; the list is
// built once by jumping whole counts, so a lookup never walks weeks.
const std::vector<int64_t>& restartWeeks()
{
    static const std::vector<int64_t> restarts = [] {
        std::vector<int64_t> r {0};
        // Counts are added until one starts in a year after 2200, so upper_bound in WeekNumber
        // finds a following restart for any week before then.
        while (kFirstMonday.addDays(7 * r.back()).year() <= 2200) {
            const int64_t week53 = r.back() + 52;
            // From 0, week 52's Monday is 29 December 1980, and 1980 is listed, so the second
            // count starts at 53 and the first count has 53 weeks.
            r.push_back(AllowsWeek53(kFirstMonday.addDays(7 * week53).year()) ? week53 + 1 : week53);
        }
        return r;
    }();
    return restarts;
}

} // namespace

QString ZeroPad(int32_t number, int32_t width)
{
    QString text = QString::number(number);
    int64_t power = 10;
    // For number 6 and width 2: at k=1, 6<10 and width 2>=2 add one zero; at k=2 width 2<3 adds
    // none, giving "06". For 14, no step adds a zero.
    for (int k = 1; k <= 7; ++k, power *= 10) {
        if (number < power && width >= k + 1)
            text.prepend(u'0');
    }
    return text;
}

bool LeapYear(uint16_t year)
{
    return year % 4 == 0;
}

int DaysInMonth(uint16_t month, int year)
{
    switch (month) {
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    case 2:
        return LeapYear(static_cast<uint16_t>(year)) ? 29 : 28;
    default:
        return 31;
    }
}

bool DateOnOrAfter(const QString& first, const QString& second)
{
    const Ymd a = decode(first);
    const Ymd b = decode(second);
    if (a.year != b.year)
        return a.year > b.year;
    if (a.month != b.month)
        return a.month > b.month;
    return a.day >= b.day;
}

QString DateField(const QString& text, uint8_t selector)
{
    const Ymd d = decode(text);
    // Any selector above 1 gives the year, which ZeroPad leaves at its four digits.
    const int value = selector == 0 ? d.day : selector == 1 ? d.month : d.year;
    return ZeroPad(value, 2);
}

QString NextDate(const QString& text, int32_t count)
{
    Ymd d = decode(text);
    for (int32_t i = 0; i < count; ++i) {
        // A count of zero or less returns the date unchanged, only re-encoded.
        if (++d.day <= DaysInMonth(static_cast<uint16_t>(d.month), d.year))
            continue;
        d.day = 1;
        if (d.month == 12) {
            d.month = 1;
            ++d.year;
        } else {
            ++d.month;
        }
    }
    return encode(d);
}

QString PriorDate(const QString& text, int32_t count)
{
    Ymd d = decode(text);
    for (int32_t i = 0; i < count; ++i) {
        if (--d.day >= 1)
            continue;
        if (d.month == 1) {
            d.month = 12;
            --d.year;
        } else {
            --d.month;
        }
        // The day becomes the last day of the month just entered: one day before 1 March 1996 is
        // 29 February.
        d.day = DaysInMonth(static_cast<uint16_t>(d.month), d.year);
    }
    return encode(d);
}

int DayOfYear(const QString& text)
{
    const Ymd d = decode(text);
    int day = d.day;
    // For 6 March 1998 this adds 31 and 28 to 6, giving 65.
    for (int m = 1; m < d.month; ++m)
        day += DaysInMonth(static_cast<uint16_t>(m), d.year);
    return day;
}

bool AllowsWeek53(int year)
{
    return std::binary_search(kWeek53Years.begin(), kWeek53Years.end(), year);
}

int WeekNumber(const QString& text)
{
    const QDate date = parseDateText(text);
    // QDate's dayOfWeek runs from 1 for Monday to 7 for Sunday, so a Wednesday steps back 2 days.
    const QDate monday = date.addDays(1 - date.dayOfWeek());
    const int64_t week = kFirstMonday.daysTo(monday) / 7;
    // Before the first Monday the count's first step already passes the target.
    if (week < 0)
        return 2;
    const auto& restarts = restartWeeks();
    const auto next = std::upper_bound(restarts.begin(), restarts.end(), week);
    // upper_bound gives the first restart after week, so the one before it is where this week's
    // count began. For week 53 that start is 53 itself, giving 1.
    return static_cast<int>(week - *(next - 1)) + 1;
}
