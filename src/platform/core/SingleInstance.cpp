#include "platform/core/SingleInstance.h"

#include "platform/core/Log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

    const QByteArray kComeForward = QByteArrayLiteral("come-forward\n");
    constexpr char kFolderName[] = "tavel99";
    // A request is one short line; anything longer is not one.
    constexpr qsizetype kMaxRequestBytes = 256;
    // Peers accepted in one turn of the event loop: a flood of them cannot starve the window.
    constexpr int kAcceptsPerTurn = SingleInstance::kMaxPeers;
    // After running out of descriptors: the pending peer stays ready, and retrying at once spins.
    constexpr int kAcceptPauseMs = 200;

    // False when the path does not fit an address.
    bool addressOf(const QByteArray& path, sockaddr_un& address)
    {
        address = {};
        address.sun_family = AF_UNIX;
        if (path.size() >= qsizetype(sizeof address.sun_path))
            return false;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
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
        return ready > 0 && (entry.revents & events) != 0;
    }

    // The process at the other end of a connected socket runs as this user.
    bool peerIsUser(int fd)
    {
        ucred credentials {};
        socklen_t length = sizeof credentials;
        return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0
            && credentials.uid == ::geteuid();
    }

    // A folder of the user's that nobody else can write; links are followed (a cache folder may
    // be one), since only what the folder lets others do matters.
    bool ownedAndClosed(const QByteArray& path)
    {
        struct stat status { };
        return ::stat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode)
            && status.st_uid == ::geteuid() && (status.st_mode & 0022) == 0;
    }

    // Makes the folder (0700) when missing. True when it then is a folder of the user's, not a
    // link, that only the user can enter: one the user opened to others is closed again.
    bool makePrivateFolder(const QByteArray& path)
    {
        if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
            return false;
        const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return false;
        struct stat status { };
        const bool mine = ::fstat(fd, &status) == 0 && status.st_uid == ::geteuid()
            && ((status.st_mode & 0077) == 0 || ::fchmod(fd, 0700) == 0);
        ::close(fd);
        return mine;
    }

    // The home folder of the account, from the password database: the same whatever HOME says.
    QByteArray accountHome()
    {
        long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
        QByteArray buffer(size > 0 ? qsizetype(size) : 16384, Qt::Uninitialized);
        passwd entry {};
        passwd* found = nullptr;
        if (::getpwuid_r(::geteuid(), &entry, buffer.data(), size_t(buffer.size()), &found) != 0 || !found
            || !found->pw_dir || found->pw_dir[0] != '/')
            return {};
        return QByteArray(found->pw_dir);
    }

    QByteArray absoluteFromEnvironment(const char* name)
    {
        const QByteArray value = qgetenv(name);
        return value.startsWith('/') ? value : QByteArray();
    }

    // Clears path unless it is a regular file of the user's (keepFile) or nothing at all: a
    // link, a pipe, a device, a folder, a socket or another user's file is taken away. Only
    // ever called on names in the private folder, which no one else can write.
    bool clearAway(const QByteArray& path, bool keepFile)
    {
        struct stat status { };
        if (::lstat(path.constData(), &status) != 0)
            return errno == ENOENT;
        if (keepFile && S_ISREG(status.st_mode) && status.st_uid == ::geteuid())
            return true;
        if (S_ISDIR(status.st_mode))
            return QDir(QFile::decodeName(path)).removeRecursively();
        return ::unlink(path.constData()) == 0 || errno == ENOENT;
    }

    enum class Asked { Yes, NotNow, Refused };

    // One try at asking the first to come forward: connect, send the request, wait for the
    // hang-up that says it was read.
    Asked askOnce(const sockaddr_un& address, const QDeadlineTimer& deadline)
    {
        // Only a socket of the user's own is asked.
        struct stat status { };
        if (::lstat(address.sun_path, &status) != 0 || !S_ISSOCK(status.st_mode)
            || status.st_uid != ::geteuid())
            return Asked::NotNow;
        const int fd = newSocket();
        if (fd < 0)
            return Asked::Refused;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            return Asked::NotNow;
        }
        if (!peerIsUser(fd)) {
            ::close(fd);
            return Asked::Refused;
        }
        bool sent = false;
        bool broken = false;
        while (!sent && !broken && waitFor(fd, POLLOUT, deadline)) {
            const ssize_t n = ::send(fd, kComeForward.constData(), size_t(kComeForward.size()), MSG_NOSIGNAL);
            sent = n == kComeForward.size();
            broken = !sent && errno != EAGAIN && errno != EINTR;
        }
        char byte;
        while (sent && waitFor(fd, POLLIN, deadline) && ::read(fd, &byte, 1) > 0) { }
        ::close(fd);
        // Dropped before the request went out: among many peers, this one was the oldest.
        return sent ? Asked::Yes : Asked::NotNow;
    }

} // namespace

