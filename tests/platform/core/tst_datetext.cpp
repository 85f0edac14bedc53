/*
 * Data-driven Qt tests for the platform date and time text helpers: reading and writing date text,
 * building a date from year, month and day, numbering weekdays, writing time text, and normalizing
 * short date and long time formats. Each test that reads or writes text first builds a
 * ScopedRegional from a language and the format under test, and expects parseDateText,
 * formatDateText and formatTimeText to follow that format. Rows put the format beside the input,
 * so the same text can be valid under one field order and refused under another. The last test
 * walks every locale Qt lists, to check that each normalized short format gives text of at most
 * ten characters that reads back.
 */
#include "platform/core/DateText.h"
#include "platform/core/Errors.h"
#include "platform/core/Regional.h"

#include "TestSupport.h"

#include <QTest>

class TstDateText : public QObject {
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void unparsableTextFails_data();
    void unparsableTextFails();
    void encodeRefusesMissingDays_data();
    void encodeRefusesMissingDays();
    void dayOfWeekCountsFromSunday();
    void timeText_data();
    void timeText();
    void normalizeShortDateFormat_data();
    void normalizeShortDateFormat();
    void normalizeLongTimeFormat_data();
    void normalizeLongTimeFormat();
    void systemFormatsAreUsable();
};

// Each row gives the format, an input text, the date it must read as, and the canonical text
// formatDateText must write; reading tolerates unpadded fields, blanks around the text and another
// separator, while writing uses the format's own padding and separator.
void TstDateText::roundTrip_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("canonical");
    QTest::newRow("dd/MM/yyyy") << "dd/MM/yyyy"
                                << "06/03/1998" << QDate(1998, 3, 6) << "06/03/1998";
    // "6/3/1998" under dd/MM/yyyy reads as 6 March 1998 and is written back padded as
    // "06/03/1998".
    QTest::newRow("dd/MM/yyyy, unpadded input") << "dd/MM/yyyy"
                                                << "6/3/1998" << QDate(1998, 3, 6) << "06/03/1998";
    QTest::newRow("dd/MM/yyyy, spaces around") << "dd/MM/yyyy"
                                               << " 06/03/1998 " << QDate(1998, 3, 6) << "06/03/1998";
    QTest::newRow("M/d/yyyy, month first") << "M/d/yyyy"
                                           << "3/6/1998" << QDate(1998, 3, 6) << "3/6/1998";
    QTest::newRow("M/d/yyyy, padded input") << "M/d/yyyy"
                                            << "12/31/1999" << QDate(1999, 12, 31) << "12/31/1999";
    QTest::newRow("yyyy-MM-dd, year first") << "yyyy-MM-dd"
                                            << "2000-02-29" << QDate(2000, 2, 29) << "2000-02-29";
    QTest::newRow("dd.MM.yyyy") << "dd.MM.yyyy"
                                << "01.01.2099" << QDate(2099, 1, 1) << "01.01.2099";
    // Slash-separated text is read under a dotted format, and the canonical text goes back to
    // dots.
    QTest::newRow("dd.MM.yyyy, other separator read") << "dd.MM.yyyy"
                                                      << "01/01/2099" << QDate(2099, 1, 1) << "01.01.2099";
}

void TstDateText::roundTrip()
{
    QFETCH(QString, format);
    QFETCH(QString, text);
    QFETCH(QDate, date);
    QFETCH(QString, canonical);
    // The language is "fr" in every row, so only the format changes between rows.
    ScopedRegional regional(QStringLiteral("fr"), format);
    // Three steps: read the input, write the date, then read the written text again, so the
    // canonical text must itself be readable under the same format.
    QCOMPARE(platform::parseDateText(text), date);
    QCOMPARE(platform::formatDateText(date), canonical);
    QCOMPARE(platform::parseDateText(canonical), date);
}

// Each row is a text that must be refused under its format; the range rows cover day 0 and 32,
// month 13, 29 February of 1999, year 0, a five-digit year and a number far beyond an int.
void TstDateText::unparsableTextFails_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "dd/MM/yyyy"
                           << "";
    QTest::newRow("words") << "dd/MM/yyyy"
                           << "demain";
    QTest::newRow("month name") << "dd/MM/yyyy"
                                << "6 Mars 1998";
    QTest::newRow("two fields") << "dd/MM/yyyy"
                                << "06/03";
    QTest::newRow("four fields") << "dd/MM/yyyy"
                                 << "06/03/1998/1";
    QTest::newRow("day 32") << "dd/MM/yyyy"
                            << "32/01/1998";
    QTest::newRow("29 February of a common year") << "dd/MM/yyyy"
                                                  << "29/02/1999";
    QTest::newRow("month 13") << "dd/MM/yyyy"
                              << "06/13/1998";
    QTest::newRow("day 0") << "dd/MM/yyyy"
                           << "00/01/1998";
    QTest::newRow("year 0") << "dd/MM/yyyy"
                            << "01/01/0";
    QTest::newRow("five-digit year") << "dd/MM/yyyy"
                                     << "01/01/10000";
    QTest::newRow("huge number") << "dd/MM/yyyy"
                                 << "01/01/99999999999";
    // Read month first, "31/12/1999" would name month 31, so a text that dd/MM/yyyy accepts fails
    // here.
    QTest::newRow("day-first text, month-first format") << "M/d/yyyy"
                                                        << "31/12/1999";
    QTest::newRow("wrong order for year first") << "yyyy-MM-dd"
                                                << "06-03-1998";
    QTest::newRow("non-ASCII digits") << "dd/MM/yyyy" << QString::fromUtf8("٠٦/٠٣/١٩٩٨");
}

