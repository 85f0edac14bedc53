#include "daynotes/SyncFiles.h"

#include "platform/core/RegularFile.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace daynotes {

namespace {

    // "060398N.tav" splits into "060398N" and ".tav", where every synchroniser puts its mark.
    struct SplitName {
        QString base;
        QString extension; // with its dot; empty for a name without one
    };

    SplitName splitAtExtension(const QString& fileName)
    {
        const qsizetype dot = fileName.lastIndexOf(u'.');
        if (dot <= 0)
            return {fileName, QString()};
        return {fileName.left(dot), fileName.mid(dot)};
    }

    // [0-9] rather than \d, which would take digits of every script.
    const QRegularExpression& syncthingMark()
    {
        static const QRegularExpression mark(QRegularExpression::anchoredPattern(
            QStringLiteral(R"(\.sync-conflict-([0-9]{8})-([0-9]{6})-([A-Z0-9]{7}))")));
        return mark;
    }

    // The account name is optional, and the client replaces brackets in it.
    const QRegularExpression& nextcloudMark()
    {
        static const QRegularExpression mark(QRegularExpression::anchoredPattern(
            QStringLiteral(R"( \(conflicted copy (?:([^()]+) )?([0-9]{4}-[0-9]{2}-[0-9]{2}) ([0-9]{6})\))")));
        return mark;
    }

    // The spelling of the client's older versions, still found in folders they synced.
    const QRegularExpression& olderNextcloudMark()
    {
        static const QRegularExpression mark(
            QRegularExpression::anchoredPattern(QStringLiteral(R"(_conflict-([0-9]{8})-([0-9]{6}))")));
        return mark;
    }

    // A second copy of the same day gets a number: "(Laptop's conflicted copy 2026-12-13 (1))".
    const QRegularExpression& dropboxMark()
    {
        static const QRegularExpression mark(QRegularExpression::anchoredPattern(
            QStringLiteral(R"( \((.+)'s conflicted copy ([0-9]{4}-[0-9]{2}-[0-9]{2})(?: \([0-9]+\))?\))")));
        return mark;
    }

    QDateTime stamp(const QString& date, const QString& dateFormat, const QString& time)
    {
        const QDate day = QDate::fromString(date, dateFormat);
        const QTime moment = time.isEmpty() ? QTime(0, 0) : QTime::fromString(time, QStringLiteral("HHmmss"));
        if (!day.isValid() || !moment.isValid())
            return {};
        return QDateTime(day, moment);
    }

    // The synchroniser's mark between the day file's base and its extension, if it is one.
    std::optional<ConflictCopy> readMark(const QString& fileName, const QString& mark)
    {
        const QString dashed = QStringLiteral("yyyy-MM-dd");
        const QString compact = QStringLiteral("yyyyMMdd");
        ConflictCopy copy;
        copy.fileName = fileName;
        if (const auto m = syncthingMark().match(mark); m.hasMatch()) {
            copy.kind = ConflictKind::Syncthing;
            copy.origin = m.captured(3);
            copy.madeAt = stamp(m.captured(1), compact, m.captured(2));
        } else if (const auto m = nextcloudMark().match(mark); m.hasMatch()) {
            copy.kind = ConflictKind::Nextcloud;
            copy.origin = m.captured(1);
            copy.madeAt = stamp(m.captured(2), dashed, m.captured(3));
        } else if (const auto m = olderNextcloudMark().match(mark); m.hasMatch()) {
            copy.kind = ConflictKind::Nextcloud;
            copy.madeAt = stamp(m.captured(1), compact, m.captured(2));
        } else if (const auto m = dropboxMark().match(mark); m.hasMatch()) {
            copy.kind = ConflictKind::Dropbox;
            copy.origin = m.captured(1);
            copy.madeAt = stamp(m.captured(2), dashed, QString());
        } else {
            return std::nullopt;
        }
        // No synchroniser writes a 13th month: such a name is someone else's file.
        if (!copy.madeAt.isValid())
            return std::nullopt;
        return copy;
    }

} // namespace

