/*
 * Decides, from clock readings fed one at a time, when a page's hour entry is shown as a reminder,
 * and when a reminder already shown is replaced or withdrawn. check compares each reading with the
 * last hour seen. Within the same hour it only follows edits to the reminder shown; at a later
 * hour it may show the new hour's field, found by hourFieldAt and read through the caller's
 * HoursOf. The first call to check only starts, as start does, so the hour already running is
 * never reminded.
 */
#include "daynotes/HourReminders.h"

#include "dates/HourLabel.h"
#include "daynotes/DayNoteFiles.h"

namespace daynotes {

namespace {

    // Hours counted by the calendar: the second 02:00 of a night the clocks go back is the same
    // hour as the first.
    int64_t hourKey(const QDateTime& now)
    {
        // Example: Julian day 2451545 at 15:00 gives 2451545 × 24 + 15 = 58837095; each next hour
        // is one more, across midnight too.
        return now.date().toJulianDay() * 24 + now.time().hour();
    }

    QString textOf(const HourField& field, const HourReminders::HoursOf& hoursOf)
    {
        const QStringList hours = hoursOf(field.page);
        // Rows count from 1, so row 1 reads index 0; a row past the end of the list reads as
        // empty.
        const auto index = static_cast<qsizetype>(field.row - 1);
        return index < hours.size() ? hours.at(index) : QString();
    }

    bool isBlank(const QString& text)
    {
        return text.trimmed().isEmpty();
    }

} // namespace

std::optional<HourField> hourFieldAt(const QDate& day, int hour, int startTime)
{
    // Example: with startTime 7, hour 9 is row 3 of today's page; hour 0 gives row -6, which falls
    // to row 18 of yesterday's page when kHourCount reaches 18.
    const int row = hour - startTime + 1;
    if (row >= 1 && row <= kHourCount)
        return HourField {day, row};
    const int rowOfYesterday = row + 24;
    if (rowOfYesterday >= 1 && rowOfYesterday <= kHourCount)
        return HourField {day.addDays(-1), rowOfYesterday};
    return std::nullopt;
}

void HourReminders::start(const QDateTime& now)
{
    m_seen = hourKey(now);
    m_shown.reset();
}

HourReminders::Step HourReminders::check(
    const QDateTime& now, int startTime, TLanguage language, const HoursOf& hoursOf)
{
    if (!m_seen) {
        start(now);
        return {};
    }
    const int64_t key = hourKey(now);
    if (key == *m_seen) {
        if (!m_shown)
            return {};
        const QString text = textOf(m_shown->field, hoursOf);
        if (text == m_shown->text)
            return {};
        // A Withdraw only follows a reminder whose text was not blank. The new text is stored
        // before returning, so the next tick compares with it.
        const bool wasBlank = isBlank(m_shown->text);
        m_shown->text = text;
        if (isBlank(text))
            return wasBlank ? Step {} : Step {Action::Withdraw, *m_shown};
        return {Action::Replace, *m_shown};
    }
    const bool later = key > *m_seen;
    m_seen = key;
    m_shown.reset();
    // Set back, the clock is inside an hour already begun.
    if (!later)
        return {};

    const QDate day = now.date();
    const int hour = now.time().hour();
    if (m_remindedDay != day) {
        m_remindedDay = day;
        m_reminded = 0;
    }
    // Hours 0 to 23 fit in the 32 bits. The mask outlives a clock set back and then forward again
    // within the day, so no hour is shown twice.
    const uint32_t bit = 1u << hour;
    if (m_reminded & bit)
        return {};
    const std::optional<HourField> field = hourFieldAt(day, hour, startTime);
    if (!field)
        return {};
    const QString text = textOf(*field, hoursOf);
    if (isBlank(text))
        return {};
    m_reminded |= bit;
    m_shown = HourReminder {day, hour, *field, HourLabel(startTime, field->row, language), text};
    return {Action::Show, *m_shown};
}

void HourReminders::forgetShown()
{
    m_shown.reset();
}

} // namespace daynotes
