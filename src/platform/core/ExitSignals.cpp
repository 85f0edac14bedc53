/*
 * Turns the termination signals into a Qt signal through a pipe. The handler only writes the
 * signal number as one byte, and a notifier on the read end lets the event loop drain the bytes
 * and emit received. ExitHook is separate: it holds one function that atexit runs at most once,
 * unless the hook is destroyed first.
 */
#include "platform/core/ExitSignals.h"

#include "platform/core/Errors.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

    constexpr std::array kWatched {SIGTERM, SIGHUP, SIGINT};

    // The write end is global because the handler can reach nothing else; -1 means no watcher
    // exists.
    volatile sig_atomic_t g_writeEnd = -1;
    std::array<struct sigaction, kWatched.size()> g_previous {};

    extern "C" void onExitSignal(int number)
    {
        const int savedErrno = errno;
        // The watched signal numbers fit in one byte.
        const auto byte = static_cast<unsigned char>(number);
        // A full pipe already holds a signal the event loop has yet to read.
        [[maybe_unused]] const ssize_t written = ::write(g_writeEnd, &byte, 1);
        errno = savedErrno;
    }

    std::function<void()>* g_exitHook = nullptr;

    extern "C" void runExitHook()
    {
        // Runs once, even if the function itself calls exit().
        std::function<void()>* hook = std::exchange(g_exitHook, nullptr);
        if (!hook)
            return;
        try {
            (*hook)();
        } catch (...) {
            // An exception out of an exit handler would end in std::terminate.
        }
        delete hook;
    }

} // namespace

ExitSignals::ExitSignals(QObject* parent)
    : QObject(parent)
{
    if (g_writeEnd != -1)
        throw Error(QStringLiteral("ExitSignals: only one watcher at a time"));
    int ends[2];
    // Non-blocking, so the handler never stalls on a full pipe and drain stops once the pipe is
    // empty. Close-on-exec keeps both ends out of child programs.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        throw Error(QStringLiteral("ExitSignals: no pipe"));
    m_readEnd = ends[0];
    g_writeEnd = ends[1];
    m_notifier = std::make_unique<QSocketNotifier>(m_readEnd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &ExitSignals::drain);

    struct sigaction action { };
    action.sa_handler = onExitSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls that the signal interrupts resume instead of failing.
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < kWatched.size(); ++i)
        ::sigaction(kWatched[i], &action, &g_previous[i]);
}

ExitSignals::~ExitSignals()
{
    // Handlers are restored before the pipe closes, so none writes to a closed descriptor. The
    // notifier goes before the descriptor it watches.
    for (size_t i = 0; i < kWatched.size(); ++i)
        ::sigaction(kWatched[i], &g_previous[i], nullptr);
    m_notifier.reset();
    ::close(g_writeEnd);
    ::close(m_readEnd);
    g_writeEnd = -1;
}

void ExitSignals::drain()
{
    unsigned char byte = 0;
    while (::read(m_readEnd, &byte, 1) == 1)
        emit received(byte);
}

ExitHook::ExitHook(std::function<void()> onExit)
{
    if (g_exitHook)
        throw Error(QStringLiteral("ExitHook: only one at a time"));
    // runExitHook is registered with atexit once per process, and later hooks reuse that
    // registration.
    static const bool registered = std::atexit(runExitHook) == 0;
    if (!registered)
        throw Error(QStringLiteral("ExitHook: no exit handler"));
    g_exitHook = new std::function<void()>(std::move(onExit));
}

ExitHook::~ExitHook()
{
    // Clearing the pointer means a destroyed hook is never run at exit.
    delete std::exchange(g_exitHook, nullptr);
}

} // namespace platform