QString instanceKey(const QString& folder)
{
    struct stat status { };
    if (::stat(QFile::encodeName(folder).constData(), &status) == 0)
        return QStringLiteral("tavel99-%1-%2")
            .arg(quint64(status.st_dev), 0, 16)
            .arg(quint64(status.st_ino), 0, 16);
    // A folder that cannot be looked at has nothing to guard but its name.
    const QFileInfo info(folder);
    QString path = info.canonicalFilePath();
    if (path.isEmpty())
        path = QDir::cleanPath(info.absoluteFilePath());
    const QByteArray digest = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("tavel99-") + QString::fromLatin1(digest.toHex().left(24));
}

QString privateRuntimeFolder()
{
    struct Parent {
        QByteArray path;
        bool makeWhenMissing; // cache folders are made by whoever first needs them
    };
    const QByteArray home = accountHome();
    const QByteArray environmentHome = absoluteFromEnvironment("HOME");
    QByteArray environmentCache = absoluteFromEnvironment("XDG_CACHE_HOME");
    if (environmentCache.isEmpty() && !environmentHome.isEmpty())
        environmentCache = environmentHome + "/.cache";
    const Parent parents[] = {
        {"/run/user/" + QByteArray::number(::geteuid()), false},
        {home.isEmpty() ? QByteArray() : home + "/.cache", true},
        {absoluteFromEnvironment("XDG_RUNTIME_DIR"), false},
        {environmentCache, true},
    };
    for (const Parent& parent : parents) {
        if (parent.path.isEmpty())
            continue;
        if (parent.makeWhenMissing)
            ::mkdir(parent.path.constData(), 0700);
        if (!ownedAndClosed(parent.path))
            continue;
        const QByteArray folder = parent.path + '/' + kFolderName;
        if (makePrivateFolder(folder))
            return QFile::decodeName(folder);
    }
    return {};
}

SingleInstance::SingleInstance(const QString& folder, const QString& runtimeDirectory, QObject* parent)
    : QObject(parent)
{
    const QString directory = runtimeDirectory.isEmpty() ? privateRuntimeFolder() : runtimeDirectory;
    m_private = !directory.isEmpty() && makePrivateFolder(QFile::encodeName(directory));
    m_base = QDir(directory).filePath(instanceKey(folder));
}

SingleInstance::~SingleInstance()
{
    for (const Peer& peer : m_peers)
        ::close(peer.fd);
    if (m_serverFd >= 0) {
        ::close(m_serverFd);
        ::unlink(QFile::encodeName(socketPath()).constData());
    }
    if (m_lockFd >= 0) {
        // Removed while still held: a start that opened it meanwhile sees it gone and retries.
        ::unlink(QFile::encodeName(lockPath()).constData());
        ::close(m_lockFd);
    }
}

SingleInstance::Role SingleInstance::claim()
{
    if (m_lockFd >= 0)
        return Role::First;
    const QByteArray path = QFile::encodeName(lockPath());
    // The kernel's lock on the open file is the lock: it ends with its process, whatever the
    // file holds, so a killed holder's lock is free and garbage in the file does not matter.
    for (int attempt = 0; m_private && attempt < 4; ++attempt) {
        if (!clearAway(path, true))
            break;
        // Never through a link, and never waiting on a pipe that came in between.
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        if (fd < 0)
            continue;
        struct stat held { };
        if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode) || held.st_uid != ::geteuid()) {
            ::close(fd);
            continue;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK)
                return Role::Second;
            errno = error;
            break;
        }
        // A first that was ending removes the file it held: only the file at the path counts.
        struct stat atPath { };
        if (::lstat(path.constData(), &atPath) != 0 || atPath.st_dev != held.st_dev
            || atPath.st_ino != held.st_ino) {
            ::close(fd);
            continue;
        }
        // For whoever looks: the holder's process number.
        const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
        if (::ftruncate(fd, 0) == 0) {
            [[maybe_unused]] const ssize_t written = ::write(fd, pid.constData(), size_t(pid.size()));
        }
        m_lockFd = fd;
        listen();
        return Role::First;
    }
    qCWarning(lcTavel).nospace() << "Cannot lock " << lockPath() << ": "
                                 << (m_private ? std::strerror(errno) : "no private folder for it")
                                 << "; another copy in this folder is not kept out";
    return Role::Unguarded;
}

