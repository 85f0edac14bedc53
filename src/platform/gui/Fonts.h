#pragma once

#include <QFont>
#include <QString>

// Fonts as the window descriptions name them: a family, a character height in pixels and a
// weight. The classic families are asked for by name; where a metric twin is known (Arial and
// Liberation Sans) it is named too, so layouts measured in one fit the other.
namespace platform {

enum class FontWeight { Regular, Bold };

QFont fontOf(const QString& family, int pixelHeight, FontWeight weight = FontWeight::Regular);

// Points at the 96 pixels per inch the layouts were measured at, rounded: 8 points are 11 pixels.
constexpr int pixelsForPoints(int points)
{
    return (points * 96 + 36) / 72;
}

} // namespace platform
