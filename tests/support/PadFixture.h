/*
 * Builds a TCalendarPad for one test on a fixed clock and regional settings, pointed at a fresh
 * temporary directory with the tav extension, and collects reported errors in errors instead of
 * showing them. Members are built in declaration order and destroyed in reverse, so the settings,
 * clock and directory exist before the pad and outlive it.
 */
#pragma once

#include "pad/TCalendarPad.h"
#include "platform/gui/ErrorDisplay.h"

#include "TestSupport.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QTemporaryDir>
#include <QTime>

#include <memory>

// A pad on 6 March 1998 in a temporary directory, with errors captured instead of shown.
struct PadFixture {
    ScopedRegional regional;
    ScopedClock clock {QDateTime(QDate(1998, 3, 6), QTime(10, 30))};
    QTemporaryDir dir;
    QStringList errors;
    std::unique_ptr<TCalendarPad> pad;

    PadFixture()
    {
        platform::setErrorSink([this](const QString& message) { errors.append(message); });
        pad = std::make_unique<TCalendarPad>();
        pad->setDirectory(dir.path());
        pad->setExtensionFile(QStringLiteral("tav"));
    }
    // The sink captures this, which is why copying is deleted; the sink is cleared before the
    // members are destroyed.
    ~PadFixture() { platform::setErrorSink({}); }
    PadFixture(const PadFixture&) = delete;
    PadFixture& operator=(const PadFixture&) = delete;

    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};
