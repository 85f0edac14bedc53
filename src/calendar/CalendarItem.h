#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

struct icalcomponent_impl;
struct _icaltimezone;

// One calendar item, the bytes of one .ics file, read and changed through libical. A change
// touches only the properties it names: everything else the item holds (attendees, alarms,
// categories, X- properties, time zones) is written back as it was read.
namespace calendar {

// Wall-clock times are QDateTimes in Qt::UTC used as plain dates and times, with no zone: the
// pad's hours are the hours on the user's clock, wherever that is.
QDateTime wallClock(const QDate& date, const QTime& time);

// The zone the pad's wall clock runs in, by its tzdata name ("Europe/Paris"); an unknown or
// empty name gives UTC.
class LocalZone {
public:
    explicit LocalZone(const QByteArray& tzdataName);
    _icaltimezone* zone() const { return m_zone; }

private:
    _icaltimezone* m_zone;
};

class CalendarItem {
public:
    // The item in bytes, or nothing with why in *problem: no calendar, no event, no UID, or
    // lines libical could not read (it marks them; writing it back would change them).
    static std::optional<CalendarItem> parse(const QByteArray& bytes, QString* problem);
    // A new empty VCALENDAR holding one VEVENT with this UID.
    static CalendarItem create(const QString& productId, const QString& uid);

    CalendarItem(CalendarItem&&) noexcept;
    CalendarItem& operator=(CalendarItem&&) noexcept;
    CalendarItem(const CalendarItem& other);
    CalendarItem& operator=(const CalendarItem& other);
    ~CalendarItem();

    QString uid() const;
    QString summary() const;
    QString description() const;
    // RRULE or RDATE on its main event, or more than one event (changed occurrences).
    bool isRecurring() const;
    bool isAllDay() const;

    // The main event's start and end on the wall clock of zone; an all-day event gives its
    // dates at midnight, the end excluded. Without DTEND or DURATION a timed event lasts no
    // time and an all-day one a day.
    QDateTime start(const LocalZone& zone) const;
    QDateTime end(const LocalZone& zone) const;

    void setSummary(const QString& text);
    void setDescription(const QString& text);
    // Moves the main event to start on the wall clock, keeping its time zone (or none, or UTC)
    // and its length; end, when valid, sets the end instead of keeping the length.
    void setTimes(const QDateTime& start, const QDateTime& end, const LocalZone& zone);
    // Sets DTSTART and DTEND as floating times (our own hour items) or as dates (all day).
    void setFloatingTimes(const QDateTime& start, const QDateTime& end);
    void setAllDay(const QDate& first, const QDate& endExcluded);
    void setStamp(const QDateTime& utc);
    // A display alarm at the event's start that says text.
    void addAlarmAtStart(const QString& text);
    // A TRANSP:TRANSPARENT line: notes leave the day free.
    void setTransparent();

    QByteArray bytes() const;

    icalcomponent_impl* calendarComponent() const { return m_calendar; }
    icalcomponent_impl* mainEvent() const;

private:
    explicit CalendarItem(icalcomponent_impl* calendar);
    void touched(const char* propertyName);
    QByteArray splicedBytes() const;

    icalcomponent_impl* m_calendar = nullptr;
    // The bytes read, and the main event's properties changed since: bytes() writes those
    // lines anew and every other line as it was read. libical writes some values in its own
    // spelling (a CATEGORIES list split, an X- value unescaped, a rule's parts reordered),
    // which would change what others wrote.
    QByteArray m_read;
    QList<QByteArray> m_touched;
    bool m_rebuilt = false; // changed beyond single properties: written whole
};

} // namespace calendar
