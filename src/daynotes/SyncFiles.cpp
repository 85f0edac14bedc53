/*
 * Recognises a synchroniser's conflict copies of a day file and names the copies this program
 * makes itself. Names are split at their last dot, parsed by DayFileName and matched on the day's
 * key and which(). The folder versions first drop names that are not regular files and mark
 * oversized ones. ownConflictCopyName builds a Syncthing-shaped name from a moment and a tag
 * hashed from the machine id, and freeConflictCopyPath moves that moment forward until the name is
 * free.
 */
#include "daynotes/SyncFiles.h"

#include "daynotes/FolderIndex.h"
#include "platform/core/MachineId.h"
#include "platform/core/RegularFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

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
        // A name with no dot, or only a leading one, stays whole as the base with an empty
        // extension.
        if (dot <= 0)
            return {fileName, QString()};
        return {fileName.left(dot), fileName.mid(dot)};
    }

} // namespace

bool isSynchroniserFile(const QString& fileName)
{
    return DayFileName::isSynchroniserFile(fileName);
}

bool mayBeConflictCopy(const QString& fileName)
{
    return DayFileName::mayBeConflictCopy(fileName);
}

QList<ConflictCopy> conflictCopiesAmong(const QStringList& names, const QString& dayFileName)
{
    const SplitName day = splitAtExtension(dayFileName);
    // DayFileName::parse takes the extension without its dot, so the day file's own extension
    // decides which names can be its copies.
    const QString extension = day.extension.mid(1);
    const DayFileName wanted = DayFileName::parse(dayFileName, extension);
    QList<ConflictCopy> copies;
    // A name that is not itself a day file has no copies, and the list comes back empty.
    if (wanted.kind() != DayFileName::Kind::DayFile)
        return copies;
    for (const QString& name : names) {
        // The cheap test runs first and spares a full parse of every name in a long listing.
        if (!mayBeConflictCopy(name))
            continue;
        const DayFileName parsed = DayFileName::parse(name, extension);
        if (parsed.kind() == DayFileName::Kind::ConflictCopy && parsed.key() == wanted.key()
            && parsed.which() == wanted.which())
            copies.append(parsed.copy());
    }
    // Oldest first by madeAt; copies made at the same moment are ordered by file name.
    std::stable_sort(copies.begin(), copies.end(), [](const ConflictCopy& a, const ConflictCopy& b) {
        return a.madeAt != b.madeAt ? a.madeAt < b.madeAt : a.fileName < b.fileName;
    });
    return copies;
}

namespace {

    // Regular files only: a folder, a link or a pipe under such a name is nobody's text.
    QList<ConflictCopy> regularCopiesAmong(QStringList names, const QDir& dir, const QString& dayFileName)
    {
        // Links are not followed (Links::Refuse), so a link is dropped along with folders and
        // pipes, whatever it points at.
        names.removeIf([&](const QString& name) {
            return !mayBeConflictCopy(name)
                || platform::entryKind(dir.filePath(name), platform::Links::Refuse)
                != platform::EntryKind::Regular;
        });
        QList<ConflictCopy> copies = conflictCopiesAmong(names, dayFileName);
        for (ConflictCopy& copy : copies)
            copy.tooLarge = QFileInfo(dir.filePath(copy.fileName)).size() > platform::kDayFileMaxBytes;
        return copies;
    }

    QDir folderOf(const QString& directory)
    {
        // An empty directory stands for the root folder.
        return QDir(directory.isEmpty() ? QStringLiteral("/") : directory);
    }

} // namespace

QList<ConflictCopy> conflictCopiesIn(const QString& directory, const QString& dayFileName)
{
    const QDir dir = folderOf(directory);
    return regularCopiesAmong(
        dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), dir, dayFileName);
}

QList<ConflictCopy> conflictCopiesIn(FolderIndex& index, const QString& directory, const QString& dayFileName)
{
    const QDir dir = folderOf(directory);
    return regularCopiesAmong(index.conflictCopies(dir.path()), dir, dayFileName);
}

QString ownConflictTag()
{
    // Syncthing's short device IDs are the first characters of a base-32 digest.
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
    // The same machine id always hashes to the same tag, so this machine's copies keep one tag
    // across runs.
    const QByteArray digest = QCryptographicHash::hash(
        QByteArrayLiteral("tavel99 conflict copies\n") + platform::machineId(), QCryptographicHash::Sha256);
    QString tag;
    for (int i = 0; i < 7; ++i)
        tag.append(QLatin1Char(kAlphabet[static_cast<unsigned char>(digest.at(i)) % 32]));
    return tag;
}

QString ownConflictCopyName(const QString& dayFileName, const QDateTime& when)
{
    const SplitName day = splitAtExtension(dayFileName);
    // Example: "060398N.tav" written at 12:00:59 becomes "060398N.sync-conflict-", then the date
    // as yyyyMMdd, then "-120059-", the tag and ".tav".
    return day.base + QStringLiteral(".sync-conflict-") + when.toString(QStringLiteral("yyyyMMdd-HHmmss"))
        + u'-' + ownConflictTag() + day.extension;
}

QString freeConflictCopyPath(const QString& directory, const QString& dayFileName, const QDateTime& when)
{
    const QDir dir(directory.isEmpty() ? QStringLiteral("/") : directory);
    QDateTime moment = when;
    QString path = dir.filePath(ownConflictCopyName(dayFileName, moment));
    // Any entry blocks the name, a link or a folder included. A name taken at 12:00:59 moves on to
    // 12:01:00, and so on until a name is missing.
    while (platform::entryKind(path, platform::Links::Refuse) != platform::EntryKind::Missing) {
        moment = moment.addSecs(1);
        path = dir.filePath(ownConflictCopyName(dayFileName, moment));
    }
    return path;
}

} // namespace daynotes
