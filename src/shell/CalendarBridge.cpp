#include "shell/CalendarBridge.h"

#include "calendar/OwnItems.h"
#include "daynotes/DayDocument.h"
#include "daynotes/FolderIndex.h"
#include "daynotes/SyncFiles.h"
#include "pad/TCalendarPad.h"
#include "platform/core/Clock.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/core/RegularFile.h"
#include "platform/core/TextLines.h"
#include "shell/ExportIdentity.h"

#include <QFileInfo>
#include <QTimeZone>

namespace shell {

namespace {

    // How far ahead the pages are compared: a year of appointments.
    constexpr int kDaysAhead = 366;

    // The calendar's version of a day where both sides changed: kept beside the day under the
    // name of a conflict copy, which the page bar offers.
    void keepOtherVersion(const QString& notes, const QString& extension, const calendar::PageChange& change)
    {
        const QDateTime now = platform::currentDateTime();
        const std::pair<daynotes::DayFile, QStringList> parts[] = {
            {daynotes::DayFile::Notes, change.otherVersion->notes},
            {daynotes::DayFile::Hours, change.otherVersion->hours},
        };
        const daynotes::DayPage kept = daynotes::pageAsWritten(change.page);
        const daynotes::DayPage other = daynotes::pageAsWritten(*change.otherVersion);
        for (const auto& [which, lines] : parts) {
            const bool notesPart = which == daynotes::DayFile::Notes;
            if ((notesPart ? other.notes == kept.notes : other.hours == kept.hours))
                continue;
            const QByteArray bytes = platform::joinTextLines(notesPart ? other.notes : other.hours);
            const QString path = daynotes::freeConflictCopyPath(
                notes, daynotes::dayFileName(change.date, which, extension), now);
            platform::saveBytesAtomically(path, bytes, platform::Links::Refuse);
            qCInfo(platform::lcTavel).noquote()
                << "The calendar's version of a changed day is kept as" << path;
        }
    }

    QString sourceWords(calendar::SlotSource source)
    {
        switch (source) {
        case calendar::SlotSource::OwnItem:
            return {};
        case calendar::SlotSource::OneEvent:
            return QStringLiteral("Événement d'un autre agenda : le modifier ici le modifie.");
        case calendar::SlotSource::SeveralEvents:
            return QStringLiteral("Plusieurs événements d'un autre agenda : le champ est gardé tel que "
                                  "saisi, les événements restent inchangés.");
        case calendar::SlotSource::RepeatingEvent:
            return QStringLiteral("Événement répété d'un autre agenda : le champ est gardé tel que saisi, "
                                  "l'événement reste inchangé.");
        case calendar::SlotSource::NotesLines:
            return QStringLiteral("Des lignes viennent d'autres agendas : les notes sont gardées telles "
                                  "que saisies, les événements restent inchangés.");
        }
        return {};
    }

} // namespace

CalendarBridge::CalendarBridge(TCalendarPad* pad, std::function<bool()> reminders, QObject* parent)
    : QObject(parent)
    , m_pad(pad)
    , m_reminders(std::move(reminders))
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMs);
    connect(&m_settle, &QTimer::timeout, this, &CalendarBridge::runRound);
    connect(&m_watch, &QFileSystemWatcher::directoryChanged, this, [this] { m_settle.start(); });
    // After the event that saved: the document has finished its own step by then.
    connect(m_pad, &TCalendarPad::pageChanged, this, &CalendarBridge::describePage);
    connect(m_pad->document(), &daynotes::DayDocument::saved, this, [this] {
        if (!m_folder.isEmpty())
            m_settle.start(0);
    });
}

void CalendarBridge::setFolder(const QString& folder)
{
    if (!m_watch.directories().isEmpty())
        m_watch.removePaths(m_watch.directories());
    m_folder = folder;
    m_sources.clear();
    describePage();
    if (m_folder.isEmpty())
        return;
    watch();
    runRound();
}

void CalendarBridge::watch()
{
    if (m_watch.directories().isEmpty() && !m_watch.addPath(m_folder))
        qCWarning(platform::lcTavel).noquote() << "The calendar folder cannot be followed:" << m_folder;
}

