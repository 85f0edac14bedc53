/*
 * Wraps one parsed .ics file as a libical component tree that CalendarItem owns, and reads or
 * changes its main event through that tree. parse() refuses text that libical marked as
 * unreadable, so anything it would rewrite is never accepted, while create() builds a fresh tree.
 * Each setter either names the one property it changes, which bytes() then splices into the bytes
 * read, or marks the item rebuilt, which makes bytes() write libical's whole serialization. Times
 * cross between the pad and libical as wall-clock QDateTimes, converted through a LocalZone.
 */
#include "calendar/CalendarItem.h"

#include <libical/ical.h>

namespace calendar {

namespace {

    // Walks the whole tree depth first, so an X-LIC-ERROR property anywhere counts: in the
    // calendar, in an event, or in a nested alarm.
    bool holdsParseErrors(icalcomponent* component)
    {
        if (icalcomponent_get_first_property(component, ICAL_XLICERROR_PROPERTY) != nullptr)
            return true;
        for (icalcomponent* child = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT);
             child != nullptr; child = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT)) {
            if (holdsParseErrors(child))
                return true;
        }
        return false;
    }

    // A VEVENT carrying RECURRENCE-ID is a changed occurrence of a repeating event, not the event
    // itself.
    bool isOverride(icalcomponent* event)
    {
        return icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY) != nullptr;
    }

    QString textOf(const char* utf8)
    {
        return utf8 == nullptr ? QString() : QString::fromUtf8(utf8);
    }

    // Takes the fields as they stand and ignores any zone the value carries, so callers convert
    // first; a date-only value becomes midnight.
    QDateTime asWallClock(const icaltimetype& time)
    {
        return wallClock(QDate(time.year, time.month, time.day),
            time.is_date ? QTime(0, 0) : QTime(time.hour, time.minute, time.second));
    }

    // Starts from libical's null time and fills the date and clock fields with no zone, which
    // makes a floating time; seconds are kept and milliseconds dropped.
    icaltimetype floatingOf(const QDateTime& wall)
    {
        icaltimetype time = icaltime_null_time();
        time.year = wall.date().year();
        time.month = wall.date().month();
        time.day = wall.date().day();
        time.hour = wall.time().hour();
        time.minute = wall.time().minute();
        time.second = wall.time().second();
        return time;
    }

    // Like floatingOf, but starts from the null date, so is_date stays set and the value is
    // written as a DATE.
    icaltimetype dateOf(const QDate& date)
    {
        icaltimetype time = icaltime_null_date();
        time.year = date.year();
        time.month = date.month();
        time.day = date.day();
        return time;
    }

    // A time on the pad's wall clock expressed as the property held it: in its zone, in UTC, or
    // floating.
    icaltimetype inZoneOf(const QDateTime& wall, const icaltimetype& old, const LocalZone& local)
    {
        icaltimetype time = floatingOf(wall);
        // A floating old value stays floating, and the wall-clock fields go in unchanged.
        if (old.zone == nullptr)
            return time;
        // Otherwise the wall time is read as local time and converted into the old value's zone:
        // with a Europe/Paris pad and a UTC item, 14:00 on a January day is stored as 13:00 UTC.
        time.zone = local.zone();
        return icaltime_convert_to_zone(time, const_cast<icaltimezone*>(old.zone));
    }

    // Sets a date-time property's value and leaves its parameters (TZID spelled as the item
    // spelled it, X- parameters) as they were.
    void setTimeKeepingParameters(icalproperty* property, const icaltimetype& time)
    {
        // The TZID text is copied before the value is replaced, so the parameter can be put back
        // exactly as it was spelled.
        icalparameter* tzid = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
        const QByteArray tzidText = tzid == nullptr ? QByteArray() : QByteArray(icalparameter_get_tzid(tzid));
        icalproperty_set_value(property, icalvalue_new_datetime(time));
        // Whatever TZID the new value leaves is replaced by the old spelling, or removed when the
        // property had none.
        if (!tzidText.isEmpty())
            icalproperty_set_parameter(property, icalparameter_new_tzid(tzidText.constData()));
        else if (icalparameter* added = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER))
            icalproperty_remove_parameter_by_ref(property, added);
    }

    void replaceProperty(icalcomponent* event, icalproperty_kind kind, icalproperty* replacement)
    {
        // Removes every property of this kind, not just the first, so a duplicated DTSTART cannot
        // survive next to the replacement.
        while (icalproperty* old = icalcomponent_get_first_property(event, kind)) {
            icalcomponent_remove_property(event, old);
            icalproperty_free(old);
        }
        icalcomponent_add_property(event, replacement);
    }

} // namespace

