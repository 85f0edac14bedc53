#include "daynotes/DayDocument.h"

#include "platform/core/Clock.h"
#include "platform/core/DateText.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/core/RegularFile.h"
#include "platform/core/TextLines.h"

#include <QFile>
#include <QFileInfo>

namespace daynotes {

namespace {

    constexpr std::array kDayFiles {DayFile::Notes, DayFile::Hours};

    const QStringList& part(const DayPage& page, DayFile which)
    {
        return which == DayFile::Notes ? page.notes : page.hours;
    }

    bool endsWith(const QStringList& lines, const QStringList& tail)
    {
        return tail.size() <= lines.size() && lines.mid(lines.size() - tail.size()) == tail;
    }

} // namespace

DayPage takeIn(const DayPage& page, const QList<OtherVersion>& others)
{
    DayPage merged = pageAsWritten(page);
    for (const OtherVersion& other : others) {
        // What could not be read whole is never taken in part.
        if (other.partial)
            continue;
        if (other.which == DayFile::Notes) {
            // The lines both versions start with are there already: only where they part is new.
            qsizetype shared = 0;
            while (shared < other.lines.size() && shared < merged.notes.size()
                && other.lines.at(shared) == merged.notes.at(shared))
                ++shared;
            const QStringList added = other.lines.mid(shared);
            // Nothing new in it, or already taken in.
            if (added.isEmpty() || endsWith(merged.notes, added))
                continue;
            merged.notes.append(kTakenInSeparator);
            merged.notes.append(added);
            continue;
        }
        const QStringList hours = pageAsWritten({{}, other.lines}).hours;
        for (int i = 0; i < kHourCount; ++i) {
            QString& mine = merged.hours[i];
            const QString& theirs = hours.at(i);
            if (theirs.isEmpty() || mine == theirs || mine.endsWith(QStringLiteral(" / ") + theirs))
                continue;
            mine = mine.isEmpty() ? theirs : mine + QStringLiteral(" / ") + theirs;
        }
    }
    return merged;
}

EventLoopPause::EventLoopPause(int intervalMs)
{
    m_timer.setObjectName(QStringLiteral("typingPause"));
    m_timer.setSingleShot(true);
    m_timer.setInterval(intervalMs);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        if (ended)
            ended();
    });
}

DayDocument::DayDocument(QObject* parent)
    : QObject(parent)
{
    setPauseTimer(std::make_unique<EventLoopPause>(kPauseMs));

    // Every change in the folder starts the wait again: a synchroniser's burst of temporaries
    // and renames is looked at once, when it is over.
    m_settle.setSingleShot(true);
    connect(&m_settle, &QTimer::timeout, this, &DayDocument::followDisk);
    const auto settle = [this] { m_settle.start(kSettleMs); };
    connect(&m_watch, &QFileSystemWatcher::directoryChanged, this, settle);
    connect(&m_watch, &QFileSystemWatcher::fileChanged, this, settle);
    connect(&m_watch, &QFileSystemWatcher::directoryChanged, this, [this] { m_index.folderChanged(); });
}

void DayDocument::setDate(const QString& dateText)
{
    m_dateText = dateText;
    try {
        m_date = platform::parseDateText(dateText);
    } catch (const platform::ConvertError&) {
        m_date = QDate();
    }
}

void DayDocument::checkDate() const
{
    if (!m_date.isValid())
        platform::parseDateText(m_dateText);
}

DayDocument::~DayDocument()
{
    m_pause->ended = nullptr;
}

void DayDocument::setPauseTimer(std::unique_ptr<PauseTimer> pause)
{
    const bool running = m_pause && m_pause->isActive();
    if (m_pause)
        m_pause->ended = nullptr;
    m_pause = std::move(pause);
    m_pause->ended = [this] {
        // Whatever raised a box of the view's has saved or reported; try again once it is gone
        // rather than stack a second box on it.
        if (m_busy && m_busy()) {
            m_pause->start();
            return;
        }
        typingPaused();
    };
    if (running)
        m_pause->start();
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
        checkDate();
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
    settle(Stay::PageGoes, Untouched::Rewritten);
}

