#pragma once

#include <QFont>
#include <QString>

// Fonts as the window descriptions name them: a family, a character height in pixels and a
// weight. The classic families are asked for by name; where a metric twin is known (Arial and
// Liberation Sans) it is named too, so layouts measured in one fit the other.
namespace platform {

enum class FontWeight { Regular, Bold };

QFont fontOf(const QString& family, int pixelHeight, FontWeight weight = FontWeight::Regular);

// A font as a window description means it: a size in points taken at the pixel height it rounds to
// at 96 pixels per inch, and the family named as fontOf names it.
QFont atLayoutPixels(QFont font);

// Points at the 96 pixels per inch the layouts were measured at, rounded: 8 points are 11 pixels.
constexpr int pixelsForPoints(int points)
{
    return (points * 96 + 36) / 72;
}

} // namespace platform
