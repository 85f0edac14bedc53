#include "platform/core/SaveLeftovers.h"

#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/core/RegularFile.h"
#include "platform/core/TextLines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace platform {

namespace {

    // Whether the leftover holds nothing its file lacks: empty, or each of its lines already in
    // the file, as many times. Judged by text alone: the leftover may come from another machine,
    // whose clock says nothing about this one's files. A text that cannot be read whole holds
    // something new.
    bool holdsNothingNew(const QString& leftover, const QString& target)
    {
        if (QFileInfo(leftover).size() == 0)
            return true;
        if (target.isEmpty())
            return false;
        try {
            const TextRead left = readText(readRegularFile(leftover, kDayFileMaxBytes, Links::Refuse));
            const TextRead day = readText(readRegularFile(target, kDayFileMaxBytes, Links::Refuse));
            if (!left.isWhole() || !day.isWhole())
                return false;
            QHash<QString, int> inDay;
            for (const QString& line : day.lines)
                ++inDay[line];
            for (const QString& line : left.lines) {
                if (!line.isEmpty() && --inDay[line] < 0)
                    return false;
            }
            return true;
        } catch (const Error&) {
            return false;
        }
    }

    // "<target>.recovered", or with a number when that is taken; never over anything.
    void keepBeside(const QString& leftover, const QString& directory, const QString& target)
    {
        const QString kept = keepAsRecovered(leftover, directory, target);
        if (kept.isEmpty()) {
            qCWarning(lcTavel).nospace()
                << "An interrupted save stays as " << leftover << ": " << ::strerror(errno);
            return;
        }
        qCWarning(lcTavel).nospace() << "An interrupted save is kept as " << kept;
    }

} // namespace

int settleSaveLeftovers(const QString& directory)
{
    const QString folder = directory.isEmpty() ? QStringLiteral("/") : directory;
    // Matched by hand: a name filter compiles a pattern, a cost every start would pay.
    return settleSaveLeftovers(
        folder, QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks));
}

int settleSaveLeftovers(const QString& directory, const QStringList& names)
{
    const QString folder = directory.isEmpty() ? QStringLiteral("/") : directory;
    const QDir dir(folder);
    int removed = 0;
    bool kept = false;
    for (const QString& name : names) {
        if (!isSaveLeftover(name))
            continue;
        const QString path = dir.filePath(name);
        if (entryKind(path, Links::Refuse) != EntryKind::Regular)
            continue;
        // Killed before its swap, a save leaves the newest text here; just after it, the text it
        // replaced; from another machine, either.
        const QString target = saveLeftoverTarget(name);
        if (!holdsNothingNew(path, target.isEmpty() ? QString() : dir.filePath(target))) {
            keepBeside(path, folder, target);
            kept = true;
            continue;
        }
        if (::unlink(QFile::encodeName(path).constData()) == 0)
            ++removed;
        else
            qCWarning(lcTavel).nospace()
                << "Cannot delete the leftover " << path << ": " << ::strerror(errno);
    }
    if (kept || removed > 0)
        syncDirectory(folder);
    return removed;
}

} // namespace platform
