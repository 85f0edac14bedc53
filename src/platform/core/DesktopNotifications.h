#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>

#include <cstdint>

class QDBusPendingCallWatcher;

// Notifications on the desktop through the freedesktop notification service
// (org.freedesktop.Notifications on the session bus).
namespace platform {

// The picture a notification shows, as raw pixels ("image-data"): RGBA, 8 bits a sample.
struct NotificationImage {
    int width = 0;
    int height = 0;
    int rowStride = 0;
    bool hasAlpha = true;
    int bitsPerSample = 8;
    int channels = 4;
    QByteArray data;
};

// Servers may read markup in a body: plain text has its "&", "<" and ">" escaped.
QString escapeNotificationMarkup(const QString& plain);

// Notifications of one program, each under a key of the caller's: showing under a key whose
// notification is still up replaces it instead of adding one. Without a session bus, or with no
// notification service on it, nothing is shown and one line goes to the log, once until a
// notification gets through again. Nothing here waits for the service: its answers come
// through the event loop.
class DesktopNotifications : public QObject {
    Q_OBJECT
public:
    DesktopNotifications(const QString& appName, const QString& iconName, QObject* parent = nullptr);
    // On another bus than the session's (tests).
    DesktopNotifications(const QString& appName, const QString& iconName, const QDBusConnection& bus,
        QObject* parent = nullptr);
    ~DesktopNotifications() override;

    void setImage(const NotificationImage& image) { m_image = image; }
    // The desktop entry's name without ".desktop": servers group and configure by it.
    void setDesktopEntry(const QString& name) { m_desktopEntry = name; }

    // summary and body are plain text.
    void show(int64_t key, const QString& summary, const QString& body);
    void withdraw(int64_t key);

signals:
    void activated(int64_t key); // clicked
    void closed(int64_t key); // gone: expired, dismissed or withdrawn

private slots:
    void onActionInvoked(uint id, const QString& actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    struct Entry {
        uint id = 0; // the service's, once it answered
        bool inFlight = false; // a request awaits its answer
        bool dirty = false; // content not sent yet
        bool withdrawn = false;
        QString summary, body;
    };

    bool busReady();
    void askCapabilities();
    void send(int64_t key);
    void sendClose(uint id);
    void failed(const QString& why);
    void succeeded() { m_failureLogged = false; }
    int64_t keyOf(uint id) const;

    QString m_appName, m_iconName, m_desktopEntry;
    NotificationImage m_image;
    QDBusConnection m_bus;
    bool m_signalsConnected = false;
    enum class Capabilities { Unknown, Asking, Known } m_capabilities = Capabilities::Unknown;
    bool m_bodyMarkup = true; // what the service reads in bodies
    bool m_failureLogged = false;
    QHash<int64_t, Entry> m_entries;
};

} // namespace platform
