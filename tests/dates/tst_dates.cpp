/*
 * Data-driven Qt tests for the date helpers: zero padding, leap years and month lengths, comparing
 * date texts, picking out fields, shifting by days, day of year and week numbers. Each test slot
 * has a matching _data slot that builds a table of rows, and QtTest runs the slot once per row,
 * fetching each column by name. Dates travel as text in the regional format held by the member
 * ScopedRegional, except in one slot that sets another format locally. Week numbers are checked
 * against WeekWalker for every day from 1979 to 2099, and bad input is checked by exception type:
 * ConvertError for unreadable text and DateEncodeError for shifts that land on 29 February of 1900
 * or 2100.
 */
#include "dates/DateArith.h"
#include "platform/core/DateText.h"
#include "platform/core/Errors.h"

#include "TestSupport.h"
#include "WeekWalk.h"

#include <QTest>

namespace {

// Date texts in the suite's day/month/year format.
QString text(int year, int month, int day)
{
    // Goes through the platform formatter rather than a literal, so each expected value matches
    // the exact text the code under test reads and writes under the active format.
    return platform::formatDateText(QDate(year, month, day));
}

} // namespace

class TstDates : public QObject {
    Q_OBJECT

private slots:
    void zeroPad_data();
    void zeroPad();
    void leapYearAndMonthLength_data();
    void leapYearAndMonthLength();
    void dateOnOrAfter_data();
    void dateOnOrAfter();
    void dateField_data();
    void dateField();
    void shift_data();
    void shift();
    void shiftWritesCanonicalText();
    void shiftOntoMissingLeapDayFails_data();
    void shiftOntoMissingLeapDayFails();
    void unreadableTextFailsEverywhere();
    void dayOfYear_data();
    void dayOfYear();
    void weekNumber_data();
    void weekNumber();
    void weekNumberMatchesWeeklyWalkEveryDay();
    void weekNumberUnderOtherFormat();

private:
    // Built with the test object, before any slot runs, so every _data slot that calls text() and
    // every test slot sees French with day/month/year text.
    ScopedRegional m_regional {QStringLiteral("fr"), QStringLiteral("dd/MM/yyyy")};
};

void TstDates::zeroPad_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("expected");
    // The rows fix the rules: a width of one or less adds nothing, widths above eight give eight
    // digits, and a number longer than the width is never cut.
    QTest::newRow("one digit to two") << 5 << 2 << "05";
    QTest::newRow("zero to two") << 0 << 2 << "00";
    QTest::newRow("width one adds nothing") << 5 << 1 << "5";
    QTest::newRow("width zero adds nothing") << 5 << 0 << "5";
    QTest::newRow("negative width adds nothing") << 5 << -3 << "5";
    QTest::newRow("longer number never cut") << 123 << 2 << "123";
    QTest::newRow("year at width two") << 1998 << 2 << "1998";
    QTest::newRow("exact width") << 42 << 2 << "42";
    QTest::newRow("width eight") << 7 << 8 << "00000007";
    // Width 12 gives eight digits, not twelve, and 12345678 at width 12 comes back unchanged.
    QTest::newRow("width above eight acts as eight") << 7 << 12 << "00000007";
    QTest::newRow("wide number at width three") << 99 << 3 << "099";
    QTest::newRow("eight digits untouched") << 12345678 << 12 << "12345678";
}

void TstDates::zeroPad()
{
    QFETCH(int, number);
    QFETCH(int, width);
    QFETCH(QString, expected);
    QCOMPARE(ZeroPad(number, width), expected);
}

void TstDates::leapYearAndMonthLength_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<bool>("leap");
    QTest::addColumn<int>("february");
    QTest::newRow("1996") << 1996 << true << 29;
    QTest::newRow("2000") << 2000 << true << 29;
    // These rows expect LeapYear to treat every multiple of four as leap, centuries included, so
    // February 1900 and 2100 have 29 days; the shift and day-of-year rows below rely on the same
    // rule.
    QTest::newRow("1900 has no century exception") << 1900 << true << 29;
    QTest::newRow("2100 has no century exception") << 2100 << true << 29;
    QTest::newRow("1998") << 1998 << false << 28;
    QTest::newRow("1999") << 1999 << false << 28;
}

