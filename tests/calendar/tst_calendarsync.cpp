/*
 * Tests a calendar sync round that reconciles day pages of hour fields and a notes field with a
 * folder of iCalendar items, plus the folder's own reads and writes on disk. Machine keeps the
 * pages, the folder contents and the agreement saved by the last round. Its sync() lists the
 * folder, asks planSync for a plan, then applies the writes, deletions and page changes and keeps
 * the plan's agreement for the next round. Most tests edit one side, sync, check the plan and the
 * resulting fields, then check that one more round is settled. A second Machine sharing pages and
 * folder but starting with an empty agreement stands for another machine.
 */
#include "calendar/CalendarSync.h"

#include "TestFiles.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using calendar::SyncPlan;
using daynotes::DayPage;

// Registers SlotSource with the meta-type system, which QTest needs before the enum can be a data
// column and be compared with QCOMPARE.
Q_DECLARE_METATYPE(calendar::SlotSource)

namespace {

// The day every test edits; field() and type() default to it.
const QDate kDay(2026, 12, 14);

calendar::SyncSettings settings()
{
    calendar::SyncSettings s;
    // ourUid() and the expected item names combine this identity with the day and hour, which
    // yields the uid 20261214T14-hour.f1@tavel99 that the first test reads.
    s.identity = {{QStringLiteral("-//Test//FR"), QStringLiteral("tavel99")}, QStringLiteral("f1")};
    s.firstHour = 7; // field 8 is 14:00
    s.zoneName = "Europe/Paris";
    // A fixed now, so a round's output does not depend on the machine's time.
    s.now = QDateTime(QDate(2026, 12, 13), QTime(9, 0), Qt::UTC);
    // The window of days a round looks at; every event in these tests falls inside it.
    s.from = QDate(2026, 12, 1);
    s.to = QDate(2026, 12, 31);
    return s;
}

// Builds another program's single-event item around the given property lines. Callers write the
// lines with bare newlines.
QByteArray phoneItem(const QByteArray& uid, const QByteArray& lines)
{
    QByteArray text = "BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//Phone//EN\nBEGIN:VEVENT\nUID:" + uid
        + "\nDTSTAMP:20261201T080000Z\n" + lines + "END:VEVENT\nEND:VCALENDAR\n";
    // Every bare newline becomes CRLF, the line break iCalendar items use, so the caller's lines
    // and the wrapper get the same breaks.
    return text.replace("\n", "\r\n");
}

// The pad, its calendar folder and their agreement, on one machine; sync() runs a round and
// applies it as the program would.
struct Machine {
    // Each Machine starts from the shared settings; a test may change its copy, as the first test
    // does with reminders.
    calendar::SyncSettings settings = ::settings();
    // Only days a test typed on or that a round changed are present; field() and type() treat a
    // missing day as an empty page.
    QMap<QDate, DayPage> pages;
    // File name to bytes, standing in for the calendar folder; tests edit it directly to play the
    // phone's side.
    QMap<QString, QByteArray> vdir;
    // The agreement from the last round. Clearing it or starting a fresh Machine loses it.
    calendar::SyncState state;

    // The order matters: the plan is computed from the state before the round, and the state is
    // replaced only after the folder and pages have been updated.
    SyncPlan sync()
    {
        QList<calendar::VdirFile> files;
        for (auto it = vdir.cbegin(); it != vdir.cend(); ++it)
            files.append({it.key(), it.value()});
        // The agreement and the folder's file list are taken as they stand, so edits made to vdir
        // or pages since the last round are what the plan reacts to.
        SyncPlan plan = calendar::planSync(settings, pages, files, state);
        for (const calendar::VdirFile& file : plan.writes)
            vdir.insert(file.fileName, file.bytes);
        for (const QString& name : plan.deletions)
            vdir.remove(name);
        for (const calendar::PageChange& change : plan.pages)
            pages.insert(change.date, change.page);
        state = plan.agreement;
        return plan;
    }

