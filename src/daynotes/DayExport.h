#pragma once

#include "dates/Language.h"
#include "daynotes/DaySearch.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The days of a range written out for other programs: an iCalendar file that calendars import,
// and a plain text that reads as Markdown.
namespace daynotes {

struct ExportDay {
    QDate date;
    QStringList notes; // the notes' lines, without blank lines at the end
    QStringList hours; // kHourCount entries, hour field 1 first
};

struct ExportDays {
    QList<ExportDay> days; // the days of the range that hold text, in date order
    int unreadable = 0; // day files that exist but could not be read
    bool folderUnreadable = false;
};

// Reads the days from..to (both included) from one listing of the folder; never writes.
ExportDays collectDays(const DayFolder& folder, const QDate& from, const QDate& to);

// Who wrote the file: PRODID, and the domain part of the UIDs.
struct CalendarIdentity {
    QString productId; // "-//Maker//Product//FR"
    QString uidDomain; // "tavel99.invalid"
};

// RFC 5545 content lines: CR LF after each, folded before 75 octets, never inside a character.
QByteArray foldContentLine(const QByteArray& line);
// TEXT values: backslash, semicolon, comma and line breaks escaped; other controls dropped.
QString escapeText(const QString& text);

// Each non-empty hour entry as a one-hour event, each day's notes as an all-day entry whose
// description is the notes' text. UIDs depend only on the day and the hour, so importing the
// same range again updates the entries instead of doubling them. stamp is DTSTAMP (UTC).
QByteArray iCalendarOf(
    const QList<ExportDay>& days, int firstHour, const QDateTime& stamp, const CalendarIdentity& identity);

// One heading per day (its ISO date and its name in language), the notes, then the hour
// entries with their hours.
QByteArray markdownOf(const QList<ExportDay>& days, int firstHour, TLanguage language);

} // namespace daynotes
