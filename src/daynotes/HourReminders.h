#pragma once

#include "dates/Language.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

// When the hour entries of a page are reminded. Pure logic on the time it is given: the caller
// feeds it the clock at every minute tick (and at resume, and when the clock is set).
namespace daynotes {

// The hour fields of a page stand for StartTime, StartTime + 1, ... hours after the page's
// midnight; past 23 they are the early hours of the next day, so at 00:00 the "00:00" row at the
// bottom of yesterday's page is the one due, not a row of today's page a day early.
struct HourField {
    QDate page;
    int row = 0; // 1..kHourCount
    bool operator==(const HourField&) const = default;
};
std::optional<HourField> hourFieldAt(const QDate& day, int hour, int startTime);

struct HourReminder {
    QDate day; // the hour reminded: day and hour of the clock
    int hour = 0;
    HourField field;
    QString label; // as the page labels the row: "03:00" for 15 o'clock under laEnglish
    QString text; // the field's text
    bool operator==(const HourReminder&) const = default;
};

class HourReminders {
public:
    // The texts of a page's hour fields, first row first (missing ones count as empty). Whatever
    // it cannot read it gives as empty: it must not throw.
    using HoursOf = std::function<QStringList(const QDate& page)>;

    enum class Action {
        None,
        Show, // a new hour has begun and its field holds text
        Replace, // the entry of the reminder shown this hour was changed
        Withdraw, // ... or emptied
    };
    struct Step {
        Action action = Action::None;
        HourReminder reminder;
    };

    // From now on: the hour already begun is not reminded late. Also when switched back on.
    void start(const QDateTime& now);
    // At every tick: what to do for the hour now current. Only the first tick in an hour can
    // show it, so text typed after its hour began waits for no reminder, a suspend over several
    // hours gives the current one alone, and a clock set back shows no hour twice in a day.
    Step check(const QDateTime& now, int startTime, TLanguage language, const HoursOf& hoursOf);
    // The reminder shown was closed: a later change of its entry shows nothing.
    void forgetShown();

private:
    std::optional<int64_t> m_seen; // the last hour seen, as hourKey
    QDate m_remindedDay;
    uint32_t m_reminded = 0; // bit h: hour h of m_remindedDay was reminded
    std::optional<HourReminder> m_shown; // reminded in the hour m_seen
};

} // namespace daynotes
