/*
 * Scope guards for tests: ScopedRegional fixes language and date and time formats, ScopedClock
 * fixes the current date and time, and each puts the system's back in its destructor. Neither can
 * be copied, so each reset runs exactly once.
 */
#pragma once

#include "platform/core/Clock.h"
#include "platform/core/Regional.h"

#include <QDateTime>
#include <QString>

// Fixes language, formats and clock for one test, and restores the system's on exit.
struct ScopedRegional {
    // The defaults give French, day-first dates and a 24-hour time.
    explicit ScopedRegional(const QString& language = QStringLiteral("fr"),
        const QString& shortDate = QStringLiteral("dd/MM/yyyy"),
        const QString& longTime = QStringLiteral("HH:mm:ss"))
    {
        platform::setRegionalSettings({language, shortDate, longTime});
    }
    ~ScopedRegional() { platform::resetRegionalSettings(); }
    ScopedRegional(const ScopedRegional&) = delete;
    ScopedRegional& operator=(const ScopedRegional&) = delete;
};

struct ScopedClock {
    explicit ScopedClock(const QDateTime& now) { platform::setFixedDateTime(now); }
    ~ScopedClock() { platform::resetClock(); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};
