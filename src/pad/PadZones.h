#pragma once

#include <QPoint>

// The three hot zones of the page picture, in pad pixels. All four bounds are inclusive, so a
// zone covers Right - Left + 1 columns. Header only, so the art checks can read the zones too.
struct ZoneRect {
    int Left, Top, Right, Bottom;
};

enum class PadZone { None, PriorCorner, NextCorner, DateZone };

inline constexpr ZoneRect kPriorCorner {1, 249, 36, 269};
inline constexpr ZoneRect kNextCorner {349, 249, 384, 269};
inline constexpr ZoneRect kDateZone {105, 20, 165, 75};

constexpr bool PointInRect(int x, int y, const ZoneRect& rect)
{
    return rect.Left <= x && x <= rect.Right && rect.Top <= y && y <= rect.Bottom;
}

// Zones are tested prior corner, next corner, date zone; they do not overlap.
constexpr PadZone zoneAt(QPoint point)
{
    if (PointInRect(point.x(), point.y(), kPriorCorner))
        return PadZone::PriorCorner;
    if (PointInRect(point.x(), point.y(), kNextCorner))
        return PadZone::NextCorner;
    if (PointInRect(point.x(), point.y(), kDateZone))
        return PadZone::DateZone;
    return PadZone::None;
}
