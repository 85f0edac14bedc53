/*
 * Tests the day export: folding content lines at 75 octets without splitting a UTF-8 character,
 * escaping TEXT values, building the iCalendar for a list of days, keeping UIDs stable, placing
 * hours that run past midnight, collecting days from a folder across a year end, and rendering
 * Markdown. The tests build ExportDay values with hourList and pass a first hour, a fixed stamp
 * and kIdentity to the daynotes functions. Where the expected output is a calendar, the result is
 * compared after unfolded joins folded lines, so the expected lists hold whole properties.
 */
#include "daynotes/DayExport.h"

#include "TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using daynotes::DayFolder;
using daynotes::ExportDay;

namespace {

// Gives the PRODID line and the domain after "@" in each UID, as the expected lines in
// calendarOfOneDay show.
const daynotes::CalendarIdentity kIdentity {QStringLiteral("-//Test//Test//FR"), QStringLiteral("test")};
// A fixed UTC time, so every DTSTAMP comes out as 20000401T143500Z.
const QDateTime kStamp(QDate(2000, 4, 1), QTime(14, 35), Qt::UTC);

// Keys 1 to 17 go to positions 0 to 16, and absent keys become empty strings. With a first hour of
// 7, key 8 lands at index 7 and comes out at 14:00 in the expected calendar, and key 17 at 23:00.
QStringList hourList(const QMap<int, QString>& entries)
{
    QStringList list;
    for (int field = 1; field <= 17; ++field)
        list.append(entries.value(field));
    return list;
}

QList<QByteArray> contentLines(const QByteArray& ics)
{
    // Each piece keeps the CR before its LF, which calendarOfOneDay checks; the text ends with CR
    // LF, so the last piece is empty.
    QList<QByteArray> lines = ics.split('\n');
    lines.removeLast(); // after the last CR LF
    return lines;
}

// The calendar's lines with their folds undone, without the DTSTAMP that every export changes.
QList<QByteArray> unfolded(const QByteArray& ics, bool withStamp = false)
{
    QByteArray text = ics;
    // A fold is CR LF followed by one space, so removing all three joins each continuation to the
    // line before it.
    text.replace("\r\n ", "");
    QList<QByteArray> lines;
    for (const QByteArray& line : text.split('\n')) {
        // Drops the CR that the split on LF leaves behind. The test below drops empty pieces, such
        // as the one after the final CR LF.
        const QByteArray bare = line.chopped(line.endsWith('\r') ? 1 : 0);
        if (!bare.isEmpty() && (withStamp || !bare.startsWith("DTSTAMP:")))
            lines.append(bare);
    }
    return lines;
}

} // namespace

// QtTest runs each private slot as a test, and each _data slot feeds rows to the slot of the same
// name.
class TstDayExport : public QObject {
    Q_OBJECT

private slots:
    void folding_data();
    void folding();
    void escaping_data();
    void escaping();
    void calendarOfOneDay();
    void stableIdentifiers();
    void hoursPastMidnight();
    void rangeAcrossYearEnd();
    void markdown();
};

void TstDayExport::folding_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("expected");
    // 75 octets is the longest line that is not folded, as the second row shows.
    const QByteArray a75(75, 'a');
    QTest::newRow("short line") << QByteArray("VERSION:2.0") << QByteArray("VERSION:2.0\r\n");
    QTest::newRow("75 octets stay whole") << a75 << a75 + "\r\n";
    QTest::newRow("76 octets fold once") << a75 + "b" << a75 + "\r\n b\r\n";
    // Each continuation starts with a space, so it carries 74 octets of content and stays at 75.
    // Here 75 + 74 + 1 octets make three lines.
    QTest::newRow("continuations hold 74 octets after the space")
        << a75 + QByteArray(74, 'b') + "c" << a75 + "\r\n " + QByteArray(74, 'b') + "\r\n c\r\n";
    // "é" is two octets: one that would end at octet 76 moves whole to the next line.
    QTest::newRow("a character is never split")
        << QByteArray(74, 'a') + "\xC3\xA9" << QByteArray(74, 'a') + "\r\n \xC3\xA9\r\n";
    // 73 octets plus four would end at octet 77, so the whole character moves and the first line
    // keeps only 73.
    QTest::newRow("a four-octet character at the fold")
        << QByteArray(73, 'a') + "\xF0\x9F\x98\x80" << QByteArray(73, 'a') + "\r\n \xF0\x9F\x98\x80\r\n";
}