void TstDates::leapYearAndMonthLength()
{
    QFETCH(int, year);
    QFETCH(bool, leap);
    QFETCH(int, february);
    QCOMPARE(LeapYear(static_cast<uint16_t>(year)), leap);
    QCOMPARE(DaysInMonth(2, year), february);
    // February holds 0 and is skipped in the loop, because its length depends on the year and is
    // checked above.
    const int lengths[] = {31, 0, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int month = 1; month <= 12; ++month) {
        if (month != 2)
            QCOMPARE(DaysInMonth(static_cast<uint16_t>(month), year), lengths[month - 1]);
    }
}

void TstDates::dateOnOrAfter_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("expected");
    QTest::newRow("same day") << text(1998, 3, 6) << text(1998, 3, 6) << true;
    // Text without leading zeros still counts as the same day, so the comparison goes by the
    // parsed date and not by string order.
    QTest::newRow("same day, loose text") << "6/3/1998" << text(1998, 3, 6) << true;
    QTest::newRow("eve of new year") << text(1998, 12, 31) << text(1999, 1, 1) << false;
    QTest::newRow("new year after eve") << text(1999, 1, 1) << text(1998, 12, 31) << true;
    // Day 28 beats day 1, but the row expects the month to outrank the day.
    QTest::newRow("later day, earlier month") << text(1999, 2, 28) << text(1999, 3, 1) << false;
    QTest::newRow("later month, earlier day") << text(1999, 3, 1) << text(1999, 2, 28) << true;
    QTest::newRow("day before") << text(1999, 3, 5) << text(1999, 3, 6) << false;
}

void TstDates::dateOnOrAfter()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, expected);
    QCOMPARE(DateOnOrAfter(first, second), expected);
}

void TstDates::dateField_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<int>("selector");
    QTest::addColumn<QString>("expected");
    // Selector 0 is the day, 1 the month and 2 the year; day and month come back as two digits and
    // the year in full.
    QTest::newRow("day") << "06/03/1998" << 0 << "06";
    QTest::newRow("month") << "06/03/1998" << 1 << "03";
    QTest::newRow("year in full") << "06/03/1998" << 2 << "1998";
    QTest::newRow("loose text padded") << "6/3/1998" << 0 << "06";
    QTest::newRow("two-digit fields kept") << "31/12/2099" << 1 << "12";
}

void TstDates::dateField()
{
    QFETCH(QString, date);
    QFETCH(int, selector);
    QFETCH(QString, expected);
    QCOMPARE(DateField(date, static_cast<uint8_t>(selector)), expected);
}

void TstDates::shift_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("count"); // positive: NextDate, negative: PriorDate
    QTest::addColumn<QString>("expected");
    QTest::newRow("next: into a new year") << "31/12/1999" << 1 << "01/01/2000";
    QTest::newRow("next: onto a leap day") << "28/02/2000" << 1 << "29/02/2000";
    QTest::newRow("next: over a common February") << "28/02/1999" << 1 << "01/03/1999";
    QTest::newRow("next: off a leap day") << "29/02/2000" << 1 << "01/03/2000";
    QTest::newRow("next: end of a 30-day month") << "30/04/1999" << 1 << "01/05/1999";
    QTest::newRow("next: a week across months") << "27/01/1999" << 7 << "03/02/1999";
    // 1 January 2000 plus 366 days passes 29 February 2000 and lands on the same date one year on.
    QTest::newRow("next: a whole leap year") << "01/01/2000" << 366 << "01/01/2001";
    QTest::newRow("prior: onto a leap day") << "01/03/2000" << -1 << "29/02/2000";
    QTest::newRow("prior: common February") << "01/03/1999" << -1 << "28/02/1999";
    QTest::newRow("prior: into the old year") << "01/01/2000" << -1 << "31/12/1999";
    QTest::newRow("prior: a year back") << "01/01/2000" << -365 << "01/01/1999";
    QTest::newRow("prior: onto a 30-day month end") << "01/10/1999" << -1 << "30/09/1999";
    // Six days back from 6 March 1998 reaches 28 February, and 25 more reach 3 February, 31 in
    // all.
    QTest::newRow("prior: purge window") << "06/03/1998" << -31 << "03/02/1998";
}

