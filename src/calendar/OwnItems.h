#pragma once

#include "calendar/CalendarItem.h"
#include "daynotes/DayExport.h"

#include <QDate>
#include <QString>

#include <optional>

// The pad's own items: one event per non-empty hour entry and one all-day event for a day's
// notes, named after the day, the hour and the notes folder, so that every pad sharing a notes
// folder names them alike and two notes folders never collide.
namespace calendar {

// Slot 0 is the notes, slots 1..17 the hour fields.
constexpr int kNotesSlot = 0;

struct OwnIdentity {
    daynotes::CalendarIdentity calendar; // PRODID and the UIDs' domain, as the export's
    QString folderId; // the notes folder's identity; empty gives the export's own UIDs
};

// "20261213T14-hour.<folderId>@<domain>", "20261213-notes.<folderId>@<domain>": the export's
// UIDs with the folder's identity before the '@'. suffix > 1 names a second item for the slot
// when the first one's name is held by an item moved elsewhere ("...-2@...").
QString ownUid(const OwnIdentity& identity, const QDate& page, int slot, int firstHour, int suffix = 1);

struct OwnUidParts {
    QDate page;
    bool notes = false;
};
// What an UID of ours says; nothing for anyone else's, another folder's included.
std::optional<OwnUidParts> parseOwnUid(const OwnIdentity& identity, const QString& uid);

// The file that holds an item: its UID with anything but letters, digits and ".-_@+=" made '_',
// then ".ics"; never hidden.
QString itemFileName(const QString& uid);

// The event for hour field slot of page: floating local time, one hour, SUMMARY the entry, and
// with reminders a display alarm at the hour.
CalendarItem ownHourItem(const OwnIdentity& identity, const QString& uid, const QDate& page, int slot,
    int firstHour, const QString& text, bool reminders, const QDateTime& stamp);
// The all-day event for a day's notes: first non-blank line as SUMMARY, the notes as DESCRIPTION.
CalendarItem ownNotesItem(const OwnIdentity& identity, const QString& uid, const QDate& page,
    const QString& notes, const QDateTime& stamp);
// Sets the notes of an existing notes item (SUMMARY and DESCRIPTION), keeping the rest.
void setNotesText(CalendarItem& item, const QString& notes);

// The identity kept in the notes folder (".tavel99-calendar-id"), so that it travels with the
// folder to every machine that shares it; made once, at random, when missing. Throws
// platform::Error when it can be neither read nor made.
QString notesFolderIdentity(const QString& notesFolder);

} // namespace calendar
