#include "platform/core/MinuteTick.h"

#include "platform/core/Log.h"

#include <QDateTime>
#include <QSocketNotifier>
#include <QTimer>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <sys/timerfd.h>
#include <unistd.h>
#endif

namespace platform {

int64_t msUntilNextBoundary(int64_t epochMs, int64_t periodMs)
{
    const int64_t into = ((epochMs % periodMs) + periodMs) % periodMs;
    return periodMs - into;
}

MinuteTick::MinuteTick(QObject* parent, int64_t periodMs)
    : QObject(parent)
    , m_periodMs(periodMs)
{
#ifdef Q_OS_LINUX
    m_fd = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_fd >= 0) {
        m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &MinuteTick::fired);
    } else {
        qCWarning(lcTavel, "no wall-clock timer (errno %d): the hour column follows a plain timer", errno);
    }
#endif
    if (m_fd < 0) {
        m_timer = new QTimer(this);
        m_timer->setSingleShot(true);
        m_timer->setTimerType(Qt::PreciseTimer);
        connect(m_timer, &QTimer::timeout, this, &MinuteTick::fired);
    }
    aim();
}

MinuteTick::~MinuteTick()
{
#ifdef Q_OS_LINUX
    if (m_fd >= 0) {
        delete m_notifier;
        ::close(m_fd);
    }
#endif
}

void MinuteTick::aim()
{
    // The system's clock, not the one tests may stand still: the kernel wakes us by that one.
    const int64_t now = QDateTime::currentMSecsSinceEpoch();
    m_deadline = now + msUntilNextBoundary(now, m_periodMs);
#ifdef Q_OS_LINUX
    if (m_fd >= 0) {
        itimerspec due {};
        due.it_value.tv_sec = static_cast<time_t>(m_deadline / 1000);
        due.it_value.tv_nsec = static_cast<long>((m_deadline % 1000) * 1000000);
        // Cancelled when the clock is set, so that a new aim follows the new time.
        if (timerfd_settime(m_fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &due, nullptr) != 0)
            qCWarning(lcTavel, "the wall-clock timer cannot be set (errno %d)", errno);
        return;
    }
#endif
    m_timer->start(static_cast<int>(m_deadline - now));
}

void MinuteTick::fired()
{
    bool due = true;
#ifdef Q_OS_LINUX
    if (m_fd >= 0) {
        uint64_t expirations = 0;
        // ECANCELED: the clock was set, and the hour may be another now; EAGAIN: nothing is due.
        const bool read
            = ::read(m_fd, &expirations, sizeof expirations) == static_cast<ssize_t>(sizeof expirations);
        due = read || errno == ECANCELED;
    }
#endif
    aim();
    if (due)
        emit tick();
}

} // namespace platform