void TstDateText::unparsableTextFails()
{
    QFETCH(QString, format);
    QFETCH(QString, text);
    ScopedRegional regional(QStringLiteral("fr"), format);
    // Any return from parseDateText fails the row; a refusal must be a ConvertError whose message
    // quotes the raw text, so the empty row expects "'' is not a valid date".
    try {
        platform::parseDateText(text);
        QFAIL("accepted");
    } catch (const platform::ConvertError& e) {
        QCOMPARE(e.message(), QStringLiteral("'%1' is not a valid date").arg(text));
    }
}

// Each row names a day that does not exist; 2100 and 1900 divide by 100 but not by 400, so unlike
// 2000 they have no 29 February, and years 0 and 10000 lie on either side of the four-digit years
// the other rows use.
void TstDateText::encodeRefusesMissingDays_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::newRow("29 February 2100") << 2100 << 2 << 29;
    QTest::newRow("29 February 1900") << 1900 << 2 << 29;
    QTest::newRow("29 February 1999") << 1999 << 2 << 29;
    QTest::newRow("31 April") << 1999 << 4 << 31;
    QTest::newRow("month 13") << 1999 << 13 << 1;
    QTest::newRow("year 0") << 0 << 1 << 1;
    QTest::newRow("year 10000") << 10000 << 1 << 1;
}

void TstDateText::encodeRefusesMissingDays()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QVERIFY_THROWS_EXCEPTION(platform::DateEncodeError, platform::encodeDate(year, month, day));
    // The leap day of 2000 is checked in every row as the valid counterpart, so refusing every 29
    // February would also fail.
    QCOMPARE(platform::encodeDate(2000, 2, 29), QDate(2000, 2, 29));
}

// Weekdays run from 1 for Sunday to 7 for Saturday; 1 March 1998 fell on a Sunday, so 1, 2, 6 and
// 7 March give 1, 2, 6 and 7.
void TstDateText::dayOfWeekCountsFromSunday()
{
    QCOMPARE(platform::dayOfWeek(QDate(1998, 3, 1)), 1); // Sunday
    QCOMPARE(platform::dayOfWeek(QDate(1998, 3, 2)), 2); // Monday
    QCOMPARE(platform::dayOfWeek(QDate(1998, 3, 6)), 6); // Friday
    QCOMPARE(platform::dayOfWeek(QDate(1998, 3, 7)), 7); // Saturday
}

// The format is the long time format handed to ScopedRegional: HH pads the hour to two digits, H
// does not, and h with AP gives a 12-hour clock, so 21:05:07 shows as "9:05:07 PM".
void TstDateText::timeText_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("expected");
    QTest::newRow("24 hours") << "HH:mm:ss" << QTime(9, 5, 7) << "09:05:07";
    QTest::newRow("24 hours, short hour") << "H:mm:ss" << QTime(9, 5, 7) << "9:05:07";
    QTest::newRow("12 hours") << "h:mm:ss AP" << QTime(21, 5, 7) << "9:05:07 PM";
}

void TstDateText::timeText()
{
    QFETCH(QString, format);
    QFETCH(QTime, time);
    QFETCH(QString, expected);
    ScopedRegional regional(QStringLiteral("en"), QStringLiteral("dd/MM/yyyy"), format);
    QCOMPARE(platform::formatTimeText(time), expected);
}