// Qt::UTC has no daylight-saving gaps, so a time such as 02:30 on a spring-forward day stays valid
// and unshifted.
QDateTime wallClock(const QDate& date, const QTime& time)
{
    return QDateTime(date, time, Qt::UTC);
}

LocalZone::LocalZone(const QByteArray& tzdataName)
    : m_zone(tzdataName.isEmpty() ? nullptr : icaltimezone_get_builtin_timezone(tzdataName.constData()))
{
    // An empty name and a name missing from libical's built-in table both end here, so zone() is
    // never null.
    if (m_zone == nullptr)
        m_zone = icaltimezone_get_utc_timezone();
}

std::optional<CalendarItem> CalendarItem::parse(const QByteArray& bytes, QString* problem)
{
    const QByteArray text = bytes + '\0';
    icalcomponent* root = icalparser_parse_string(text.constData());
    auto fail = [&](const QString& why) -> std::optional<CalendarItem> {
        if (root != nullptr)
            icalcomponent_free(root);
        if (problem != nullptr)
            *problem = why;
        return std::nullopt;
    };
    // A failed parse, or a root that is not a VCALENDAR, is refused; fail frees the tree before
    // returning.
    if (root == nullptr || icalcomponent_isa(root) != ICAL_VCALENDAR_COMPONENT)
        return fail(QStringLiteral("no calendar"));
    // Lines libical could not read are refused rather than kept, since both a spliced write and a
    // rebuilt write would alter them.
    if (holdsParseErrors(root))
        return fail(QStringLiteral("lines libical cannot read"));
    // From here the item owns root, so the later refusals return without calling fail, and the
    // item's destructor frees the tree exactly once.
    CalendarItem item(root); // owns it from here
    // Keeping the bytes read lets bytes() return them untouched, or splice in only the changed
    // lines.
    item.m_read = bytes;
    if (item.mainEvent() == nullptr || item.uid().isEmpty()) {
        if (problem != nullptr)
            *problem = item.mainEvent() == nullptr ? QStringLiteral("no event") : QStringLiteral("no UID");
        return std::nullopt;
    }
    return item;
}

CalendarItem CalendarItem::create(const QString& productId, const QString& uid)
{
    icalcomponent* calendar = icalcomponent_new_vcalendar();
    icalcomponent_add_property(calendar, icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar, icalproperty_new_prodid(productId.toUtf8().constData()));
    icalcomponent* event = icalcomponent_new_vevent();
    icalcomponent_add_property(event, icalproperty_new_uid(uid.toUtf8().constData()));
    icalcomponent_add_component(calendar, event);
    // A created item has no bytes read, so bytes() always writes it whole from libical.
    return CalendarItem(calendar);
}

CalendarItem::CalendarItem(icalcomponent* calendar)
    : m_calendar(calendar)
{
}

// The moved-from item is left with a null tree, which its destructor skips.
CalendarItem::CalendarItem(CalendarItem&& other) noexcept
    : m_calendar(std::exchange(other.m_calendar, nullptr))
    , m_read(std::move(other.m_read))
    , m_touched(std::move(other.m_touched))
    , m_rebuilt(other.m_rebuilt)
{
}

CalendarItem& CalendarItem::operator=(CalendarItem&& other) noexcept
{
    // Swapping hands this item's old tree to other, which frees it when other is destroyed.
    std::swap(m_calendar, other.m_calendar);
    std::swap(m_read, other.m_read);
    std::swap(m_touched, other.m_touched);
    std::swap(m_rebuilt, other.m_rebuilt);
    return *this;
}

