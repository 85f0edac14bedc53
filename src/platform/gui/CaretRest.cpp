/*
 * Carets stop blinking after idleMs without user input. A single-shot timer is restarted by every
 * key, pointer, wheel or input-method event that the application-wide filter sees, and when it
 * fires, rest() saves the cursor flash time and sets it to 0. The next such event calls wake(),
 * which restores it. m_resting keeps each from acting twice, and the destructor wakes so a rest
 * never outlives the object.
 */
#include "platform/gui/CaretRest.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

namespace platform {

CaretRest::CaretRest(int idleMs, QObject* parent)
    : QObject(parent)
    , m_idle(new QTimer(this))
    , m_flashTime(QApplication::cursorFlashTime())
{
    m_idle->setSingleShot(true);
    m_idle->setInterval(idleMs);
    connect(m_idle, &QTimer::timeout, this, &CaretRest::rest);
    qApp->installEventFilter(this);
    m_idle->start();
}

CaretRest::~CaretRest()
{
    wake();
}

bool CaretRest::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::InputMethod:
        wake();
        m_idle->start(); // a restart of the countdown, no wake-up of its own
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// A flash time of 0 leaves every caret drawn, without its blink timer.
void CaretRest::rest()
{
    if (m_resting)
        return;
    // Taken again at each rest, so a flash time changed since construction is the one wake()
    // restores.
    m_flashTime = QApplication::cursorFlashTime();
    m_resting = true;
    QApplication::setCursorFlashTime(0);
}

void CaretRest::wake()
{
    if (!m_resting)
        return;
    m_resting = false;
    QApplication::setCursorFlashTime(m_flashTime);
}

} // namespace platform
