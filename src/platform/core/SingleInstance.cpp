#include "platform/core/SingleInstance.h"

#include "platform/core/Log.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

    const QByteArray kComeForward = QByteArrayLiteral("come-forward\n");

    // False when the path does not fit an address.
    bool addressOf(const QString& path, sockaddr_un& address)
    {
        const QByteArray encoded = QFile::encodeName(path);
        address = {};
        address.sun_family = AF_UNIX;
        if (encoded.size() >= qsizetype(sizeof address.sun_path))
            return false;
        std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
        return true;
    }

    int newSocket()
    {
        return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    }

    // Waits for the socket to be ready for one of the events, within the deadline.
    bool waitFor(int fd, short events, const QDeadlineTimer& deadline)
    {
        pollfd entry {fd, events, 0};
        int ready = 0;
        do {
            ready = ::poll(&entry, 1, int(std::max<qint64>(0, deadline.remainingTime())));
        } while (ready < 0 && errno == EINTR);
        return ready > 0;
    }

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
    if (m_serverFd >= 0) {
        ::close(m_serverFd);
        ::unlink(QFile::encodeName(socketPath()).constData());
    }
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
    const auto fail = [this](const char* what) {
        qCWarning(lcTavel).nospace() << "Cannot listen on " << socketPath() << ": " << what << ": "
                                     << std::strerror(errno);
        if (m_serverFd >= 0)
            ::close(m_serverFd);
        m_serverFd = -1;
    };
    sockaddr_un address;
    if (!addressOf(socketPath(), address)) {
        qCWarning(lcTavel).nospace() << "Cannot listen on " << socketPath() << ": the path is too long";
        return;
    }
    // Holding the lock, any socket of that name was left by a killed process.
    ::unlink(address.sun_path);
    m_serverFd = newSocket();
    if (m_serverFd < 0)
        return fail("socket");
    // Only the user may knock: the socket is made private before anyone can reach it.
    const mode_t oldMask = ::umask(0077);
    const int bound = ::bind(m_serverFd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::umask(oldMask);
    if (bound != 0)
        return fail("bind");
    if (::listen(m_serverFd, 8) != 0)
        return fail("listen");
    m_server = new QSocketNotifier(m_serverFd, QSocketNotifier::Read, this);
    connect(m_server, &QSocketNotifier::activated, this, &SingleInstance::acceptPeers);
}

void SingleInstance::acceptPeers()
{
    for (;;) {
        const int peer = ::accept4(m_serverFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (peer < 0)
            return;
        // Each peer sends one short line, then waits for the hang-up.
        auto* notifier = new QSocketNotifier(peer, QSocketNotifier::Read, this);
        auto received = std::make_shared<QByteArray>();
        connect(notifier, &QSocketNotifier::activated, this, [this, notifier, peer, received] {
            char chunk[64];
            const ssize_t n = ::read(peer, chunk, sizeof chunk);
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                return;
            if (n > 0)
                received->append(chunk, qsizetype(n));
            const bool lineDone = received->contains('\n');
            // A line, an end or an error: either way this peer is done with.
            if (n > 0 && !lineDone && received->size() < 256)
                return;
            if (lineDone && received->left(received->indexOf('\n') + 1) == kComeForward)
                emit comeForwardRequested();
            notifier->setEnabled(false);
            notifier->deleteLater();
            ::close(peer);
        });
    }
}

bool SingleInstance::askFirstToComeForward(int timeoutMs) const
{
    sockaddr_un address;
    if (!addressOf(socketPath(), address))
        return false;
    // The first may have taken the lock a moment ago and not be listening yet.
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        const int fd = newSocket();
        if (fd < 0)
            return false;
        int connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        if (connected != 0 && (errno == EINPROGRESS || errno == EAGAIN) && waitFor(fd, POLLOUT, deadline)) {
            int error = 0;
            socklen_t length = sizeof error;
            connected = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0 ? 0 : -1;
        }
        if (connected == 0) {
            bool sent = false;
            while (!sent && waitFor(fd, POLLOUT, deadline))
                sent = ::send(fd, kComeForward.constData(), size_t(kComeForward.size()), MSG_NOSIGNAL)
                    == kComeForward.size();
            // It hangs up once it has read the request.
            char byte;
            while (sent && waitFor(fd, POLLIN, deadline) && ::read(fd, &byte, 1) > 0) { }
            ::close(fd);
            return sent;
        }
        ::close(fd);
        QThread::msleep(50);
    }
    return false;
}

} // namespace platform