bool isSynchroniserFile(const QString& fileName)
{
    static const QStringList exact {
        // Syncthing's folder mark, version store and ignore list.
        QStringLiteral(".stfolder"),
        QStringLiteral(".stversions"),
        QStringLiteral(".stignore"),
        // Dropbox's cache and its marks.
        QStringLiteral(".dropbox"),
        QStringLiteral(".dropbox.cache"),
        QStringLiteral(".dropbox.attr"),
    };
    if (exact.contains(fileName))
        return true;
    // Syncthing receives into a temporary and renames it over the file ("~syncthing~" on Windows).
    if ((fileName.startsWith(QLatin1String(".syncthing."))
            || fileName.startsWith(QLatin1String("~syncthing~")))
        && fileName.endsWith(QLatin1String(".tmp")))
        return true;
    // Nextcloud's journal database with its write-ahead files, and its log.
    if (fileName.startsWith(QLatin1String(".sync_")) || fileName.startsWith(QLatin1String("._sync_"))
        || fileName.startsWith(QLatin1String(".csync_journal"))) {
        for (const char* end : {".db", ".db-wal", ".db-shm", ".db-journal"}) {
            if (fileName.endsWith(QLatin1String(end)))
                return true;
        }
    }
    if (fileName.startsWith(QLatin1String(".owncloudsync.log"))
        || fileName.startsWith(QLatin1String(".nextcloudsync.log")))
        return true;
    // Nextcloud downloads into ".<name>.~<hex>" and renames it over the file.
    return fileName.startsWith(u'.') && fileName.contains(QLatin1String(".~"));
}

bool mayBeConflictCopy(const QString& fileName)
{
    return fileName.contains(QLatin1String("sync-conflict-"))
        || fileName.contains(QLatin1String("conflicted copy"))
        || fileName.contains(QLatin1String("_conflict-"));
}

QList<ConflictCopy> conflictCopiesAmong(const QStringList& names, const QString& dayFileName)
{
    const SplitName day = splitAtExtension(dayFileName);
    QList<ConflictCopy> copies;
    for (const QString& name : names) {
        if (name.size() <= dayFileName.size() || !mayBeConflictCopy(name))
            continue;
        if (!name.startsWith(day.base, Qt::CaseInsensitive)
            || !name.endsWith(day.extension, Qt::CaseInsensitive))
            continue;
        const QString mark
            = name.sliced(day.base.size(), name.size() - day.base.size() - day.extension.size());
        if (auto copy = readMark(name, mark))
            copies.append(std::move(*copy));
    }
    std::stable_sort(copies.begin(), copies.end(), [](const ConflictCopy& a, const ConflictCopy& b) {
        return a.madeAt != b.madeAt ? a.madeAt < b.madeAt : a.fileName < b.fileName;
    });
    return copies;
}

QList<ConflictCopy> conflictCopiesIn(const QString& directory, const QString& dayFileName)
{
    const QDir dir(directory.isEmpty() ? QStringLiteral("/") : directory);
    QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.removeIf([&](const QString& name) {
        return !mayBeConflictCopy(name)
            || platform::entryKind(dir.filePath(name), platform::Links::Refuse)
            != platform::EntryKind::Regular;
    });
    return conflictCopiesAmong(names, dayFileName);
}

QString ownConflictCopyName(const QString& dayFileName, const QDateTime& when)
{
    const SplitName day = splitAtExtension(dayFileName);
    return day.base + QStringLiteral(".sync-conflict-") + when.toString(QStringLiteral("yyyyMMdd-HHmmss"))
        + u'-' + QLatin1String(kOwnConflictTag) + day.extension;
}

QString freeConflictCopyPath(const QString& directory, const QString& dayFileName, const QDateTime& when)
{
    const QDir dir(directory.isEmpty() ? QStringLiteral("/") : directory);
    QDateTime moment = when;
    QString path = dir.filePath(ownConflictCopyName(dayFileName, moment));
    while (platform::entryKind(path, platform::Links::Refuse) != platform::EntryKind::Missing) {
        moment = moment.addSecs(1);
        path = dir.filePath(ownConflictCopyName(dayFileName, moment));
    }
    return path;
}

} // namespace daynotes
