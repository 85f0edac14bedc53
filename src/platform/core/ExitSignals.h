#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

// SIGTERM, SIGHUP and SIGINT (a logout, a shutdown, a closed terminal, Ctrl+C) arrive as a Qt
// signal from the event loop. The handler only writes the signal number into a pipe; the
// event loop reads it, so no Qt code runs inside the handler. One watcher at a time.
namespace platform {

class ExitSignals : public QObject {
    Q_OBJECT
public:
    explicit ExitSignals(QObject* parent = nullptr);
    ~ExitSignals() override; // restores the handlers found at construction

signals:
    void received(int signalNumber);

private:
    void drain();

    int m_readEnd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

// While one exists, a call to exit() runs its function first. Qt ends the program that way when
// the display's connection breaks, leaving no event loop to run anything else; the event loop's
// own end destroys the hook before the process exits. One hook at a time.
class ExitHook {
public:
    explicit ExitHook(std::function<void()> onExit);
    ~ExitHook();
    ExitHook(const ExitHook&) = delete;
    ExitHook& operator=(const ExitHook&) = delete;
};

} // namespace platform
