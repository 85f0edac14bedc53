#include "platform/core/Errors.h"
#include "platform/core/ExitSignals.h"
#include "platform/core/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <qplatformdefs.h>

#include <csignal>
#include <thread>

class TstProcessGuards : public QObject {
    Q_OBJECT

private slots:
    void exitSignalsReachTheEventLoop_data();
    void exitSignalsReachTheEventLoop();
    void keyNamesTheFolder_data();
    void keyNamesTheFolder();
    void secondClaimAsksTheFirst();
    void staleLockTakenOver_data();
    void staleLockTakenOver();
    void unwritableRuntimeFolderRunsUnguarded();
};

void TstProcessGuards::exitSignalsReachTheEventLoop_data()
{
    QTest::addColumn<int>("number");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
    QTest::newRow("SIGINT") << SIGINT;
}

void TstProcessGuards::exitSignalsReachTheEventLoop()
{
    QFETCH(int, number);
    {
        platform::ExitSignals watcher;
        QSignalSpy spy(&watcher, &platform::ExitSignals::received);
        // Delivered during the raise, but reported only by the event loop.
        QCOMPARE(::raise(number), 0);
        QCOMPARE(spy.count(), 0);
        QTRY_COMPARE(spy.count(), 1);
        QCOMPARE(spy.first().first().toInt(), number);
        bool refused = false;
        try {
            platform::ExitSignals second;
        } catch (const platform::Error&) {
            refused = true;
        }
        QVERIFY(refused);
    }
    // The handler found before is back: an ignored signal stays ignored, and a new watcher works.
    std::signal(number, SIG_IGN);
    {
        platform::ExitSignals again;
        QSignalSpy spy(&again, &platform::ExitSignals::received);
        QCOMPARE(::raise(number), 0);
        QTRY_COMPARE(spy.count(), 1);
    }
    QCOMPARE(::raise(number), 0); // ignored, or the test would end here
    std::signal(number, SIG_DFL);
}

void TstProcessGuards::keyNamesTheFolder_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("trailing separator") << "notes"
                                        << "notes/" << true;
    QTest::newRow("dot-dot") << "notes"
                             << "notes/../notes" << true;
    QTest::newRow("symbolic link") << "notes"
                                   << "link" << true;
    QTest::newRow("two folders") << "notes"
                                 << "other" << false;
    QTest::newRow("letter case") << "notes"
                                 << "Notes" << false;
}

void TstProcessGuards::keyNamesTheFolder()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    QTemporaryDir root;
    QDir dir(root.path());
    QVERIFY(dir.mkdir("notes") && dir.mkdir("other") && dir.mkdir("Notes"));
    QVERIFY(QFile::link(dir.filePath("notes"), dir.filePath("link")));
    const QString keyA = platform::instanceKey(dir.filePath(a));
    QCOMPARE(keyA == platform::instanceKey(dir.filePath(b)), same);
    // Short and plain enough for a socket path.
    QVERIFY(keyA.size() <= 40);
    QVERIFY(keyA.startsWith(QStringLiteral("tavel99-")));
}

void TstProcessGuards::secondClaimAsksTheFirst()
{
    QTemporaryDir runtime, folder, otherFolder;
    platform::SingleInstance first(folder.path(), runtime.path());
    QCOMPARE(first.claim(), platform::SingleInstance::Role::First);
    QSignalSpy comeForward(&first, &platform::SingleInstance::comeForwardRequested);
    // Only the user may knock.
    QT_STATBUF socketStat;
    QCOMPARE(QT_STAT(QFile::encodeName(first.socketPath()).constData(), &socketStat), 0);
    QVERIFY(S_ISSOCK(socketStat.st_mode));
    QCOMPARE(socketStat.st_mode & 0077, 0u);

    platform::SingleInstance other(otherFolder.path(), runtime.path());
    QCOMPARE(other.claim(), platform::SingleInstance::Role::First);

    platform::SingleInstance second(folder.path() + QStringLiteral("/"), runtime.path());
    QCOMPARE(second.claim(), platform::SingleInstance::Role::Second);
    // The asker blocks; the first answers from its event loop.
    bool answered = false;
    std::thread asker([&] { answered = second.askFirstToComeForward(5000); });
    QTRY_COMPARE(comeForward.count(), 1);
    asker.join();
    QVERIFY(answered);

    // Nobody listening: the asker gives up in time.
    platform::SingleInstance lonely(otherFolder.path(), QDir(runtime.path()).filePath("none"));
    QVERIFY(!lonely.askFirstToComeForward(200));
}

void TstProcessGuards::staleLockTakenOver_data()
{
    QTest::addColumn<bool>("holderAlive");
    QTest::newRow("holder killed") << false;
    QTest::newRow("holder running") << true;
}

void TstProcessGuards::staleLockTakenOver()
{
    QFETCH(bool, holderAlive);
    QTemporaryDir runtime, folder;
    platform::SingleInstance probe(folder.path(), runtime.path());

    // A lock and a socket left behind by another process of this program.
    QProcess holder;
    holder.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    QVERIFY(holder.waitForStarted());
    const qint64 pid = holder.processId();
    if (!holderAlive) {
        holder.kill();
        QVERIFY(holder.waitForFinished());
    }
    QFile lock(probe.lockPath());
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(pid) + "\nsleep\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();
    QFile socket(probe.socketPath());
    QVERIFY(socket.open(QIODevice::WriteOnly));
    socket.close();

    const auto role = probe.claim();
    if (holderAlive) {
        QCOMPARE(role, platform::SingleInstance::Role::Second);
        holder.kill();
        holder.waitForFinished();
        return;
    }
    QCOMPARE(role, platform::SingleInstance::Role::First);
    // The leftover socket is replaced by a live one.
    platform::SingleInstance next(folder.path(), runtime.path());
    QCOMPARE(next.claim(), platform::SingleInstance::Role::Second);
    QSignalSpy comeForward(&probe, &platform::SingleInstance::comeForwardRequested);
    std::thread asker([&] { next.askFirstToComeForward(5000); });
    QTRY_COMPARE(comeForward.count(), 1);
    asker.join();
}

void TstProcessGuards::unwritableRuntimeFolderRunsUnguarded()
{
    // A path through a regular file can hold no lock, for root too.
    QTemporaryDir root, folder;
    QFile plain(QDir(root.path()).filePath("plain"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    platform::SingleInstance instance(folder.path(), plain.fileName() + QStringLiteral("/run"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Cannot lock ")));
    QCOMPARE(instance.claim(), platform::SingleInstance::Role::Unguarded);
}

QTEST_GUILESS_MAIN(TstProcessGuards)
#include "tst_processguards.moc"
