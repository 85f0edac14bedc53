/*
 * Shows, replaces and withdraws desktop notifications over D-Bus without ever blocking on the
 * service. Each caller key maps to an Entry holding its text, the service's id once known, and
 * flags for a pending request. The first show asks for the service's capabilities; when they
 * arrive, every dirty entry is sent through Notify. Each answer stores the id, then closes or
 * resends the entry if withdraw or show came while it was in flight. Click and close signals from
 * the service are mapped back to keys by id.
 */
#include "platform/core/DesktopNotifications.h"

#include "platform/core/Log.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

#include <optional>

// Lets the image travel inside a QVariant hint and be marshalled by the operators below.
Q_DECLARE_METATYPE(platform::NotificationImage)

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// A service that hangs is given up on after this; the program never waits for it meanwhile.
constexpr int kCallTimeoutMs = 10000;
// What a click on the notification does (its label, for servers that show it as a button).
const QString kDefaultAction = QStringLiteral("default");
const QString kDefaultActionLabel = QStringLiteral("Ouvrir");

} // namespace

// Writes the seven fields as one structure in the order of the notification specification's
// image-data hint, which the server reads by position.
QDBusArgument& operator<<(QDBusArgument& argument, const platform::NotificationImage& image)
{
    argument.beginStructure();
    argument << image.width << image.height << image.rowStride << image.hasAlpha << image.bitsPerSample
             << image.channels << image.data;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, platform::NotificationImage& image)
{
    argument.beginStructure();
    argument >> image.width >> image.height >> image.rowStride >> image.hasAlpha >> image.bitsPerSample
        >> image.channels >> image.data;
    argument.endStructure();
    return argument;
}

namespace platform {

// Each character is replaced on its own, so the "&" of an inserted "&amp;" is never escaped again:
// "a<b&c" gives "a&lt;b&amp;c".
QString escapeNotificationMarkup(const QString& plain)
{
    QString escaped;
    escaped.reserve(plain.size());
    for (const QChar c : plain) {
        if (c == QLatin1Char('&'))
            escaped += QStringLiteral("&amp;");
        else if (c == QLatin1Char('<'))
            escaped += QStringLiteral("&lt;");
        else if (c == QLatin1Char('>'))
            escaped += QStringLiteral("&gt;");
        else
            escaped += c;
    }
    return escaped;
}

DesktopNotifications::DesktopNotifications(const QString& appName, const QString& iconName, QObject* parent)
    : DesktopNotifications(appName, iconName, QDBusConnection::sessionBus(), parent)
{
}

DesktopNotifications::DesktopNotifications(
    const QString& appName, const QString& iconName, const QDBusConnection& bus, QObject* parent)
    : QObject(parent)
    , m_appName(appName)
    , m_iconName(iconName)
    , m_bus(bus)
{
    // The image type must be registered with D-Bus before it can be marshalled into a hint.
    qDBusRegisterMetaType<NotificationImage>();
}

DesktopNotifications::~DesktopNotifications() = default;

// Logs only the first failure; succeeded() rearms the log once a Notify call gets through.
void DesktopNotifications::failed(const QString& why)
{
    if (m_failureLogged)
        return;
    m_failureLogged = true;
    qCWarning(lcTavel).noquote() << "No desktop notification:" << why;
}

bool DesktopNotifications::busReady()
{
    if (!m_bus.isConnected()) {
        failed(QStringLiteral("no session bus"));
        return false;
    }
    // Subscribes to the service's signals once, on the first use with a connected bus.
    if (!m_signalsConnected) {
        m_signalsConnected = true;
        m_bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
            SLOT(onActionInvoked(uint, QString)));
        m_bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
            SLOT(onNotificationClosed(uint, uint)));
    }
    return true;
}

void DesktopNotifications::show(int64_t key, const QString& summary, const QString& body)
{
    if (!busReady())
        return;
    Entry& entry = m_entries[key];
    entry.summary = summary;
    entry.body = body;
    // Clearing withdrawn lets a show cancel a withdraw whose Notify answer has not come yet.
    entry.dirty = true;
    entry.withdrawn = false;
    // Until the capabilities are known the entry waits, dirty, and is sent when they arrive.
    if (m_capabilities == Capabilities::Known)
        send(key);
    else
        askCapabilities();
}

