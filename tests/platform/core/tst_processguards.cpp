#include "platform/core/Errors.h"
#include "platform/core/ExitSignals.h"
#include "platform/core/SingleInstance.h"

#include <QAbstractEventDispatcher>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <qplatformdefs.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

class TstProcessGuards : public QObject {
    Q_OBJECT

private slots:
    void exitSignalsReachTheEventLoop_data();
    void exitSignalsReachTheEventLoop();
    void exitHookRunsOnExit_data();
    void exitHookRunsOnExit();
    void keyNamesTheFolder_data();
    void keyNamesTheFolder();
    void secondClaimAsksTheFirst();
    void staleLockTakenOver_data();
    void staleLockTakenOver();
    void damagedLockReplaced_data();
    void damagedLockReplaced();
    void runtimeFolderMustBePrivate_data();
    void runtimeFolderMustBePrivate();
    void unwritableRuntimeFolderRunsUnguarded();
    void lateRequestHeard();
    void silentPeersDropped();
    void outOfDescriptorsDoesNotSpin();
};

namespace {

// A peer of the folder's socket that connects and says nothing; -1 when it could not connect.
int silentPeer(const QString& socketPath)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(socketPath);
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The program's side has hung up.
bool droppedByPeer(int fd)
{
    pollfd entry {fd, POLLIN, 0};
    char byte;
    return ::poll(&entry, 1, 0) == 1 && ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
}

// A second start in the same folder asks the first, which answers from its event loop.
bool answered(platform::SingleInstance& first, const QString& folder, const QString& runtime)
{
    platform::SingleInstance second(folder, runtime);
    if (second.claim() != platform::SingleInstance::Role::Second)
        return false;
    QSignalSpy comeForward(&first, &platform::SingleInstance::comeForwardRequested);
    bool asked = false;
    std::thread asker([&] { asked = second.askFirstToComeForward(10000); });
    const bool heard = QTest::qWaitFor([&] { return comeForward.count() == 1; }, 10000);
    asker.join();
    return heard && asked;
}

} // namespace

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

void TstProcessGuards::exitHookRunsOnExit_data()
{
    QTest::addColumn<bool>("hookAlive");
    QTest::newRow("hook in place") << true;
    QTest::newRow("hook gone") << false;
}

void TstProcessGuards::exitHookRunsOnExit()
{
    QFETCH(bool, hookAlive);
    QTemporaryDir dir;
    const QByteArray marker = QFile::encodeName(QDir(dir.path()).filePath("ran"));
    const pid_t child = ::fork();
    if (child == 0) {
        // As Qt does when the display goes away: exit() from wherever the program is.
        std::optional<platform::ExitHook> hook;
        hook.emplace([&marker] { ::close(::open(marker.constData(), O_WRONLY | O_CREAT, 0600)); });
        if (!hookAlive)
            hook.reset();
        std::exit(7);
    }
    QVERIFY(child > 0);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 7);
    QCOMPARE(QFile::exists(QFile::decodeName(marker)), hookAlive);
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
    // Short and plain enough for a socket path: the device and inode in hexadecimal.
    QVERIFY(keyA.size() <= 8 + 16 + 1 + 16);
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

    // Another process holds the lock, then perhaps is killed, leaving its file and its socket.
    int ready[2];
    QCOMPARE(::pipe(ready), 0);
    const QByteArray lockPath = QFile::encodeName(probe.lockPath());
    const pid_t holder = ::fork();
    if (holder == 0) {
        const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT, 0600);
        if (fd >= 0 && ::flock(fd, LOCK_EX) == 0 && ::write(fd, "12345\n", 6) == 6) {
            [[maybe_unused]] const ssize_t told = ::write(ready[1], "x", 1);
        }
        ::pause();
        ::_exit(0);
    }
    QVERIFY(holder > 0);
    char byte;
    QCOMPARE(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    if (!holderAlive) {
        ::kill(holder, SIGKILL);
        QCOMPARE(::waitpid(holder, nullptr, 0), holder);
    }
    QFile socket(probe.socketPath());
    QVERIFY(socket.open(QIODevice::WriteOnly));
    socket.close();

    const auto role = probe.claim();
    if (holderAlive) {
        ::kill(holder, SIGKILL);
        ::waitpid(holder, nullptr, 0);
        QCOMPARE(role, platform::SingleInstance::Role::Second);
        // Free again once its holder has ended: a second claim takes it.
        QCOMPARE(probe.claim(), platform::SingleInstance::Role::First);
        return;
    }
    QCOMPARE(role, platform::SingleInstance::Role::First);
    // The leftover socket is replaced by a live one.
    QVERIFY(answered(probe, folder.path(), runtime.path()));
}

