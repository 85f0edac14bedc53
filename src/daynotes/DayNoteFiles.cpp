#include "daynotes/DayNoteFiles.h"

#include "daynotes/FolderIndex.h"
#include "daynotes/SyncFiles.h"

#include "dates/DateArith.h"
#include "platform/core/Clock.h"
#include "platform/core/DateText.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/core/RegularFile.h"
#include "platform/core/SaveLeftovers.h"
#include "platform/core/TextLines.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace daynotes {

namespace {

    QString joinDirectory(const QString& directory, const QString& name)
    {
        // A directory that already ends with the separator must not give "//" in messages.
        if (directory.endsWith(u'/'))
            return directory + name;
        return directory + u'/' + name;
    }

    QStringList fitHours(QStringList lines)
    {
        // Extra lines are ignored; missing ones must not leave another day's text in a field.
        if (lines.size() > kHourCount)
            lines.erase(lines.begin() + kHourCount, lines.end());
        while (lines.size() < kHourCount)
            lines.append(QString());
        return lines;
    }

    QStringList readIfPresent(const QString& path, bool& whole, FolderIndex* index)
    {
        const QString found = findDayFile(path, index);
        if (found.isEmpty())
            return {};
        const QByteArray bytes
            = platform::readRegularFile(found, platform::kDayFileMaxBytes, platform::Links::Refuse);
        // A zero byte ends the text; a UTF-16 mark would come back as two other characters.
        if (bytes.contains('\0') || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
            whole = false;
        return platform::splitTextLines(bytes);
    }

    bool isSeparator(QChar c)
    {
        return c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
    }

    QByteArray boundedBytes(const QString& path, const QStringList& lines)
    {
        QByteArray bytes = platform::joinTextLines(lines);
        // Wrapping a stored text at save adds line ends: what is written must read back.
        if (bytes.size() > platform::kDayFileMaxBytes)
            throw platform::fileCreateError(path,
                QStringLiteral(
                    "Le mémo est plein : enregistré, ce jour dépasserait la taille permise (%1 Mo).")
                    .arg(platform::kDayFileMaxBytes >> 20));
        return bytes;
    }

    // A file that already holds these bytes is left as it is: rewriting it would only tell a
    // synchroniser to send it again, and make conflicts out of nothing.
    bool holdsBytes(const QString& path, const QByteArray& bytes)
    {
        if (platform::entryKind(path, platform::Links::Refuse) != platform::EntryKind::Regular)
            return false;
        try {
            return platform::readRegularFile(path, platform::kDayFileMaxBytes, platform::Links::Refuse)
                == bytes;
        } catch (const platform::Error&) {
            // The save itself tells what is wrong with it.
            return false;
        }
    }

    void warnKept(const QString& path, const QString& reason)
    {
        qCWarning(platform::lcTavel).nospace() << "Purge cannot delete " << path << ": " << reason;
    }

    // A failure leaves the entry and goes on with the next: the purge never stops the start.
    void removeAllSpellings(FolderIndex& index, const QString& folder, const QString& name)
    {
        const QDir dir(folder);
        for (const QString& actual : index.spellings(folder, name)) {
            // A synchroniser's files are not ours to delete, whatever their names.
            if (isSynchroniserFile(actual))
                continue;
            QFile file(dir.filePath(actual));
            // A directory under a day file's name holds no notes of ours: it stays.
            if (QFileInfo(file).isDir())
                warnKept(file.fileName(), QStringLiteral("not a file"));
            else if (!file.remove())
                warnKept(file.fileName(), file.errorString());
        }
    }

    // A cleared day leaves no conflict copy that would show a conflict on nothing.
    void removeConflictCopies(
        const QStringList& candidates, const QString& folder, const QString& dayFileName)
    {
        const QDir dir(folder);
        for (const ConflictCopy& copy : conflictCopiesAmong(candidates, dayFileName)) {
            QFile file(dir.filePath(copy.fileName));
            // A folder under such a name is nobody's copy.
            if (platform::entryKind(file.fileName(), platform::Links::Refuse)
                == platform::EntryKind::Directory)
                continue;
            if (!file.remove())
                warnKept(file.fileName(), file.errorString());
        }
    }

    // Anything but line ends and blanks before the first zero byte, which ends the text.
    bool holdsText(const QString& path)
    {
        // A pipe or a device under a day file's name would block or never end.
        const QFileInfo info(path);
        if (!info.isFile())
            return false;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        constexpr qint64 kChunk = 4096;
        for (QByteArray chunk = file.read(kChunk); !chunk.isEmpty(); chunk = file.read(kChunk)) {
            for (const char c : std::as_const(chunk)) {
                if (c == '\0')
                    return false;
                if (c != '\r' && c != '\n' && c != ' ' && c != '\t')
                    return true;
            }
        }
        return false;
    }

} // namespace

QString DayFileKey(const QString& dateText)
{
    const QString day = DateField(dateText, 0);
    const QString month = DateField(dateText, 1);
    const QString year = DateField(dateText, 2);
    return day + month + year.mid(2, 2);
}

QString dayFileName(const QString& dateText, DayFile which, const QString& extension)
{
    const QString letter = which == DayFile::Notes ? QStringLiteral("N.") : QStringLiteral("T.");
    return DayFileKey(dateText) + letter + extension;
}

QString dayFilePath(
    const QString& directory, const QString& dateText, DayFile which, const QString& extension)
{
    return joinDirectory(directory, dayFileName(dateText, which, extension));
}

QString findDayFile(const QString& path, FolderIndex* index)
{
    // A link counts as there, dangling or not: it is reported, never taken for a missing day.
    if (platform::entryKind(path, platform::Links::Refuse) != platform::EntryKind::Missing)
        return path;
    const QString folder = platform::directoryOf(path);
    const QString wanted = path.mid(path.lastIndexOf(u'/') + 1);
    if (index == nullptr || !FolderIndex::isKept(wanted)) {
        const QStringList names = QDir(folder).entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString& name : names) {
            if (name.compare(wanted, Qt::CaseInsensitive) == 0)
                return joinDirectory(folder, name);
        }
        return {};
    }
    for (const QString& name : index->spellings(folder, wanted)) {
        // Told by the owner's watcher only, the index may not know yet of a name just gone.
        const QString found = joinDirectory(folder, name);
        if (platform::entryKind(found, platform::Links::Refuse) != platform::EntryKind::Missing)
            return found;
    }
    return {};
}

