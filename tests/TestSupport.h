#pragma once

#include "platform/Clock.h"
#include "platform/Regional.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QTest>

// Fixes language, formats and clock for one test, and restores the system's on exit.
struct ScopedRegional {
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

// A file's whole content, or "<missing>" so a comparison names what went wrong.
inline QByteArray readBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}
