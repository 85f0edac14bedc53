/*
 * Tests a pad point against the three inclusive hot-zone rectangles, in the order prior corner,
 * next corner, date zone, and reports the first one holding it, or none.
 */
#include "pad/PadZones.h"

bool PointInRect(int x, int y, const ZoneRect& rect)
{
    return rect.Left <= x && x <= rect.Right && rect.Top <= y && y <= rect.Bottom;
}

PadZone zoneAt(QPoint point)
{
    if (PointInRect(point.x(), point.y(), kPriorCorner))
        return PadZone::PriorCorner;
    if (PointInRect(point.x(), point.y(), kNextCorner))
        return PadZone::NextCorner;
    if (PointInRect(point.x(), point.y(), kDateZone))
        return PadZone::DateZone;
    return PadZone::None;
}
