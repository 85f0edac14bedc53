#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QTest>
#include <QTimer>

// Runs what the event loop holds so far: the zero-delay timers and queued calls made before this
// one (they run in the order they were made), then the paints they asked for. What has not
// happened by then was never going to, whatever the machine's speed; a sleep proves nothing.
// Returns false when the loop did not come round within the test's patience.
inline bool runQueuedWork()
{
    QObject context;
    bool reached = false;
    QTimer::singleShot(0, &context, [&reached] { reached = true; });
    if (!QTest::qWaitFor([&reached] { return reached; }))
        return false;
    QCoreApplication::sendPostedEvents();
    return true;
}
