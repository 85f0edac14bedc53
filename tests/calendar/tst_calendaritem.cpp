/*
 * Checks the calendar item layer: reading iCalendar bytes, editing without losing unknown lines,
 * turning occurrences into page slots, reading time prefixes, building the program's own UIDs and
 * items, and reading items written by other programs. Tests build bytes with ics(), parse them
 * with parsed(), and compare either unfolded lines or "date slot text" strings. Every time is read
 * as wall-clock time in the Paris zone.
 */
#include "calendar/CalendarItem.h"
#include "calendar/ItemOccurrences.h"
#include "calendar/OwnItems.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using calendar::CalendarItem;
using calendar::LocalZone;
using calendar::wallClock;

namespace {

// The zone all expected wall-clock times are given in.
const QByteArray kParis("Europe/Paris");

// Wraps event lines in a VCALENDAR with VERSION and PRODID; before goes ahead of the VEVENT and
// carries a VTIMEZONE. Each "\n" becomes CRLF, then any "\r\r\n" collapses, so lines given with
// CRLF are not doubled: "A\r\nB\n" becomes "A\r\nB\r\n".
QByteArray ics(const QByteArray& event, const QByteArray& before = {})
{
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Phone//EN\r\n" + before
        + "BEGIN:VEVENT\r\n" + event + "END:VEVENT\r\nEND:VCALENDAR\r\n";
    return text.replace("\n", "\r\n").replace("\r\r\n", "\r\n");
}

// Joins folded lines (CRLF followed by a space or tab) before splitting, so a line the writer
// folded compares equal to its unfolded original; trimming drops the CR, and blank lines are
// dropped.
QList<QByteArray> unfoldedLines(QByteArray text)
{
    text.replace("\r\n ", "").replace("\r\n\t", "");
    QList<QByteArray> lines;
    for (const QByteArray& line : text.split('\n')) {
        const QByteArray bare = line.trimmed();
        if (!bare.isEmpty())
            lines.append(bare);
    }
    return lines;
}

// Aborts the whole run with the parser's problem if test data does not parse, so each test can use
// the item directly.
CalendarItem parsed(const QByteArray& bytes)
{
    QString problem;
    std::optional<CalendarItem> item = CalendarItem::parse(bytes, &problem);
    if (!item)
        qFatal("unreadable test item: %s", qPrintable(problem));
    return std::move(*item);
}

// Standard time from the first Sunday of November at UTC-5: a December 09:00 here is 14:00 UTC,
// 15:00 in Paris.
const QByteArray kNewYork
    = "BEGIN:VTIMEZONE\nTZID:America/New_York\nBEGIN:STANDARD\nDTSTART:20071104T020000\n"
      "RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU\nTZOFFSETFROM:-0400\nTZOFFSETTO:-0500\n"
      "TZNAME:EST\nEND:STANDARD\nBEGIN:DAYLIGHT\nDTSTART:20070311T020000\n"
      "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU\nTZOFFSETFROM:-0500\nTZOFFSETTO:-0400\n"
      "TZNAME:EDT\nEND:DAYLIGHT\nEND:VTIMEZONE\n";

} // namespace

// QTest runs each private slot as a test; each *_data slot supplies the rows for the slot of the
// same name.
class TstCalendarItem : public QObject {
    Q_OBJECT

private slots:
    void editKeepsWhatItDoesNotUnderstand();
    void damagedItems_data();
    void damagedItems();
    void placements_data();
    void placements();
    void occurrences_data();
    void occurrences();
    void timePrefix_data();
    void timePrefix();
    void ownItems();
    void itemsOfOtherPrograms();
};

