/*
 * Turns calendar items into occurrences in wall-clock time, maps those onto the page slots that
 * show them, and reads a time prefix back from a slot's text. A one-off item is taken directly.
 * For a repeating item, each overriding event (one with RECURRENCE-ID) is first read as a one-off
 * and its replaced start noted; libical then expands the main event through collect, which skips
 * those starts. Floating and all-day times pass through UTC both ways, so their clock fields come
 * out unchanged. placementsOf then puts each occurrence on the notes slot or on an hour field.
 */
#include "calendar/ItemOccurrences.h"

#include "daynotes/DayNoteFiles.h"
#include "daynotes/HourReminders.h"

#include <QRegularExpression>

#include <libical/ical.h>

#include <algorithm>

namespace calendar {

namespace {

    const QChar kEnDash(0x2013);

    QString clockText(const QDateTime& wall)
    {
        return wall.time().toString(QStringLiteral("HH:mm"));
    }

    // Floating and all-day seconds were counted as if in UTC, so reading them back in UTC restores
    // the written clock fields. Zoned times are shown in the local zone instead.
    QDateTime wallOf(time_t utc, bool asUtc, const LocalZone& zone)
    {
        const icaltimetype time
            = icaltime_from_timet_with_zone(utc, 0, asUtc ? icaltimezone_get_utc_timezone() : zone.zone());
        return wallClock(QDate(time.year, time.month, time.day), QTime(time.hour, time.minute, time.second));
    }

    icaltimetype utcDate(const QDate& date)
    {
        // Gives midnight UTC of the date, used only as a bound of the recurrence expansion.
        icaltimetype time = icaltime_null_time();
        time.year = date.year();
        time.month = date.month();
        time.day = date.day();
        time.zone = icaltimezone_get_utc_timezone();
        return time;
    }

    // Passed to libical's expansion as void*: collect reads these settings and appends to found.
    struct Expansion {
        QList<time_t> replaced; // the starts that changed occurrences stand for
        bool floating = false; // floating and all-day times are counted as if in UTC
        bool allDay = false;
        const LocalZone* zone = nullptr;
        QString summary;
        QList<Occurrence> found;
    };

    void collect(icalcomponent*, struct icaltime_span* span, void* data)
    {
        auto* expansion = static_cast<Expansion*>(data);
        // An override was already read as its own event, so its original start is dropped here to
        // keep the occurrence from showing twice.
        if (expansion->replaced.contains(span->start))
            return;
        Occurrence occurrence;
        occurrence.allDay = expansion->allDay;
        occurrence.recurring = true;
        occurrence.summary = expansion->summary;
        occurrence.start = wallOf(span->start, expansion->floating, *expansion->zone);
        // An end before the start is clamped to the start. An all-day occurrence of no length gets
        // one whole day.
        occurrence.end = wallOf(std::max(span->end, span->start), expansion->floating, *expansion->zone);
        if (occurrence.allDay && occurrence.end <= occurrence.start)
            occurrence.end = occurrence.start.addDays(1);
        expansion->found.append(occurrence);
    }

    time_t asUtcSeconds(const icaltimetype& time)
    {
        // A floating time has no zone and is counted as UTC, which matches wallOf's asUtc case.
        return icaltime_as_timet_with_zone(
            time, time.zone != nullptr ? time.zone : icaltimezone_get_utc_timezone());
    }

    bool within(const QDateTime& start, const QDate& from, const QDate& to)
    {
        // Allows one day of margin on each side: starts from the day before from through the day
        // after to pass.
        return start.date() >= from.addDays(-1) && start.date() <= to.addDays(1);
    }

