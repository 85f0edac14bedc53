#pragma once

#include "ModalWatch.h"
#include "TestSupport.h"
#include "platform/core/IniFile.h"
#include "platform/gui/ErrorDisplay.h"
#include "platform/gui/Shell.h"
#include "platform/gui/Sound.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>

// Records what the program shows and launches instead of showing and launching it.
struct RecordedEffects {
    QStringList errors, openedPages, startedPrograms;

    RecordedEffects()
    {
        platform::setErrorSink([this](const QString& message) { errors << message; });
        platform::setShellHooks({[this](const QString& page) { openedPages << page; },
            [this](const QString& command) { startedPrograms << command; }});
    }
    ~RecordedEffects()
    {
        platform::setErrorSink({});
        platform::setShellHooks({[](const QString&) {}, [](const QString&) {}});
    }
    RecordedEffects(const RecordedEffects&) = delete;
    RecordedEffects& operator=(const RecordedEffects&) = delete;
};

// The main window reads the working directory when it is created.
struct ScopedCurrentDir {
    explicit ScopedCurrentDir(const QString& path)
        : m_old(QDir::currentPath())
    {
        QDir::setCurrent(path);
    }
    ~ScopedCurrentDir() { QDir::setCurrent(m_old); }
    ScopedCurrentDir(const ScopedCurrentDir&) = delete;
    ScopedCurrentDir& operator=(const ScopedCurrentDir&) = delete;

private:
    QString m_old;
};

// What every shell test starts from: a fresh start directory as the working directory (the
// settings file in it too), fixed regional settings, the clock at 1 April 2000 14:35, no sound,
// and the shown and launched effects recorded.
struct ShellTestEnvironment {
    QTemporaryDir dir;
    ScopedCurrentDir cwd {dir.path()};
    ScopedRegional regional;
    ScopedClock clock {QDateTime(QDate(2000, 4, 1), QTime(14, 35))};
    RecordedEffects effects;

    ShellTestEnvironment()
    {
        platform::setSoundHook([](const QString&) {});
        platform::setSettingsFilePathForTesting(settingsPath());
    }
    ~ShellTestEnvironment()
    {
        platform::setSettingsFilePathForTesting({});
        platform::setSoundHook({});
    }
    ShellTestEnvironment(const ShellTestEnvironment&) = delete;
    ShellTestEnvironment& operator=(const ShellTestEnvironment&) = delete;

    QString settingsPath() const { return dir.filePath(QStringLiteral("config/Tavel.ini")); }
};
