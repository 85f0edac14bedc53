#include "daynotes/DayFileName.h"

#include "platform/core/RegularFile.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace daynotes {

namespace {

    // "060398N": six digits of the key and the file's letter.
    constexpr qsizetype kKeyAndLetter = 7;
    constexpr qsizetype kMaxExtension = 3;

    int digit(QChar c)
    {
        return c >= u'0' && c <= u'9' ? c.unicode() - u'0' : -1;
    }

    // [0-9] rather than \d, which would take digits of every script.
    const QRegularExpression& syncthingMark()
    {
        static const QRegularExpression mark(
            QStringLiteral(R"(\.sync-conflict-([0-9]{8})-([0-9]{6})-([A-Z0-9]{7}))"));
        return mark;
    }

    // The account name is optional, and the client replaces brackets in it.
    const QRegularExpression& nextcloudMark()
    {
        static const QRegularExpression mark(
            QStringLiteral(R"( \(conflicted copy (?:([^()]+) )?([0-9]{4}-[0-9]{2}-[0-9]{2}) ([0-9]{6})\))"));
        return mark;
    }

    // The spelling of the client's older versions, still found in folders they synced.
    const QRegularExpression& olderNextcloudMark()
    {
        static const QRegularExpression mark(QStringLiteral(R"(_conflict-([0-9]{8})-([0-9]{6}))"));
        return mark;
    }

