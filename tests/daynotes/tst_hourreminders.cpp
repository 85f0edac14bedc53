/*
 * Checks HourReminders, which turns the hour entries of day pages into reminders as the clock
 * moves. hourFieldAt maps a clock hour to the page and 1-based row standing for it, given the
 * starting hour of the page's column. The scripted test calls start() once, then check() at each
 * tick. It feeds entries through a HoursOf callback and records every step whose action is not
 * None. Rows cover late starts, edits, suspends, clock jumps, midnight, and label formats by
 * language and locale.
 */
#include "daynotes/HourReminders.h"

#include "TestSupport.h"
#include "daynotes/DayNoteFiles.h"

#include <QHash>
#include <QTest>

using daynotes::HourField;
using daynotes::HourReminders;

namespace {

// Saturday 1 April 2000; day offsets in the scripts count from it.
const QDate kDay(2000, 4, 1);

// Gives the text for an action in the expected lines; "?" appears only for a value outside the
// four listed.
const char* actionName(HourReminders::Action action)
{
    switch (action) {
    case HourReminders::Action::None:
        return "none";
    case HourReminders::Action::Show:
        return "show";
    case HourReminders::Action::Replace:
        return "replace";
    case HourReminders::Action::Withdraw:
        return "withdraw";
    }
    return "?";
}

} // namespace

class TstHourReminders : public QObject {
    Q_OBJECT

private slots:
    void fieldOfAnHour_data();
    void fieldOfAnHour();
    void remindersOverTime_data();
    void remindersOverTime();
};

// Row r covers the hour startTime + r - 1 modulo 24, and rows past midnight belong to the page of
// the day before. With start 8, row 16 is 23:00 and row 17 is 00:00, so 00:00 today is row 17 of
// yesterday's page. With start 20, row 13 is 20 + 12 = 32, that is 08:00 on yesterday's page. Row
// 17 is 12:00 there, so 13:00 has no row.
void TstHourReminders::fieldOfAnHour_data()
{
    QTest::addColumn<int>("startTime");
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("pageOffset"); // -1 yesterday's page
    QTest::addColumn<int>("row"); // 0: no field stands for the hour

    QTest::newRow("first row") << 8 << 8 << 0 << 1;
    QTest::newRow("23:00 is row 16") << 8 << 23 << 0 << 16;
    QTest::newRow("before the first row") << 8 << 7 << 0 << 0;
    QTest::newRow("midnight ends yesterday's page") << 8 << 0 << -1 << 17;
    QTest::newRow("one past the last row") << 8 << 1 << 0 << 0;
    // Start 7 ends at 7 + 16 = 23:00, so midnight has no row at all.
    QTest::newRow("StartTime 7 ends at 23") << 7 << 0 << 0 << 0;
    QTest::newRow("StartTime 0: midnight is today's") << 0 << 0 << 0 << 1;
    QTest::newRow("StartTime 0: last row 16:00") << 0 << 16 << 0 << 17;
    QTest::newRow("StartTime 20: 08:00 of the night before's page") << 20 << 8 << -1 << 13;
    QTest::newRow("StartTime 20: 13:00 has none") << 20 << 13 << 0 << 0;
    // 23 + 16 = 39, that is 15:00, which is row 17 of yesterday's page.
    QTest::newRow("StartTime 23: 15:00 closes yesterday's") << 23 << 15 << -1 << 17;
}

void TstHourReminders::fieldOfAnHour()
{
    QFETCH(int, startTime);
    QFETCH(int, hour);
    QFETCH(int, pageOffset);
    QFETCH(int, row);

    // An empty optional means no row of any page stands for that hour; the data marks this case
    // with row 0.
    const std::optional<HourField> field = daynotes::hourFieldAt(kDay, hour, startTime);
    if (row == 0) {
        QVERIFY(!field);
        return;
    }
    QVERIFY(field);
    QCOMPARE(field->page, kDay.addDays(pageOffset));
    QCOMPARE(field->row, row);
}

