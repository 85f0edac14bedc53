#include "platform/core/SingleInstance.h"

#include "platform/core/Log.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

namespace platform {

namespace {

    const QByteArray kComeForward = QByteArrayLiteral("come-forward\n");

} // namespace

QString instanceKey(const QString& folder)
{
    const QFileInfo info(folder);
    QString path = info.canonicalFilePath();
    if (path.isEmpty())
        path = QDir::cleanPath(info.absoluteFilePath());
    const QByteArray digest = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("tavel99-") + QString::fromLatin1(digest.toHex().left(24));
}

SingleInstance::SingleInstance(const QString& folder, const QString& runtimeDirectory, QObject* parent)
    : QObject(parent)
{
    QString directory = runtimeDirectory;
    if (directory.isEmpty())
        directory = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (directory.isEmpty())
        directory = QDir::tempPath();
    m_base = QDir(directory).filePath(instanceKey(folder));
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
}

SingleInstance::Role SingleInstance::claim()
{
    m_lock = std::make_unique<QLockFile>(lockPath());
    // Only a lock whose process is gone is stale: a copy left running for days keeps its folder.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        listen();
        return Role::First;
    }
    if (m_lock->error() == QLockFile::LockFailedError)
        return Role::Second;
    qCWarning(lcTavel).nospace() << "Cannot lock " << lockPath()
                                 << "; another copy in this folder is not kept out";
    return Role::Unguarded;
}

void SingleInstance::listen()
{
    // Holding the lock, any socket of that name was left by a killed process.
    QLocalServer::removeServer(socketPath());
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* peer = m_server->nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                if (!peer->canReadLine())
                    return;
                if (peer->readLine() == kComeForward)
                    emit comeForwardRequested();
                peer->disconnectFromServer();
            });
        }
    });
    if (!m_server->listen(socketPath()))
        qCWarning(lcTavel).nospace() << "Cannot listen on " << socketPath() << ": "
                                     << m_server->errorString();
}

bool SingleInstance::askFirstToComeForward(int timeoutMs) const
{
    // The first may have taken the lock a moment ago and not be listening yet.
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())))) {
            socket.write(kComeForward);
            if (!socket.waitForBytesWritten(static_cast<int>(std::max<qint64>(1, deadline.remainingTime()))))
                return false;
            // It hangs up once it has read the request.
            socket.waitForDisconnected(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
            return true;
        }
        QThread::msleep(50);
    }
    return false;
}

} // namespace platform
