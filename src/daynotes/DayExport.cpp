/*
 * Turns a folder's day files into exports. collectDays reads the notes and hour files of each date
 * in a range into ExportDays, dropping days with no text and counting files it could not read.
 * iCalendarOf and markdownOf then render that list. The calendar gets one all-day event for a
 * day's notes and one floating one-hour event per non-blank hour field, each property line folded
 * with CRLF endings; the Markdown gets a heading per day, its notes and a list of hour entries.
 */
#include "daynotes/DayExport.h"

#include "dates/HourLabel.h"
#include "daynotes/DayNoteFiles.h"
#include "platform/core/Errors.h"
#include "platform/core/RegularFile.h"
#include "platform/core/TextLines.h"

#include <algorithm>

namespace daynotes {

namespace {

    // Octets allowed on one physical line, not counting its CRLF.
    constexpr qsizetype kMaxLineOctets = 75;

    // An empty text counts as blank too, since all_of holds on an empty range.
    bool isBlank(const QString& text)
    {
        return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); });
    }

    // An empty path means the day has no such file: it gives no lines and is not counted. A read
    // failure is counted in unreadable and also gives no lines, so the day's other file can still
    // be exported.
    QStringList readLines(const QString& path, int* unreadable)
    {
        if (path.isEmpty())
            return {};
        try {
            return platform::splitTextLines(
                platform::readRegularFile(path, platform::kDayFileMaxBytes, platform::Links::Refuse));
        } catch (const platform::Error&) {
            ++*unreadable;
            return {};
        }
    }

    QString isoDate(const QDate& date)
    {
        return date.toString(Qt::ISODate);
    }

    // Always eight digits, so 1 April 2000 becomes "20000401".
    QString basicDate(const QDate& date)
    {
        return QStringLiteral("%1%2%3")
            .arg(date.year(), 4, 10, QLatin1Char('0'))
            .arg(date.month(), 2, 10, QLatin1Char('0'))
            .arg(date.day(), 2, 10, QLatin1Char('0'));
    }

    // Example: a 180-octet line gives 75 octets, then 74 after a leading space (105 - 74 leaves
    // 31), then the last 31. Every continuation line is thus 75 octets with its space.
    void appendFolded(QByteArray& out, const QByteArray& line)
    {
        qsizetype start = 0;
        qsizetype limit = kMaxLineOctets; // the first line; the others lose an octet to the space
        while (line.size() - start > limit) {
            qsizetype cut = start + limit;
            // Back to the first octet of a character: a fold never splits one.
            while (cut > start && (static_cast<unsigned char>(line.at(cut)) & 0xC0) == 0x80)
                --cut;
            out.append(line.constData() + start, cut - start);
            // The space marks the next line as a continuation; unfolding removes it together with
            // the CRLF.
            out += "\r\n ";
            start = cut;
            limit = kMaxLineOctets - 1;
        }
        out.append(line.constData() + start, line.size() - start);
        out += "\r\n";
    }

    // A property line: name (with its parameters), a colon, the value, folded.
    void addLine(QByteArray& out, const QString& nameAndValue)
    {
        appendFolded(out, nameAndValue.toUtf8());
    }

    // A day whose notes are all blank gets no event. The summary is the first non-blank line,
    // trimmed. The description holds all lines, joined and escaped so that each break becomes
    // "\n".
    void addNotesEvent(
        QByteArray& out, const ExportDay& day, const QString& stamp, const CalendarIdentity& identity)
    {
        const auto first = std::find_if(
            day.notes.cbegin(), day.notes.cend(), [](const QString& l) { return !isBlank(l); });
        if (first == day.notes.cend())
            return;
        addLine(out, QStringLiteral("BEGIN:VEVENT"));
        // The UID depends only on the date and the domain, so a later export of the same day
        // carries the same UID as before.
        addLine(out, QStringLiteral("UID:%1-notes@%2").arg(basicDate(day.date), identity.uidDomain));
        addLine(out, QStringLiteral("DTSTAMP:") + stamp);
        addLine(out, QStringLiteral("DTSTART;VALUE=DATE:") + basicDate(day.date));
        // DTEND is the following day because an all-day event's end date is not part of it.
        addLine(out, QStringLiteral("DTEND;VALUE=DATE:") + basicDate(day.date.addDays(1)));
        addLine(out, QStringLiteral("SUMMARY:") + escapeText(first->trimmed()));
        addLine(out, QStringLiteral("DESCRIPTION:") + escapeText(day.notes.join(u'\n')));
        // Notes are no appointment: they leave the day free.
        addLine(out, QStringLiteral("TRANSP:TRANSPARENT"));
        addLine(out, QStringLiteral("END:VEVENT"));
    }

    // Floating times ("20000401T140000", no zone): the pad's hours are the wall-clock hours of
    // wherever its user is, with no zone written anywhere, and a calendar shows a floating event
    // at that same hour in whatever zone it runs. A zone and its VTIMEZONE would have to be
    // guessed from the machine that exports, and would move every entry when the user travels.
    QString floatingTime(const QDate& date, int hour)
    {
        return basicDate(date) + QStringLiteral("T%1").arg(hour, 2, 10, QLatin1Char('0'))
            + QStringLiteral("0000");
    }

    // Example: with firstHour 20, field 6 is 25 hours after the page's midnight, so it lands on
    // the next day at 01:00. Field 4 is 23:00, so its end, 00:00, moves to the next day through
    // endDate.
    void addHourEvent(QByteArray& out, const ExportDay& day, int field, int firstHour, const QString& stamp,
        const CalendarIdentity& identity)
    {
        const QString& entry = day.hours.at(field - 1);
        // A column starting late runs past midnight: those hours belong to the night after the page.
        const int hoursAfterPageMidnight = firstHour + field - 1;
        const QDate date = day.date.addDays(hoursAfterPageMidnight / 24);
        const int hour = hoursAfterPageMidnight % 24;
        const QDate endDate = hour == 23 ? date.addDays(1) : date;
        addLine(out, QStringLiteral("BEGIN:VEVENT"));
        // The UID keeps the page's date even when the event falls on the next day.
        addLine(out,
            QStringLiteral("UID:%1T%2-hour@%3")
                .arg(basicDate(day.date))
                .arg(hourOfField(firstHour, field), 2, 10, QLatin1Char('0'))
                .arg(identity.uidDomain));
        addLine(out, QStringLiteral("DTSTAMP:") + stamp);
        addLine(out, QStringLiteral("DTSTART:") + floatingTime(date, hour));
        addLine(out, QStringLiteral("DTEND:") + floatingTime(endDate, (hour + 1) % 24));
        addLine(out, QStringLiteral("SUMMARY:") + escapeText(entry.trimmed()));
        addLine(out, QStringLiteral("END:VEVENT"));
    }

} // namespace

