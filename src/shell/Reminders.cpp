/*
 * Drives hour reminders from the pad's minute tick. On each tick, while the menu action is
 * checked, it asks the daynotes plan what the current time calls for. It then shows, replaces or
 * withdraws a desktop notification under a key for that hour. The on/off choice lives in its own
 * settings file, read once at construction and written at each toggle. The notification connection
 * is made at the first reminder, and its closed signal makes the plan forget the notification it
 * follows.
 */
#include "shell/Reminders.h"

#include "pad/TCalendarPad.h"
#include "platform/core/Clock.h"
#include "platform/core/DesktopNotifications.h"
#include "platform/core/Errors.h"
#include "platform/core/IniFile.h"
#include "platform/core/Log.h"
#include "platform/core/MinuteTick.h"
#include "platform/gui/ErrorDisplay.h"
#include "platform/gui/Pictures.h"
#include "shell/ProgramFacts.h"

#include <QAction>
#include <QFileInfo>
#include <QImage>

namespace shell {

namespace {

    const QString kOwnSettingsFileName = QStringLiteral("tavel99.ini");
    const QString kSection = QStringLiteral("Rappels");
    const QString kKey = QStringLiteral("actifs");
    const QString kAppName = QStringLiteral("Tavel 99");
    // The installed icon's and desktop entry's name.
    const QString kIconName = QStringLiteral("tavel99");
    const QString kIconPicture = QStringLiteral(":/art/icon48.png");

    // One reading of the platform clock as a date and time, used both to start the plan and to
    // check it.
    QDateTime now()
    {
        return QDateTime(platform::today(), platform::currentTime());
    }

    // Hours and minutes from the calendar: one key per hour of a day.
    int64_t keyOf(const daynotes::HourReminder& reminder)
    {
        // Example: hour 9 of Julian day 2460000 gives 2460000 * 24 + 9 = 59040009. With hours 0 to
        // 23, keys of different days never meet, so show, replace and withdraw all address the
        // same notification for an hour.
        return reminder.day.toJulianDay() * 24 + reminder.hour;
    }

    bool readSetting()
    {
        // A missing file or key reads as on. An unreadable file is logged and also leaves
        // reminders on.
        try {
            return platform::IniFile(remindersSettingsPath()).readBool(kSection, kKey, true);
        } catch (const platform::Error& error) {
            qCWarning(platform::lcTavel).noquote() << "Reminders stay on:" << error.message();
            return true;
        }
    }

} // namespace

QString remindersSettingsPath()
{
    // The settings file's directory with kOwnSettingsFileName added: a settings file at
    // /x/Tavel.ini gives /x/tavel99.ini.
    return QFileInfo(platform::settingsFilePath(kSettingsFileName)).absolutePath() + QLatin1Char('/')
        + kOwnSettingsFileName;
}

Reminders::Reminders(TCalendarPad* pad, daynotes::HourReminders::HoursOf hoursOf, QObject* parent)
    : QObject(parent)
    , m_pad(pad)
    , m_hoursOf(std::move(hoursOf))
    , m_action(new QAction(QStringLiteral("&Rappels à l'heure"), this))
{
    m_action->setObjectName(QStringLiteral("remindersAction"));
    m_action->setCheckable(true);
    // The checked state is set before toggled is connected, so reading the setting at start does
    // not write it back.
    m_action->setChecked(readSetting());
    // Started the way switched starts it, here with the construction time.
    m_plan.start(now());
    connect(m_action, &QAction::toggled, this, &Reminders::switched);
    connect(m_pad->minuteTick(), &platform::MinuteTick::tick, this, &Reminders::tick);
}

Reminders::~Reminders() = default;

bool Reminders::isOn() const
{
    return m_action->isChecked();
}

void Reminders::switched(bool on)
{
    // Switched on inside an hour: that hour is not reminded late.
    if (on)
        m_plan.start(now());
    // A failed write is reported to the user; the action keeps the state the user gave it for this
    // run.
    platform::reportErrors(
        [on] { platform::IniFile(remindersSettingsPath()).writeBool(kSection, kKey, on); });
}

void Reminders::tick()
{
    // While off, ticks are ignored entirely: the plan is not consulted, so nothing is shown or
    // withdrawn.
    if (!isOn())
        return;
    const QDateTime time = now();
    // The plan decides from the time, the pad's start time and language, and the entries hoursOf
    // gives for a page.
    const daynotes::HourReminders::Step step
        = m_plan.check(time, m_pad->StartTime(), m_pad->Language(), m_hoursOf);
    const daynotes::HourReminder& reminder = step.reminder;
    switch (step.action) {
    case daynotes::HourReminders::Action::None:
        return;
    case daynotes::HourReminders::Action::Show:
        // Only a new reminder becomes the followed one; a Replace keeps the key already recorded.
        m_shownKey = keyOf(reminder);
        // Example: a tick at 09:00:02.500 for hour 9 logs 32402500 - 9 * 3600000 = 2500 ms.
        qCDebug(platform::lcTiming).nospace().noquote()
            << "reminder of " << reminder.label << " requested "
            << time.time().msecsSinceStartOfDay() - reminder.hour * 3600000 << " ms after the hour";
        [[fallthrough]];
    case daynotes::HourReminders::Action::Replace:
        // Show and Replace both end here, with the same hour key and the reminder's current label
        // and text.
        notifications().show(keyOf(reminder), reminder.label, reminder.text);
        return;
    case daynotes::HourReminders::Action::Withdraw:
        notifications().withdraw(keyOf(reminder));
        return;
    }
}

platform::DesktopNotifications& Reminders::notifications()
{
    // Built once, at the first reminder that needs it, then kept for the object's life.
    if (m_notifications)
        return *m_notifications;
    m_notifications = std::make_unique<platform::DesktopNotifications>(kAppName, kIconName);
    m_notifications->setDesktopEntry(kIconName);
    // Converted to RGBA8888 so that the width, height, stride and bytes handed over describe one
    // known layout. A picture that does not load leaves the notifications without an image.
    const QImage icon = platform::pngImage(kIconPicture).convertToFormat(QImage::Format_RGBA8888);
    if (!icon.isNull()) {
        platform::NotificationImage image;
        image.width = icon.width();
        image.height = icon.height();
        image.rowStride = static_cast<int>(icon.bytesPerLine());
        // A copy of the pixel bytes, sizeInBytes long, rows rowStride bytes apart.
        image.data = QByteArray(reinterpret_cast<const char*>(icon.constBits()), icon.sizeInBytes());
        m_notifications->setImage(image);
    }
    connect(m_notifications.get(), &platform::DesktopNotifications::activated, this, &Reminders::activated);
    // Dismissed or expired: a later change of its entry brings nothing back.
    connect(m_notifications.get(), &platform::DesktopNotifications::closed, this, [this](int64_t key) {
        // Closes of other keys, such as earlier hours, leave the plan's followed notification
        // alone.
        if (key == m_shownKey)
            m_plan.forgetShown();
    });
    return *m_notifications;
}

} // namespace shell
