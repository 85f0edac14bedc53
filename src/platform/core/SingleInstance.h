#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QSocketNotifier;

// One program per folder: two copies working in the same folder would each save their own view
// of the day over the other's. The first start in a folder holds a lock named for the folder and
// listens on a local socket of the same name; a later start there asks it to come forward.
namespace platform {

// The name of a folder's lock and socket: the same folder however it is spelled (a trailing
// separator, "..", a symbolic link) gives the same name, two folders two names.
QString instanceKey(const QString& folder);

class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        First, // this process holds the folder
        Second, // another live process holds it
        Unguarded, // no lock could be made (no writable runtime folder): run without one
    };

    // runtimeDirectory: where the lock and the socket live; empty for the user's runtime folder.
    explicit SingleInstance(
        const QString& folder, const QString& runtimeDirectory = {}, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the folder's lock, taking over one left by a process that no longer runs.
    Role claim();

    // For a Second start: asks the first to come forward; false when it did not answer in time.
    bool askFirstToComeForward(int timeoutMs = 5000) const;

    QString lockPath() const { return m_base + QStringLiteral(".lock"); }
    QString socketPath() const { return m_base + QStringLiteral(".sock"); }

signals:
    // A later start in the same folder asked this one to come forward.
    void comeForwardRequested();

private:
    void listen();
    void acceptPeers();

    QString m_base;
    std::unique_ptr<QLockFile> m_lock;
    // A plain local socket: Qt's own would bring Qt Network and its libraries into every start.
    int m_serverFd = -1;
    QSocketNotifier* m_server = nullptr;
};

} // namespace platform