    QString withTime(const Occurrence& occurrence, bool spanning)
    {
        // Gives "15:30 Summary" or "14:00–16:00 Summary". An empty summary leaves just the times.
        const QString prefix = spanning ? clockText(occurrence.start) + kEnDash + clockText(occurrence.end)
                                        : clockText(occurrence.start);
        return occurrence.summary.isEmpty() ? prefix : prefix + u' ' + occurrence.summary;
    }

} // namespace

QList<Occurrence> occurrencesOf(
    const CalendarItem& item, const QDate& from, const QDate& to, const LocalZone& zone)
{
    icalcomponent* calendar = item.calendarComponent();
    QList<Occurrence> result;
    if (!item.isRecurring()) {
        Occurrence occurrence {item.start(zone), item.end(zone), item.isAllDay(), false, item.summary()};
        // An all-day item that began before from and still runs past it is kept, however early it
        // started.
        const bool begunBefore
            = occurrence.allDay && occurrence.start.date() < from && occurrence.end.date() > from;
        if (occurrence.start.isValid() && (within(occurrence.start, from, to) || begunBefore))
            result.append(occurrence);
        return result;
    }
    icalcomponent* main = item.mainEvent();
    Expansion expansion;
    expansion.zone = &zone;
    const icaltimetype mainStart = icalcomponent_get_dtstart(main);
    expansion.allDay = mainStart.is_date != 0;
    expansion.floating = expansion.allDay || mainStart.zone == nullptr;
    expansion.summary = item.summary();
    for (icalcomponent* event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
         event != nullptr; event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
        icalproperty* recurrenceId = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY);
        if (recurrenceId == nullptr)
            continue;
        // The replaced start is noted before the null check, so an override without DTSTART still
        // hides its original occurrence.
        expansion.replaced.append(
            asUtcSeconds(icalproperty_get_datetime_with_component(recurrenceId, event)));
        // A changed occurrence is an event of its own, read as a one-off.
        const icaltimetype start = icalcomponent_get_dtstart(event);
        if (icaltime_is_null_time(start))
            continue;
        icaltimetype end = icalcomponent_get_dtend(event);
        if (icaltime_is_null_time(end))
            end = start;
        Occurrence occurrence;
        occurrence.allDay = start.is_date != 0;
        occurrence.recurring = true;
        occurrence.summary = QString::fromUtf8(icalcomponent_get_summary(event));
        const bool floating = occurrence.allDay || start.zone == nullptr;
        occurrence.start = wallOf(asUtcSeconds(start), floating, zone);
        occurrence.end = std::max(occurrence.start, wallOf(asUtcSeconds(end), floating, zone));
        if (occurrence.allDay && occurrence.end <= occurrence.start)
            occurrence.end = occurrence.start.addDays(1);
        if (within(occurrence.start, from, to))
            expansion.found.append(occurrence);
    }
    // The main event is expanded only when it is not itself an override. The window runs from
    // midnight UTC two days before from to three days after to, a day wider on each side than
    // within keeps; the loop below trims the result.
    if (main != nullptr && icalcomponent_get_first_property(main, ICAL_RECURRENCEID_PROPERTY) == nullptr) {
        icalcomponent_foreach_recurrence(
            main, utcDate(from.addDays(-2)), utcDate(to.addDays(3)), collect, &expansion);
    }
    for (const Occurrence& occurrence : std::as_const(expansion.found)) {
        if (within(occurrence.start, from, to))
            result.append(occurrence);
    }
    return result;
}

QList<Placement> placementsOf(const Occurrence& occurrence, int firstHour)
{
    QList<Placement> result;
    if (occurrence.allDay) {
        QDate day = occurrence.start.date();
        // The do-while gives at least one day even when the end date is not after the start. An
        // event from day D ending D+2 puts the summary in the notes of D and D+1.
        do {
            result.append({day, 0, occurrence.summary});
            day = day.addDays(1);
        } while (day < occurrence.end.date());
        return result;
    }
    const QDateTime hourStart = wallClock(occurrence.start.date(), QTime(occurrence.start.time().hour(), 0));
    // Strictly longer than an hour: 14:00–15:00 is not spanning, while 14:00–16:00 is.
    const bool spanning = occurrence.start.secsTo(occurrence.end) > 3600;
    const std::optional<daynotes::HourField> field
        = daynotes::hourFieldAt(occurrence.start.date(), occurrence.start.time().hour(), firstHour);
    // When the page has no field for that hour, the occurrence goes into its start day's notes,
    // always with its time.
    if (!field) {
        result.append({occurrence.start.date(), 0, withTime(occurrence, spanning)});
        return result;
    }
    const bool onTheHour = occurrence.start == hourStart;
    // Only an event of an hour or less that starts exactly on the hour shows its bare summary. A
    // start at 15:30 gives "15:30 Summary".
    result.append({field->page, field->row,
        spanning || !onTheHour ? withTime(occurrence, spanning) : occurrence.summary});
    return result;
}

TimePrefix parseTimePrefix(const QString& text)
{
    // Matches one- or two-digit hours, ':' or 'h' before the minutes, an optional end after an en
    // dash or hyphen, then the rest after whitespace. Text glued to the times, such as "15:30x",
    // does not match. "9h15 Dentist" gives start 09:15 and rest "Dentist".
    static const QRegularExpression pattern(
        QStringLiteral(
            "^\\s*(\\d{1,2})[:h](\\d{2})(?:\\s*[\\x{2013}-]\\s*(\\d{1,2})[:h](\\d{2}))?(?:\\s+(.*))?$"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return {};
    TimePrefix prefix;
    prefix.start = QTime(match.captured(1).toInt(), match.captured(2).toInt());
    if (match.hasCaptured(3) && !match.captured(3).isEmpty())
        prefix.end = QTime(match.captured(3).toInt(), match.captured(4).toInt());
    prefix.rest = match.captured(5).trimmed();
    // The digits can still be out of range, as in 25:00 or 9h75; an invalid start or end gives the
    // empty prefix.
    if (!prefix.start.isValid()
        || (match.hasCaptured(3) && !match.captured(3).isEmpty() && !prefix.end.isValid()))
        return {};
    return prefix;
}

} // namespace calendar
