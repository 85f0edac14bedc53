/*
 * Keeps, for one folder at a time, a map from each case-folded file name to the sorted spellings
 * present on disk, limited to the names isKept accepts. From that map it builds the DayFileIndex
 * that pairs each day key with its notes path and hour-file path. Every query first calls update.
 * Update lists the folder afresh when the folder changed, when it was never listed, or when a
 * batch of notices was lost. Otherwise it applies the queued notices of a followed folder, or
 * keeps the old listing until folderChanged. DayFileIndex::read uses a throwaway index that never
 * follows system notices.
 */
#include "daynotes/FolderIndex.h"

#include "platform/core/RegularFile.h"

#include <QDir>
#include <QFileInfo>

namespace daynotes {

namespace {

    QString folderKey(const QString& folder)
    {
        // An empty folder stands for the root, and trailing slashes are cut except a lone one. So
        // "/notes//" and "/notes" give the same key, and update does not treat another spelling of
        // the same folder as a new folder and list it again.
        if (folder.isEmpty())
            return QStringLiteral("/");
        QString key = folder;
        while (key.size() > 1 && key.endsWith(u'/'))
            key.chop(1);
        return key;
    }

    QString joinDirectory(const QString& directory, const QString& name)
    {
        // Avoids a doubled slash when the directory already ends with one, as "/" does.
        if (directory.endsWith(u'/'))
            return directory + name;
        return directory + u'/' + name;
    }

} // namespace

void DayFileIndex::add(const QString& directory, const DayFileName& name)
{
    // Only names that parse as day files are entered. m_byKey maps a day key to its slot in
    // m_entries; the slot is created on first sight of the key with both paths empty.
    if (name.kind() != DayFileName::Kind::DayFile)
        return;
    auto at = m_byKey.constFind(name.key());
    if (at == m_byKey.cend()) {
        at = m_byKey.insert(name.key(), m_entries.size());
        m_entries.append({name.day(), name.month(), name.twoDigitYear(), {}, {}});
    }
    Entry& slot = m_entries[*at];
    QString& path = name.which() == DayFile::Notes ? slot.notesPath : slot.hoursPath;
    const QString full = joinDirectory(directory, name.name());
    // Spellings come sorted: the first stays unless the page's own comes later.
    if (path.isEmpty() || name.isOwnSpelling())
        path = full;
}

DayFileIndex DayFileIndex::read(const QString& directory, const QString& extension)
{
    FolderIndex once(FolderIndex::Notices::FromOwnerOnly);
    return once.dayFiles(directory, extension);
}

const DayFileIndex::Entry* DayFileIndex::find(const QDate& date) const
{
    const auto at = m_byKey.constFind(DayFileName::keyNumberOf(date));
    return at == m_byKey.cend() ? nullptr : &m_entries.at(*at);
}

bool FolderIndex::isKept(const QString& name)
{
    return DayFileName::mayConcernDays(name);
}

DayFileIndex FolderIndex::dayFiles(const QString& folder, const QString& extension)
{
    DayFileIndex files;
    const QString path = folderKey(folder);
    const QFileInfo info(path);
    // Listing needs the folder to be a readable directory that can also be entered. Otherwise the
    // index comes back with no entries and ok() false, and no listing is made.
    files.m_ok = info.isDir() && info.isReadable() && info.isExecutable();
    if (!files.m_ok)
        return files;
    update(path);
    for (auto it = m_byFolded.cbegin(); it != m_byFolded.cend(); ++it) {
        for (const QString& name : it.value())
            files.add(folder.isEmpty() ? QStringLiteral("/") : folder, DayFileName::parse(name, extension));
    }
    return files;
}

void FolderIndex::add(const QString& name)
{
    // Spellings stay sorted and free of duplicates, which is the order DayFileIndex::add relies on
    // when it keeps the first spelling.
    QStringList& spellings = m_byFolded[name.toCaseFolded()];
    if (!spellings.contains(name)) {
        spellings.append(name);
        spellings.sort();
    }
}

void FolderIndex::remove(const QString& name)
{
    const QString folded = name.toCaseFolded();
    const auto it = m_byFolded.find(folded);
    if (it == m_byFolded.end())
        return;
    it->removeAll(name);
    // A key whose last spelling goes is erased, so the queries never walk an empty list.
    if (it->isEmpty())
        m_byFolded.erase(it);
}

void FolderIndex::update(const QString& folder)
{
    const QString key = folderKey(folder);
    // Another folder invalidates the listing, whatever notices were being followed for the former
    // one.
    if (key != m_folder) {
        m_folder = key;
        m_listed = false;
    }
    // Without notices of its own the index holds until the owner says the folder changed.
    if (m_listed && !m_changes.isFollowing())
        return;
    if (m_listed) {
        const platform::FolderChanges::Batch batch = m_changes.take();
        // A batch that lost notices cannot be trusted, so it falls through to a full listing
        // below.
        if (!batch.lost) {
            for (const auto& change : batch.changes) {
                if (!isKept(change.name))
                    continue;
                if (change.present)
                    add(change.name);
                else
                    remove(change.name);
            }
            return;
        }
    }
    // Followed before the listing: whatever changes during it comes as a notice afterwards.
    if (m_notices == Notices::FromSystem)
        m_changes.follow(m_folder);
    m_byFolded.clear();
    for (const QString& name : platform::entryNames(m_folder, &FolderIndex::isKept))
        add(name);
    // m_listings counts the full listings made, not the batches applied.
    ++m_listings;
    m_listed = true;
}

QStringList FolderIndex::spellings(const QString& folder, const QString& name)
{
    if (!isKept(name))
        return {};
    update(folder);
    return m_byFolded.value(name.toCaseFolded());
}

bool FolderIndex::mayHoldDayFiles(const QString& folder, const QString& extension)
{
    update(folder);
    // A plain suffix test on the folded names, with no day key parsed. With extension "tav",
    // "060398N.tav" folds to "060398n.tav", which ends with "n.tav".
    const QString notes = QStringLiteral("n.%1").arg(extension).toCaseFolded();
    const QString hours = QStringLiteral("t.%1").arg(extension).toCaseFolded();
    for (auto it = m_byFolded.cbegin(); it != m_byFolded.cend(); ++it) {
        if (it.key().endsWith(notes) || it.key().endsWith(hours))
            return true;
    }
    return false;
}

QStringList FolderIndex::names(const QString& folder)
{
    update(folder);
    QStringList names;
    for (auto it = m_byFolded.cbegin(); it != m_byFolded.cend(); ++it)
        names.append(it.value());
    return names;
}

QStringList FolderIndex::saveLeftovers(const QString& folder)
{
    update(folder);
    QStringList names;
    for (auto it = m_byFolded.cbegin(); it != m_byFolded.cend(); ++it) {
        for (const QString& name : it.value()) {
            if (platform::isSaveLeftover(name))
                names.append(name);
        }
    }
    return names;
}

QStringList FolderIndex::conflictCopies(const QString& folder)
{
    update(folder);
    QStringList names;
    for (auto it = m_byFolded.cbegin(); it != m_byFolded.cend(); ++it) {
        for (const QString& name : it.value()) {
            if (DayFileName::mayBeConflictCopy(name))
                names.append(name);
        }
    }
    return names;
}

// Clearing m_listed makes the next update list the folder afresh.
void FolderIndex::folderChanged()
{
    // With the system's notices the index knows already, and a listing would undo the gain.
    if (!m_changes.isFollowing())
        m_listed = false;
}

} // namespace daynotes
