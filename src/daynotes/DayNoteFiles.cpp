#include "daynotes/DayNoteFiles.h"

#include "daynotes/FolderIndex.h"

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
#include <QHash>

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

    // The names of the day files and of their conflict copies, in any letter case, by day key;
    // the hour file's before the notes file's, each file's own names before its copies.
    QHash<int, QList<DayFileName>> dayNamesByKey(
        FolderIndex& index, const QString& folder, const QString& extension)
    {
        QHash<int, QList<DayFileName>> byKey;
        for (const QString& name : index.names(folder)) {
            DayFileName parsed = DayFileName::parse(name, extension);
            if (parsed.kind() == DayFileName::Kind::DayFile
                || parsed.kind() == DayFileName::Kind::ConflictCopy)
                byKey[parsed.key()].append(std::move(parsed));
        }
        for (QList<DayFileName>& names : byKey) {
            std::sort(names.begin(), names.end(), [](const DayFileName& a, const DayFileName& b) {
                const auto rank = [](const DayFileName& n) {
                    return (n.which() == DayFile::Hours ? 0 : 2)
                        + (n.kind() == DayFileName::Kind::DayFile ? 0 : 1);
                };
                return rank(a) != rank(b) ? rank(a) < rank(b) : a.name() < b.name();
            });
        }
        return byKey;
    }

    // A failure leaves the entry and goes on with the next: the purge never stops the start.
    void removeDayName(const QDir& dir, const DayFileName& name)
    {
        QFile file(dir.filePath(name.name()));
        // A folder under such a name holds no notes of ours, and is nobody's copy: it stays.
        if (platform::entryKind(file.fileName(), platform::Links::Refuse) == platform::EntryKind::Directory) {
            if (name.kind() == DayFileName::Kind::DayFile)
                warnKept(file.fileName(), QStringLiteral("not a file"));
            return;
        }
        // In the desktop's trash a clearing that should not have happened can be undone.
        if (file.moveToTrash())
            return;
        const QString why = file.errorString();
        if (file.remove()) {
            qCWarning(platform::lcTavel).nospace()
                << "Purge removed " << file.fileName() << " without a trash: " << why;
            return;
        }
        warnKept(file.fileName(), file.errorString());
    }

    // How late it is by the folder's own evidence: the latest day not after today whose files
    // hold text, or the latest day a day file was written, by its time (synchronisers keep the
    // writer's), whichever is later. Invalid for a folder without day files.
    QDate latestEvidence(const QHash<int, QList<DayFileName>>& names, const QDir& dir, const QDate& today)
    {
        QList<std::pair<QDate, QString>> dayFiles;
        QDate written;
        for (const QList<DayFileName>& day : names) {
            for (const DayFileName& name : day) {
                if (name.kind() != DayFileName::Kind::DayFile)
                    continue;
                const QString path = dir.filePath(name.name());
                const QFileInfo info(path);
                if (!info.isFile() || info.isSymLink())
                    continue;
                written = std::max(written, info.lastModified().date());
                dayFiles.append({name.dateNear(today), path});
            }
        }
        // Only the notes of days after the latest write can move it, so only those are read; a
        // note planned for a day after today tells nothing of today.
        QDate latest = written;
        for (const auto& [date, path] : std::as_const(dayFiles)) {
            if (date > latest && date <= today && holdsText(path))
                latest = date;
        }
        return latest;
    }

} // namespace

QString DayFileKey(const QString& dateText)
{
    return DayFileName::keyOf(platform::parseDateText(dateText));
}

QString dayFileName(const QDate& date, DayFile which, const QString& extension)
{
    // A date that is no date names no file; what it was as text is the caller's to tell.
    if (!date.isValid())
        throw platform::ConvertError(QStringLiteral("'' is not a valid date"));
    return DayFileName::of(date, which, extension);
}

QString dayFileName(const QString& dateText, DayFile which, const QString& extension)
{
    return dayFileName(platform::parseDateText(dateText), which, extension);
}

QString dayFilePath(const QString& directory, const QDate& date, DayFile which, const QString& extension)
{
    return joinDirectory(directory, dayFileName(date, which, extension));
}

QString dayFilePath(
    const QString& directory, const QString& dateText, DayFile which, const QString& extension)
{
    return dayFilePath(directory, platform::parseDateText(dateText), which, extension);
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
    return loadDayPage(directory, extension, platform::parseDateText(dateText), whole, index);
}

DayPage loadDayPage(
    const QString& directory, const QString& extension, const QDate& date, bool* whole, FolderIndex* index)
{
    const QString notesPath = dayFilePath(directory, date, DayFile::Notes, extension);
    const QString hoursPath = dayFilePath(directory, date, DayFile::Hours, extension);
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
    return saveDayPage(directory, extension, platform::parseDateText(dateText), page);
}

int saveDayPage(const QString& directory, const QString& extension, const QDate& date, const DayPage& page)
{
    const QString notesPath = dayFilePath(directory, date, DayFile::Notes, extension);
    const QString hoursPath = dayFilePath(directory, date, DayFile::Hours, extension);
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

uint32_t daysWithNotes(
    const QString& directory, const QString& extension, int year, int month, FolderIndex* index)
{
    const QDate first(year, month, 1);
    if (!first.isValid())
        return 0;
    FolderIndex once(FolderIndex::Notices::FromOwnerOnly);
    const DayFileIndex files = (index != nullptr ? *index : once).dayFiles(directory, extension);
    uint32_t days = 0;
    for (int day = 1; day <= first.daysInMonth(); ++day) {
        const DayFileIndex::Entry* entry = files.find(QDate(year, month, day));
        if (entry != nullptr && (holdsText(entry->notesPath) || holdsText(entry->hoursPath)))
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
    const QHash<int, QList<DayFileName>> names = dayNamesByKey(folder, path, extension);
    if (names.isEmpty())
        return;
    const QDir dir(path);
    QDate day = platform::today();
    // A clock that runs ahead would clear the latest notes, and a synchroniser would then clear
    // them on every machine. So the folder's evidence stands for today when it is earlier: the
    // kept days count back from the latest notes or the latest write, whichever is later, so
    // what was written within them stays whatever the clock says. With a right clock this keeps
    // more only when nothing was written for longer than the kept days; that goes at a later
    // start, once something is written again.
    const QDate latest = latestEvidence(names, dir, day);
    const auto limitFrom = [&](const QDate& now) {
        return (latest.isValid() ? std::min(now, latest) : now).addDays(-destroyDelay);
    };
    QDate current = day.addDays(-365);
    QDate limit = limitFrom(day);
    // The limit follows the clock, as the day may change during the walk; the pass count
    // keeps a clock set back meanwhile from walking past the window forever.
    for (int pass = 0; pass < 365 && current < limit; ++pass) {
        for (const DayFileName& name : names.value(DayFileName::keyNumberOf(current)))
            removeDayName(dir, name);
        current = current.addDays(1);
        if (const QDate now = platform::today(); now != day) {
            day = now;
            limit = limitFrom(day);
        }
    }
}

} // namespace daynotes