// Parses an event full of parameters, quoted and escaped values, unknown properties and an alarm,
// edits its summary and start, and requires every other line back byte for byte after unfolding.
void TstCalendarItem::editKeepsWhatItDoesNotUnderstand()
{
    const QByteArray original = ics(
        "UID:meeting-1@phone\nDTSTAMP:20261201T080000Z\n"
        "DTSTART;TZID=America/New_York:20261213T090000\n"
        "DTEND;TZID=America/New_York:20261213T100000\nSUMMARY:Réunion\n"
        "ATTENDEE;CN=\"Bob, the builder\";ROLE=REQ-PARTICIPANT;PARTSTAT=ACCEPTED:mailto:bob@example.org\n"
        "ORGANIZER;CN=Alice:mailto:alice@example.org\nCATEGORIES:Travail,Client\n"
        "X-PHONE-COLOR;X-SHADE=dark:#ff0000\nX-EMPTY-LOOKING:a\\,b\\;c\n"
        "BEGIN:VALARM\nACTION:DISPLAY\nDESCRIPTION:Reminder\nTRIGGER:-PT15M\n"
        "X-WR-ALARMUID:abc\nEND:VALARM\n",
        kNewYork);
    CalendarItem item = parsed(original);
    const LocalZone paris(kParis);
    // 09:00 in New York is 15:00 in Paris.
    QCOMPARE(item.start(paris), wallClock(QDate(2026, 12, 13), QTime(15, 0)));
    item.setSummary(QStringLiteral("Réunion client"));
    // Start moved to 16:30 Paris with an invalid end: the written lines keep the item's own zone
    // (10:30 New York) and its one-hour length (11:30).
    item.setTimes(wallClock(QDate(2026, 12, 13), QTime(16, 30)), QDateTime(), paris);

    const QByteArray written = item.bytes();
    const QList<QByteArray> after = unfoldedLines(written);
    QList<QByteArray> lost;
    for (const QByteArray& line : unfoldedLines(original)) {
        // Only the three lines the edit rewrites are exempt; "DTSTART;" with the semicolon matches
        // the zoned forms.
        if (!line.startsWith("SUMMARY") && !line.startsWith("DTSTART;") && !line.startsWith("DTEND;")
            && !after.contains(line))
            lost.append(line);
    }
    // Compared with an empty list so a failure prints the lost lines.
    QCOMPARE(lost, QList<QByteArray>());
    QVERIFY(after.contains("SUMMARY:Réunion client"));
    QVERIFY(after.contains("DTSTART;TZID=America/New_York:20261213T103000"));
    QVERIFY(after.contains("DTEND;TZID=America/New_York:20261213T113000"));
    const CalendarItem again = parsed(written);
    // The reparsed end, 11:30 New York, is 17:30 Paris.
    QCOMPARE(again.end(paris), wallClock(QDate(2026, 12, 13), QTime(17, 30)));
}

void TstCalendarItem::damagedItems_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Each row must be rejected: non-iCalendar text, no bytes, a value cut off, no UID, no VEVENT,
    // a malformed date, binary bytes.
    QTest::newRow("not iCalendar") << QByteArray("hello\r\n");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("cut short") << QByteArray("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:x\r\nDTSTART:2026");
    QTest::newRow("no UID") << ics("DTSTART:20261213T140000\nSUMMARY:x\n");
    QTest::newRow("no event") << QByteArray("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nEND:VCALENDAR\r\n");
    QTest::newRow("bad date") << ics("UID:x\nDTSTART:2026-12-13 14h\nSUMMARY:x\n");
    // Given with an explicit length so the leading zero byte is kept instead of ending the string.
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe BEGIN:VCALENDAR", 20);
}

void TstCalendarItem::damagedItems()
{
    QFETCH(QByteArray, bytes);
    QString problem;
    QVERIFY(!CalendarItem::parse(bytes, &problem).has_value());
    // A rejection must come with a problem text.
    QVERIFY(!problem.isEmpty());
}

