/*
 * Tracks a single armed left press: press arms it only for the left button, and release or
 * doubleClick always disarms it before reporting.
 */
#include "controls/ClickTracker.h"

#include <QMouseEvent>
#include <QRect>

void ClickTracker::press(const QMouseEvent& event)
{
    m_pressed = event.button() == Qt::LeftButton;
}

bool ClickTracker::release(const QMouseEvent& event, const QRect& area)
{
    const bool pressed = m_pressed;
    m_pressed = false;
    return pressed && event.button() == Qt::LeftButton && area.contains(event.position().toPoint());
}

bool ClickTracker::doubleClick(const QMouseEvent& event)
{
    m_pressed = false;
    return event.button() == Qt::LeftButton;
}