    // A missing day reads as a page of 17 empty fields, so a field of a day never typed on reads
    // as empty.
    QString field(int slot, const QDate& date = kDay) const
    {
        return calendar::slotText(pages.value(date, DayPage {{}, QStringList(17)}), slot);
    }
    // Copies the page, edits one field and stores it back, creating the day on first use.
    void type(int slot, const QString& text, const QDate& date = kDay)
    {
        DayPage page = pages.value(date, DayPage {{}, QStringList(17)});
        calendar::setSlotText(page, slot, text);
        pages.insert(date, page);
    }
    // Returns empty bytes when the item is absent, so contains() checks on a missing item fail.
    QByteArray item(const QString& uid) const { return vdir.value(calendar::itemFileName(uid)); }
    // Gives the uid this pad would use for its own item in that slot; the hour follows from
    // firstHour, so slot 8 gives the 14:00 hour in the uid.
    QString ourUid(int slot, const QDate& date = kDay) const
    {
        return calendar::ownUid(settings.identity, date, slot, settings.firstHour);
    }
};

// True when the round changed nothing. Sources and damaged are not checked, because they describe
// the round rather than change anything.
bool settled(const SyncPlan& plan)
{
    return plan.writes.isEmpty() && plan.deletions.isEmpty() && plan.pages.isEmpty();
}

// Undoes iCalendar line folding (a CRLF followed by a space), so one contains() can match a long
// property that the writer split across lines.
QByteArray unfolded(QByteArray bytes)
{
    return bytes.replace("\r\n ", "");
}

} // namespace

class TstCalendarSync : public QObject {
    Q_OBJECT

private slots:
    void ownItemsWrittenOnceAndDeletedWithTheirText();
    void othersEventsShownNeverEchoed_data();
    void othersEventsShownNeverEchoed();
    void ownItemChangedThere_data();
    void ownItemChangedThere();
    void bothSidesChangedKeepBoth_data();
    void bothSidesChangedKeepBoth();
    void editingOneEventChangesIt_data();
    void editingOneEventChangesIt();
    void fieldsOfSeveralOrRepeatingEvents();
    void notesBesideOthersLines();
    void echoOfAnotherMachineWithdrawn();
    void damagedItemLeftAlone();
    void agreementLostKeepsBoth();
    void folderWritesOnlyChanges();
};

void TstCalendarSync::ownItemsWrittenOnceAndDeletedWithTheirText()
{
    Machine pad;
    // With reminders on, the hour item gets an alarm; the checks below look for its VALARM.
    pad.settings.reminders = true;
    pad.type(8, QStringLiteral("Dentiste"));
    pad.type(0, QStringLiteral("Courses\nPain, lait"));
    SyncPlan plan = pad.sync();
    QCOMPARE(plan.writes.size(), 2);
    QVERIFY(plan.pages.isEmpty());
    // Slot 8 is 14:00, so the uid carries T14 and the event runs from 14:00 to 15:00.
    const QByteArray hour = unfolded(pad.item(QStringLiteral("20261214T14-hour.f1@tavel99")));
    QVERIFY(hour.contains("\r\nDTSTART:20261214T140000\r\nDTEND:20261214T150000\r\n"));
    QVERIFY(hour.contains("SUMMARY:Dentiste"));
    QVERIFY(hour.contains("BEGIN:VALARM"));
    const QByteArray notes = unfolded(pad.item(QStringLiteral("20261214-notes.f1@tavel99")));
    // Notes text is escaped as iCalendar text: the newline becomes \n and the comma becomes \,
    // inside DESCRIPTION.
    QVERIFY(notes.contains("DESCRIPTION:Courses\\nPain\\, lait"));
    QVERIFY(notes.contains("DTSTART;VALUE=DATE:20261214"));

    // The second round must write nothing, which shows the items just written match what the
    // agreement recorded.
    QVERIFY(settled(pad.sync()));
    // The sources are read from the first round's plan, whose fields were both the pad's own.
    QCOMPARE(plan.sources.value({kDay, 8}), calendar::SlotSource::OwnItem);
    QCOMPARE(plan.sources.value({kDay, 0}), calendar::SlotSource::OwnItem);
    pad.type(8, QStringLiteral("Dentiste, Dr Martin"));
    plan = pad.sync();
    // Only the changed field is written again; the untouched notes item is not.
    QCOMPARE(plan.writes.size(), 1);
    QVERIFY(unfolded(plan.writes.first().bytes).contains("SUMMARY:Dentiste\\, Dr Martin"));
    pad.type(8, QString());
    plan = pad.sync();
    // Clearing the field deletes its item under the file name itemFileName gives, with .ics added.
    QCOMPARE(plan.deletions, QStringList {QStringLiteral("20261214T14-hour.f1@tavel99.ics")});
    QVERIFY(plan.writes.isEmpty());
    QVERIFY(settled(pad.sync()));
}