// Each row is one occurrence and the placements expected for a column starting at firstHour. Timed
// items land in slot hour - firstHour + 1 (14:00 with 7 gives 8); all-day items and times before
// the column land in slot 0. The text gains a start time when the item starts off the hour, and a
// range when it lasts more than an hour.
void TstCalendarItem::placements_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<bool>("allDay");
    QTest::addColumn<int>("firstHour");
    QTest::addColumn<QStringList>("expected"); // "yyyy-MM-dd slot text" per placement

    const QDate d(2026, 12, 13);
    // Wall-clock times on d, or days after it.
    auto at = [&](int h, int m, int days = 0) { return wallClock(d.addDays(days), QTime(h, m)); };
    QTest::newRow("full hour") << at(14, 0) << at(15, 0) << false << 7
                               << QStringList {"2026-12-13 8 Dentiste"};
    QTest::newRow("half hour") << at(14, 30) << at(15, 0) << false << 7
                               << QStringList {"2026-12-13 8 14:30 Dentiste"};
    QTest::newRow("over the next hour")
        << at(14, 0) << at(16, 30) << false << 7 << QStringList {"2026-12-13 8 14:00–16:30 Dentiste"};
    QTest::newRow("an hour from half past")
        << at(14, 30) << at(15, 30) << false << 7 << QStringList {"2026-12-13 8 14:30 Dentiste"};
    QTest::newRow("over an hour from half past")
        << at(14, 30) << at(15, 45) << false << 7 << QStringList {"2026-12-13 8 14:30–15:45 Dentiste"};
    QTest::newRow("before the column")
        << at(6, 30) << at(7, 0) << false << 7 << QStringList {"2026-12-13 0 06:30 Dentiste"};
    QTest::newRow("no time") << at(9, 0) << at(9, 0) << false << 7 << QStringList {"2026-12-13 3 Dentiste"};
    // With the column starting at 8, 00:30 the next day counts as hour 24, slot 17 on the page
    // before.
    QTest::newRow("after midnight, the page before")
        << at(0, 30, 1) << at(1, 0, 1) << false << 8 << QStringList {"2026-12-13 17 00:30 Dentiste"};
    QTest::newRow("all day") << at(0, 0) << at(0, 0, 1) << true << 7 << QStringList {"2026-12-13 0 Dentiste"};
    // An all-day end is exclusive: three days from midnight give three pages.
    QTest::newRow("three days") << at(0, 0) << at(0, 0, 3) << true << 7
                                << QStringList {"2026-12-13 0 Dentiste", "2026-12-14 0 Dentiste",
                                       "2026-12-15 0 Dentiste"};
}

void TstCalendarItem::placements()
{
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QFETCH(bool, allDay);
    QFETCH(int, firstHour);
    QFETCH(QStringList, expected);
    QStringList got;
    const calendar::Occurrence occurrence {start, end, allDay, false, QStringLiteral("Dentiste")};
    // Each placement becomes "yyyy-MM-dd slot text", the form the rows expect.
    for (const calendar::Placement& p : calendar::placementsOf(occurrence, firstHour))
        got.append(QStringLiteral("%1 %2 %3").arg(p.page.toString(Qt::ISODate)).arg(p.slot).arg(p.text));
    QCOMPARE(got, expected);
}

