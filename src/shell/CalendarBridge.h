#pragma once

#include "calendar/CalendarSync.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

#include <functional>

class TCalendarPad;

// The pad's days kept in step with the calendar folder chosen for its notes folder: a round
// after each save of the day, when the folder changes (after a short settle, as synchronisers
// write in bursts), and once when started. Rounds never stop the pad: what fails is logged.
namespace shell {

class CalendarBridge : public QObject {
    Q_OBJECT
public:
    CalendarBridge(TCalendarPad* pad, std::function<bool()> reminders, QObject* parent = nullptr);

    // The chosen folder, empty for none; a round follows when there is one.
    void setFolder(const QString& folder);
    const QString& folder() const { return m_folder; }

    // One round now; nothing without a folder.
    void runRound();
    // What the slots showing calendar items are made of, as the last round left them.
    const QMap<calendar::SlotKey, calendar::SlotSource>& sources() const { return m_sources; }

    static constexpr int kSettleMs = 150;

signals:
    void roundDone();

private:
    void round();
    void watch();
    // The page's fields say which of them show other calendars' events.
    void describePage();

    TCalendarPad* m_pad;
    std::function<bool()> m_reminders;
    QString m_folder;
    QFileSystemWatcher m_watch;
    QTimer m_settle;
    QMap<calendar::SlotKey, calendar::SlotSource> m_sources;
};

} // namespace shell