    // A second copy of the same day gets a number: "(Laptop's conflicted copy 2026-12-13 (1))".
    // The owner is the shortest that fits, so that a copy of a copy reads as two marks.
    const QRegularExpression& dropboxMark()
    {
        static const QRegularExpression mark(
            QStringLiteral(R"( \((.+?)'s conflicted copy ([0-9]{4}-[0-9]{2}-[0-9]{2})(?: \([0-9]+\))?\))"));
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

    QRegularExpressionMatch matchAt(const QRegularExpression& mark, const QString& text, qsizetype at)
    {
        return mark.match(
            text, at, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
    }

    // One synchroniser's mark at `at` in marks; false when there is none there.
    bool readMark(const QString& marks, qsizetype& at, ConflictCopy& copy)
    {
        const QString dashed = QStringLiteral("yyyy-MM-dd");
        const QString compact = QStringLiteral("yyyyMMdd");
        QRegularExpressionMatch m;
        if (m = matchAt(syncthingMark(), marks, at); m.hasMatch()) {
            copy.kind = ConflictKind::Syncthing;
            copy.origin = m.captured(3);
            copy.madeAt = stamp(m.captured(1), compact, m.captured(2));
        } else if (m = matchAt(nextcloudMark(), marks, at); m.hasMatch()) {
            copy.kind = ConflictKind::Nextcloud;
            copy.origin = m.captured(1);
            copy.madeAt = stamp(m.captured(2), dashed, m.captured(3));
        } else if (m = matchAt(olderNextcloudMark(), marks, at); m.hasMatch()) {
            copy.kind = ConflictKind::Nextcloud;
            copy.origin.clear();
            copy.madeAt = stamp(m.captured(1), compact, m.captured(2));
        } else if (m = matchAt(dropboxMark(), marks, at); m.hasMatch()) {
            copy.kind = ConflictKind::Dropbox;
            copy.origin = m.captured(1);
            copy.madeAt = stamp(m.captured(2), dashed, QString());
        } else {
            return false;
        }
        // No synchroniser writes a 13th month: such a name is someone else's file.
        if (!copy.madeAt.isValid())
            return false;
        at = m.capturedEnd(0);
        return true;
    }

    // The whole of marks is one or more synchronisers' marks, a copy of a copy being named by
    // the second synchroniser after the first's name. The outermost tells the copy's origin.
    bool readMarks(const QString& marks, ConflictCopy& copy)
    {
        qsizetype at = 0;
        while (at < marks.size()) {
            if (!readMark(marks, at, copy))
                return false;
        }
        return at > 0;
    }

    bool isSynchroniserName(const QString& fileName)
    {
        static const std::array exact {
            // Syncthing's folder mark, version store and ignore list.
            QStringLiteral(".stfolder"),
            QStringLiteral(".stversions"),
            QStringLiteral(".stignore"),
            // Dropbox's cache and its marks.
            QStringLiteral(".dropbox"),
            QStringLiteral(".dropbox.cache"),
            QStringLiteral(".dropbox.attr"),
        };
        if (std::find(exact.cbegin(), exact.cend(), fileName) != exact.cend())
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

    bool mayBeConflictName(const QString& fileName)
    {
        return fileName.contains(QLatin1String("sync-conflict-"))
            || fileName.contains(QLatin1String("conflicted copy"))
            || fileName.contains(QLatin1String("_conflict-"));
    }

} // namespace

bool DayFileName::isSynchroniserFile(const QString& name)
{
    return isSynchroniserName(name);
}

bool DayFileName::mayBeConflictCopy(const QString& name)
{
    return mayBeConflictName(name);
}

QString DayFileName::keyOf(const QDate& date)
{
    // The year's third and fourth digits as written in full, as the files have always had it.
    return QStringLiteral("%1%2%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(QString::number(date.year()).rightJustified(2, u'0').mid(2, 2));
}

QString DayFileName::of(const QDate& date, DayFile which, const QString& extension)
{
    return keyOf(date) + (which == DayFile::Notes ? QStringLiteral("N.") : QStringLiteral("T.")) + extension;
}

bool DayFileName::mayConcernDays(const QString& name)
{
    if (name.size() > kKeyAndLetter && name.size() <= kKeyAndLetter + 1 + kMaxExtension
        && name.at(kKeyAndLetter) == u'.')
        return true;
    return platform::isSaveLeftover(name) || mayBeConflictName(name);
}

bool DayFileName::readDayPart(const QString& name, qsizetype& at)
{
    if (name.size() < at + kKeyAndLetter)
        return false;
    int digits[6];
    for (int k = 0; k < 6; ++k) {
        if ((digits[k] = digit(name.at(at + k))) < 0)
            return false;
    }
    const QChar letter = name.at(at + 6).toUpper();
    if (letter != u'N' && letter != u'T')
        return false;
    const int day = digits[0] * 10 + digits[1];
    const int month = digits[2] * 10 + digits[3];
    if (day < 1 || day > 31 || month < 1 || month > 12)
        return false;
    m_day = day;
    m_month = month;
    m_year = digits[4] * 10 + digits[5];
    m_which = letter == u'N' ? DayFile::Notes : DayFile::Hours;
    at += kKeyAndLetter;
    return true;
}

DayFileName DayFileName::parse(const QString& name, const QString& extension)
{
    DayFileName parsed;
    parsed.m_name = name;
    parsed.m_extension = extension;
    // Bytes that were not UTF-8 came through as replacement characters: the text names no file.
    if (name.contains(QChar::ReplacementCharacter))
        return parsed;
    if (isSynchroniserName(name)) {
        parsed.m_kind = Kind::SynchroniserFile;
        return parsed;
    }
    if (platform::isSaveLeftover(name)) {
        parsed.m_kind = Kind::SaveLeftover;
        const DayFileName target = parse(platform::saveLeftoverTarget(name), extension);
        if (target.kind() == Kind::DayFile) {
            parsed.m_day = target.m_day;
            parsed.m_month = target.m_month;
            parsed.m_year = target.m_year;
            parsed.m_which = target.m_which;
        }
        return parsed;
    }
    qsizetype at = 0;
    DayFileName day = parsed;
    if (!day.readDayPart(name, at))
        return parsed;
    const QString dotted = u'.' + extension;
    const QStringView rest = QStringView(name).mid(at);
    if (rest.compare(dotted, Qt::CaseInsensitive) == 0) {
        day.m_kind = Kind::DayFile;
        return day;
    }
    if (!rest.endsWith(dotted, Qt::CaseInsensitive) || !mayBeConflictName(name))
        return parsed;
    const QString marks = rest.chopped(dotted.size()).toString();
    day.m_copy.fileName = name;
    // Some synchronisers put their mark after the whole name: "060398N.tav.sync-conflict-...".
    const bool read = readMarks(marks, day.m_copy)
        || (!extension.isEmpty() && marks.startsWith(dotted, Qt::CaseInsensitive)
            && readMarks(marks.mid(dotted.size()), day.m_copy));
    if (!read)
        return parsed;
    day.m_kind = Kind::ConflictCopy;
    return day;
}

QDate DayFileName::dateOfKey(int day, int month, int twoDigitYear, const QDate& reference)
{
    const int century = reference.year() - reference.year() % 100;
    QDate best;
    qint64 bestDistance = 0;
    for (const int base : {century - 100, century, century + 100}) {
        const QDate candidate(base + twoDigitYear, month, day);
        if (!candidate.isValid() || candidate.year() < 1 || candidate.year() > 9999)
            continue;
        const qint64 distance = std::abs(reference.daysTo(candidate));
        if (!best.isValid() || distance < bestDistance || (distance == bestDistance && candidate > best)) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

QDate DayFileName::dateNear(const QDate& reference) const
{
    return hasDay() ? dateOfKey(m_day, m_month, m_year, reference) : QDate();
}

bool DayFileName::isOf(const QDate& date) const
{
    return hasDay() && date.day() == m_day && date.month() == m_month && date.year() % 100 == m_year;
}

QString DayFileName::dayFileName() const
{
    if (!hasDay())
        return {};
    const QString key = QStringLiteral("%1%2%3")
                            .arg(m_day, 2, 10, QLatin1Char('0'))
                            .arg(m_month, 2, 10, QLatin1Char('0'))
                            .arg(m_year, 2, 10, QLatin1Char('0'));
    return key + (m_which == DayFile::Notes ? QStringLiteral("N.") : QStringLiteral("T.")) + m_extension;
}

bool DayFileName::isOwnSpelling() const
{
    return m_kind == Kind::DayFile && m_name == dayFileName();
}

} // namespace daynotes