// A copy clones the whole tree, so two items never share libical components.
CalendarItem::CalendarItem(const CalendarItem& other)
    : m_calendar(other.m_calendar == nullptr ? nullptr : icalcomponent_new_clone(other.m_calendar))
    , m_read(other.m_read)
    , m_touched(other.m_touched)
    , m_rebuilt(other.m_rebuilt)
{
}

CalendarItem& CalendarItem::operator=(const CalendarItem& other)
{
    if (this != &other) {
        // Copy, then move-swap: the old tree ends up in copy and is freed when copy goes out of
        // scope.
        CalendarItem copy(other);
        *this = std::move(copy);
    }
    return *this;
}

CalendarItem::~CalendarItem()
{
    if (m_calendar != nullptr)
        icalcomponent_free(m_calendar);
}

icalcomponent* CalendarItem::mainEvent() const
{
    // Returns the first VEVENT without RECURRENCE-ID; failing that, the first changed occurrence;
    // with no VEVENT at all, null.
    icalcomponent* first = nullptr;
    for (icalcomponent* event = icalcomponent_get_first_component(m_calendar, ICAL_VEVENT_COMPONENT);
         event != nullptr; event = icalcomponent_get_next_component(m_calendar, ICAL_VEVENT_COMPONENT)) {
        if (!isOverride(event))
            return event;
        if (first == nullptr)
            first = event;
    }
    return first; // only changed occurrences: the first stands for the item
}

QString CalendarItem::uid() const
{
    return textOf(icalcomponent_get_uid(mainEvent()));
}

QString CalendarItem::summary() const
{
    return textOf(icalcomponent_get_summary(mainEvent()));
}

QString CalendarItem::description() const
{
    return textOf(icalcomponent_get_description(mainEvent()));
}

bool CalendarItem::isRecurring() const
{
    icalcomponent* event = mainEvent();
    if (icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY) != nullptr
        || icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY) != nullptr)
        return true;
    // A calendar holding several VEVENTs counts as recurring even when none has a rule, since the
    // extra events are changed occurrences.
    return icalcomponent_count_components(m_calendar, ICAL_VEVENT_COMPONENT) > 1;
}

bool CalendarItem::isAllDay() const
{
    return icalcomponent_get_dtstart(mainEvent()).is_date != 0;
}

QDateTime CalendarItem::start(const LocalZone& zone) const
{
    const icaltimetype start = icalcomponent_get_dtstart(mainEvent());
    // With no DTSTART the result is an invalid QDateTime, which end() passes on.
    if (icaltime_is_null_time(start))
        return {};
    // The value is converted into the pad's zone first, then its fields are taken as wall-clock
    // time.
    return asWallClock(icaltime_convert_to_zone(start, zone.zone()));
}

QDateTime CalendarItem::end(const LocalZone& zone) const
{
    icalcomponent* event = mainEvent();
    const bool hasEnd = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY) != nullptr
        || icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY) != nullptr;
    const QDateTime begin = start(zone);
    // Without DTEND or DURATION, an all-day event starting 3 March ends on 4 March at midnight,
    // and a timed one ends where it starts.
    if (!hasEnd || !begin.isValid())
        return isAllDay() ? begin.addDays(1) : begin;
    const QDateTime end = asWallClock(icaltime_convert_to_zone(icalcomponent_get_dtend(event), zone.zone()));
    // An end before the start is clamped to the start, so end() never precedes start().
    return end < begin ? begin : end;
}

// A null name marks the item rebuilt, so bytes() writes it whole. A name is recorded once, in the
// order first touched, which is the order splicedBytes writes the lines.
void CalendarItem::touched(const char* propertyName)
{
    if (propertyName == nullptr)
        m_rebuilt = true;
    else if (!m_touched.contains(propertyName))
        m_touched.append(propertyName);
}