// Each row is one item and its occurrences asked for the week of the 14th to the 20th, as Paris
// starts and summaries, sorted.
void TstCalendarItem::occurrences_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected"); // local starts in the week of 2026-12-14, and summaries

    QTest::newRow("time zone in the item") << ics(
        "UID:a\nDTSTART;TZID=America/New_York:20261215T090000\nDURATION:PT1H\nSUMMARY:Call\n", kNewYork)
                                           << QStringList {"2026-12-15T15:00 Call"};
    // No VTIMEZONE: the tzdata name is used; 09:00 Tokyo is 00:00 UTC, 01:00 Paris.
    QTest::newRow("tzdata name, no VTIMEZONE")
        << ics("UID:a\nDTSTART;TZID=Asia/Tokyo:20261215T090000\nDTEND;TZID=Asia/"
               "Tokyo:20261215T100000\nSUMMARY:Call\n")
        << QStringList {"2026-12-15T01:00 Call"};
    QTest::newRow("UTC") << ics("UID:a\nDTSTART:20261215T090000Z\nSUMMARY:Call\n")
                         << QStringList {"2026-12-15T10:00 Call"};
    // Floating times stay at their wall-clock value, 09:00.
    QTest::newRow("floating") << ics("UID:a\nDTSTART:20261215T090000\nSUMMARY:Call\n")
                              << QStringList {"2026-12-15T09:00 Call"};
    // A daily series from the 1st with the 16th excluded and the 17th overridden to 18:00. The
    // expected starts run from the 13th to the 21st, one day beyond each end of the asked week.
    QTest::newRow("weekly, one skipped, one moved")
        << ics("UID:a\nDTSTART;TZID=Europe/Paris:20261201T083000\nDTEND;TZID=Europe/Paris:20261201T090000\n"
               "RRULE:FREQ=DAILY\nEXDATE;TZID=Europe/Paris:20261216T083000\nSUMMARY:Yoga\n"
               "END:VEVENT\nBEGIN:VEVENT\nUID:a\nRECURRENCE-ID;TZID=Europe/Paris:20261217T083000\n"
               "DTSTART;TZID=Europe/Paris:20261217T180000\nDTEND;TZID=Europe/Paris:20261217T190000\n"
               "SUMMARY:Yoga du soir\n")
        << QStringList {"2026-12-13T08:30 Yoga", "2026-12-14T08:30 Yoga", "2026-12-15T08:30 Yoga",
               "2026-12-17T18:00 Yoga du soir", "2026-12-18T08:30 Yoga", "2026-12-19T08:30 Yoga",
               "2026-12-20T08:30 Yoga", "2026-12-21T08:30 Yoga"};
    // A yearly all-day series begun decades earlier yields only its one day in the week, at 00:00.
    QTest::newRow("yearly, all day") << ics("UID:a\nDTSTART;VALUE=DATE:19900316\nRRULE:FREQ=YEARLY;BYMONTH="
                                            "12;BYMONTHDAY=16\nSUMMARY:Anniversaire\n")
                                     << QStringList {"2026-12-16T00:00 Anniversaire"};
    // An item outside the week gives no occurrence.
    QTest::newRow("other week") << ics("UID:a\nDTSTART:20270115T090000\nSUMMARY:Call\n") << QStringList {};
}

void TstCalendarItem::occurrences()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);
    const LocalZone paris(kParis);
    QStringList got;
    for (const calendar::Occurrence& o :
        calendar::occurrencesOf(parsed(bytes), QDate(2026, 12, 14), QDate(2026, 12, 20), paris))
        got.append(o.start.toString(QStringLiteral("yyyy-MM-ddTHH:mm ")) + o.summary);
    // Sorted, so the order occurrencesOf returns is not tested.
    got.sort();
    QCOMPARE(got, expected);
}

// A leading time or range is split from the rest; hour spellings like "9h00" read as 09:00. A time
// not at the start, or an impossible hour, gives no prefix and an empty rest.
void TstCalendarItem::timePrefix_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("rest");
    QTest::newRow("time") << "14:30 Dentiste"
                          << "14:30"
                          << ""
                          << "Dentiste";
    QTest::newRow("range, en dash") << "14:00–16:30 Réunion"
                                    << "14:00"
                                    << "16:30"
                                    << "Réunion";
    QTest::newRow("range, hyphen and spaces") << "9h00 - 10h15 Réunion"
                                              << "09:00"
                                              << "10:15"
                                              << "Réunion";
    QTest::newRow("no prefix") << "Dentiste 14:30"
                               << ""
                               << ""
                               << "";
    QTest::newRow("no hour 25") << "25:00 Dentiste"
                                << ""
                                << ""
                                << "";
}

void TstCalendarItem::timePrefix()
{
    QFETCH(QString, text);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, rest);
    const calendar::TimePrefix prefix = calendar::parseTimePrefix(text);
    // An invalid QTime formats as an empty string, which is how the rows mark a missing time.
    QCOMPARE(prefix.start.toString(QStringLiteral("HH:mm")), start);
    QCOMPARE(prefix.end.toString(QStringLiteral("HH:mm")), end);
    QCOMPARE(prefix.rest, rest);
}

