#pragma once

#include "platform/ErrorDisplay.h"
#include "platform/Shell.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

// Runs act on the next modal window of type W as soon as it is up, from inside its nested loop.
// The timer gives up after a few seconds so a missing window fails the test instead of hanging.
template <class W>
void whenModal(std::function<void(W*)> act)
{
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, tries, act] {
        if (auto* window = qobject_cast<W*>(QApplication::activeModalWidget()); window && window->isVisible()) {
            timer->stop();
            timer->deleteLater();
            act(window);
            return;
        }
        if (++*tries > 500) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
}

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
