#include "daynotes/DayDocument.h"

#include "platform/core/Errors.h"

#include <QFileInfo>
#include <QMetaMethod>

namespace daynotes {

DayDocument::DayDocument(QObject* parent)
    : QObject(parent)
{
    m_pause.setObjectName(QStringLiteral("typingPause"));
    m_pause.setSingleShot(true);
    m_pause.setInterval(kPauseMs);
    connect(&m_pause, &QTimer::timeout, this, [this] {
        // Whatever raised a box of the view's has saved or reported; try again once it is gone
        // rather than stack a second box on it.
        if (m_busy && m_busy()) {
            m_pause.start();
            return;
        }
        saveEdits();
    });

    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMs);
    connect(&m_settle, &QTimer::timeout, this, &DayDocument::followDisk);
    connect(&m_watch, &QFileSystemWatcher::directoryChanged, &m_settle, qOverload<>(&QTimer::start));
    connect(&m_watch, &QFileSystemWatcher::fileChanged, &m_settle, qOverload<>(&QTimer::start));
    connect(&m_watch, &QFileSystemWatcher::directoryChanged, this, [this] { m_index.folderChanged(); });
}

DayPage DayDocument::workingCopy() const
{
    return m_workingCopy ? m_workingCopy() : m_stored;
}

void DayDocument::load()
{
    bool whole = true;
    DayPage page;
    try {
        page = loadDayPage(m_directory, m_extension, m_date, &whole, &m_index);
    } catch (const platform::Error&) {
        // Saved text belongs to a day already on disk and would be written over this one by the
        // next save: it goes. Typed text not yet saved is the user's work, and stays.
        if (!m_unsaved)
            fill({{}, QStringList(kHourCount)}, true);
        throw;
    }
    fill(page, !whole);
}

void DayDocument::save()
{
    // Nothing here came whole from the day's files: writing it would replace what they hold.
    if (m_readOnly)
        return;
    const DayPage page = pageAsWritten(workingCopy());
    saveDayPage(m_directory, m_extension, m_date, page);
    stored(page);
}

void DayDocument::reloadIfChanged()
{
    bool whole = true;
    if (m_readOnly) {
        try {
            const DayPage page = loadDayPage(m_directory, m_extension, m_date, &whole, &m_index);
            fill(page, !whole);
        } catch (const platform::Error&) {
        }
        return;
    }
    const DayPage page = loadDayPage(m_directory, m_extension, m_date, &whole, &m_index);
    if (whole && page == pageAsWritten(workingCopy())) {
        stored(page);
        return;
    }
    fill(page, !whole);
}

void DayDocument::fill(const DayPage& page, bool readOnly)
{
    m_readOnly = readOnly;
    // A question still open was about the page now replaced.
    m_asking = false;
    stored(page);
    emit pageReplaced(page);
}

void DayDocument::stored(const DayPage& page)
{
    m_stored = page;
    m_unsaved = false;
    // The files hold the page again: a later failure is news.
    m_failureShown = false;
    m_pause.stop();
    watchDay();
}

bool DayDocument::readDisk(DayPage& disk, bool& whole) const
{
    try {
        disk = loadDayPage(m_directory, m_extension, m_date, &whole, &m_index);
    } catch (const platform::Error&) {
        // Unreadable now: the next load or save reports it when it touches the files.
        return false;
    }
    return true;
}

bool DayDocument::diskHoldsStoredCopy() const
{
    DayPage disk;
    bool whole = true;
    return readDisk(disk, whole) && disk == m_stored;
}

void DayDocument::noteTyping()
{
    // Each key restarts the pause, so fast typing saves nothing until it stops.
    m_unsaved = true;
    m_pause.start();
}

bool DayDocument::saveEdits()
{
    m_pause.stop();
    if (!m_unsaved || m_asking)
        return !m_unsaved;
    DayPage disk;
    bool whole = true;
    if (readDisk(disk, whole) && !(disk == m_stored)) {
        ask(disk, whole);
        return !m_unsaved;
    }
    try {
        save();
        return true;
    } catch (const platform::Error& error) {
        // Set before telling: showing it may take the activation, which saves again.
        if (!m_failureShown) {
            m_failureShown = true;
            emit saveFailed(error.message());
        }
    }
    return false;
}

void DayDocument::followDisk()
{
    watchDay();
    // A hidden view loads its day when shown; a question must wait for the one already asked.
    if ((m_shown && !m_shown()) || m_asking)
        return;
    DayPage disk;
    bool whole = true;
    if (!readDisk(disk, whole) || disk == m_stored)
        return;
    if (!m_unsaved) {
        fill(disk, !whole);
        return;
    }
    ask(disk, whole);
}

void DayDocument::ask(const DayPage& disk, bool whole)
{
    m_conflict = disk;
    m_conflictWhole = whole;
    m_asking = true;
    // Nobody to ask: what is on screen stays, as it does when the question is escaped.
    if (!isSignalConnected(QMetaMethod::fromSignal(&DayDocument::diskChangedWhileTyped))) {
        answer(Choice::KeepTyped);
        return;
    }
    emit diskChangedWhileTyped();
}

void DayDocument::answer(Choice choice)
{
    if (!m_asking)
        return;
    if (choice == Choice::TakeFile) {
        fill(m_conflict, !m_conflictWhole);
        return;
    }
    try {
        save();
    } catch (const platform::Error& error) {
        emit saveFailed(error.message());
    }
    m_asking = false;
}

void DayDocument::watchDay()
{
    // The folder tells of files created, replaced or removed; a file rewritten in place only
    // tells its own watch, which ends when the file is replaced, so both are set anew each time.
    QStringList wanted;
    if (QFileInfo(m_directory).isDir())
        wanted.append(m_directory);
    try {
        for (const auto which : {DayFile::Notes, DayFile::Hours}) {
            const QString found = findDayFile(dayFilePath(m_directory, m_date, which, m_extension), &m_index);
            if (!found.isEmpty())
                wanted.append(found);
        }
    } catch (const platform::Error&) {
        // A date that is no date has no files to follow.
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

} // namespace daynotes