void TstCalendarSync::othersEventsShownNeverEchoed_data()
{
    QTest::addColumn<QByteArrayList>("events"); // property lines of each event
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<calendar::SlotSource>("source");

    QTest::newRow("half past")
        << QByteArrayList {"DTSTART:20261214T143000\nDTEND:20261214T150000\nSUMMARY:Dentiste\n"} << 8
        << "14:30 Dentiste" << calendar::SlotSource::OneEvent;
    // The second event starts earlier, so it is shown first although it was inserted later. The
    // event with no DTEND shows only its start.
    QTest::newRow("two in one hour, in start order")
        << QByteArrayList {"DTSTART:20261214T144500\nSUMMARY:Appel\n",
               "DTSTART;TZID=Europe/Paris:20261214T140000\nDTEND;TZID=Europe/"
               "Paris:20261214T163000\nSUMMARY:Réunion\n"}
        << 8 << "14:00–16:30 Réunion / 14:45 Appel" << calendar::SlotSource::SeveralEvents;
    QTest::newRow("all day, in the notes") << QByteArrayList {"DTSTART;VALUE=DATE:20261214\nSUMMARY:Férié\n"}
                                           << 0 << "Férié" << calendar::SlotSource::NotesLines;
    // 05:30 UTC plus Paris's winter offset of one hour is 06:30, which is before the first hour
    // field (07:00), so the event shows in the notes with its time.
    QTest::newRow("before the hours, in the notes")
        << QByteArrayList {"DTSTART:20261214T053000Z\nDTEND:20261214T060000Z\nSUMMARY:Footing\n"} << 0
        << "06:30 Footing" << calendar::SlotSource::NotesLines;
    // A daily event from the first of the month at 09:00 lands in slot 3 (7 + 3 − 1 = 9), shown
    // without a time.
    QTest::newRow("every day") << QByteArrayList {"DTSTART:20261201T090000\nRRULE:FREQ=DAILY\nSUMMARY:Yoga\n"}
                               << 3 << "Yoga" << calendar::SlotSource::RepeatingEvent;
}

// A field showing others' events never becomes an item of ours: not on this machine, and not on
// a second one that shares the notes folder and the calendar but not the agreement.
void TstCalendarSync::othersEventsShownNeverEchoed()
{
    QFETCH(QByteArrayList, events);
    QFETCH(int, slot);
    QFETCH(QString, shown);
    QFETCH(calendar::SlotSource, source);
    Machine pad;
    // Each event goes in its own phone-N.ics file with uid phone-N.
    for (int i = 0; i < events.size(); ++i)
        pad.vdir.insert(
            QStringLiteral("phone-%1.ics").arg(i), phoneItem("phone-" + QByteArray::number(i), events.at(i)));
    const SyncPlan plan = pad.sync();
    QVERIFY(plan.writes.isEmpty());
    QCOMPARE(pad.field(slot), shown);
    QCOMPARE(plan.sources.value({kDay, slot}), source);
    QVERIFY(settled(pad.sync()));

    // Same pages and folder, empty agreement: a settled round shows that the fields it sees are
    // recognised as the events and not as text typed by hand.
    Machine other;
    other.pages = pad.pages;
    other.vdir = pad.vdir;
    QVERIFY(settled(other.sync()));
}

