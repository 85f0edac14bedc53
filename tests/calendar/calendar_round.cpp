// One round between a notes folder and a calendar folder, as the program runs it, for the
// scripts that play the phone and the synchroniser (tests/e2e/calendar_support.sh):
//   calendar_round round <notes folder> <calendar folder> <from> <to>   prints what it did
//   calendar_round show <notes folder> <date>                           prints the page's slots
//   calendar_round type <notes folder> <date> <slot> <text>             writes one slot
//   calendar_round fill <notes folder> <first date> <count>             count hour entries, five
//                                                                       a day, over a year
// Dates are ISO; the hour column starts at 7 and the wall clock runs in $TAVEL_TEST_ZONE
// (Europe/Paris when unset).
#include "calendar/CalendarSync.h"
#include "daynotes/DaySearch.h"
#include "platform/core/DateText.h"
#include "platform/core/Errors.h"
#include "platform/core/Regional.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

namespace {

// Extension of the day files, passed to every load, save and index read.
const QString kExtension = QStringLiteral("tav");
// Passed as settings.firstHour, so slot numbers map to hours as in the program's column: slot 8 is
// 14:00.
constexpr int kFirstHour = 7;

// One stream over stdout, created on first use and shared by every command, so their lines come
// out in the order written.
QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Day files are named by formatDateText, which follows the regional settings; main sets them
// before any command runs.
daynotes::DayPage load(const QString& notes, const QDate& date)
{
    return daynotes::loadDayPage(notes, kExtension, platform::formatDateText(date));
}

// Reads the pages and calendar files, plans the sync, then applies it: file writes, deletions,
// page saves, and lastly the new agreement state. Prints other versions, damaged files and a
// summary line.
int round(const QString& notes, const QString& folder, const QDate& from, const QDate& to)
{
    calendar::SyncSettings settings;
    // Product id and domain, plus this notes folder's identity, which goes into the UIDs of the
    // items written from it.
    settings.identity = {{QStringLiteral("-//Tavel 99//test//FR"), QStringLiteral("tavel99")},
        calendar::notesFolderIdentity(notes)};
    settings.firstHour = kFirstHour;
    settings.reminders = true;
    settings.zoneName = qEnvironmentVariable("TAVEL_TEST_ZONE", QStringLiteral("Europe/Paris")).toUtf8();
    // Real UTC time, not a fixed clock.
    settings.now = QDateTime::currentDateTimeUtc();
    settings.from = from;
    settings.to = to;
    QMap<QDate, daynotes::DayPage> pages;
    const daynotes::DayFileIndex index = daynotes::DayFileIndex::read(notes, kExtension);
    for (QDate date = from; date <= to; date = date.addDays(1)) {
        // Only days with a file in the index are loaded; days without one get no page in the plan.
        if (index.find(date) != nullptr)
            pages.insert(date, load(notes, date));
    }
    const calendar::CalendarVdir vdir(folder);
    QStringList problems;
    const QList<calendar::VdirFile> files = vdir.readAll(&problems);
    const calendar::SyncPlan plan = calendar::planSync(settings, pages, files, vdir.readState());
    int written = 0;
    for (const calendar::VdirFile& file : plan.writes)
        written += vdir.write(file.fileName, file.bytes) ? 1 : 0;
    for (const QString& name : plan.deletions)
        vdir.remove(name);
    for (const calendar::PageChange& change : plan.pages) {
        daynotes::saveDayPage(notes, kExtension, platform::formatDateText(change.date), change.page);
        // Slots run from 0 through kHourCount inclusive. When a change kept another version, each
        // slot where that version differs prints as "other <ISO date> <slot> <text>".
        for (int slot = 0; slot <= daynotes::kHourCount; ++slot) {
            const QString text = calendar::slotText(change.page, slot);
            if (change.otherVersion && calendar::slotText(*change.otherVersion, slot) != text)
                out() << "other " << change.date.toString(Qt::ISODate) << ' ' << slot << ' '
                      << calendar::slotText(*change.otherVersion, slot) << '\n';
        }
    }
    // Stored after the files and pages have been written.
    vdir.writeState(plan.agreement);
    // Reading problems and the plan's damaged files both print as "damaged <text>".
    for (const QString& problem : problems + plan.damaged)
        out() << "damaged " << problem << '\n';
    // One closing line, for example "written 2 deleted 0 pages 1".
    out() << "written " << written << " deleted " << plan.deletions.size() << " pages " << plan.pages.size()
          << '\n';
    return 0;
}

// Prints only non-empty slots, one per line, with newlines escaped as "\n" so a multi-line slot
// stays on one line.
int show(const QString& notes, const QDate& date)
{
    const daynotes::DayPage page = load(notes, date);
    for (int slot = 0; slot <= daynotes::kHourCount; ++slot) {
        const QString text = calendar::slotText(page, slot);
        if (!text.isEmpty())
            out() << slot << ' ' << QString(text).replace(u'\n', QStringLiteral("\\n")) << '\n';
    }
    return 0;
}

int type(const QString& notes, const QDate& date, int slot, const QString& text)
{
    // Loads the page, replaces one slot, saves it back; the slot number is passed on unchecked.
    daynotes::DayPage page = load(notes, date);
    calendar::setSlotText(page, slot, text);
    daynotes::saveDayPage(notes, kExtension, platform::formatDateText(date), page);
    return 0;
}

int fill(const QString& notes, const QDate& first, int count)
{
    constexpr int kPerDay = 5;
    // Runs while day*5 < count: count 12 gives three pages with 5, 5 and 2 entries.
    for (int day = 0; day * kPerDay < count; ++day) {
        // A fresh page: empty notes and kHourCount empty hours, replacing any file on that date.
        daynotes::DayPage page {{}, QStringList(daynotes::kHourCount)};
        for (int i = 0; i < kPerDay && day * kPerDay + i < count; ++i)
            page.hours[i * 3] = QStringLiteral("Rendez-vous %1").arg(day * kPerDay + i + 1);
        // Page offsets day*9/5 spread pages out: days 0 to 5 land 0, 1, 3, 5, 7 and 9 days after
        // the first date.
        daynotes::saveDayPage(notes, kExtension, platform::formatDateText(first.addDays(day * 9 / 5)), page);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // French language and formats, so file names and texts come out as the program writes them.
    platform::setRegionalSettings(
        {QStringLiteral("fr"), QStringLiteral("dd/MM/yyyy"), QStringLiteral("HH:mm:ss")});
    const QStringList args = app.arguments().mid(1);
    // Unparseable text gives an invalid QDate, passed on as it is.
    auto date = [&](int i) { return QDate::fromString(args.value(i), Qt::ISODate); };
    // A platform::Error from any command prints its message and exits 1; arguments that match no
    // command exit 2.
    try {
        if (args.size() == 5 && args.at(0) == QLatin1String("round"))
            return round(args.at(1), args.at(2), date(3), date(4));
        if (args.size() == 3 && args.at(0) == QLatin1String("show"))
            return show(args.at(1), date(2));
        if (args.size() == 5 && args.at(0) == QLatin1String("type"))
            return type(args.at(1), date(2), args.at(3).toInt(), args.at(4));
        if (args.size() == 4 && args.at(0) == QLatin1String("fill"))
            return fill(args.at(1), date(2), args.at(3).toInt());
    } catch (const platform::Error& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
    std::fprintf(stderr, "usage: calendar_round round|show|type ...\n");
    return 2;
}