void CalendarItem::setSummary(const QString& text)
{
    touched("SUMMARY");
    icalcomponent_set_summary(mainEvent(), text.toUtf8().constData());
}

void CalendarItem::setDescription(const QString& text)
{
    touched("DESCRIPTION");
    icalcomponent_set_description(mainEvent(), text.toUtf8().constData());
}

void CalendarItem::setTimes(const QDateTime& start, const QDateTime& end, const LocalZone& zone)
{
    icalcomponent* event = mainEvent();
    icalproperty* startProperty = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
    // An event without DTSTART, or a call without a valid start, leaves the item untouched and
    // unmarked.
    if (startProperty == nullptr || !start.isValid())
        return;
    // All three time properties are marked because the event may hold DTEND, DURATION or neither;
    // marking one the event lacks writes nothing for it.
    touched("DTSTART");
    touched("DTEND");
    touched("DURATION");
    const QDateTime oldStart = this->start(zone);
    // An invalid end keeps the length: an event from 10:00 to 11:30 moved to 14:00 ends at 15:30,
    // the old end shifted by the same four hours.
    const QDateTime newEnd = end.isValid() ? end : this->end(zone).addSecs(oldStart.secsTo(start));
    // The old DTSTART is read before it is overwritten, so inZoneOf can still find its zone.
    const icaltimetype oldStartTime = icalcomponent_get_dtstart(event);
    setTimeKeepingParameters(startProperty, inZoneOf(start, oldStartTime, zone));
    if (icalproperty* endProperty = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY)) {
        setTimeKeepingParameters(endProperty, inZoneOf(newEnd, icalcomponent_get_dtend(event), zone));
    } else if (icalproperty* duration = icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY)) {
        // An event with DURATION keeps it, set to the new length in seconds; with neither
        // property, only DTSTART changes.
        icalproperty_set_duration(duration, icaldurationtype_from_int(int(start.secsTo(newEnd))));
    }
}

void CalendarItem::setFloatingTimes(const QDateTime& start, const QDateTime& end)
{
    // Replacing DTSTART and DTEND whole drops their parameters, so the item is marked rebuilt
    // rather than spliced.
    touched(nullptr);
    icalcomponent* event = mainEvent();
    replaceProperty(event, ICAL_DTSTART_PROPERTY, icalproperty_new_dtstart(floatingOf(start)));
    replaceProperty(event, ICAL_DTEND_PROPERTY, icalproperty_new_dtend(floatingOf(end)));
}

void CalendarItem::setAllDay(const QDate& first, const QDate& endExcluded)
{
    touched(nullptr);
    icalcomponent* event = mainEvent();
    replaceProperty(event, ICAL_DTSTART_PROPERTY, icalproperty_new_dtstart(dateOf(first)));
    replaceProperty(event, ICAL_DTEND_PROPERTY, icalproperty_new_dtend(dateOf(endExcluded)));
}

void CalendarItem::setStamp(const QDateTime& utc)
{
    // The time is converted to UTC and then tagged with the UTC zone, so DTSTAMP is written as a
    // UTC time.
    icaltimetype stamp = floatingOf(utc.toUTC());
    stamp.zone = icaltimezone_get_utc_timezone();
    touched("DTSTAMP");
    icalcomponent_set_dtstamp(mainEvent(), stamp);
}

void CalendarItem::addAlarmAtStart(const QString& text)
{
    // A new VALARM inside the event goes beyond single properties, so the item is written whole.
    touched(nullptr);
    icalcomponent* alarm = icalcomponent_new_valarm();
    icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
    icalcomponent_add_property(alarm, icalproperty_new_description(text.toUtf8().constData()));
    // A trigger of zero seconds fires at the event's start.
    icalcomponent_add_property(alarm, icalproperty_new_trigger(icaltriggertype_from_int(0)));
    icalcomponent_add_component(mainEvent(), alarm);
}