// Own UIDs, their parsing, file names, the hour and notes items, and the notes folder's identity.
void TstCalendarItem::ownItems()
{
    const calendar::OwnIdentity identity {
        {QStringLiteral("-//Test//FR"), QStringLiteral("tavel99")}, QStringLiteral("k3x9")};
    const calendar::OwnIdentity exportOnly {identity.calendar, QString()};
    const QDate page(2026, 12, 13);
    // The export's UIDs, with the folder's identity added where it has one.
    QCOMPARE(calendar::ownUid(exportOnly, page, 8, 7), QStringLiteral("20261213T14-hour@tavel99"));
    QCOMPARE(calendar::ownUid(identity, page, 8, 7), QStringLiteral("20261213T14-hour.k3x9@tavel99"));
    // Slot 0 is the notes, "-notes"; the last argument adds "-2" after the folder identity.
    QCOMPARE(calendar::ownUid(identity, page, 0, 7, 2), QStringLiteral("20261213-notes.k3x9-2@tavel99"));
    // Parsing accepts only UIDs carrying this folder's identity: another identity, or none, is
    // refused.
    QVERIFY(calendar::parseOwnUid(identity, QStringLiteral("20261213T14-hour.k3x9-2@tavel99")).has_value());
    QVERIFY(!calendar::parseOwnUid(identity, QStringLiteral("20261213T14-hour.other@tavel99")).has_value());
    QVERIFY(!calendar::parseOwnUid(identity, QStringLiteral("20261213T14-hour@tavel99")).has_value());
    // Each '/' and space becomes '_', a leading '_' is added, '@' is kept, and ".ics" ends the
    // name.
    QCOMPARE(calendar::itemFileName(QStringLiteral("../a b/c@d")), QStringLiteral("_.._a_b_c@d.ics"));

    const QDateTime stamp(QDate(2026, 12, 1), QTime(8, 0), Qt::UTC);
    // Hour 17 of a column starting at 8 is midnight, the night after the page.
    const CalendarItem late = calendar::ownHourItem(
        identity, QStringLiteral("u"), page, 17, 8, QStringLiteral("Train, quai 3 "), true, stamp);
    const QList<QByteArray> lines = unfoldedLines(late.bytes());
    // Floating local times: midnight to one o'clock on the next day.
    QVERIFY(lines.contains("DTSTART:20261214T000000"));
    QVERIFY(lines.contains("DTEND:20261214T010000"));
    // Trailing space trimmed, comma escaped.
    QVERIFY(lines.contains("SUMMARY:Train\\, quai 3"));
    QVERIFY(lines.contains("BEGIN:VALARM"));
    // The reminder argument true adds an alarm at the start itself.
    QVERIFY(lines.contains("TRIGGER:PT0S"));
    const CalendarItem notes = calendar::ownNotesItem(
        identity, QStringLiteral("n"), page, QStringLiteral("\nCourses\nPain; lait"), stamp);
    // The summary is the first non-empty line; the description keeps the whole text, leading
    // newline included.
    QCOMPARE(notes.summary(), QStringLiteral("Courses"));
    QCOMPARE(notes.description(), QStringLiteral("\nCourses\nPain; lait"));
    QVERIFY(notes.isAllDay());

    QTemporaryDir folder;
    const QString id = calendar::notesFolderIdentity(folder.path());
    QVERIFY(!id.isEmpty());
    // The same folder gives the same non-empty identity on a second call.
    QCOMPARE(calendar::notesFolderIdentity(folder.path()), id);
}