void TstProcessGuards::damagedLockReplaced_data()
{
    // What stands where the lock or the socket goes: made with the name as argument.
    QTest::addColumn<bool>("atSocket");
    QTest::addColumn<QString>("command");
    QTest::newRow("empty lock") << false << "touch";
    QTest::newRow("garbage in the lock") << false << "head -c 3000 /dev/urandom >";
    QTest::newRow("dangling link") << false << "ln -s /nonexistent/lock";
    QTest::newRow("link to /dev/zero") << false << "ln -s /dev/zero";
    QTest::newRow("folder with files") << false << "mkdir -p \"$0/sub\" && touch \"$0/sub/f\" && :";
    QTest::newRow("named pipe") << false << "mkfifo";
    QTest::newRow("another user's lock") << false << "touch \"$0\" && chown 65534 \"$0\" && :";
    QTest::newRow("folder at the socket") << true << "mkdir -p \"$0/sub\" && :";
    QTest::newRow("another user's socket file") << true << "touch \"$0\" && chown 65534 \"$0\" && :";
}

void TstProcessGuards::damagedLockReplaced()
{
    QFETCH(bool, atSocket);
    QFETCH(QString, command);
    if (command.contains(QStringLiteral("chown")) && ::geteuid() != 0)
        QSKIP("only root can give a file to another user");
    QTemporaryDir runtime, folder;
    platform::SingleInstance first(folder.path(), runtime.path());
    const QString target = atSocket ? first.socketPath() : first.lockPath();
    QCOMPARE(QProcess::execute(
                 QStringLiteral("sh"), {QStringLiteral("-c"), command + QStringLiteral(" \"$0\""), target}),
        0);

    // Nothing blocks or spins: the lock is taken, and it is a file of the user's.
    QCOMPARE(first.claim(), platform::SingleInstance::Role::First);
    QT_STATBUF lockStat;
    QCOMPARE(QT_LSTAT(QFile::encodeName(first.lockPath()).constData(), &lockStat), 0);
    QVERIFY(S_ISREG(lockStat.st_mode));
    QCOMPARE(lockStat.st_uid, ::geteuid());
    // And it works: a second start in the folder is kept out, and heard.
    QVERIFY(answered(first, folder.path(), runtime.path()));
}

void TstProcessGuards::runtimeFolderMustBePrivate_data()
{
    // Made inside a temporary folder "parent" of the user's, as "parent/run".
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("guarded");
    QTest::newRow("missing") << ":" << true;
    QTest::newRow("the user's, open to others") << "mkdir -m 777 \"$0\"" << true;
    QTest::newRow("another user's") << "mkdir -m 777 \"$0\" && chown 65534 \"$0\"" << false;
    QTest::newRow("link to a private folder")
        << "mkdir -m 700 \"$0.real\" && ln -s \"$0.real\" \"$0\"" << false;
}

void TstProcessGuards::runtimeFolderMustBePrivate()
{
    QFETCH(QString, command);
    QFETCH(bool, guarded);
    if (command.contains(QStringLiteral("chown")) && ::geteuid() != 0)
        QSKIP("only root can give a folder to another user");
    QTemporaryDir parent, folder;
    const QString run = QDir(parent.path()).filePath("run");
    QCOMPARE(QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), command, run}), 0);

    platform::SingleInstance instance(folder.path(), run);
    if (!guarded) {
        // Root may write anywhere, yet does not use what another user could change.
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("^Cannot lock .*no private folder")));
        QCOMPARE(instance.claim(), platform::SingleInstance::Role::Unguarded);
        QVERIFY(!QFile::exists(instance.lockPath()));
        return;
    }
    QCOMPARE(instance.claim(), platform::SingleInstance::Role::First);
    QT_STATBUF runStat;
    QCOMPARE(QT_LSTAT(QFile::encodeName(run).constData(), &runStat), 0);
    QVERIFY(S_ISDIR(runStat.st_mode));
    QCOMPARE(runStat.st_mode & 0777, 0700u);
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