void TstDates::shift()
{
    QFETCH(QString, from);
    QFETCH(int, count);
    QFETCH(QString, expected);
    // The sign of count picks the function, and the count is negated so PriorDate always receives
    // a positive number of days.
    QCOMPARE(count > 0 ? NextDate(from, count) : PriorDate(from, -count), expected);
}

void TstDates::shiftWritesCanonicalText()
{
    // Day-note files are found by comparing date texts as text, so loose input must come back
    // in the formatter's own form.
    QCOMPARE(NextDate(QStringLiteral(" 6/3/1998"), 1), QStringLiteral("07/03/1998"));
    // A dash-separated input shows that parsing also accepts separators other than the slash of
    // the active format.
    QCOMPARE(PriorDate(QStringLiteral("8-3-1998"), 1), QStringLiteral("07/03/1998"));
}

void TstDates::shiftOntoMissingLeapDayFails_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("count");
    // Because LeapYear counts 1900 and 2100 as leap, one day from 28 February reaches 29 February,
    // a day QDate has no date for in those years; each row expects DateEncodeError.
    QTest::newRow("next onto 29/02/2100") << "28/02/2100" << 1;
    QTest::newRow("prior onto 29/02/2100") << "01/03/2100" << -1;
    QTest::newRow("prior onto 29/02/1900") << "01/03/1900" << -1;
    QTest::newRow("next onto 29/02/1900") << "28/02/1900" << 1;
}

void TstDates::shiftOntoMissingLeapDayFails()
{
    QFETCH(QString, from);
    QFETCH(int, count);
    QVERIFY_THROWS_EXCEPTION(
        platform::DateEncodeError, count > 0 ? NextDate(from, count) : PriorDate(from, -count));
}

void TstDates::unreadableTextFailsEverywhere()
{
    const QString good = text(1998, 3, 6);
    // Empty text, a lone year, a word, 31 February and month 13 must each raise ConvertError from
    // every entry point, and from either argument of DateOnOrAfter.
    for (const QString& bad : {QString(), QStringLiteral("1998"), QStringLiteral("bonjour"),
             QStringLiteral("31/02/1998"), QStringLiteral("06/13/1998")}) {
        QVERIFY_THROWS_EXCEPTION(platform::ConvertError, DateOnOrAfter(bad, good));
        QVERIFY_THROWS_EXCEPTION(platform::ConvertError, DateOnOrAfter(good, bad));
        QVERIFY_THROWS_EXCEPTION(platform::ConvertError, DateField(bad, 0));
        QVERIFY_THROWS_EXCEPTION(platform::ConvertError, NextDate(bad, 1));
        QVERIFY_THROWS_EXCEPTION(platform::ConvertError, PriorDate(bad, 1));
        QVERIFY_THROWS_EXCEPTION(platform::ConvertError, DayOfYear(bad));
        QVERIFY_THROWS_EXCEPTION(platform::ConvertError, WeekNumber(bad));
    }
}

void TstDates::dayOfYear_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<int>("expected");
    QTest::newRow("1 January") << "01/01/1999" << 1;
    QTest::newRow("31 December, leap year") << "31/12/2000" << 366;
    QTest::newRow("31 December, common year") << "31/12/1999" << 365;
    // In 1999 1 March is 31 + 28 + 1 = 60; in 2000 February has 29 days, which gives 61.
    QTest::newRow("1 March, common year") << "01/03/1999" << 60;
    QTest::newRow("1 March, leap year") << "01/03/2000" << 61;
    // 2100 is given a 29-day February, so its last day is day 366.
    QTest::newRow("31 December 2100 counts a leap day") << "31/12/2100" << 366;
}

