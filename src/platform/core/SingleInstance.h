#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>

#include <vector>

class QSocketNotifier;
class QTimer;

// One program per folder: two copies working in the same folder would each save their own view
// of the day over the other's. The first start in a folder holds a lock named for the folder and
// listens on a local socket of the same name; a later start there asks it to come forward.
// Both live in a folder of the user's own that nobody else can write: a lock or a socket another
// user could plant would let them stop every start, hang it, or learn which folder it opens.
namespace platform {

// The name of a folder's lock and socket, from its device and inode: every path to one folder
// (another spelling, a symbolic link, a bind mount) gives one name, two folders two names.
QString instanceKey(const QString& folder);

// The folder that holds the locks and sockets: "tavel99" in the first of the account's runtime
// folder (/run/user/<uid>), the account's home cache, $XDG_RUNTIME_DIR and the environment's
// cache folder that belongs to the user and that nobody else can write. The account's own come
// first, so that a start with another environment meets the same lock. Made 0700 when missing;
// empty when there is none.
QString privateRuntimeFolder();

// What a peer's bytes so far ask for. A request is one short line; the only one known is to
// come forward.
enum class PeerRequest { Incomplete, Other, ComeForward };
PeerRequest peerRequestIn(const QByteArray& received);

class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        First, // this process holds the folder
        Second, // another live process holds it
        Unguarded, // no lock could be made (no private folder, a lock that cannot be replaced)
    };

    // Peers that say nothing are dropped after this long; no more than this many are kept.
    static constexpr int kPeerSilenceMs = 2000;
    static constexpr int kMaxPeers = 32;

    // runtimeDirectory: the private folder itself (made 0700 when missing, refused when it is
    // not the user's own); empty for privateRuntimeFolder().
    explicit SingleInstance(
        const QString& folder, const QString& runtimeDirectory = {}, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the folder's lock. A lock no live process holds is taken over, and whatever else
    // stands in its place (a link, a pipe, a folder, a file of another user) is replaced.
    // May be called again after Second, when the first may have ended.
    Role claim();

    // For a Second start: asks the first to come forward; false when it did not answer in time.
    bool askFirstToComeForward(int timeoutMs = 5000) const;

    QString lockPath() const { return m_base + QStringLiteral(".lock"); }
    QString socketPath() const { return m_base + QStringLiteral(".sock"); }

signals:
    // A later start in the same folder asked this one to come forward.
    void comeForwardRequested();

private:
    struct Peer {
        int fd = -1;
        QSocketNotifier* notifier = nullptr;
        QByteArray received;
        QDeadlineTimer silenceEnds;
    };
    enum class Heard { More, Done, ComeForward };

    void listen();
    void acceptPeers();
    void pauseAccepting();
    void addPeer(int fd);
    void peerReadable(int fd);
    void dropSilentPeers();
    void dropPeer(size_t index);
    void closePeer(size_t index, Heard heard);
    static Heard readFrom(Peer& peer);

    QString m_base;
    bool m_private = false; // the folder of m_base is the user's own
    int m_lockFd = -1;
    // A plain local socket: Qt's own would bring Qt Network and its libraries into every start.
    int m_serverFd = -1;
    QSocketNotifier* m_server = nullptr;
    QTimer* m_resumeAccepting = nullptr;
    QTimer* m_silenceSweep = nullptr;
    std::vector<Peer> m_peers; // oldest first
};

} // namespace platform
