/*
 * Tests that notification text has its markup escaped, and that DesktopNotifications without a
 * bus, or on a bus with no notification service, logs exactly one warning and shows nothing. init
 * installs a handler that keeps warnings of the "tavel" category in g_warnings, and cleanup puts
 * the previous handler back. The bus row starts a private dbus-daemon from a written config and
 * connects to the address it prints.
 */
#include "platform/core/DesktopNotifications.h"

#include <QDBusConnection>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Filled by recordWarnings and cleared in init, so each data row counts only its own warnings.
QStringList g_warnings;

void recordWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Other messages are dropped here, not passed on to the previous handler.
    if (type == QtWarningMsg && QByteArray(context.category) == "tavel")
        g_warnings << message;
}

} // namespace

class TstNotifications : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void markupIsEscaped_data();
    void markupIsEscaped();
    void withoutBusOrServerOneLogLine_data();
    void withoutBusOrServerOneLogLine();

private:
    QtMessageHandler m_previous = nullptr;
};

void TstNotifications::init()
{
    g_warnings.clear();
    // The previous handler is kept so cleanup can restore it after each row.
    m_previous = qInstallMessageHandler(recordWarnings);
}

void TstNotifications::cleanup()
{
    qInstallMessageHandler(m_previous);
}

void TstNotifications::markupIsEscaped_data()
{
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("escaped");

    QTest::newRow("tags") << "<b>gras</b>"
                          << "&lt;b&gt;gras&lt;/b&gt;";
    // Text that already looks like an entity is escaped again, so it shows literally.
    QTest::newRow("an entity stays text") << "&amp; &lt;"
                                          << "&amp;amp; &amp;lt;";
    QTest::newRow("a link") << "<a href=\"x\">ici</a>"
                            << "&lt;a href=\"x\"&gt;ici&lt;/a&gt;";
    // Quotes and accented letters stay as they are; only tags and entities change.
    QTest::newRow("quotes and accents untouched") << "l'été \"2000\""
                                                  << "l'été \"2000\"";
    QTest::newRow("empty") << ""
                           << "";
}

void TstNotifications::markupIsEscaped()
{
    QFETCH(QString, plain);
    QFETCH(QString, escaped);
    QCOMPARE(platform::escapeNotificationMarkup(plain), escaped);
}

// Nothing shown, one line in the log however many reminders come, and nothing thrown.
void TstNotifications::withoutBusOrServerOneLogLine_data()
{
    QTest::addColumn<bool>("withBus");
    QTest::newRow("no bus") << false;
    QTest::newRow("a bus without notification service") << true;
}

void TstNotifications::withoutBusOrServerOneLogLine()
{
    QFETCH(bool, withBus);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess daemon;
    // Without a bus this address names a socket that nothing creates in the empty temporary
    // folder, so connecting fails.
    QString address = QStringLiteral("unix:path=%1/none").arg(dir.path());
    if (withBus) {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            QSKIP("dbus-daemon is not installed (bash scripts/setup.sh installs it)");
        // A bus of its own that starts no service on demand.
        const QString config = dir.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The daemon listens on a unix:dir in the temporary folder, so it picks the socket name
        // itself.
        file.write(
            QStringLiteral("<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                           "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                           "<allow eavesdrop=\"true\"/>"
                           "<allow own=\"*\"/></policy></busconfig>")
                .arg(dir.path())
                .toUtf8());
        file.close();
        daemon.start(QStringLiteral("dbus-daemon"),
            {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                QStringLiteral("--print-address")});
        // With --print-address the daemon writes its address as one line on stdout, and that line
        // becomes the connection address.
        QVERIFY(daemon.waitForReadyRead(10000));
        address = QString::fromUtf8(daemon.readLine()).trimmed();
    }
    // The name differs per row, so the two rows never share a named connection.
    const QString name = QStringLiteral("notifications-%1").arg(withBus);
    {
        // Scoped so the notifications object and this copy of the connection are gone before
        // disconnectFromBus releases the name.
        const QDBusConnection bus = QDBusConnection::connectToBus(address, name);
        QCOMPARE(bus.isConnected(), withBus);
        platform::DesktopNotifications notifications(
            QStringLiteral("Tavel 99"), QStringLiteral("tavel99"), bus);
        notifications.show(1, QStringLiteral("15:00"), QStringLiteral("Appeler"));
        // On a bus the failure can be reported later, hence waiting for the warning rather than
        // checking at once.
        QTRY_COMPARE_WITH_TIMEOUT(g_warnings.size(), 1, 10000);
        notifications.show(2, QStringLiteral("16:00"), QStringLiteral("Encore"));
        notifications.show(2, QStringLiteral("16:00"), QStringLiteral("Changé"));
        notifications.withdraw(1);
        // With a bus, late replies to the later calls get half a second to log any further warning
        // before the count is checked.
        QTest::qWait(withBus ? 500 : 0);
        QCOMPARE(g_warnings.size(), 1);
        QVERIFY2(g_warnings.constFirst().startsWith(QLatin1String("No desktop notification:")),
            qPrintable(g_warnings.constFirst()));
    }
    QDBusConnection::disconnectFromBus(name);
    daemon.terminate();
    daemon.waitForFinished();
}

QTEST_GUILESS_MAIN(TstNotifications)
#include "tst_notifications.moc"
