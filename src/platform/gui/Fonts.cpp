/*
 * Builds fonts sized in pixels, giving Arial the Liberation Sans family as a fallback and every
 * font a sans-serif style hint.
 */
#include "platform/gui/Fonts.h"

#include <QStringList>

#include <cmath>

namespace platform {

namespace {

    void nameTwin(QFont& font, const QString& family)
    {
        if (family == QLatin1String("Arial"))
            font.setFamilies({family, QStringLiteral("Liberation Sans")});
        else
            font.setFamily(family);
        font.setStyleHint(QFont::SansSerif);
    }

} // namespace

QFont fontOf(const QString& family, int pixelHeight, FontWeight weight)
{
    QFont font;
    nameTwin(font, family);
    font.setPixelSize(pixelHeight);
    font.setBold(weight == FontWeight::Bold);
    return font;
}

QFont atLayoutPixels(QFont font)
{
    if (font.pixelSize() <= 0 && font.pointSizeF() > 0)
        font.setPixelSize(int(std::lround(font.pointSizeF() * 96.0 / 72.0)));
    nameTwin(font, font.family());
    return font;
}

} // namespace platform