void DayDocument::settle(Stay stay, Untouched untouched)
{
    // Nothing here came whole from the day's files: writing it would replace what they hold.
    if (m_readOnly)
        return;
    // A question already asked waits for its answer while the page stays.
    if (m_asking && stay == Stay::PageStays)
        return;
    DayPage disk;
    bool readable = true;
    bool whole = true;
    if (diskDiffers(disk, readable, whole)) {
        resolveConflict(stay, readable, disk, whole);
        return;
    }
    if (!m_unsaved && untouched == Untouched::LeftAlone)
        createMissingFiles();
    else
        write(workingCopy());
    setAsking(false);
}

void DayDocument::resolveConflict(Stay stay, bool readable, const DayPage& disk, bool whole)
{
    // Someone else wrote the day since it was loaded: their text is never written over.
    if (!m_unsaved) {
        takeDisk(readable, disk, whole);
        return;
    }
    if (stay == Stay::PageGoes) {
        // Nobody is left to ask: what was typed is kept beside the day; a failure to keep it
        // keeps the page as it is.
        keepTypedAside();
        takeDisk(readable, disk, whole);
        return;
    }
    setAsking(true);
    if (m_policy == ConflictPolicy::Ask) {
        // The question may wait long: the typing reaches the disk now, and at every pause.
        keepTypingWhileAsked();
        emit diskChangedWhileTyped();
        return;
    }
    // What is on screen stays, as it does when the question is escaped, and the files' version
    // is kept beside it.
    answer(Choice::KeepTyped);
}

void DayDocument::write(const DayPage& page)
{
    checkDate();
    const DayPage written = pageAsWritten(page);
    m_fileWrites += saveDayPage(m_directory, m_extension, m_date, written);
    // The text taken in from other versions is in the day's files now.
    const QStringList takenIn = std::exchange(m_takenIn, {});
    m_beforeTakeIn.reset();
    for (const QString& path : takenIn)
        removeCopy(path);
    removeTypedAside();
    stored(written);
    if (!takenIn.isEmpty())
        emit stateChanged();
    emit saved();
}

void DayDocument::createMissingFiles()
{
    // Nothing typed: a file another program wrote stays byte for byte (its line ends, its long
    // lines); only a first visit's missing files are made, from the page as loaded.
    const std::array<bool, 2> present = presentFiles();
    const DayPage page = pageAsWritten(m_stored);
    for (size_t i = 0; i < kDayFiles.size(); ++i) {
        if (present[i])
            continue;
        platform::saveBytesAtomically(dayFilePath(m_directory, m_date, kDayFiles[i], m_extension),
            platform::joinTextLines(part(page, kDayFiles[i])), platform::Links::Refuse);
        ++m_fileWrites;
    }
    stored(m_stored);
}

void DayDocument::takeDisk(bool readable, const DayPage& disk, bool whole)
{
    if (readable) {
        fill(disk, !whole);
        return;
    }
    // Unreadable now (a link, a folder, a file over the bound): shown as nothing, and never
    // written over; the next load says why.
    qCWarning(platform::lcTavel).noquote() << "The day's files cannot be read; nothing is written over them";
    fill({{}, QStringList(kHourCount)}, true);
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
    // A question still open, or a take-in not yet saved, was about the page now replaced.
    m_beforeTakeIn.reset();
    m_takenIn.clear();
    // Copies of typing made while a question waited stay as they are, for the user to see.
    m_typedAside = {};
    m_graceUsed = false;
    stored(page);
    setAsking(false);
    emit pageReplaced(page);
    emit stateChanged();
}

void DayDocument::stored(const DayPage& page)
{
    m_stored = page;
    m_storedFor = m_date;
    m_unsaved = false;
    // The files hold the page again: a later failure is news.
    m_failureShown = false;
    m_pause->stop();
    m_present = presentFiles();
    watchDay();
    refreshOtherVersions();
}

