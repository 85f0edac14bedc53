/*
 * Tests the arithmetic that finds the next whole period of the wall clock, and the timer that
 * fires on those periods. The data rows call msUntilNextBoundary with fixed epoch milliseconds and
 * a 60000 ms period. The timer test uses a 200 ms period and records the deadline before the first
 * tick and after each tick.
 */
#include "platform/core/MinuteTick.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTest>

class TstMinuteTick : public QObject {
    Q_OBJECT

private slots:
    void untilNextBoundary_data();
    void untilNextBoundary();
    void ticksOnTheClocksBoundaries();
};

void TstMinuteTick::untilNextBoundary_data()
{
    QTest::addColumn<qint64>("epochMs");
    QTest::addColumn<qint64>("expected");

    // Eleven o'clock UTC is a whole minute since the epoch, so it sits on a 60000 boundary and the
    // rows below are measured from it.
    const qint64 eleven = QDateTime(QDate(2000, 4, 1), QTime(11, 0), Qt::UTC).toMSecsSinceEpoch();
    QTest::newRow("half a second before the hour") << eleven - 500 << qint64(500);
    // An exact boundary waits a whole period, never zero.
    QTest::newRow("on the hour: the next minute") << eleven << qint64(60000);
    QTest::newRow("just after the hour") << eleven + 1 << qint64(59999);
    QTest::newRow("last millisecond of a minute") << eleven + 59999 << qint64(1);
    // One millisecond before the epoch, the next boundary is the epoch itself, so negative times
    // count forward rather than taking a truncated remainder of -1.
    QTest::newRow("before the epoch") << qint64(-1) << qint64(1);
}

void TstMinuteTick::untilNextBoundary()
{
    QFETCH(qint64, epochMs);
    QFETCH(qint64, expected);
    QCOMPARE(platform::msUntilNextBoundary(epochMs, 60000), expected);
}

// Aimed at whole periods of the wall clock, never early, and aimed again at a whole period
// rather than a period after the tick.
void TstMinuteTick::ticksOnTheClocksBoundaries()
{
    constexpr qint64 period = 200;
    platform::MinuteTick tick(nullptr, period);
    // aimedAt starts with the first deadline, so aimedAt[i] is what tick i aimed at and aimedAt[i
    // + 1] is the deadline set after it.
    QList<qint64> firedAt, aimedAt {tick.nextDeadline()};
    connect(&tick, &platform::MinuteTick::tick, this, [&] {
        firedAt << QDateTime::currentMSecsSinceEpoch();
        aimedAt << tick.nextDeadline();
    });

    QTRY_VERIFY_WITH_TIMEOUT(firedAt.size() >= 2, 10000);

    for (qsizetype i = 0; i < firedAt.size(); ++i) {
        QCOMPARE(aimedAt[i] % period, 0);
        QVERIFY2(firedAt[i] >= aimedAt[i], "a tick came before its boundary");
        // aimedAt always holds one entry more than firedAt, so i + 1 stays in range.
        QVERIFY(aimedAt[i + 1] > firedAt[i]);
        QCOMPARE(aimedAt[i + 1] % period, 0);
    }
}

QTEST_GUILESS_MAIN(TstMinuteTick)
#include "tst_minutetick.moc"
