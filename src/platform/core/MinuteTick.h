#pragma once

#include <QObject>

#include <cstdint>

class QSocketNotifier;
class QTimer;

namespace platform {

// Wall-clock milliseconds since the epoch until the next whole period: a tick due exactly now is
// the next one, a full period away.
int64_t msUntilNextBoundary(int64_t epochMs, int64_t periodMs);

// Ticks on the wall clock's whole minutes (or whole periods, for tests), once each. Under Linux
// the kernel wakes us at the boundary itself: after a suspend it fires on resume, and after the
// clock is set it aims again, so the tick never lags the clock by more than the wake-up. Elsewhere
// a timer aimed afresh at every tick.
class MinuteTick : public QObject {
    Q_OBJECT
public:
    explicit MinuteTick(QObject* parent = nullptr, int64_t periodMs = 60000);
    ~MinuteTick() override;

    int64_t periodMs() const { return m_periodMs; }
    // Wall-clock milliseconds since the epoch of the next tick.
    int64_t nextDeadline() const { return m_deadline; }

signals:
    void tick();

private:
    void aim();
    void fired();

    int64_t m_periodMs;
    int64_t m_deadline = 0;
    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    QTimer* m_timer = nullptr;
};

} // namespace platform
