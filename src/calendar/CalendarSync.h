#pragma once

#include "calendar/CalendarVdir.h"
#include "calendar/OwnItems.h"
#include "daynotes/DayNoteFiles.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>

#include <optional>

// One round of keeping the day pages and the calendar folder in step, as a pure function: what
// the pages and the items hold now, and what both last agreed on, give the items to write or
// delete and the pages to change. The caller reads both sides, applies the plan (items through
// CalendarVdir, pages as a synchroniser changes a day file) and keeps the new agreement.
namespace calendar {

struct SyncSettings {
    OwnIdentity identity;
    int firstHour = 7; // the pad's StartTime
    bool reminders = false; // new hour items get an alarm at the hour
    QByteArray zoneName; // the wall clock's zone, by tzdata name
    QDateTime now; // DTSTAMP of what is written
    // Only these pages are compared: before from, the purge may have cleared days whose items
    // must stay; the caller chooses from no earlier than the purge's limit.
    QDate from, to;
};

struct PageChange {
    QDate date;
    daynotes::DayPage page; // the page to show and keep
    // Where both sides changed one slot: the page keeps its text, and this, the page with the
    // calendar's text in those slots, is kept beside it as a conflict copy, for the page bar.
    std::optional<daynotes::DayPage> otherVersion;
};

// What a slot that shows calendar items is made of, for its tooltip and accessible description.
enum class SlotSource {
    OwnItem, // the page's own text, as an item of ours
    OneEvent, // one event of another program: editing the field edits it
    SeveralEvents, // kept as typed; the events are left as they are
    RepeatingEvent, // the same
    NotesLines, // others' events as lines of the notes: kept as typed, the events as they are
};

struct SyncPlan {
    QMap<SlotKey, SlotSource> sources; // the slots of from..to that show items, once the plan is applied
    QList<VdirFile> writes;
    QStringList deletions; // file names
    QList<PageChange> pages;
    SyncState agreement; // keep it once the plan is applied
    QStringList damaged; // items left untouched, with why: for the log
};

// pages: the days of from..to that have files (a missing day counts as empty). Slot by slot:
// - a side that changed since the agreement wins; a slot never agreed on takes the side that
//   has text, and keeps the page where both have a different one (the calendar's text beside
//   it as the other version);
// - both changed: the page wins, its items are written again, the calendar's text is the other
//   version;
// - a page's hour text becomes an item of ours where the calendar shows nothing in that hour;
//   a field showing one event that does not repeat edits that event (SUMMARY, or its times
//   when the text starts with other times: "15:30 ...", "14:00–16:00 ..."); a field or the
//   notes showing several, or a repeating one, keep what the user typed, and only the part
//   that is not theirs is our item;
// - a cleared field deletes our item, never another program's;
// - an item of ours showing the same text as another item in its hour is an echo: deleted.
SyncPlan planSync(const SyncSettings& settings, const QMap<QDate, daynotes::DayPage>& pages,
    const QList<VdirFile>& items, const SyncState& agreement);

// What a page's slot holds as one text: the notes' lines joined by line feeds, without blank
// lines at the end, or an hour field's text.
QString slotText(const daynotes::DayPage& page, int slot);
void setSlotText(daynotes::DayPage& page, int slot, const QString& text);

} // namespace calendar
