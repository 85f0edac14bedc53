#pragma once

#include <QPoint>

// The three hot zones of the page picture, in pad pixels. All four bounds are inclusive, so a
// zone covers Right - Left + 1 columns.
struct ZoneRect {
    int Left, Top, Right, Bottom;
};

enum class PadZone { None, PriorCorner, NextCorner, DateZone };

inline constexpr ZoneRect kPriorCorner {1, 249, 36, 269};
inline constexpr ZoneRect kNextCorner {349, 249, 384, 269};
inline constexpr ZoneRect kDateZone {105, 20, 165, 75};

bool PointInRect(int x, int y, const ZoneRect& rect);

// Zones are tested prior corner, next corner, date zone; they do not overlap.
PadZone zoneAt(QPoint point);