void TstProcessGuards::lateRequestHeard()
{
    // The peer is accepted before it speaks, as with a start slowed down between its two steps.
    QTemporaryDir runtime, folder;
    platform::SingleInstance first(folder.path(), runtime.path());
    QCOMPARE(first.claim(), platform::SingleInstance::Role::First);
    QSignalSpy comeForward(&first, &platform::SingleInstance::comeForwardRequested);
    const int peer = silentPeer(first.socketPath());
    QVERIFY(peer >= 0);
    QTest::qWait(200);
    QCOMPARE(::send(peer, "come-", 5, MSG_NOSIGNAL), 5);
    QTest::qWait(100);
    QCOMPARE(::send(peer, "forward\n", 8, MSG_NOSIGNAL), 8);
    QTRY_COMPARE(comeForward.count(), 1);
    QTRY_VERIFY(droppedByPeer(peer));
    ::close(peer);
}

void TstProcessGuards::silentPeersDropped()
{
    QTemporaryDir runtime, folder;
    platform::SingleInstance first(folder.path(), runtime.path());
    QCOMPARE(first.claim(), platform::SingleInstance::Role::First);
    // Far more than are kept; those beyond the queue are refused at once.
    std::vector<int> silent;
    for (int i = 0; i < 3 * platform::SingleInstance::kMaxPeers; ++i) {
        const int fd = silentPeer(first.socketPath());
        if (fd >= 0)
            silent.push_back(fd);
    }
    QVERIFY(silent.size() >= size_t(platform::SingleInstance::kMaxPeers));
    // A real request gets through them.
    QVERIFY(answered(first, folder.path(), runtime.path()));
    // And every silent one is hung up on.
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(silent.begin(), silent.end(), droppedByPeer),
        10 * platform::SingleInstance::kPeerSilenceMs);
    for (const int fd : silent)
        ::close(fd);
}

void TstProcessGuards::outOfDescriptorsDoesNotSpin()
{
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers check memory through a pipe of their own: with every descriptor taken they
    // report every check as a fault. The plain build runs this.
    QSKIP("needs free descriptors under the sanitizers");
#endif
    QTemporaryDir runtime, folder;
    platform::SingleInstance first(folder.path(), runtime.path());
    QCOMPARE(first.claim(), platform::SingleInstance::Role::First);
    std::vector<int> silent;
    for (int i = 0; i < 4; ++i)
        silent.push_back(silentPeer(first.socketPath()));
    QVERIFY(std::all_of(silent.begin(), silent.end(), [](int fd) { return fd >= 0; }));

    // No descriptor is left to accept with: the lowest free number is the limit.
    rlimit saved {};
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    const int lowestFree = ::dup(0);
    QVERIFY(lowestFree >= 0);
    ::close(lowestFree);
    rlimit tight = saved;
    tight.rlim_cur = rlim_t(lowestFree);
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    // Counted in a plain event loop: QTest::qWait sleeps between its rounds.
    int wakeUps = 0;
    const auto counting = connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake,
        this, [&wakeUps] { ++wakeUps; });
    QEventLoop loop;
    QTimer::singleShot(1500, &loop, &QEventLoop::quit);
    loop.exec();
    disconnect(counting);
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    // Retrying accept at once would wake the loop without end, however little processor it gets.
    QVERIFY2(wakeUps < 100, qPrintable(QStringLiteral("%1 wake-ups in 1.5 s").arg(wakeUps)));

    // Accepting resumes once descriptors are there again.
    QVERIFY(answered(first, folder.path(), runtime.path()));
    for (const int fd : silent)
        ::close(fd);
}

QTEST_GUILESS_MAIN(TstProcessGuards)
#include "tst_processguards.moc"