void TstHourReminders::remindersOverTime_data()
{
    QTest::addColumn<int>("startTime");
    QTest::addColumn<TLanguage>("language");
    QTest::addColumn<bool>("twelveHourLocale");
    // "set D/ROW/TEXT" writes hour field ROW of the page kDay + D; "D HH:MM" is a tick at that
    // clock, the first one starting the reminders.
    QTest::addColumn<QStringList>("script");
    // Each tick that does something: "D HH:MM action label text".
    QTest::addColumn<QStringList>("expected");

    // With StartTime 8, hour field 8 is 15:00.
    QTest::newRow("shown once at its hour")
        << 8 << laFrench << false
        << QStringList {"set 0/8/Call Anna", "0 14:35", "0 14:59", "0 15:00", "0 15:01", "0 16:00"}
        << QStringList {"0 15:00 show 15:00 Call Anna"};
    // Starting at 15:20 means the 15:00 hour had already begun, so its entry is never shown, not
    // even at the next tick.
    QTest::newRow("the hour begun at start is not reminded late")
        << 8 << laFrench << false << QStringList {"set 0/8/Call Anna", "0 15:20", "0 15:21", "0 16:00"}
        << QStringList {};
    QTest::newRow("typed before its hour")
        << 8 << laFrench << false << QStringList {"0 14:35", "set 0/8/Typed", "0 15:00"}
        << QStringList {"0 15:00 show 15:00 Typed"};
    // An entry typed after its hour's tick has passed is not shown at later ticks of the same
    // hour.
    QTest::newRow("typed after its hour began")
        << 8 << laFrench << false
        << QStringList {"0 14:35", "0 15:00", "set 0/8/Late", "0 15:01", "0 15:59", "0 16:00"}
        << QStringList {};
    QTest::newRow("blank entry") << 8 << laFrench << false
                                 << QStringList {"set 0/8/   ", "0 14:35", "0 15:00"} << QStringList {};
    // Once shown, a changed entry is reported as Replace at the next tick. An emptied one is
    // reported as Withdraw with empty text, and a refilled one as Replace again. An unchanged tick
    // at 15:02 does nothing. After 16:00 the hour is over, and D is never shown.
    QTest::newRow("changed within its hour: replaced, emptied: withdrawn")
        << 8 << laFrench << false
        << QStringList {"set 0/8/A", "0 14:35", "0 15:00", "set 0/8/B", "0 15:01", "0 15:02", "set 0/8/",
               "0 15:03", "set 0/8/C", "0 15:04", "0 16:00", "set 0/8/D", "0 16:01"}
        << QStringList {"0 15:00 show 15:00 A", "0 15:01 replace 15:00 B", "0 15:03 withdraw 15:00 ",
               "0 15:04 replace 15:00 C"};
    // Ticks at 14:50 and then 17:10 skip 15:00 and 16:00. Only the current hour, field 10 at
    // 17:00, is shown: late, but labelled with its own hour.
    QTest::newRow("a suspend over two hours: the current one alone")
        << 8 << laFrench << false
        << QStringList {"set 0/8/three", "set 0/9/four", "set 0/10/five", "0 14:50", "0 17:10", "0 17:11"}
        << QStringList {"0 17:10 show 17:00 five"};
    QTest::newRow("a suspend onto an empty hour shows nothing late")
        << 8 << laFrench << false << QStringList {"set 0/8/three", "0 14:50", "0 16:10", "0 17:00"}
        << QStringList {};
    QTest::newRow("clock set forward")
        << 8 << laFrench << false << QStringList {"set 0/12/seven", "0 14:35", "0 19:42"}
        << QStringList {"0 19:42 show 19:00 seven"};
    // Fields 6 to 9 stand for 13:00 to 16:00. After the clock goes back to 13:30, 13:00 is not
    // shown. 14:00 is shown because it never was, and 15:00 is not shown again.
    QTest::newRow("clock set back: no hour twice")
        << 8 << laFrench << false
        << QStringList {"set 0/6/one", "set 0/7/two", "set 0/8/three", "set 0/9/four", "0 14:35", "0 15:00",
               "0 13:30", "0 14:00", "0 15:00", "0 16:00"}
        << QStringList {"0 15:00 show 15:00 three", "0 14:00 show 14:00 two", "0 16:00 show 16:00 four"};
    // Start 0 puts field 3 at 02:00; going back from 02:59 to 02:00 does not repeat it.
    QTest::newRow("the hour the clocks go back through again")
        << 0 << laFrench << false
        << QStringList {"set 0/3/night", "0 01:50", "0 02:00", "0 02:59", "0 02:00", "0 03:00"}
        << QStringList {"0 02:00 show 02:00 night"};
    // Field 17 of day 0 is 00:00 of day 1. Field 17 of day 1 belongs to the following midnight and
    // stays silent.
    QTest::newRow("midnight: the bottom row of yesterday's page")
        << 8 << laFrench << false
        << QStringList {"set 0/17/midnight", "set 1/17/tomorrow night", "set 1/1/breakfast", "0 23:30",
               "1 00:00", "1 07:59", "1 08:00"}
        << QStringList {"1 00:00 show 00:00 midnight", "1 08:00 show 08:00 breakfast"};
    QTest::newRow("the same hour on the next day")
        << 8 << laFrench << false
        << QStringList {"set 0/8/today", "set 1/8/tomorrow", "0 14:00", "0 15:00", "1 15:00"}
        << QStringList {"0 15:00 show 15:00 today", "1 15:00 show 15:00 tomorrow"};
    // With start 0, field 17 of day 0 is 16:00, which comes before the first tick, so only field 1
    // of day 1 fires at midnight.
    QTest::newRow("StartTime 0: midnight is the first row of today")
        << 0 << laFrench << false << QStringList {"set 0/17/yesterday", "set 1/1/today", "0 23:10", "1 00:00"}
        << QStringList {"1 00:00 show 00:00 today"};
    // With start 20, field 13 is 08:00 the next morning.
    QTest::newRow("StartTime 20 in German: the night's rows")
        << 20 << laGerman << false << QStringList {"set 0/13/early", "0 23:00", "1 07:00", "1 08:00"}
        << QStringList {"1 08:00 show 08:00 early"};
    // English labels use a 12-hour clock without a marker, so 15:00 shows as 03:00.
    QTest::newRow("English labels fold the afternoon")
        << 8 << laEnglish << false << QStringList {"set 0/8/tea", "0 14:35", "0 15:00"}
        << QStringList {"0 15:00 show 03:00 tea"};
    // Under a 12-hour system locale the default language keeps 24-hour labels. Only English folds
    // them, and the next row shows 13:00 as 01:00.
    QTest::newRow("12-hour locale: labels as the page's, 24-hour")
        << 8 << laDefault << true << QStringList {"set 0/8/tea", "0 14:35", "0 15:00"}
        << QStringList {"0 15:00 show 15:00 tea"};
    QTest::newRow("12-hour locale in English")
        << 8 << laEnglish << true << QStringList {"set 0/6/lunch", "0 12:35", "0 13:00"}
        << QStringList {"0 13:00 show 01:00 lunch"};
}