void DesktopNotifications::askCapabilities()
{
    // A request already pending will send this entry too, so no second request is made.
    if (m_capabilities == Capabilities::Asking)
        return;
    m_capabilities = Capabilities::Asking;
    const QDBusMessage call
        = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<QStringList> reply = *finished;
        if (reply.isError()) {
            // Back to Unknown, so the next show asks again.
            m_capabilities = Capabilities::Unknown;
            failed(reply.error().message());
            // Nothing was shown: nothing is left to replace or withdraw.
            m_entries.removeIf(
                [](const auto& item) { return item.value().id == 0 && !item.value().inFlight; });
            return;
        }
        m_capabilities = Capabilities::Known;
        // A service without markup in bodies shows them as they are, entities included.
        m_bodyMarkup = reply.value().contains(QStringLiteral("body-markup"));
        // The keys are copied first. Only dirty entries go out, so those already sent are left
        // alone.
        const QList<int64_t> keys = m_entries.keys();
        for (const int64_t key : keys) {
            if (m_entries.value(key).dirty)
                send(key);
        }
    });
}

void DesktopNotifications::send(int64_t key)
{
    Entry& entry = m_entries[key];
    if (entry.inFlight)
        return; // sent again when the answer comes
    // dirty is cleared here. A show during the flight sets it again, and the answer then resends.
    entry.inFlight = true;
    entry.dirty = false;

    QVariantMap hints;
    if (!m_desktopEntry.isEmpty())
        hints.insert(QStringLiteral("desktop-entry"), m_desktopEntry);
    if (m_image.width > 0 && m_image.height > 0)
        hints.insert(QStringLiteral("image-data"), QVariant::fromValue(m_image));
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // Arguments follow Notify's order: app name, id to replace (0 for a new notification), icon,
    // summary, body, actions as key and label pairs, hints, and expiry. An expiry of -1 lets the
    // server choose.
    call << m_appName << entry.id << m_iconName << entry.summary
         << (m_bodyMarkup ? escapeNotificationMarkup(entry.body) : entry.body)
         << QStringList {kDefaultAction, kDefaultActionLabel} << hints << int32_t(-1);

    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kCallTimeoutMs), this);
    connect(
        watcher, &QDBusPendingCallWatcher::finished, this, [this, key](QDBusPendingCallWatcher* finished) {
            finished->deleteLater();
            const QDBusPendingReply<uint> reply = *finished;
            const auto found = m_entries.find(key);
            // The entry may be gone by now, removed when the service reported it closed.
            if (found == m_entries.end())
                return;
            Entry& sent = found.value();
            sent.inFlight = false;
            if (reply.isError()) {
                failed(reply.error().message());
                // A failed request drops the entry, so the next show under this key starts afresh
                // with id 0.
                m_entries.erase(found);
                return;
            }
            succeeded();
            sent.id = reply.value();
            // A withdraw during the flight could not close the notification without its id, so it
            // is closed now.
            if (sent.withdrawn) {
                sendClose(sent.id);
                m_entries.erase(found);
            } else if (sent.dirty) {
                send(key);
            }
        });
}

void DesktopNotifications::withdraw(int64_t key)
{
    const auto found = m_entries.find(key);
    if (found == m_entries.end())
        return;
    Entry& entry = found.value();
    entry.dirty = false;
    // No id exists yet to close; the answer to the pending request closes it.
    if (entry.inFlight) {
        entry.withdrawn = true;
        return;
    }
    // An id of 0 means the service never showed it, so there is nothing to close.
    if (entry.id != 0)
        sendClose(entry.id);
    m_entries.erase(found);
}

void DesktopNotifications::sendClose(uint id)
{
    QDBusMessage call
        = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("CloseNotification"));
    call << id;
    // No answer is awaited and a failure is not logged.
    m_bus.asyncCall(call, kCallTimeoutMs);
}

// Linear search that answers -1 when no entry has this id. Callers skip id 0, which entries still
// waiting for their first answer hold.
int64_t DesktopNotifications::keyOf(uint id) const
{
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        if (it.value().id == id)
            return it.key();
    }
    return -1;
}

void DesktopNotifications::onActionInvoked(uint id, const QString& actionKey)
{
    // Only a click on the notification itself, the default action, counts as activation.
    if (id == 0 || actionKey != kDefaultAction)
        return;
    const int64_t key = keyOf(id);
    if (key != -1)
        emit activated(key);
}

void DesktopNotifications::onNotificationClosed(uint id, uint)
{
    if (id == 0)
        return;
    const int64_t key = keyOf(id);
    if (key == -1)
        return;
    // The entry is removed before closed is emitted, so a show for this key from a slot posts a
    // new notification.
    m_entries.remove(key);
    emit closed(key);
}

} // namespace platform