DayPage loadDayPage(const QString& directory, const QString& extension, const QString& dateText, bool* whole,
    FolderIndex* index)
{
    const QString notesPath = dayFilePath(directory, dateText, DayFile::Notes, extension);
    const QString hoursPath = dayFilePath(directory, dateText, DayFile::Hours, extension);
    bool allRead = true;
    DayPage page;
    page.notes = readIfPresent(notesPath, allRead, index);
    page.hours = fitHours(readIfPresent(hoursPath, allRead, index));
    if (whole != nullptr)
        *whole = allRead;
    return page;
}

DayPage pageAsWritten(const DayPage& page)
{
    // Every line the user sees is a line of the file: another program reads only CR LF.
    DayPage written;
    for (const QString& line : page.notes) {
        if (!std::any_of(line.cbegin(), line.cend(), isSeparator)) {
            written.notes.append(line);
            continue;
        }
        qsizetype start = 0;
        for (qsizetype i = 0; i < line.size(); ++i) {
            if (isSeparator(line.at(i))) {
                written.notes.append(line.mid(start, i - start));
                start = i + 1;
            }
        }
        written.notes.append(line.mid(start));
    }
    // An hour field is one line, always.
    for (QString hour : fitHours(page.hours)) {
        std::replace_if(hour.begin(), hour.end(), isSeparator, QChar(u' '));
        written.hours.append(hour);
    }
    return written;
}

int saveDayPage(
    const QString& directory, const QString& extension, const QString& dateText, const DayPage& page)
{
    const QString notesPath = dayFilePath(directory, dateText, DayFile::Notes, extension);
    const QString hoursPath = dayFilePath(directory, dateText, DayFile::Hours, extension);
    const DayPage written = pageAsWritten(page);
    const QByteArray notes = boundedBytes(notesPath, written.notes);
    const QByteArray hours = boundedBytes(hoursPath, written.hours);
    int writes = 0;
    for (const auto& [path, bytes] : {std::pair {notesPath, notes}, std::pair {hoursPath, hours}}) {
        if (holdsBytes(path, bytes))
            continue;
        platform::saveBytesAtomically(path, bytes, platform::Links::Refuse);
        ++writes;
    }
    return writes;
}

uint32_t daysWithNotes(const QString& directory, const QString& extension, int year, int month)
{
    const QDate first(year, month, 1);
    if (!first.isValid())
        return 0;
    uint32_t days = 0;
    for (int day = 1; day <= first.daysInMonth(); ++day) {
        // The key as DayFileKey spells it: day, month, last two digits of the year.
        const QString key = QStringLiteral("%1%2%3")
                                .arg(day, 2, 10, QLatin1Char('0'))
                                .arg(month, 2, 10, QLatin1Char('0'))
                                .arg(year % 100, 2, 10, QLatin1Char('0'));
        if (holdsText(joinDirectory(directory, key + QStringLiteral("N.") + extension))
            || holdsText(joinDirectory(directory, key + QStringLiteral("T.") + extension)))
            days |= 1u << day;
    }
    return days;
}

void PurgeOldNotes(const QString& directory, const QString& extension, int destroyDelay, FolderIndex* index)
{
    FolderIndex once;
    FolderIndex& folder = index != nullptr ? *index : once;
    const QString path = directory.isEmpty() ? QStringLiteral("/") : directory;
    // One listing serves the leftovers, the walk and the first look-ups of the day on the page.
    platform::settleSaveLeftovers(path, folder.saveLeftovers(path));
    QStringList conflictCopies = folder.conflictCopies(path);
    conflictCopies.removeIf(isSynchroniserFile);
    if (!folder.mayHoldDayFiles(path, extension) && conflictCopies.isEmpty())
        return;
    QDate day = platform::today();
    QString current = PriorDate(platform::formatDateText(day), 365);
    QString limit = PriorDate(platform::formatDateText(day), destroyDelay);
    // The limit follows the clock, as the day may change during the walk; the pass count
    // keeps a clock set back meanwhile from walking past the window forever.
    for (int pass = 0; pass < 365 && current != limit; ++pass) {
        const QString key = DayFileKey(current);
        for (const QString& name :
            {key + QStringLiteral("T.") + extension, key + QStringLiteral("N.") + extension}) {
            removeAllSpellings(folder, path, name);
            removeConflictCopies(conflictCopies, path, name);
        }
        current = NextDate(current, 1);
        // Texts are dear to make: only a new day moves the limit.
        if (const QDate now = platform::today(); now != day) {
            day = now;
            limit = PriorDate(platform::formatDateText(day), destroyDelay);
        }
    }
}

} // namespace daynotes