void TstCalendarSync::ownItemChangedThere_data()
{
    QTest::addColumn<QByteArray>("from"); // replaced in our item as the phone changed it
    QTest::addColumn<QByteArray>("to"); // empty: deleted
    QTest::addColumn<QStringList>("fields"); // slot=text after the round, for slots 7, 8, 10

    QTest::newRow("summary") << QByteArray("SUMMARY:Dentiste") << QByteArray("SUMMARY:Dentiste annulé")
                             << QStringList {"", "Dentiste annulé", ""};
    QTest::newRow("moved two hours on")
        << QByteArray("DTSTART:20261214T140000\r\nDTEND:20261214T150000")
        << QByteArray("DTSTART:20261214T160000\r\nDTEND:20261214T170000") << QStringList {"", "", "Dentiste"};
    QTest::newRow("moved to half past") << QByteArray("DTSTART:20261214T140000\r\nDTEND:20261214T150000")
                                        << QByteArray("DTSTART:20261214T133000\r\nDTEND:20261214T143000")
                                        << QStringList {"13:30 Dentiste", "", ""};
    QTest::newRow("deleted") << QByteArray() << QByteArray() << QStringList {"", "", ""};
}

void TstCalendarSync::ownItemChangedThere()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QStringList, fields);
    Machine pad;
    pad.type(8, QStringLiteral("Dentiste"));
    pad.sync();
    const QString file = calendar::itemFileName(pad.ourUid(8));
    // An empty from plays deletion on the phone. Otherwise the item is unfolded first so that a
    // two-line from, joined by CRLF, matches unbroken lines.
    if (from.isEmpty())
        pad.vdir.remove(file);
    else
        pad.vdir[file] = unfolded(pad.vdir[file]).replace(from, to);
    const SyncPlan plan = pad.sync();
    // Slots 7, 8 and 10 are 13:00, 14:00 and 16:00, so a move to 16:00 empties slot 8 and fills
    // slot 10, and a start at 13:30 fills slot 7 with its time.
    QCOMPARE(QStringList({pad.field(7), pad.field(8), pad.field(10)}), fields);
    // Only the calendar changed, so the page follows it and nothing is written back or deleted.
    QVERIFY(plan.writes.isEmpty());
    QVERIFY(plan.deletions.isEmpty());
    QVERIFY(settled(pad.sync()));
}

void TstCalendarSync::bothSidesChangedKeepBoth_data()
{
    QTest::addColumn<QString>("there"); // the item's new summary; empty: deleted
    QTest::newRow("changed on both") << "Dentiste annulé";
    QTest::newRow("deleted there, changed here") << "";
}

// The page wins and its item is written again; the calendar's text is the other version.
void TstCalendarSync::bothSidesChangedKeepBoth()
{
    QFETCH(QString, there);
    Machine pad;
    pad.type(8, QStringLiteral("Dentiste"));
    pad.sync();
    const QString file = calendar::itemFileName(pad.ourUid(8));
    // Plays the phone's side before the page is edited, so both sides have changed since the
    // agreement.
    if (there.isEmpty())
        pad.vdir.remove(file);
    else
        pad.vdir[file].replace("SUMMARY:Dentiste", "SUMMARY:" + there.toUtf8());
    // The page is changed too, so the round sees a change on both sides.
    pad.type(8, QStringLiteral("Dentiste 15 h"));
    const SyncPlan plan = pad.sync();
    QCOMPARE(pad.field(8), QStringLiteral("Dentiste 15 h"));
    QCOMPARE(plan.writes.size(), 1);
    QVERIFY(unfolded(pad.vdir.value(file)).contains("SUMMARY:Dentiste 15 h"));
    // A deletion there leaves no other version to offer, so no page change is made; an edit there
    // comes back as otherVersion holding the calendar's text.
    if (there.isEmpty()) {
        QVERIFY(plan.pages.isEmpty());
    } else {
        QCOMPARE(plan.pages.size(), 1);
        QVERIFY(plan.pages.first().otherVersion.has_value());
        QCOMPARE(calendar::slotText(*plan.pages.first().otherVersion, 8), there);
    }
    QVERIFY(settled(pad.sync()));
}