std::array<bool, 2> DayDocument::presentFiles() const
{
    std::array<bool, 2> present {};
    try {
        for (size_t i = 0; i < kDayFiles.size(); ++i)
            present[i] = !findDayFile(dayFilePath(m_directory, m_date, kDayFiles[i], m_extension), &m_index)
                              .isEmpty();
    } catch (const platform::Error&) {
    }
    return present;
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

bool DayDocument::diskDiffers(DayPage& disk, bool& readable, bool& whole) const
{
    whole = true;
    readable = readDisk(disk, whole);
    if (readable)
        return !whole || !(disk == m_stored);
    // A folder, a link or a pipe under a day file's name is nobody's text: the save refuses it
    // and says why. A regular file that cannot be read is someone's, and is not written over.
    try {
        for (const DayFile which : kDayFiles) {
            const auto kind = platform::entryKind(
                dayFilePath(m_directory, m_date, which, m_extension), platform::Links::Refuse);
            if (kind != platform::EntryKind::Missing && kind != platform::EntryKind::Regular)
                return false;
        }
    } catch (const platform::Error&) {
        return false;
    }
    return true;
}

bool DayDocument::diskHoldsStoredCopy() const
{
    DayPage disk;
    bool readable = true;
    bool whole = true;
    return !diskDiffers(disk, readable, whole);
}

void DayDocument::noteTyping()
{
    // Each key restarts the pause, so fast typing saves nothing until it stops.
    m_unsaved = true;
    m_pause->start();
    // A key after a take-in builds on it: undoing it now would take the key away too.
    if (m_beforeTakeIn) {
        m_beforeTakeIn.reset();
        emit stateChanged();
    }
}

bool DayDocument::typingPaused()
{
    m_pause->stop();
    if (!m_unsaved)
        return true;
    try {
        if (m_asking)
            keepTypingWhileAsked();
        else
            settle(Stay::PageStays, Untouched::LeftAlone);
    } catch (const platform::Error& error) {
        // Set before telling: showing it may take the activation, which saves again.
        if (!m_failureShown) {
            m_failureShown = true;
            emit saveFailed(error.message());
        }
    }
    return !m_unsaved;
}

void DayDocument::focusLeft()
{
    leave(Stay::PageStays);
}

void DayDocument::leavingPage()
{
    leave(Stay::PageGoes);
}

void DayDocument::leave(Stay stay)
{
    try {
        settle(stay, Untouched::LeftAlone);
    } catch (const platform::Error& error) {
        if (m_unsaved) {
            // The caller reports it, or asks with it: one failure, one box.
            m_failureShown = true;
            throw;
        }
        qCWarning(platform::lcTavel).noquote() << "Nothing typed, so nothing lost:" << error.message();
    }
}

bool DayDocument::endingAbruptly(const QString& occasion)
{
    // Unchanged editors are already on disk, and before the first load they are empty: saving
    // them then would wipe the day's notes. A question left unanswered, or files changed
    // meanwhile, keep the typed page beside the day as a conflict copy, shown at the next start.
    if (!m_unsaved)
        return true;
    try {
        save();
    } catch (const platform::Error& error) {
        qCWarning(platform::lcTavel).noquote().nospace()
            << occasion << ": the day is not saved: " << error.message();
    }
    return !m_unsaved;
}

QStringList DayDocument::hourEntriesOf(const QDate& day) const
{
    // The page on screen with typing not yet saved: what is typed counts.
    if (day == m_date && m_unsaved)
        return workingCopy().hours;
    return loadDayPage(m_directory, m_extension, day, nullptr, &m_index).hours;
}

QStringList DayDocument::hourEntriesOf(const QString& dateText) const
{
    return hourEntriesOf(platform::parseDateText(dateText));
}

void DayDocument::followDisk()
{
    watchDay();
    refreshOtherVersions();
    // A question must wait for the one already asked.
    if (m_asking)
        return;
    DayPage disk;
    bool readable = true;
    bool whole = true;
    if (!diskDiffers(disk, readable, whole)) {
        m_graceUsed = false;
        return;
    }
    // A file between its removal and the rename of its new version: look again a little later.
    const std::array<bool, 2> present = presentFiles();
    const bool vanished = (m_present[0] && !present[0]) || (m_present[1] && !present[1]);
    if (vanished && !m_graceUsed) {
        m_graceUsed = true;
        m_settle.start(kMissingGraceMs);
        return;
    }
    m_graceUsed = false;
    resolveConflict(Stay::PageStays, readable, disk, whole);
}

void DayDocument::setAsking(bool asking)
{
    if (m_asking == asking)
        return;
    m_asking = asking;
    emit stateChanged();
}

void DayDocument::answer(Choice choice)
{
    if (!m_asking)
        return;
    // What the files hold now: they may have changed again while the question was up.
    DayPage disk;
    bool readable = true;
    bool whole = true;
    const bool differs = diskDiffers(disk, readable, whole);
    if (choice == Choice::TakeFile) {
        // The user let the typing go: the copy kept of it while asking goes with it.
        removeTypedAside();
        takeDisk(readable, disk, whole);
        return;
    }
    try {
        if (differs)
            setDiskAside(readable, disk);
        write(workingCopy());
    } catch (const platform::Error& error) {
        emit saveFailed(error.message());
    }
    setAsking(false);
}

void DayDocument::setDiskAside(bool readable, const DayPage& disk)
{
    // Moved, not copied: the file keeps every byte, whatever it holds.
    const QDateTime now = platform::currentDateTime();
    for (const DayFile which : kDayFiles) {
        if (readable && part(disk, which) == part(m_stored, which))
            continue;
        const QString found = findDayFile(dayFilePath(m_directory, m_date, which, m_extension), &m_index);
        if (found.isEmpty())
            continue;
        const QString aside = freeConflictCopyPath(
            platform::directoryOf(found), dayFileName(m_date, which, m_extension), now);
        if (!QFile::rename(found, aside))
            throw platform::fileCreateError(aside);
    }
}

void DayDocument::keepTypedAside()
{
    if (!m_unsaved || m_readOnly)
        return;
    checkDate();
    writeTypedAside();
    // The copies now hold the typing for good.
    m_typedAside = {};
    m_unsaved = false;
    m_pause->stop();
}

void DayDocument::writeTypedAside()
{
    const DayPage typed = pageAsWritten(workingCopy());
    DayPage disk;
    bool whole = true;
    const bool readable = readDisk(disk, whole);
    const QDateTime now = platform::currentDateTime();
    for (size_t i = 0; i < kDayFiles.size(); ++i) {
        const DayFile which = kDayFiles[i];
        // Only what the user changed: an unchanged part would bring back what the other side
        // has since removed.
        if (part(typed, which) == part(pageAsWritten(m_stored), which))
            continue;
        if (readable && whole && part(typed, which) == part(disk, which))
            continue;
        // The same copy each time: one per question, not one per pause.
        QString& path = m_typedAside[i];
        if (path.isEmpty())
            path = freeConflictCopyPath(m_directory, dayFileName(m_date, which, m_extension), now);
        const QByteArray bytes = platform::joinTextLines(part(typed, which));
        if (bytes.size() > platform::kDayFileMaxBytes)
            throw platform::fileCreateError(path);
        platform::saveBytesAtomically(path, bytes, platform::Links::Refuse);
        ++m_fileWrites;
        qCInfo(platform::lcTavel).noquote() << "Typed text kept beside the changed day as" << path;
    }
}

void DayDocument::keepTypingWhileAsked()
{
    // What is typed while the question waits reaches the disk all the same, in the conflict copy
    // it becomes if the program ends before the answer; never over the other program's file.
    if (m_readOnly)
        return;
    try {
        writeTypedAside();
    } catch (const platform::Error& error) {
        if (!m_failureShown) {
            m_failureShown = true;
            emit saveFailed(error.message());
        }
    }
}

void DayDocument::removeTypedAside()
{
    // Copies written while a question waited, whose text the day now holds or the user dropped.
    for (QString& path : m_typedAside) {
        if (!path.isEmpty())
            removeCopy(std::exchange(path, {}));
    }
}

void DayDocument::removeCopy(const QString& path)
{
    QFile copy(path);
    if (copy.exists() && !copy.remove())
        qCWarning(platform::lcTavel).nospace() << "Cannot remove " << path << ": " << copy.errorString();
}

void DayDocument::refreshOtherVersions()
{
    // A copy the same as the stored copy holds nothing new only while the day's files still hold
    // that copy: a synchroniser moves the day aside as a copy before it brings the new day in.
    std::optional<bool> holdsDay;
    const auto dayHoldsStoredCopy = [&] {
        if (!holdsDay)
            holdsDay = !m_readOnly && m_storedFor == m_date && diskHoldsStoredCopy();
        return *holdsDay;
    };
    QList<OtherVersion> others;
    try {
        for (const DayFile which : kDayFiles) {
            // From the folder's index: a listing per load would cost a full folder every turn.
            const QString folder
                = platform::directoryOf(dayFilePath(m_directory, m_date, which, m_extension));
            for (const ConflictCopy& copy : conflictCopiesAmong(
                     m_index.conflictCopies(folder), dayFileName(m_date, which, m_extension))) {
                OtherVersion other {copy,
                    platform::directoryOf(dayFilePath(m_directory, m_date, which, m_extension)) + u'/'
                        + copy.fileName,
                    which, {}};
                try {
                    const QByteArray bytes = platform::readRegularFile(
                        other.path, platform::kDayFileMaxBytes, platform::Links::Refuse);
                    other.lines = platform::splitTextLines(bytes);
                    // A zero byte (a binary or UTF-16 copy) ends the text: what follows is only
                    // in the file, which nothing but the user's own choice may remove.
                    other.partial = platform::textCutOf(bytes) != platform::TextCut::None;
                } catch (const platform::Error&) {
                    // Too large to read: named, never taken in. Otherwise nobody's text to
                    // take in (a link, a pipe); it stays where it is.
                    if (platform::entryKind(other.path, platform::Links::Refuse)
                        != platform::EntryKind::Regular)
                        continue;
                    other.tooLarge = true;
                    other.partial = true;
                }
                if (which == DayFile::Hours && !other.partial)
                    other.lines = pageAsWritten({{}, other.lines}).hours;
                // A copy that holds what the day holds has nothing to offer: it goes.
                if (!other.partial && other.lines == part(m_stored, which)) {
                    if (dayHoldsStoredCopy())
                        removeCopy(other.path);
                    continue;
                }
                others.append(std::move(other));
            }
        }
    } catch (const platform::Error&) {
        // A date that is no date has no copies.
    }
    if (others == m_others)
        return;
    m_others = others;
    emit stateChanged();
}

void DayDocument::takeInOtherVersions()
{
    if (m_others.isEmpty() || m_readOnly || m_asking)
        return;
    QStringList takenIn;
    for (const OtherVersion& other : std::as_const(m_others)) {
        if (!other.partial)
            takenIn.append(other.path);
    }
    if (takenIn.isEmpty())
        return;
    const DayPage before = workingCopy();
    const DayPage merged = takeIn(before, m_others);
    m_beforeTakeIn = before;
    m_unsavedBeforeTakeIn = m_unsaved;
    m_takenIn = takenIn;
    // Saved at the next save of the day, not after a pause: until then it can be undone.
    m_unsaved = true;
    emit pageReplaced(merged);
    emit stateChanged();
}

void DayDocument::undoTakeIn()
{
    if (!m_beforeTakeIn)
        return;
    const DayPage before = *std::exchange(m_beforeTakeIn, std::nullopt);
    m_takenIn.clear();
    m_unsaved = m_unsavedBeforeTakeIn;
    emit pageReplaced(before);
    emit stateChanged();
}

void DayDocument::discardOtherVersions()
{
    QString failed;
    for (const OtherVersion& other : std::as_const(m_others)) {
        QFile copy(other.path);
        if (!copy.remove() && failed.isEmpty())
            failed = other.path;
    }
    m_beforeTakeIn.reset();
    m_takenIn.clear();
    refreshOtherVersions();
    emit stateChanged();
    if (!failed.isEmpty())
        throw platform::fileCreateError(failed);
}

void DayDocument::watchDay()
{
    // The folder tells of files created, replaced or removed; a file rewritten in place only
    // tells its own watch, which ends when the file is replaced, so both are set anew each time.
    QStringList wanted;
    if (QFileInfo(m_directory).isDir())
        wanted.append(m_directory);
    try {
        for (const auto which : kDayFiles) {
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