void TstDayExport::folding()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, expected);
    QCOMPARE(daynotes::foldContentLine(line), expected);
}

void TstDayExport::escaping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // A comma, a semicolon and a backslash each get a backslash before them.
    QTest::newRow("separators") << "a,b;c\\d"
                                << "a\\,b\\;c\\\\d";
    // CR LF counts as one break, so "1\r\n2" gives a single \n, like LF alone and CR alone.
    QTest::newRow("line breaks of every kind") << "1\r\n2\n3\r4"
                                               << "1\\n2\\n3\\n4";
    QTest::newRow("colon and quotes stay") << "14:00 \"x\""
                                           << "14:00 \"x\"";
    // U+0001 and U+007F vanish, but the tab stays.
    QTest::newRow("controls dropped, tab kept") << QStringLiteral("a\u0001\tb\u007F") << "a\tb";
}

void TstDayExport::escaping()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(daynotes::escapeText(text), expected);
}

void TstDayExport::calendarOfOneDay()
{
    // The first note becomes the SUMMARY, and all notes joined by \n become the DESCRIPTION; the
    // empty middle note shows as \n\n.
    const ExportDay day {QDate(2000, 4, 1), {"Courses, pain; lait", "", "Été"},
        hourList({{1, "Réveil"}, {8, "  dentiste  "}, {17, "dîner"}})};
    const QByteArray ics = daynotes::iCalendarOf({day}, 7, kStamp, kIdentity);
    // Every raw line must end in CR and hold at most 75 octets before it.
    for (const QByteArray& line : contentLines(ics)) {
        QVERIFY2(line.endsWith('\r'), line.constData());
        QVERIFY2(line.size() - 1 <= 75, line.constData());
    }
    // Each hour gives a one-hour event with a UID of the date plus a two-digit hour. Spaces around
    // "dentiste" are trimmed, and field 17 at 23:00 ends at midnight of the next day. The notes
    // event spans the whole day, with DTEND on the next date.
    QCOMPARE(unfolded(ics, true),
        (QList<QByteArray> {"BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Test//Test//FR",
            "CALSCALE:GREGORIAN", "BEGIN:VEVENT", "UID:20000401-notes@test", "DTSTAMP:20000401T143500Z",
            "DTSTART;VALUE=DATE:20000401", "DTEND;VALUE=DATE:20000402", "SUMMARY:Courses\\, pain\\; lait",
            "DESCRIPTION:Courses\\, pain\\; lait\\n\\n\xC3\x89t\xC3\xA9", "TRANSP:TRANSPARENT", "END:VEVENT",
            "BEGIN:VEVENT", "UID:20000401T07-hour@test", "DTSTAMP:20000401T143500Z",
            "DTSTART:20000401T070000", "DTEND:20000401T080000", "SUMMARY:R\xC3\xA9veil", "END:VEVENT",
            "BEGIN:VEVENT", "UID:20000401T14-hour@test", "DTSTAMP:20000401T143500Z",
            "DTSTART:20000401T140000", "DTEND:20000401T150000", "SUMMARY:dentiste", "END:VEVENT",
            "BEGIN:VEVENT", "UID:20000401T23-hour@test", "DTSTAMP:20000401T143500Z",
            "DTSTART:20000401T230000", "DTEND:20000402T000000", "SUMMARY:d\xC3\xAEner", "END:VEVENT",
            "END:VCALENDAR"}));

    // A day with only blanks gives no entry at all.
    const ExportDay blank {QDate(2000, 4, 2), {" ", "\t"}, hourList({{3, "   "}})};
    QVERIFY(!daynotes::iCalendarOf({blank}, 7, kStamp, kIdentity).contains("BEGIN:VEVENT"));
}

void TstDayExport::stableIdentifiers()
{
    // The same days exported later differ only in DTSTAMP; a changed text keeps its UID.
    const ExportDay day {QDate(2000, 4, 1), {"notes"}, hourList({{2, "a"}})};
    const ExportDay changed {QDate(2000, 4, 1), {"autres notes"}, hourList({{2, "b"}})};
    // The two exports are three days apart: their bytes differ, but once unfolded drops DTSTAMP
    // they are equal.
    const QByteArray first = daynotes::iCalendarOf({day}, 7, kStamp, kIdentity);
    const QByteArray later = daynotes::iCalendarOf({day}, 7, kStamp.addDays(3), kIdentity);
    QVERIFY(first != later);
    QCOMPARE(unfolded(first), unfolded(later));
    const auto uids = [](const QByteArray& ics) {
        QList<QByteArray> found;
        for (const QByteArray& line : unfolded(ics))
            if (line.startsWith("UID:"))
                found.append(line);
        return found;
    };
    // New text on the same date and hour keeps the same UIDs; there are two of them, one for the
    // notes and one for the hour.
    QCOMPARE(uids(daynotes::iCalendarOf({changed}, 7, kStamp, kIdentity)), uids(first));
    QCOMPARE(uids(first).size(), 2);
}