void TstCalendarSync::editingOneEventChangesIt_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArrayList>("itemHolds");
    QTest::addColumn<QStringList>("fields"); // slots 8 and 9 after the round

    // The typed comma appears escaped in SUMMARY, and the start stays 14:30 because the typed time
    // matches it.
    QTest::newRow("summary") << "14:30 Dentiste, Dr Martin"
                             << QByteArrayList {"SUMMARY:Dentiste\\, Dr Martin",
                                    "DTSTART;TZID=Europe/Paris:20261214T143000"}
                             << QStringList {"14:30 Dentiste, Dr Martin", ""};
    // Text typed without a time keeps the event's start, and the field shows that start again
    // before the text.
    QTest::newRow("summary without the time")
        << "Dentiste annulé"
        << QByteArrayList {"SUMMARY:Dentiste annulé", "DTSTART;TZID=Europe/Paris:20261214T143000"}
        << QStringList {"14:30 Dentiste annulé", ""};
    // Moving the start from 14:30 to 15:00 keeps the 30-minute length, so the end becomes 15:30.
    // Because 15:00 is a whole hour, the event moves to slot 9 and shows without a time.
    QTest::newRow("another time") << "15:00 Dentiste"
                                  << QByteArrayList {"SUMMARY:Dentiste",
                                         "DTSTART;TZID=Europe/Paris:20261214T150000",
                                         "DTEND;TZID=Europe/Paris:20261214T153000"}
                                  << QStringList {"", "Dentiste"};
    QTest::newRow("another end") << "14:30–16:00 Dentiste"
                                 << QByteArrayList {"DTEND;TZID=Europe/Paris:20261214T160000"}
                                 << QStringList {"14:30–16:00 Dentiste", ""};
    // Clearing the field leaves the other program's event in place, and both fields read empty
    // after the round.
    QTest::newRow("cleared: another program's event stays")
        << "" << QByteArrayList {"SUMMARY:Dentiste"} << QStringList {"", ""};
}

void TstCalendarSync::editingOneEventChangesIt()
{
    QFETCH(QString, typed);
    QFETCH(QByteArrayList, itemHolds);
    QFETCH(QStringList, fields);
    Machine pad;
    // The event carries an attendee, categories and an alarm; the edits must leave them in place.
    const QByteArray phone = phoneItem("phone-1",
        "DTSTART;TZID=Europe/Paris:20261214T143000\nDTEND;TZID=Europe/"
        "Paris:20261214T150000\nSUMMARY:Dentiste\n"
        "ATTENDEE;CN=\"Dr Martin\";PARTSTAT=ACCEPTED:mailto:martin@example.org\nCATEGORIES:Santé,Perso\n"
        "BEGIN:VALARM\nACTION:AUDIO\nTRIGGER:-PT30M\nEND:VALARM\n");
    pad.vdir.insert(QStringLiteral("phone-1.ics"), phone);
    pad.sync();
    pad.type(8, typed);
    pad.sync();
    const QByteArray after = unfolded(pad.vdir.value(QStringLiteral("phone-1.ics")));
    for (const QByteArray& line : itemHolds)
        QVERIFY2(after.contains("\r\n" + line + "\r\n"), line.constData());
    // These lines are checked whatever was typed, so each edit rewrites only the fields it
    // touches.
    for (const QByteArray line : {"ATTENDEE;CN=\"Dr Martin\";PARTSTAT=ACCEPTED:mailto:martin@example.org",
             "CATEGORIES:Santé,Perso", "BEGIN:VALARM\r\nACTION:AUDIO\r\nTRIGGER:-PT30M\r\nEND:VALARM"})
        QVERIFY2(after.contains(line), line);
    // Slots 8 and 9 are 14:00 and 15:00.
    QCOMPARE(QStringList({pad.field(8), pad.field(9)}), fields);
    QCOMPARE(pad.vdir.size(), 1); // never an item of ours beside it
    QVERIFY(settled(pad.sync()));
}

