// The names in a notes folder: day files, the leftovers of interrupted saves, the
// synchronisers' own files and their conflict copies. Each name is told apart the same way by
// every reader of the folder.
#include "FuzzSupport.h"

#include "daynotes/DaySearch.h"
#include "daynotes/FolderIndex.h"
#include "daynotes/SyncFiles.h"
#include "platform/core/RegularFile.h"

#include <QHash>

namespace {

const QString kExtension = QStringLiteral("tav");

void checkCopies(const QString& name, const QString& dayFileName)
{
    const QList<daynotes::ConflictCopy> copies = daynotes::conflictCopiesAmong({name}, dayFileName);
    FUZZ_CHECK(copies.size() <= 1);
    if (copies.isEmpty())
        return;
    // The folder's index keeps it, the quick look lets it through, the purge may take it.
    FUZZ_CHECK(copies.first().fileName == name);
    FUZZ_CHECK(daynotes::mayBeConflictCopy(name));
    FUZZ_CHECK(daynotes::FolderIndex::isKept(name));
    FUZZ_CHECK(!daynotes::isSynchroniserFile(name));
    FUZZ_CHECK(!daynotes::isDayFileName(name, kExtension));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::fixEnvironment(argc, argv, false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::bytesOf(data, size);
    // A file name: no separator, no zero byte, at most 255 bytes.
    if (bytes.isEmpty() || bytes.size() > 255 || bytes.contains('/') || bytes.contains('\0'))
        return 0;
    const QString name = QFile::decodeName(bytes);

    if (daynotes::isDayFileName(name, kExtension))
        FUZZ_CHECK(daynotes::FolderIndex::isKept(name) && !daynotes::isSynchroniserFile(name));
    if (platform::isSaveLeftover(name))
        FUZZ_CHECK(daynotes::FolderIndex::isKept(name));
    if (!platform::saveLeftoverTarget(name).isEmpty())
        FUZZ_CHECK(platform::isSaveLeftover(name));

    // As a copy of the day its first seven characters name, and of one fixed day.
    const QString day = name.left(7) + u'.' + kExtension;
    if (daynotes::isDayFileName(day, kExtension))
        checkCopies(name, day);
    checkCopies(name, QStringLiteral("060398N.tav"));

    // This program's own copies are recognised as such, with the moment their name holds.
    if (daynotes::isDayFileName(day, kExtension)) {
        const QDateTime when
            = QDateTime(QDate(2000, 1, 1), QTime(0, 0)).addSecs(qint64(qHash(bytes) % (100u * 365 * 86400)));
        const QString own = daynotes::ownConflictCopyName(day, when);
        const QList<daynotes::ConflictCopy> copies = daynotes::conflictCopiesAmong({own, name}, day);
        FUZZ_CHECK(!copies.isEmpty());
        const auto it = std::find_if(copies.cbegin(), copies.cend(),
            [&own](const daynotes::ConflictCopy& copy) { return copy.fileName == own; });
        FUZZ_CHECK(it != copies.cend());
        FUZZ_CHECK(it->origin == daynotes::ownConflictTag());
        FUZZ_CHECK(it->madeAt.date() == when.date() && it->madeAt.time() == when.time());
        FUZZ_CHECK(!daynotes::isSynchroniserFile(own) && daynotes::FolderIndex::isKept(own));
    }
    return 0;
}