void CalendarItem::setTransparent()
{
    touched(nullptr);
    replaceProperty(mainEvent(), ICAL_TRANSP_PROPERTY, icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
}

QByteArray CalendarItem::bytes() const
{
    // There are three paths: bytes read with nothing changed come back byte for byte; named
    // properties that changed are spliced into those bytes; created or rebuilt items are
    // serialized whole by libical.
    if (!m_read.isEmpty() && !m_rebuilt)
        return m_touched.isEmpty() ? m_read : splicedBytes();
    // The _r variant hands back a buffer the caller owns, so it is copied into out and then freed.
    char* text = icalcomponent_as_ical_string_r(m_calendar);
    QByteArray out(text);
    icalmemory_free_buffer(text);
    return out;
}

QByteArray CalendarItem::splicedBytes() const
{
    // Which VEVENT is the main one, counted in the order the file holds them.
    icalcomponent* const main = mainEvent();
    // A main event that is the file's first VEVENT gets index 0, and one that is the second gets
    // 1.
    int mainIndex = 0;
    for (icalcomponent* event = icalcomponent_get_first_component(m_calendar, ICAL_VEVENT_COMPONENT);
         event != nullptr && event != main;
         event = icalcomponent_get_next_component(m_calendar, ICAL_VEVENT_COMPONENT))
        ++mainIndex;
    // fresh holds libical's current text for every touched property of the main event, all names
    // together; a touched name with no property left adds nothing, so its old lines simply
    // disappear.
    QByteArray fresh;
    for (const QByteArray& name : m_touched) {
        const icalproperty_kind kind = icalproperty_string_to_kind(name.constData());
        for (icalproperty* property = icalcomponent_get_first_property(main, kind); property != nullptr;
             property = icalcomponent_get_next_property(main, kind)) {
            char* text = icalproperty_as_ical_string_r(property);
            fresh += text;
            icalmemory_free_buffer(text);
        }
    }
    QByteArray out;
    out.reserve(m_read.size() + fresh.size());
    // events starts at -1 so the first VEVENT counts as 0. depth is 1 inside VCALENDAR and 2
    // directly inside a VEVENT, so lines of a nested VALARM (depth 3) are never replaced.
    int events = -1, depth = 0;
    bool inMain = false, placed = false;
    qsizetype at = 0;
    while (at < m_read.size()) {
        // One content line with its folds: up to a line end not followed by a space or tab.
        qsizetype end = at;
        for (;;) {
            end = m_read.indexOf('\n', end);
            // Folded continuation lines start with a space or tab, so a line end followed by one
            // belongs to the same content line; a last line without a line end runs to the end of
            // the bytes.
            if (end < 0 || end + 1 >= m_read.size()
                || (m_read.at(end + 1) != ' ' && m_read.at(end + 1) != '\t'))
                break;
            ++end;
        }
        end = end < 0 ? m_read.size() : end + 1;
        const QByteArray line = m_read.mid(at, end - at);
        at = end;
        // The name is the text before the first colon, cut at any semicolon and uppercased, so
        // 'summary;LANGUAGE=fr:x' gives SUMMARY.
        const QByteArray head = line.left(line.indexOf(':')).trimmed().toUpper();
        const QByteArray name = head.left(head.indexOf(';') < 0 ? head.size() : head.indexOf(';'));
        if (name == "BEGIN") {
            ++depth;
            // Only a BEGIN:VEVENT directly under the calendar advances the count, and inMain is
            // true just for the main event.
            if (depth == 2 && line.trimmed().toUpper().endsWith(":VEVENT"))
                inMain = ++events == mainIndex;
        } else if (name == "END") {
            // When none of the touched properties stood among the main event's original lines, the
            // fresh lines go in just before its END.
            if (depth == 2 && inMain && !placed) {
                out += fresh;
                placed = true;
            }
            if (depth == 2)
                inMain = false;
            --depth;
        } else if (inMain && depth == 2 && m_touched.contains(name)) {
            // The first original line of a touched property is where all the fresh lines go; that
            // line, and every later line of a touched property, is dropped.
            if (!placed)
                out += fresh;
            placed = true;
            continue;
        }
        out += line;
    }
    return out;
}

} // namespace calendar