void TstCalendarSync::fieldsOfSeveralOrRepeatingEvents()
{
    Machine pad;
    pad.vdir.insert(QStringLiteral("yoga.ics"),
        phoneItem("yoga", "DTSTART:20261201T090000\nRRULE:FREQ=DAILY\nSUMMARY:Yoga\n"));
    pad.vdir.insert(QStringLiteral("a.ics"), phoneItem("a", "DTSTART:20261214T143000\nSUMMARY:Dentiste\n"));
    pad.vdir.insert(QStringLiteral("b.ics"), phoneItem("b", "DTSTART:20261214T144500\nSUMMARY:Appel\n"));
    pad.sync();
    const QMap<QString, QByteArray> before = pad.vdir;

    // Their texts edited: kept on the page as typed, the events as they were.
    pad.type(3, QStringLiteral("Yoga, salle 2"));
    // A field holding several events is edited here; the events must come out unchanged.
    pad.type(8, QStringLiteral("14:30 Dentiste / 14:45 Appel Marc"));
    SyncPlan plan = pad.sync();
    // Edits to text that stands for several events or a repeating event are kept on the page only,
    // so the folder stays byte for byte as before.
    QVERIFY(plan.writes.isEmpty() && plan.deletions.isEmpty() && plan.pages.isEmpty());
    QCOMPARE(pad.vdir, before);
    QVERIFY(settled(pad.sync()));

    // Text of the user's own beside theirs is an item of ours, and only that text.
    pad.type(8, QStringLiteral("Déjeuner / 14:30 Dentiste / 14:45 Appel"));
    plan = pad.sync();
    // Only the user's own part, Déjeuner, becomes a new item of ours; the two events' lines stay
    // theirs.
    QCOMPARE(plan.writes.size(), 1);
    QVERIFY(unfolded(pad.item(pad.ourUid(8))).contains("\r\nSUMMARY:Déjeuner\r\n"));
    // The field is still reported as SeveralEvents although it now has text of ours in it.
    QCOMPARE(plan.sources.value({kDay, 8}), calendar::SlotSource::SeveralEvents);
    QCOMPARE(pad.field(8), QStringLiteral("Déjeuner / 14:30 Dentiste / 14:45 Appel"));
    QVERIFY(settled(pad.sync()));
}

// The user's own notes beside a holiday's line are our notes item, and only they; a second
// machine, without the agreement, finds nothing to change in any order of the lines.
void TstCalendarSync::notesBesideOthersLines()
{
    Machine pad;
    pad.vdir.insert(
        QStringLiteral("holiday.ics"), phoneItem("holiday", "DTSTART;VALUE=DATE:20261214\nSUMMARY:Férié\n"));
    pad.sync();
    QCOMPARE(pad.field(0), QStringLiteral("Férié"));
    // The holiday line stays first; the two lines after it are the user's.
    pad.type(0, QStringLiteral("Férié\nCourses\nPain"));
    const SyncPlan plan = pad.sync();
    QCOMPARE(plan.writes.size(), 1);
    // The holiday's line is left out of the description, so our item holds only the user's two
    // lines.
    QVERIFY(unfolded(pad.item(pad.ourUid(0))).contains("\r\nDESCRIPTION:Courses\\nPain\r\n"));
    QCOMPARE(pad.field(0), QStringLiteral("Férié\nCourses\nPain"));
    QVERIFY(settled(pad.sync()));

    // A fresh agreement must still tell the holiday line from our notes item.
    Machine other;
    other.pages = pad.pages;
    other.vdir = pad.vdir;
    QVERIFY(settled(other.sync()));
}

// A second machine wrote the page's copy of another program's event as its own item before
// the event reached it; once both are in the folder, the copy goes.
void TstCalendarSync::echoOfAnotherMachineWithdrawn()
{
    Machine pad;
    pad.type(8, QStringLiteral("14:30 Dentiste"));
    pad.sync();
    // The pad's typed copy is first written as an item of its own.
    QVERIFY(pad.vdir.contains(calendar::itemFileName(pad.ourUid(8))));
    pad.vdir.insert(
        QStringLiteral("phone-1.ics"), phoneItem("phone-1", "DTSTART:20261214T143000\nSUMMARY:Dentiste\n"));
    // Once a phone item with the same start and summary arrives, the round treats the pad's item
    // as a copy of it.
    const SyncPlan plan = pad.sync();
    // Only the copy is deleted; the phone's item stays.
    QCOMPARE(plan.deletions, QStringList {calendar::itemFileName(pad.ourUid(8))});
    QCOMPARE(pad.field(8), QStringLiteral("14:30 Dentiste"));
    QVERIFY(settled(pad.sync()));
}

