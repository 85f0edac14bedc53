/*
 * Names, builds and reads back the pad's own calendar items. ownUid and parseOwnUid are inverses
 * over one UID shape that carries the page date, an hour or the notes, the notes folder's identity
 * and the calendar's UID domain. itemFileName maps such a UID to a file name, and ownHourItem and
 * ownNotesItem build the events for one page entry. notesFolderIdentity supplies the folderId that
 * goes into every UID, reading it from the notes folder or creating it there once.
 */
#include "calendar/OwnItems.h"

#include "daynotes/DaySearch.h"
#include "platform/core/Errors.h"
#include "platform/core/RegularFile.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace calendar {

namespace {

    // The leading dot keeps it out of ordinary listings of the notes folder.
    const QString kIdentityFile = QStringLiteral(".tavel99-calendar-id");

    QString basicDate(const QDate& date)
    {
        return date.toString(QStringLiteral("yyyyMMdd"));
    }

    // Empty notes, or notes made only of blank lines, give an empty summary.
    QString firstLine(const QString& notes)
    {
        for (const QString& line : notes.split(u'\n')) {
            if (!line.trimmed().isEmpty())
                return line.trimmed();
        }
        return {};
    }

    bool isIdentity(const QString& text)
    {
        // Lowercase base-36 digits, 1 to 32 of them; a 64-bit number written in base 36 by
        // QString::number takes at most 13.
        static const QRegularExpression pattern(QStringLiteral("^[0-9a-z]{1,32}$"));
        return pattern.match(text).hasMatch();
    }

} // namespace

QString ownUid(const OwnIdentity& identity, const QDate& page, int slot, int firstHour, int suffix)
{
    // An empty folderId adds neither the dot nor an identity, so the UID is the export's own.
    const QString folder = identity.folderId.isEmpty() ? QString() : u'.' + identity.folderId;
    // Suffix 1, or anything below it, adds nothing; suffix 3 adds "-3".
    const QString more = suffix > 1 ? QStringLiteral("-%1").arg(suffix) : QString();
    if (slot == kNotesSlot)
        return QStringLiteral("%1-notes%2%3@%4")
            .arg(basicDate(page), folder, more, identity.calendar.uidDomain);
    // The hour is zero-padded to two digits, so hour 9 gives "T09-hour".
    return QStringLiteral("%1T%2-hour%3%4@%5")
        .arg(basicDate(page))
        .arg(daynotes::hourOfField(firstHour, slot), 2, 10, QLatin1Char('0'))
        .arg(folder, more, identity.calendar.uidDomain);
}

std::optional<OwnUidParts> parseOwnUid(const OwnIdentity& identity, const QString& uid)
{
    // Group 3 is empty when the UID has no folder part, which matches only an empty folderId; the
    // numeric suffix is accepted and dropped.
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{8})(T\\d{2}-hour|-notes)(?:\\.([0-9a-z]+))?(?:-\\d+)?@(.+)$"));
    const QRegularExpressionMatch match = pattern.match(uid);
    if (!match.hasMatch() || match.captured(3) != identity.folderId
        || match.captured(4) != identity.calendar.uidDomain)
        return std::nullopt;
    // The pattern only checks for eight digits; a date such as "20261399" is refused here.
    const QDate page = QDate::fromString(match.captured(1), QStringLiteral("yyyyMMdd"));
    if (!page.isValid())
        return std::nullopt;
    return OwnUidParts {page, match.captured(2) == QLatin1String("-notes")};
}

QString itemFileName(const QString& uid)
{
    QString name = uid;
    for (QChar& c : name) {
        const char16_t u = c.unicode();
        const bool safe = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')
            || u == u'.' || u == u'-' || u == u'_' || u == u'@' || u == u'+' || u == u'=';
        if (!safe)
            c = u'_';
    }
    if (name.isEmpty() || name.startsWith(u'.'))
        name.prepend(u'_');
    return name + QStringLiteral(".ics");
}

CalendarItem ownHourItem(const OwnIdentity& identity, const QString& uid, const QDate& page, int slot,
    int firstHour, const QString& text, bool reminders, const QDateTime& stamp)
{
    // A column starting late runs past midnight: those hours are the night after the page.
    const int hourCount = firstHour + slot - 1;
    // Example: firstHour 20, slot 6 gives 25 hours, which is page + 1 day at 01:00; slot 1 is
    // always firstHour itself.
    const QDateTime start = wallClock(page.addDays(hourCount / 24), QTime(hourCount % 24, 0));
    CalendarItem item = CalendarItem::create(identity.calendar.productId, uid);
    item.setStamp(stamp);
    item.setFloatingTimes(start, start.addSecs(3600));
    item.setSummary(text.trimmed());
    if (reminders)
        item.addAlarmAtStart(text.trimmed());
    return item;
}

CalendarItem ownNotesItem(const OwnIdentity& identity, const QString& uid, const QDate& page,
    const QString& notes, const QDateTime& stamp)
{
    CalendarItem item = CalendarItem::create(identity.calendar.productId, uid);
    item.setStamp(stamp);
    // An all-day range ends at the next midnight, which is excluded.
    item.setAllDay(page, page.addDays(1));
    setNotesText(item, notes);
    item.setTransparent();
    return item;
}

void setNotesText(CalendarItem& item, const QString& notes)
{
    item.setSummary(firstLine(notes));
    item.setDescription(notes);
}

QString notesFolderIdentity(const QString& notesFolder)
{
    const QString path = notesFolder + u'/' + kIdentityFile;
    // A link at that path is refused rather than followed; a file that is not a valid identity is
    // replaced by a new one.
    if (platform::entryKind(path, platform::Links::Refuse) != platform::EntryKind::Missing) {
        const QString kept
            = QString::fromLatin1(platform::readRegularFile(path, 256, platform::Links::Refuse)).trimmed();
        if (isIdentity(kept))
            return kept;
    }
    const QString made = QString::number(QRandomGenerator::system()->generate64(), 36);
    // The trailing newline is dropped again by trimmed() when the file is read back.
    platform::saveBytesAtomically(path, made.toLatin1() + '\n');
    return made;
}

} // namespace calendar
