#include "pad/DayKeeper.h"

#include "pad/PadEditors.h"
#include "pad/TCalendarPad.h"
#include "platform/core/Errors.h"
#include "platform/gui/ErrorDisplay.h"
#include "platform/gui/Questions.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QScopedValueRollback>

DayKeeper::DayKeeper(TCalendarPad* pad, PadEditors* editors)
    : QObject(pad)
    , m_pad(pad)
    , m_editors(editors)
{
    m_pause.setObjectName(QStringLiteral("typingPause"));
    m_pause.setSingleShot(true);
    m_pause.setInterval(kPauseMs);
    connect(&m_pause, &QTimer::timeout, this, [this] {
        // A box or dialog of ours is up: whatever raised it has saved or reported; try again
        // once it is gone rather than stack a second box on it.
        if (QApplication::activeModalWidget() != nullptr) {
            m_pause.start();
            return;
        }
        saveEdits();
    });

    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMs);
    connect(&m_settle, &QTimer::timeout, this, &DayKeeper::followDisk);
    connect(&m_watch, &QFileSystemWatcher::directoryChanged, &m_settle, qOverload<>(&QTimer::start));
    connect(&m_watch, &QFileSystemWatcher::fileChanged, &m_settle, qOverload<>(&QTimer::start));

    // Each key restarts the pause, so fast typing saves nothing until it stops.
    editors->setTypingHook([this] { m_pause.start(); });
    editors->setStoredHook([this] {
        // The files hold the page again: a later failure is news.
        m_failureShown = false;
        m_pause.stop();
        watchDay();
    });
}

void DayKeeper::watchDay()
{
    // The folder tells of files created, replaced or removed; a file rewritten in place only
    // tells its own watch, which ends when the file is replaced, so both are set anew each time.
    QStringList wanted;
    const QString directory = m_pad->Directory();
    if (QFileInfo(directory).isDir())
        wanted.append(directory);
    try {
        for (const auto which : {daynotes::DayFile::Notes, daynotes::DayFile::Hours}) {
            const QString found = daynotes::findDayFile(
                daynotes::dayFilePath(directory, m_pad->Date(), which, m_pad->ExtensionFile()));
            if (!found.isEmpty())
                wanted.append(found);
        }
    } catch (const platform::Error&) {
        // A Date that is no date has no files to follow.
    }
    QStringList stale = m_watch.files() + m_watch.directories();
    for (const QString& path : std::as_const(wanted))
        stale.removeAll(path);
    if (!stale.isEmpty())
        m_watch.removePaths(stale);
    const QStringList watched = m_watch.files() + m_watch.directories();
    for (const QString& path : std::as_const(wanted)) {
        if (!watched.contains(path))
            m_watch.addPath(path);
    }
}

bool DayKeeper::diskDiffers(daynotes::DayPage& disk) const
{
    try {
        disk = daynotes::loadDayPage(m_pad->Directory(), m_pad->ExtensionFile(), m_pad->Date());
    } catch (const platform::Error&) {
        // Unreadable now: the pad's own load or save reports it when it next touches the files.
        return false;
    }
    return !(disk == m_editors->storedCopy());
}

bool DayKeeper::saveEdits()
{
    m_pause.stop();
    if (!m_editors->hasUnsavedEdits() || m_asking)
        return !m_editors->hasUnsavedEdits();
    daynotes::DayPage disk;
    if (diskDiffers(disk)) {
        resolveConflict(disk);
        return !m_editors->hasUnsavedEdits();
    }
    try {
        m_pad->SaveDay();
        m_failureShown = false;
        return true;
    } catch (const platform::Error& error) {
        // Set before the box opens: the box takes the activation, which saves again.
        if (!m_failureShown) {
            m_failureShown = true;
            platform::showError(error.message());
        }
    }
    return false;
}

void DayKeeper::followDisk()
{
    watchDay();
    // A hidden pad loads its day when shown; a question must wait for the one already asked.
    if (!m_pad->isVisible() || m_asking)
        return;
    daynotes::DayPage disk;
    if (!diskDiffers(disk))
        return;
    if (!m_editors->hasUnsavedEdits()) {
        m_editors->take(disk);
        return;
    }
    resolveConflict(disk);
}

void DayKeeper::resolveConflict(const daynotes::DayPage& disk)
{
    const QScopedValueRollback asking(m_asking, true);
    // Escape keeps what is on screen: nothing the user typed is thrown away without a choice.
    const platform::Pick pick = platform::ask(QMessageBox::Question, platform::applicationTitle(),
        QStringLiteral("Les notes de ce jour ont été modifiées sur le disque par un autre programme.\n"
                       "Quel texte voulez-vous garder ?"),
        {QStringLiteral("&Mon texte"), QStringLiteral("keepTyped"), QMessageBox::AcceptRole},
        {QStringLiteral("Le &fichier"), QStringLiteral("takeFile"), QMessageBox::RejectRole},
        platform::Pick::First, platform::Pick::First, m_pad->window());
    if (pick == platform::Pick::Second) {
        m_editors->take(disk);
        return;
    }
    platform::reportErrors([this] { m_pad->SaveDay(); });
}