void TstCalendarSync::damagedItemLeftAlone()
{
    Machine pad;
    const QString file = calendar::itemFileName(pad.ourUid(8));
    // A truncated item at the very file name the pad would write for slot 8.
    pad.vdir.insert(file, "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:cut");
    pad.type(8, QStringLiteral("Dentiste"));
    const SyncPlan plan = pad.sync();
    QCOMPARE(plan.damaged.size(), 1);
    // The damaged entry names the file first and may carry more text after it.
    QVERIFY(plan.damaged.first().startsWith(file));
    QCOMPARE(pad.vdir.value(file), QByteArray("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:cut"));
    // The text goes to a second name instead.
    QCOMPARE(plan.writes.size(), 1);
    // The text is written under a second name instead, whose uid contains -2@.
    QVERIFY(plan.writes.first().fileName.contains(QLatin1String("-2@")));
}

void TstCalendarSync::agreementLostKeepsBoth()
{
    Machine pad;
    pad.type(8, QStringLiteral("Dentiste"));
    pad.type(9, QStringLiteral("Garage"));
    pad.sync();
    // Drops the agreement, so the round can no longer tell which side changed.
    pad.state.clear();
    // The changed summary differs from the page, while slot 9's item still matches its field.
    pad.vdir[calendar::itemFileName(pad.ourUid(8))].replace("SUMMARY:Dentiste", "SUMMARY:Dentiste annulé");
    const SyncPlan plan = pad.sync();
    QVERIFY(plan.writes.isEmpty() && plan.deletions.isEmpty());
    QCOMPARE(pad.field(8), QStringLiteral("Dentiste"));
    QCOMPARE(pad.field(9), QStringLiteral("Garage"));
    // Only the differing field gives a page change; the page text is kept and the calendar's
    // summary comes back as the other version.
    QCOMPARE(plan.pages.size(), 1);
    QCOMPARE(calendar::slotText(*plan.pages.first().otherVersion, 8), QStringLiteral("Dentiste annulé"));
    QVERIFY(settled(pad.sync()));
}

void TstCalendarSync::folderWritesOnlyChanges()
{
    QTemporaryDir dir;
    // A real folder on disk, unlike Machine's in-memory map.
    const calendar::CalendarVdir vdir(dir.path());
    QVERIFY(vdir.write(QStringLiteral("a.ics"), "one"));
    struct stat before { };
    QCOMPARE(::stat(QFile::encodeName(dir.filePath(QStringLiteral("a.ics"))).constData(), &before), 0);
    // Writing identical bytes returns false. The unchanged inode and nanosecond modification time
    // show the file was not replaced or rewritten.
    QVERIFY(!vdir.write(QStringLiteral("a.ics"), "one"));
    struct stat after { };
    QCOMPARE(::stat(QFile::encodeName(dir.filePath(QStringLiteral("a.ics"))).constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

    // A hidden .ics file and a non-.ics file must both be skipped by readAll without a report.
    writeBytes(dir.filePath(QStringLiteral(".hidden.ics")), "x");
    writeBytes(dir.filePath(QStringLiteral("notes.txt")), "x");
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("a.ics")), dir.filePath(QStringLiteral("link.ics"))));
    QStringList problems;
    const QList<calendar::VdirFile> files = vdir.readAll(&problems);
    QCOMPARE(files.size(), 1);
    QCOMPARE(files.first().fileName, QStringLiteral("a.ics"));
    // The symlink is reported rather than read, so only a.ics is listed.
    QCOMPARE(problems.size(), 1); // the link, named for the log
    vdir.remove(QStringLiteral("a.ics"));
    // Removing a file that is already gone must not fail the test.
    vdir.remove(QStringLiteral("a.ics"));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("a.ics"))));

    // The state maps a day and slot to a pair of texts, one pair per field; slot 0 has an empty
    // second text.
    const calendar::SyncState state {{{kDay, 8}, {QStringLiteral("Dentiste"), QStringLiteral("Dentiste")}},
        {{kDay, 0}, {QStringLiteral("a\nb"), QString()}}};
    vdir.writeState(state);
    QCOMPARE(vdir.readState(), state);
    // Overwrites the state file with a well-formed file whose only slot is 99, beyond the 17
    // fields of a page.
    writeBytes(dir.filePath(QStringLiteral(".tavel99-state")),
        "{\"version\":1,\"slots\":[[\"2026-12-14\",99,\"\",\"\"]]}");
    // The whole state is discarded rather than read in part.
    QVERIFY(vdir.readState().isEmpty());
}

QTEST_GUILESS_MAIN(TstCalendarSync)
#include "tst_calendarsync.moc"