// An invalid bound returns at once with only folderUnreadable set. Dates missing from the index
// are skipped, and a day is kept only when its notes or an hour field hold non-blank text.
ExportDays collectDays(const DayFolder& folder, const QDate& from, const QDate& to)
{
    ExportDays result;
    const DayFileIndex index = DayFileIndex::read(folder.directory, folder.extension);
    result.folderUnreadable = !index.ok();
    if (!from.isValid() || !to.isValid())
        return result;
    for (QDate date = from; date <= to; date = date.addDays(1)) {
        const DayFileIndex::Entry* entry = index.find(date);
        if (entry == nullptr)
            continue;
        ExportDay day {date, readLines(entry->notesPath, &result.unreadable),
            readLines(entry->hoursPath, &result.unreadable)};
        // Trailing blank note lines would otherwise grow the description and the Markdown.
        while (!day.notes.isEmpty() && isBlank(day.notes.constLast()))
            day.notes.removeLast();
        // Pads a short hour file with empty fields, or cuts a long one, to exactly kHourCount.
        day.hours.resize(kHourCount);
        const bool hasText = !day.notes.isEmpty()
            || std::any_of(
                day.hours.cbegin(), day.hours.cend(), [](const QString& h) { return !isBlank(h); });
        if (hasText)
            result.days.append(std::move(day));
    }
    return result;
}

