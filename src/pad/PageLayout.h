#pragma once

#include "platform/gui/Fonts.h"

#include <QFont>
#include <QLatin1String>
#include <QPoint>
#include <QRect>
#include <QSize>

// Where everything on the page goes and what it is written in: positions in pad pixels from the
// top-left corner, text sizes in points at the 96 pixels per inch the page was drawn for. The
// painter, the editors and the pad read it here; how each element is drawn is PagePainter's.
namespace PageLayout {

// The page picture's size, and the pad's: the pad keeps it whatever its parent asks for.
inline constexpr QSize kPadSize(387, 278);
// Everything but the hour column lies left of the rings.
inline constexpr int kLeftPageEnd = 200;

// Every text of the page, and the editors' own fonts, are in this family.
inline constexpr QLatin1String kFamily("Arial");

struct Font {
    int points;
    platform::FontWeight weight = platform::FontWeight::Regular;
};

// The pad's own Font, which the notes memo follows; the page's texts do not.
inline constexpr Font kPadFont {8};
// The hour fields keep their own, whatever the pad's.
inline constexpr Font kHourFieldFont {7};

enum class Anchor { Left, Centre, Right };

// A text hangs from its anchor: y is the top of its character cell, x its left end, its middle
// or its right end.
struct Text {
    QPoint anchor;
    Anchor anchorAt;
    Font font;
};

// The date box: a one-pixel white border around the box colour.
inline constexpr QRect kDateBox(QPoint(100, 18), QPoint(163, 75));
inline constexpr Text kDayNumber {{133, 20}, Anchor::Centre, {28, platform::FontWeight::Bold}};
inline constexpr Text kWeekDay {{133, 60}, Anchor::Centre, {8}};
inline constexpr Text kMonth {{60, 55}, Anchor::Centre, {11, platform::FontWeight::Bold}};
inline constexpr Text kYear {{60, 20}, Anchor::Centre, {20, platform::FontWeight::Bold}};
inline constexpr Text kFooter {{165, 250}, Anchor::Right, {8}};
// What a screen reader finds the date in: the year, the month and the box across the top of the
// left page.
inline constexpr QRect kDateArea(QPoint(12, 13), QPoint(185, 79));

// From x = 20 up to, not including, x = 165; the lower one runs along the top row of the
// footer's cell.
inline constexpr QRect kUpperRule(20, 80, 145, 1);
inline constexpr QRect kLowerRule(20, 250, 145, 1);

inline constexpr QRect kMemo(18, 85, 149, 160);

// Where the page bar may lie: across the left page between the upper rule and the footer's
// rule, so the date, the month and the footer stay in sight while it asks.
inline constexpr QRect kBarArea(QPoint(4, 82), QPoint(195, 249));

// The hour column: rows 1 to kHourCount, one label and one field each, 14 pixels apart. The
// field lies one pixel below the top of its label's cell.
inline constexpr int kHourRowPitch = 14;
constexpr Text hourLabel(int row)
{
    return {{218, kHourRowPitch * row + 5}, Anchor::Left, {8}};
}
constexpr QRect hourField(int row)
{
    return {246, kHourRowPitch * row + 6, 115, 16};
}

} // namespace PageLayout

// The one place a page font is made.
inline QFont pageFont(PageLayout::Font font)
{
    return platform::fontOf(PageLayout::kFamily, platform::pixelsForPoints(font.points), font.weight);
}