// Items as khal and Python's icalendar write them are read at their wall-clock time.
void TstCalendarItem::itemsOfOtherPrograms()
{
    // Needs khal on the path, and python3 at /usr/bin with the icalendar module; without the
    // latter the run fails.
    if (QStandardPaths::findExecutable(QStringLiteral("khal")).isEmpty())
        QSKIP("khal is not installed");
    QTemporaryDir home;
    const QString vdir = home.filePath(QStringLiteral("cal"));
    QVERIFY(QDir().mkpath(vdir));
    const QString config = home.filePath(QStringLiteral("khal.conf"));
    QFile file(config);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // ISO formats and Paris as both zones, so the times given to khal below are Paris times.
    file.write(QStringLiteral(
        "[calendars]\n[[pad]]\npath = %1\n[locale]\ntimeformat = %H:%M\ndateformat = %Y-%m-%d\n"
        "longdateformat = %Y-%m-%d\ndatetimeformat = %Y-%m-%d %H:%M\n"
        "longdatetimeformat = %Y-%m-%d %H:%M\ndefault_timezone = Europe/Paris\n"
        "local_timezone = Europe/Paris\n")
                   .arg(vdir)
                   .toUtf8());
    file.close();
    // HOME and XDG_DATA_HOME point into the temporary folder so khal reads and writes nothing
    // outside it; TZ is Paris.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("TZ"), QStringLiteral("Europe/Paris"));
    // Up to 60 seconds per program; a non-zero exit fails with its stderr.
    auto run = [&](const QString& program, const QStringList& args) {
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(program, args);
        QVERIFY(process.waitForFinished(60000));
        QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
    };
    // A 14:30 to 15:15 Paris appointment.
    run(QStringLiteral("khal"),
        {QStringLiteral("-c"), config, QStringLiteral("new"), QStringLiteral("-a"), QStringLiteral("pad"),
            QStringLiteral("2026-12-15 14:30"), QStringLiteral("15:15"), QStringLiteral("Dentiste")});
    // 10:00 to 12:30 in Toronto, UTC-5 in December: 16:00 to 18:30 Paris, slot 10 in a column
    // starting at 7.
    run(QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
            QStringLiteral(
                "import icalendar,datetime,zoneinfo,sys\n"
                "c=icalendar.Calendar(); c.add('prodid','-//py//EN'); c.add('version','2.0')\n"
                "e=icalendar.Event(); e.add('uid','py-1@example.org'); e.add('summary','Appel Montréal')\n"
                "z=zoneinfo.ZoneInfo('America/Toronto')\n"
                "e.add('dtstart',datetime.datetime(2026,12,16,10,0,tzinfo=z))\n"
                "e.add('dtend',datetime.datetime(2026,12,16,12,30,tzinfo=z))\n"
                "e.add('dtstamp',datetime.datetime(2026,12,1,tzinfo=datetime.timezone.utc))\n"
                "c.add_component(e); open(sys.argv[1],'wb').write(c.to_ical())\n"),
            vdir + QStringLiteral("/py-1.ics")});
    const LocalZone paris(kParis);
    QStringList shown;
    // Every .ics in the folder, whatever name each program chose, read over the 15th and 16th.
    for (const QString& name : QDir(vdir).entryList({QStringLiteral("*.ics")})) {
        QFile ics(vdir + u'/' + name);
        QVERIFY(ics.open(QIODevice::ReadOnly));
        for (const calendar::Occurrence& o :
            calendar::occurrencesOf(parsed(ics.readAll()), QDate(2026, 12, 15), QDate(2026, 12, 16), paris)) {
            for (const calendar::Placement& p : calendar::placementsOf(o, 7))
                shown.append(
                    QStringLiteral("%1 %2 %3").arg(p.page.toString(Qt::ISODate)).arg(p.slot).arg(p.text));
        }
    }
    shown.sort();
    // 45 minutes from 14:30 gives a start time only; two and a half hours gives a range.
    QCOMPARE(shown, QStringList({"2026-12-15 8 14:30 Dentiste", "2026-12-16 10 16:00–18:30 Appel Montréal"}));
}

QTEST_GUILESS_MAIN(TstCalendarItem)
#include "tst_calendaritem.moc"