void TstHourReminders::remindersOverTime()
{
    QFETCH(int, startTime);
    QFETCH(TLanguage, language);
    QFETCH(bool, twelveHourLocale);
    QFETCH(QStringList, script);
    QFETCH(QStringList, expected);

    const ScopedRegional regional = twelveHourLocale
        ? ScopedRegional(QStringLiteral("en"), QStringLiteral("M/d/yyyy"), QStringLiteral("h:mm:ss AP"))
        : ScopedRegional();
    QHash<QDate, QStringList> pages;
    // Reads pages by reference, so entries set later in the script are seen by later ticks. A page
    // never set yields an empty list.
    const HourReminders::HoursOf hoursOf = [&pages](const QDate& page) { return pages.value(page); };

    HourReminders reminders;
    bool started = false;
    QStringList actual;
    for (const QString& line : script) {
        if (line.startsWith(QLatin1String("set "))) {
            const QStringList parts = line.mid(4).split(QLatin1Char('/'));
            QStringList& hours = pages[kDay.addDays(parts.at(0).toInt())];
            // Pads the page to kHourCount entries so any row can be assigned; the script's row is
            // 1-based.
            while (hours.size() < daynotes::kHourCount)
                hours << QString();
            // Rejoins the rest with slashes, so a text may itself contain one.
            hours[parts.at(1).toInt() - 1] = parts.mid(2).join(QLatin1Char('/'));
            continue;
        }
        const QStringList parts = line.split(QLatin1Char(' '));
        const QDateTime now(
            kDay.addDays(parts.at(0).toInt()), QTime::fromString(parts.at(1), QStringLiteral("HH:mm")));
        // A time that fails to parse stops the test and names the offending line.
        QVERIFY2(now.isValid(), qPrintable(line));
        // The first tick only calls start(), so nothing is recorded for it.
        if (!started) {
            reminders.start(now);
            started = true;
            continue;
        }
        const HourReminders::Step step = reminders.check(now, startTime, language, hoursOf);
        if (step.action == HourReminders::Action::None)
            continue;
        // The line already holds "D HH:MM", so each record reads "D HH:MM action label text".
        actual << QStringLiteral("%1 %2 %3 %4")
                      .arg(line, QLatin1String(actionName(step.action)), step.reminder.label,
                          step.reminder.text);
    }
    QCOMPARE(actual, expected);
}

QTEST_GUILESS_MAIN(TstHourReminders)
#include "tst_hourreminders.moc"