void SingleInstance::listen()
{
    const QByteArray path = QFile::encodeName(socketPath());
    const auto fail = [this](const char* what) {
        qCWarning(lcTavel).nospace() << "Cannot listen on " << socketPath() << ": " << what << ": "
                                     << std::strerror(errno);
        if (m_serverFd >= 0)
            ::close(m_serverFd);
        m_serverFd = -1;
    };
    sockaddr_un address;
    if (!addressOf(path, address)) {
        qCWarning(lcTavel).nospace() << "Cannot listen on " << socketPath() << ": the path is too long";
        return;
    }
    // Holding the lock, whatever has that name was left by a process that ended.
    if (!clearAway(path, false))
        return fail("remove");
    m_serverFd = newSocket();
    if (m_serverFd < 0)
        return fail("socket");
    // Only the user may knock: the socket is made private before anyone can reach it.
    const mode_t oldMask = ::umask(0077);
    const int bound = ::bind(m_serverFd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::umask(oldMask);
    if (bound != 0)
        return fail("bind");
    if (::listen(m_serverFd, kMaxPeers) != 0)
        return fail("listen");
    m_server = new QSocketNotifier(m_serverFd, QSocketNotifier::Read, this);
    connect(m_server, &QSocketNotifier::activated, this, &SingleInstance::acceptPeers);
    m_resumeAccepting = new QTimer(this);
    m_resumeAccepting->setSingleShot(true);
    m_resumeAccepting->setInterval(kAcceptPauseMs);
    connect(m_resumeAccepting, &QTimer::timeout, m_server, [this] { m_server->setEnabled(true); });
    m_silenceSweep = new QTimer(this);
    m_silenceSweep->setInterval(kPeerSilenceMs / 4);
    connect(m_silenceSweep, &QTimer::timeout, this, &SingleInstance::dropSilentPeers);
}

void SingleInstance::acceptPeers()
{
    for (int accepted = 0; accepted < kAcceptsPerTurn; ++accepted) {
        const int fd = ::accept4(m_serverFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0) {
            addPeer(fd);
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            pauseAccepting();
        return;
    }
}

void SingleInstance::pauseAccepting()
{
    // Out of descriptors or memory. The pending peer keeps the socket readable: wait a little,
    // and make room by dropping the oldest peer.
    m_server->setEnabled(false);
    if (!m_peers.empty())
        dropPeer(0);
    m_resumeAccepting->start();
}

void SingleInstance::addPeer(int fd)
{
    if (!peerIsUser(fd)) {
        ::close(fd);
        return;
    }
    Peer peer {fd, nullptr, {}, QDeadlineTimer(kPeerSilenceMs)};
    // An asker sends its line at once: most are done with here.
    switch (readFrom(peer)) {
    case Heard::More:
        break;
    case Heard::Done:
        ::close(fd);
        return;
    case Heard::ComeForward:
        ::close(fd);
        emit comeForwardRequested();
        return;
    }
    if (m_peers.size() >= size_t(kMaxPeers))
        dropPeer(0);
    peer.notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(peer.notifier, &QSocketNotifier::activated, this, [this, fd] { peerReadable(fd); });
    m_peers.push_back(peer);
    if (!m_silenceSweep->isActive())
        m_silenceSweep->start();
}

SingleInstance::Heard SingleInstance::readFrom(Peer& peer)
{
    char chunk[64];
    for (;;) {
        const ssize_t n = ::read(peer.fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return Heard::More;
        if (n <= 0)
            return Heard::Done;
        peer.received.append(chunk, qsizetype(n));
        switch (peerRequestIn(peer.received)) {
        case PeerRequest::Incomplete:
            continue;
        case PeerRequest::Other:
            return Heard::Done;
        case PeerRequest::ComeForward:
            return Heard::ComeForward;
        }
    }
}

void SingleInstance::peerReadable(int fd)
{
    for (size_t i = 0; i < m_peers.size(); ++i) {
        if (m_peers[i].fd == fd) {
            const Heard heard = readFrom(m_peers[i]);
            if (heard != Heard::More)
                closePeer(i, heard);
            return;
        }
    }
}

void SingleInstance::dropSilentPeers()
{
    for (size_t i = m_peers.size(); i-- > 0;) {
        if (m_peers[i].silenceEnds.hasExpired())
            dropPeer(i);
    }
}

void SingleInstance::dropPeer(size_t index)
{
    // A request that came in since the last read is still answered.
    closePeer(index, readFrom(m_peers[index]));
}

void SingleInstance::closePeer(size_t index, Heard heard)
{
    const Peer peer = m_peers[index];
    m_peers.erase(m_peers.begin() + qsizetype(index));
    if (m_peers.empty())
        m_silenceSweep->stop();
    peer.notifier->setEnabled(false);
    peer.notifier->deleteLater();
    ::close(peer.fd);
    if (heard == Heard::ComeForward)
        emit comeForwardRequested();
}

PeerRequest peerRequestIn(const QByteArray& received)
{
    const qsizetype end = received.indexOf('\n');
    if (end >= 0)
        return received.left(end + 1) == kComeForward ? PeerRequest::ComeForward : PeerRequest::Other;
    return received.size() >= kMaxRequestBytes ? PeerRequest::Other : PeerRequest::Incomplete;
}

bool SingleInstance::askFirstToComeForward(int timeoutMs) const
{
    const QByteArray path = QFile::encodeName(socketPath());
    sockaddr_un address;
    if (!m_private || !addressOf(path, address))
        return false;
    // The first may have taken the lock a moment ago and not be listening yet, or be busy with
    // other peers: try again until the deadline.
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        switch (askOnce(address, deadline)) {
        case Asked::Yes:
            return true;
        case Asked::Refused:
            return false;
        case Asked::NotNow:
            break;
        }
        if (deadline.hasExpired())
            return false;
        QThread::msleep(uint(std::min<qint64>(50, deadline.remainingTime())));
    }
}

} // namespace platform
