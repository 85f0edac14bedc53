#pragma once

#include "dates/DateArith.h"
#include "platform/core/DateText.h"

#include <QString>

#include <algorithm>
#include <array>

// The week count walked one week at a time from Monday 31 December 1979, the slow reference
// that WeekNumber must agree with. WeekWalker keeps its place so a caller stepping through
// consecutive dates walks each week once instead of starting over for every date.
class WeekWalker {
public:
    WeekWalker()
        : m_monday(platform::formatDateText(platform::encodeDate(1979, 12, 31)))
    {
    }

    // The count of the week that contains text, a date from 31 December 1979 on; targets must
    // not go backwards between calls.
    int weekOf(const QString& text)
    {
        const int weekDay = platform::dayOfWeek(platform::parseDateText(text));
        const int mondayBased = weekDay == 1 ? 7 : weekDay - 1;
        const QString target = mondayBased > 1 ? PriorDate(text, mondayBased - 1) : text;
        while (!DateOnOrAfter(m_monday, target)) {
            m_monday = NextDate(m_monday, 7);
            ++m_count;
            const int limit = longYear(DateField(m_monday, 2).toInt()) ? 53 : 52;
            if (m_count > limit)
                m_count = 1;
        }
        return m_count;
    }

private:
    // Kept apart from the library's own list so a wrong entry there shows up.
    static bool longYear(int year)
    {
        static constexpr std::array<int, 22> years = {1980, 1986, 1992, 1997, 2003, 2008, 2014, 2020, 2025,
            2031, 2036, 2042, 2048, 2053, 2059, 2064, 2070, 2076, 2081, 2087, 2092, 2098};
        return std::find(years.begin(), years.end(), year) != years.end();
    }

    QString m_monday;
    int m_count = 1;
};

// One date from scratch, as every paint once did.
inline int walkWeekNumber(const QString& text)
{
    WeekWalker walker;
    return walker.weekOf(text);
}
