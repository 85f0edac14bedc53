/*
 * Reads and writes the calendar folder's item files and the agreement record kept beside them.
 * Both kinds of write first compare the bytes already on disk, and save atomically only when they
 * differ. The record is a compact JSON object: stateBytes builds its rows and stateFromBytes reads
 * them back. readState turns a missing, unreadable or damaged record into an empty state instead
 * of failing.
 */
#include "calendar/CalendarVdir.h"

#include "platform/core/Errors.h"
#include "platform/core/FolderChanges.h"
#include "platform/core/Log.h"
#include "platform/core/RegularFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <unistd.h>

namespace calendar {

namespace {

    const QString kStateFile = QStringLiteral(".tavel99-state");
    // 64 MiB, sixty-four times the item limit, since the record holds one row for every agreed
    // slot.
    constexpr qint64 kStateMaxBytes = qint64(64) << 20;

} // namespace

CalendarVdir::CalendarVdir(const QString& folder)
    : m_folder(folder)
{
}

QList<VdirFile> CalendarVdir::readAll(QStringList* problems) const
{
    QList<VdirFile> files;
    const QStringList names = platform::entryNames(m_folder,
        [](const QString& name) { return name.endsWith(QLatin1String(".ics")) && !name.startsWith(u'.'); });
    for (const QString& name : names) {
        const QString path = m_folder + u'/' + name;
        // Links and anything that is not a regular file are reported and skipped, not followed.
        // When problems is null, the reports are dropped.
        if (platform::entryKind(path, platform::Links::Refuse) != platform::EntryKind::Regular) {
            if (problems != nullptr)
                problems->append(QStringLiteral("%1: not a regular file").arg(path));
            continue;
        }
        try {
            // A platform::Error from the read loses only this file: its message goes to problems
            // and the loop moves on to the next name.
            files.append({name, platform::readRegularFile(path, kItemMaxBytes, platform::Links::Refuse)});
        } catch (const platform::Error& error) {
            if (problems != nullptr)
                problems->append(error.message());
        }
    }
    return files;
}

bool CalendarVdir::write(const QString& fileName, const QByteArray& bytes) const
{
    const QString path = m_folder + u'/' + fileName;
    if (platform::entryKind(path, platform::Links::Refuse) == platform::EntryKind::Regular) {
        try {
            if (platform::readRegularFile(path, kItemMaxBytes, platform::Links::Refuse) == bytes)
                return false;
        } catch (const platform::Error&) {
            // Unreadable as it is: replaced below, or the save says why not.
        }
    }
    platform::saveBytesAtomically(path, bytes);
    return true;
}

void CalendarVdir::remove(const QString& fileName) const
{
    const QByteArray path = QFile::encodeName(m_folder + u'/' + fileName);
    // ENOENT counts as success, so removing an item twice does no harm. Any other errno throws
    // with the full path.
    if (::unlink(path.constData()) != 0 && errno != ENOENT)
        throw platform::Error(
            QStringLiteral("Ne peut supprimer le fichier %1").arg(m_folder + u'/' + fileName));
}

SyncState CalendarVdir::readState() const
{
    const QString path = m_folder + u'/' + kStateFile;
    // Missing is checked before reading, so a first run logs nothing. Any other kind of entry goes
    // on to the read, whose error is logged below.
    if (platform::entryKind(path, platform::Links::Refuse) == platform::EntryKind::Missing)
        return {};
    try {
        return stateFromBytes(platform::readRegularFile(path, kStateMaxBytes, platform::Links::Refuse));
    } catch (const platform::Error& error) {
        qCWarning(platform::lcTavel).noquote() << error.message();
        return {};
    }
}

void CalendarVdir::writeState(const SyncState& state) const
{
    const QByteArray bytes = stateBytes(state);
    const QString path = m_folder + u'/' + kStateFile;
    if (platform::entryKind(path, platform::Links::Refuse) == platform::EntryKind::Regular) {
        try {
            // This is the same skip as in write: an identical record is left untouched, and an
            // unreadable one falls through to the atomic save.
            if (platform::readRegularFile(path, kStateMaxBytes, platform::Links::Refuse) == bytes)
                return;
        } catch (const platform::Error&) {
        }
    }
    platform::saveBytesAtomically(path, bytes);
}

QByteArray stateBytes(const SyncState& state)
{
    QJsonArray rows;
    for (auto it = state.cbegin(); it != state.cend(); ++it) {
        // Each row is [ISO date, slot number, agreed page text, agreed calendar text]. Rows follow
        // the map's key order: by date, then slot.
        rows.append(QJsonArray {
            it.key().page.toString(Qt::ISODate), it.key().slot, it.value().page, it.value().calendar});
    }
    return QJsonDocument(QJsonObject {{QStringLiteral("version"), 1}, {QStringLiteral("slots"), rows}})
        .toJson(QJsonDocument::Compact);
}

SyncState stateFromBytes(const QByteArray& bytes)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    // A missing version field reads as 0 here, so anything but version 1 gives an empty state.
    if (!document.isObject() || document.object().value(QStringLiteral("version")).toInt() != 1)
        return {};
    SyncState state;
    for (const QJsonValue& value : document.object().value(QStringLiteral("slots")).toArray()) {
        const QJsonArray row = value.toArray();
        const QDate page = QDate::fromString(row.at(0).toString(), Qt::ISODate);
        const int slot = row.at(1).toInt(-1);
        // toInt(-1) makes a non-number fail the 0..17 range check. One bad row discards the whole
        // record, not just that row.
        if (row.size() != 4 || !page.isValid() || slot < 0 || slot > 17 || !row.at(2).isString()
            || !row.at(3).isString())
            return {}; // damaged: rebuilt from both sides
        // A key that appears twice keeps the later row, because insert replaces.
        state.insert({page, slot}, {row.at(2).toString(), row.at(3).toString()});
    }
    return state;
}

} // namespace calendar
