#pragma once

#include "daynotes/HourReminders.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

class QAction;
class TCalendarPad;
namespace platform {
class DesktopNotifications;
}

namespace shell {

// "tavel99.ini" beside the settings file: the program's own choices, so that the bytes of
// "Tavel.ini" stay those of its one setting.
QString remindersSettingsPath();

// Reminders at the hour: when an hour begins whose field holds text, the desktop shows the hour
// as the page labels it and the text. Woken by the pad's minute tick alone, which also fires on
// resume and when the clock is set. The entries come from hoursOf: today's files, or the page's
// working copy.
class Reminders : public QObject {
    Q_OBJECT
public:
    Reminders(TCalendarPad* pad, daynotes::HourReminders::HoursOf hoursOf, QObject* parent = nullptr);
    ~Reminders() override;

    // "Rappels à l'heure", checked while reminders are on; on unless switched off before.
    QAction* menuAction() const { return m_action; }
    bool isOn() const;

signals:
    void activated(); // a reminder was clicked

private:
    void switched(bool on);
    void tick();
    platform::DesktopNotifications& notifications();

    TCalendarPad* m_pad;
    daynotes::HourReminders::HoursOf m_hoursOf;
    daynotes::HourReminders m_plan;
    QAction* m_action;
    std::unique_ptr<platform::DesktopNotifications> m_notifications; // at the first reminder
    int64_t m_shownKey = -1; // the notification the plan follows
};

} // namespace shell