// Formats that already fit are kept, unpadded fields included; two-digit and one-letter years
// widen to yyyy; month names, blanks, marks, quoted text and letters between fields give a plain
// numeric format with padded fields and the field order kept, dots staying dots and other
// separators becoming slashes.
void TstDateText::normalizeShortDateFormat_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    QTest::newRow("already fine") << "dd/MM/yyyy"
                                  << "dd/MM/yyyy";
    QTest::newRow("unpadded kept") << "d.M.yyyy"
                                   << "d.M.yyyy";
    QTest::newRow("two-digit year, month first") << "M/d/yy"
                                                 << "M/d/yyyy";
    QTest::newRow("two-digit year, dots") << "dd.MM.yy"
                                          << "dd.MM.yyyy";
    QTest::newRow("two-digit year first") << "yy-MM-dd"
                                          << "yyyy-MM-dd";
    QTest::newRow("one-letter year") << "y/MM/dd"
                                     << "yyyy/MM/dd";
    QTest::newRow("short month name") << "d MMM yyyy"
                                      << "dd/MM/yyyy";
    QTest::newRow("month name first") << "MMM d, yyyy"
                                      << "MM/dd/yyyy";
    // "dddd" is the weekday name and must not be taken for the day field; the month-first order
    // comes from MMMM standing before d.
    QTest::newRow("day name is not the day") << "dddd, MMMM d, yyyy"
                                             << "MM/dd/yyyy";
    QTest::newRow("long month name, dotted") << "d. MMMM yyyy"
                                             << "dd.MM.yyyy";
    QTest::newRow("spaced fields too long") << "d. M. yyyy"
                                            << "dd.MM.yyyy";
    QTest::newRow("spaced, year first, too long") << "yyyy. MM. dd."
                                                  << "yyyy.MM.dd";
    // Widening only the year would give "yyyy. M. d.", and 31 December 2099 would then be "2099.
    // 12. 31." at 13 characters, so blanks and the trailing dot go and the fields are padded.
    QTest::newRow("two-digit year, trailing dot, too long") << "yy. M. d."
                                                            << "yyyy.MM.dd";
    QTest::newRow("quoted letters") << "d.MM.yy 'r'."
                                    << "dd.MM.yyyy";
    QTest::newRow("letters between fields") << QString::fromUtf8("yyyy年M月d日") << "yyyy/MM/dd";
    QTest::newRow("marks make it too long") << QString::fromUtf8("d\u200F/M\u200F/yyyy") << "dd/MM/yyyy";
    // A format with no year gets "/yyyy" appended.
    QTest::newRow("no year") << "dd/MM"
                             << "dd/MM/yyyy";
}

void TstDateText::normalizeShortDateFormat()
{
    QFETCH(QString, format);
    QFETCH(QString, expected);
    const QString normal = platform::normalizeShortDateFormat(format);
    QCOMPARE(normal, expected);

    // Whatever the system gave, its date texts must read back and fit in 10 characters.
    ScopedRegional regional(QStringLiteral("fr"), normal);
    // 6 March 1998 has different single-digit day and month, so a swapped order fails to read
    // back; 31 December 2099 fills every field and is the longest text a format can give, so it
    // checks the 10-character bound.
    for (const QDate& day : {QDate(1998, 3, 6), QDate(2099, 12, 31)}) {
        const QString text = platform::formatDateText(day);
        QVERIFY2(text.size() <= 10, qPrintable(text));
        QCOMPARE(platform::parseDateText(text), day);
    }
}

// Each format is normalized before it is installed; the rows expect the zone field "t", its
// brackets and the blank beside it to be removed, while quoted text stays, so "H 'h' mm t" shows
// 21:05:07 as "21 h 05".
void TstDateText::normalizeLongTimeFormat_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("shown"); // 21:05:07
    QTest::newRow("plain") << "HH:mm:ss"
                           << "21:05:07";
    QTest::newRow("zone after") << "HH:mm:ss t"
                                << "21:05:07";
    QTest::newRow("zone in brackets") << "H:mm:ss (t)"
                                      << "21:05:07";
    QTest::newRow("zone before the hour") << "t HH:mm:ss"
                                          << "21:05:07";
    QTest::newRow("12 hours with zone") << "h:mm:ss AP t"
                                        << "9:05:07 PM";
    QTest::newRow("quoted text kept") << "H 'h' mm t"
                                      << "21 h 05";
}

void TstDateText::normalizeLongTimeFormat()
{
    QFETCH(QString, format);
    QFETCH(QString, shown);
    ScopedRegional regional(
        QStringLiteral("fr"), QStringLiteral("dd/MM/yyyy"), platform::normalizeLongTimeFormat(format));
    QCOMPARE(platform::formatTimeText(QTime(21, 5, 7)), shown);
}

void TstDateText::systemFormatsAreUsable()
{
    // Every locale's short date format must give readable date texts of at most 10 characters.
    for (const QLocale& locale :
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory)) {
        // matchingLocales with every field a wildcard lists all locales Qt knows, and each one's
        // short format is normalized before use.
        const QString format = platform::normalizeShortDateFormat(locale.dateFormat(QLocale::ShortFormat));
        ScopedRegional regional(QStringLiteral("en"), format);
        const QDate day(2099, 12, 31);
        const QString text = platform::formatDateText(day);
        // The failure message names the locale, the normalized format and the text, so the locale
        // that broke the bound or the read-back can be found.
        QVERIFY2(text.size() <= 10 && platform::parseDateText(text) == day,
            qPrintable(locale.name() + u' ' + format + u' ' + text));
    }
}

QTEST_GUILESS_MAIN(TstDateText)
#include "tst_datetext.moc"