void CalendarBridge::runRound()
{
    m_settle.stop();
    if (m_folder.isEmpty())
        return;
    try {
        round();
    } catch (const platform::Error& error) {
        qCWarning(platform::lcTavel).noquote()
            << "The calendar folder was not brought in step:" << error.message();
    } catch (const std::exception& error) {
        qCWarning(platform::lcTavel).noquote()
            << "The calendar folder was not brought in step:" << error.what();
    }
    // A folder made again (a synchroniser's first run) is followed again.
    watch();
    describePage();
    emit roundDone();
}

void CalendarBridge::describePage()
{
    const QDate page = m_pad->document()->date();
    QStringList notes;
    for (int slot = 0; slot <= daynotes::kHourCount; ++slot) {
        const auto source = m_sources.constFind({page, slot});
        notes << (source == m_sources.constEnd() ? QString() : sourceWords(*source));
    }
    m_pad->setSlotNotes(notes);
}

void CalendarBridge::round()
{
    QString notes = m_pad->Directory();
    while (notes.size() > 1 && notes.endsWith(u'/'))
        notes.chop(1);
    const QString extension = m_pad->ExtensionFile();
    const QDate today = platform::today();

    calendar::SyncSettings settings;
    settings.identity = {calendarIdentity(), calendar::notesFolderIdentity(notes)};
    settings.firstHour = m_pad->StartTime();
    settings.reminders = m_reminders && m_reminders();
    settings.zoneName = QTimeZone::systemTimeZoneId();
    settings.now = platform::currentDateTime();
    // Days the purge may have cleared would read as cleared by the user: they stay out.
    settings.from = today.addDays(1 - m_pad->DestroyDelay());
    settings.to = today.addDays(kDaysAhead);

    QMap<QDate, daynotes::DayPage> pages;
    const daynotes::DayFileIndex index = daynotes::DayFileIndex::read(notes, extension);
    for (QDate date = settings.from; date <= settings.to; date = date.addDays(1)) {
        if (index.find(date) == nullptr)
            continue;
        // A day that cannot be read whole would count as cleared and delete its items: the
        // round waits for it to be readable again.
        bool whole = true;
        pages.insert(date, daynotes::loadDayPage(notes, extension, date, &whole));
        if (!whole)
            throw platform::Error(QStringLiteral("%1 cannot be read whole")
                                      .arg(daynotes::dayFileName(date, daynotes::DayFile::Notes, extension)));
    }

    // A folder gone (an unmounted disk) would read as every item deleted elsewhere.
    if (!QFileInfo(m_folder).isDir())
        throw platform::Error(QStringLiteral("%1 is no folder now").arg(m_folder));
    const calendar::CalendarVdir vdir(m_folder);
    QStringList problems;
    const QList<calendar::VdirFile> items = vdir.readAll(&problems);
    // An item that is there but cannot be read (a link, over the bound, an input error) would
    // count as deleted elsewhere and clear its field: the round waits until it can be read.
    if (!problems.isEmpty())
        throw platform::Error(QStringLiteral("the calendar folder cannot be read whole: %1")
                                  .arg(problems.join(QStringLiteral("; "))));
    const calendar::SyncPlan plan = calendar::planSync(settings, pages, items, vdir.readState());
    for (const calendar::VdirFile& file : plan.writes)
        vdir.write(file.fileName, file.bytes);
    for (const QString& name : plan.deletions)
        vdir.remove(name);
    // As a synchroniser changes a day file: the day document's rule decides what the page does.
    for (const calendar::PageChange& change : plan.pages) {
        if (change.otherVersion)
            keepOtherVersion(notes, extension, change);
        daynotes::saveDayPage(notes, extension, change.date, change.page);
    }
    vdir.writeState(plan.agreement);
    m_sources = plan.sources;
    for (const QString& problem : problems + plan.damaged)
        qCWarning(platform::lcTavel).noquote() << "Calendar item left alone:" << problem;
}

} // namespace shell