QByteArray foldContentLine(const QByteArray& line)
{
    QByteArray out;
    // Room for the line, three octets ("\r\n ") per fold of roughly 70, and the final CRLF.
    out.reserve(line.size() + line.size() / 70 * 3 + 2);
    appendFolded(out, line);
    return out;
}

QString escapeText(const QString& text)
{
    // Each character becomes at most two, so twice the length is enough; the excess is cut off at
    // the end.
    QString out(text.size() * 2, Qt::Uninitialized);
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    const char16_t* const begin = o;
    const qsizetype n = text.size();
    const char16_t* in = reinterpret_cast<const char16_t*>(text.constData());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = in[i];
        // Example: "a,b\r\nc" becomes "a\,b\nc", with the backslash and n as two characters.
        // Control characters other than the tab are dropped.
        if (c == u'\\' || c == u';' || c == u',') {
            *o++ = u'\\';
            *o++ = c;
        } else if (c == u'\n' || c == u'\r') {
            // CR LF is one break; a lone CR or LF is one too.
            if (c == u'\r' && i + 1 < n && in[i + 1] == u'\n')
                continue;
            *o++ = u'\\';
            *o++ = u'n';
        } else if ((c >= 0x20 && c != 0x7F) || c == u'\t') {
            *o++ = c; // TEXT allows no other control character but the tab
        }
    }
    out.truncate(o - begin);
    return out;
}

QByteArray iCalendarOf(
    const QList<ExportDay>& days, int firstHour, const QDateTime& stamp, const CalendarIdentity& identity)
{
    // DTSTAMP is written in UTC with a trailing Z, for example "20000401T120000Z".
    const QString stampText = stamp.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    // Only a capacity guess: a base plus some bytes per day and per notes line; the output grows
    // beyond it when needed.
    qsizetype estimate = 200;
    for (const ExportDay& day : days) {
        estimate += 600;
        for (const QString& line : day.notes)
            estimate += 2 * line.size() + 4;
    }
    QByteArray out;
    out.reserve(estimate);
    addLine(out, QStringLiteral("BEGIN:VCALENDAR"));
    addLine(out, QStringLiteral("VERSION:2.0"));
    addLine(out, QStringLiteral("PRODID:") + identity.productId);
    addLine(out, QStringLiteral("CALSCALE:GREGORIAN"));
    for (const ExportDay& day : days) {
        addNotesEvent(out, day, stampText, identity);
        // The bound also stops at a shorter hours list, so at() never goes past its end.
        for (int field = 1; field <= std::min<int>(kHourCount, int(day.hours.size())); ++field) {
            if (!isBlank(day.hours.at(field - 1)))
                addHourEvent(out, day, field, firstHour, stampText, identity);
        }
    }
    addLine(out, QStringLiteral("END:VCALENDAR"));
    return out;
}

// Note lines are copied as typed, with no Markdown escaping. A blank line separates consecutive
// days and comes before each day's notes and before its hour list.
QByteArray markdownOf(const QList<ExportDay>& days, int firstHour, TLanguage language)
{
    QString out;
    for (const ExportDay& day : days) {
        if (!out.isEmpty())
            out += u'\n';
        // The week-day as the pad counts it: 1 = Sunday.
        const int weekDay = day.date.dayOfWeek() % 7 + 1;
        out += QStringLiteral("## %1, %2 %3 %4 %5\n")
                   .arg(isoDate(day.date), DayName(weekDay, language), QString::number(day.date.day()),
                       MonthName(day.date.month(), language), QString::number(day.date.year()));
        if (!day.notes.isEmpty()) {
            out += u'\n';
            for (const QString& line : day.notes)
                out += line + u'\n';
        }
        bool listStarted = false;
        for (int field = 1; field <= std::min<int>(kHourCount, int(day.hours.size())); ++field) {
            const QString& entry = day.hours.at(field - 1);
            if (isBlank(entry))
                continue;
            // The blank line is added only before the first non-blank entry, so a day with no
            // entries gets no list.
            if (!listStarted)
                out += u'\n';
            listStarted = true;
            out += QStringLiteral("- %1 %2\n")
                       .arg(ClockHourLabel(hourOfField(firstHour, field)), entry.trimmed());
        }
    }
    return out.toUtf8();
}

} // namespace daynotes
