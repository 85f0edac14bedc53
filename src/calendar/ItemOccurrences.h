#pragma once

#include "calendar/CalendarItem.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

// Where the events of an item fall on the pages, and how a page shows them.
namespace calendar {

struct Occurrence {
    QDateTime start, end; // wall clock; all day: midnights, end excluded
    bool allDay = false;
    bool recurring = false;
    QString summary;
};

// The occurrences of item that start from the day before from to the day after to (the pages
// of from..to show events of the night after to, and all-day events begun before them). A
// recurring item is expanded with libical, its changed occurrences in place of the rule's.
QList<Occurrence> occurrencesOf(
    const CalendarItem& item, const QDate& from, const QDate& to, const LocalZone& zone);

// One occurrence as a page shows it: an hour field (slot 1..17) or a line of the notes (slot 0).
struct Placement {
    QDate page;
    int slot = 0;
    QString text;
};

// At a full hour: the summary alone; at another minute: "14:30 Dentiste"; longer than an hour:
// "14:00–16:30 Réunion", in the field of its first hour. Early hours past midnight belong
// to the column of the page before, as the reminders count them. Outside the column: a line of
// the notes with its time. All day: a line of the notes of each day it covers.
QList<Placement> placementsOf(const Occurrence& occurrence, int firstHour);

// Joins what one hour field shows from several events: the take-in joins fields this way too.
inline const QString kFieldJoiner = QStringLiteral(" / ");

// "14:30 Dentiste" -> 14:30, "Dentiste"; "14:00–16:30 Réunion" -> 14:00, 16:30, "Réunion";
// the en dash or a hyphen. Without such a prefix: valid() false.
struct TimePrefix {
    QTime start, end;
    QString rest;
    bool valid() const { return start.isValid(); }
};
TimePrefix parseTimePrefix(const QString& text);

} // namespace calendar
