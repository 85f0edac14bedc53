/*
 * Keeps the four name lists in one process-wide table, filled from the system locale on first use.
 * dateName reads an entry and setDateName overwrites it. Both go through entry, which maps a list
 * and a one-based index to a slot, or to null when the index is out of range.
 */
#include "platform/core/DateNames.h"

#include <QLocale>

#include <array>

namespace platform {

namespace {

    struct Lists {
        std::array<QString, 7> shortDays, longDays;
        std::array<QString, 12> shortMonths, longMonths;
    };

    Lists& lists()
    {
        static Lists l = [] {
            Lists init;
            const QLocale locale = QLocale::system();
            for (int d = 1; d <= 7; ++d) {
                // Our 1 = Sunday maps to Qt's 7, and our 2 = Monday to Qt's 1.
                const int qtDay = d == 1 ? 7 : d - 1; // Qt counts from Monday
                init.shortDays[d - 1] = locale.dayName(qtDay, QLocale::ShortFormat);
                init.longDays[d - 1] = locale.dayName(qtDay, QLocale::LongFormat);
            }
            for (int m = 1; m <= 12; ++m) {
                init.shortMonths[m - 1] = locale.monthName(m, QLocale::ShortFormat);
                init.longMonths[m - 1] = locale.monthName(m, QLocale::LongFormat);
            }
            return init;
        }();
        return l;
    }

    // Null for an index outside 1...7 for days or 1...12 for months. dateName then answers an
    // empty string and setDateName does nothing.
    QString* entry(NameList list, int index)
    {
        Lists& l = lists();
        switch (list) {
        case NameList::ShortDay:
            return index >= 1 && index <= 7 ? &l.shortDays[index - 1] : nullptr;
        case NameList::LongDay:
            return index >= 1 && index <= 7 ? &l.longDays[index - 1] : nullptr;
        case NameList::ShortMonth:
            return index >= 1 && index <= 12 ? &l.shortMonths[index - 1] : nullptr;
        case NameList::LongMonth:
            return index >= 1 && index <= 12 ? &l.longMonths[index - 1] : nullptr;
        }
        return nullptr;
    }

} // namespace

QString dateName(NameList list, int index)
{
    const QString* name = entry(list, index);
    return name ? *name : QString();
}

void setDateName(NameList list, int index, const QString& name)
{
    if (QString* target = entry(list, index))
        *target = name;
}

} // namespace platform