void TstDayExport::hoursPastMidnight()
{
    // A column starting at 20:00: field 5 is midnight, the night after the page.
    const ExportDay day {QDate(1999, 12, 31), {}, hourList({{4, "minuit moins"}, {5, "an neuf"}})};
    // With a first hour of 20, field 4 is 23:00 and field 5 wraps to 00:00 of 1 January. Its UID
    // still carries the page's date, 19991231T00.
    const QList<QByteArray> lines = unfolded(daynotes::iCalendarOf({day}, 20, kStamp, kIdentity));
    QVERIFY(lines.contains("DTSTART:19991231T230000"));
    QVERIFY(lines.contains("DTEND:20000101T000000"));
    QVERIFY(lines.contains("DTSTART:20000101T000000"));
    QVERIFY(lines.contains("DTEND:20000101T010000"));
    QVERIFY(lines.contains("UID:19991231T00-hour@test"));
}

void TstDayExport::rangeAcrossYearEnd()
{
    QTemporaryDir dir;
    const QDir d(dir.path());
    // Each file name is the day as DDMMYY, then N or T and the extension. The files for 30
    // December and 3 January fall outside the range.
    writeBytes(d.filePath("301299N.tav"), "avant\r\n");
    writeBytes(d.filePath("311299N.tav"), "r\xE9veillon\r\n\r\n\r\n"); // single-byte, blank lines at the end
    // Seventeen empty lines make an hours file whose hours are all blank.
    writeBytes(d.filePath("311299T.tav"), QByteArray("\r\n").repeated(17));
    // "brunch" is on the third line, so it is at index 2, which is 09:00 with a first hour of 7.
    writeBytes(d.filePath("010100T.tav"), "\r\n\r\nbrunch\r\n");
    writeBytes(d.filePath("020100N.tav"), "");
    writeBytes(d.filePath("030100N.tav"), "apr\xC3\xA8s\r\n");
    const daynotes::ExportDays days
        = daynotes::collectDays(DayFolder {dir.path(), "tav", 7}, QDate(1999, 12, 31), QDate(2000, 1, 2));
    QCOMPARE(days.unreadable, 0);
    QCOMPARE(days.days.size(), 2);
    QCOMPARE(days.days[0].date, QDate(1999, 12, 31));
    QCOMPARE(days.days[0].notes, QStringList {QStringLiteral("réveillon")});
    QCOMPARE(days.days[1].date, QDate(2000, 1, 1));
    QCOMPARE(days.days[1].hours.at(2), QStringLiteral("brunch"));
    const QList<QByteArray> lines = unfolded(daynotes::iCalendarOf(days.days, 7, kStamp, kIdentity));
    // The notes event of 31 December ends on 1 January, across the year end.
    QVERIFY(lines.contains("DTSTART;VALUE=DATE:19991231"));
    QVERIFY(lines.contains("DTEND;VALUE=DATE:20000101"));
    QVERIFY(lines.contains("DTSTART:20000101T090000"));
}

void TstDayExport::markdown()
{
    // Hours come out in time order, whatever the order of the map keys: key 2 is réveil at 08:00
    // and key 8 is dentiste at 14:00, trimmed. A heading holds the ISO date and the names that
    // laFrench gives, and a day without notes goes straight to its list.
    const QList<ExportDay> days {
        {QDate(2000, 4, 1), {"Courses", "pain"}, hourList({{8, " dentiste "}, {2, "réveil"}})},
        {QDate(2000, 4, 2), {}, hourList({{1, "x"}})},
    };
    QCOMPARE(QString::fromUtf8(daynotes::markdownOf(days, 7, laFrench)),
        QStringLiteral(
            "## 2000-04-01, Samedi 1 Avril 2000\n\nCourses\npain\n\n- 08:00 réveil\n- 14:00 dentiste\n"
            "\n## 2000-04-02, Dimanche 2 Avril 2000\n\n- 07:00 x\n"));
}

QTEST_GUILESS_MAIN(TstDayExport)
#include "tst_dayexport.moc"