void TstDates::dayOfYear()
{
    QFETCH(QString, date);
    QFETCH(int, expected);
    QCOMPARE(DayOfYear(date), expected);
}

void TstDates::weekNumber_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<int>("expected");
    // Week 1 begins on Monday 31 December 1979, and weeks run from Monday to Sunday.
    QTest::newRow("first Monday") << "31/12/1979" << 1;
    QTest::newRow("1 January 1980") << "01/01/1980" << 1;
    QTest::newRow("first Sunday") << "06/01/1980" << 1;
    QTest::newRow("second Monday") << "07/01/1980" << 2;
    QTest::newRow("Sunday 28 December 1980") << "28/12/1980" << 52;
    // Week 53 of 1980 runs from 29 December 1980 to 4 January 1981, and the following Monday
    // starts again at 1.
    QTest::newRow("Monday 29 December 1980, week 53") << "29/12/1980" << 53;
    QTest::newRow("Sunday 4 January 1981, still 53") << "04/01/1981" << 53;
    QTest::newRow("Monday 5 January 1981 restarts") << "05/01/1981" << 1;
    QTest::newRow("Monday 28 December 1981, no 53 in 1981") << "28/12/1981" << 52;
    QTest::newRow("Monday 4 January 1982") << "04/01/1982" << 1;
    // Saturday 1 January 2000 comes before that year's first Monday (3 January), so it stays in
    // the previous year's last week, 52.
    QTest::newRow("Saturday 1 January 2000") << "01/01/2000" << 52;
    QTest::newRow("Monday 3 January 2000") << "03/01/2000" << 1;
    QTest::newRow("Monday 28 December 2020") << "28/12/2020" << 53;
    QTest::newRow("Thursday 31 December 2099") << "31/12/2099" << 52;
    // Before the first Monday the walk has already stepped once past the target.
    QTest::newRow("Sunday 30 December 1979") << "30/12/1979" << 2;
}

void TstDates::weekNumber()
{
    QFETCH(QString, date);
    QFETCH(int, expected);
    QCOMPARE(WeekNumber(date), expected);
}

void TstDates::weekNumberMatchesWeeklyWalkEveryDay()
{
    // A single walker serves every day in the loop.
    WeekWalker walker;
    const QDate last(2099, 12, 31);
    int checked = 0;
    // Covers each day from the Monday of week 1 to 31 December 2099; QFAIL stops at the first
    // mismatch and reports the date along with both results.
    for (QDate day(1979, 12, 31); day <= last; day = day.addDays(1), ++checked) {
        const QString date = platform::formatDateText(day);
        const int walked = walker.weekOf(date);
        const int direct = WeekNumber(date);
        if (walked != direct)
            QFAIL(qPrintable(QStringLiteral("%1: walk %2, WeekNumber %3").arg(date).arg(walked).arg(direct)));
    }
    // Confirms that the loop reached every day in the range, so a loop that ended early would fail
    // here.
    QCOMPARE(checked, static_cast<int>(QDate(1979, 12, 31).daysTo(last)) + 1);
    // The free function walkWeekNumber must also give week 1 for the first Monday.
    QCOMPARE(walkWeekNumber(QStringLiteral("31/12/1979")), 1);
}

void TstDates::weekNumberUnderOtherFormat()
{
    // Within this scope dates are year-first text, and parsing, field selection and output all
    // follow it; selector 0 still returns the day, not the first field of the text.
    ScopedRegional iso(QStringLiteral("en"), QStringLiteral("yyyy-MM-dd"));
    QCOMPARE(WeekNumber(QStringLiteral("1980-12-29")), 53);
    QCOMPARE(DateField(QStringLiteral("1998-03-06"), 0), QStringLiteral("06"));
    QCOMPARE(NextDate(QStringLiteral("1999-12-31"), 1), QStringLiteral("2000-01-01"));
}

QTEST_GUILESS_MAIN(TstDates)
#include "tst_dates.moc"
