#include "platform/gui/Fonts.h"

#include <QStringList>

namespace platform {

QFont fontOf(const QString& family, int pixelHeight, FontWeight weight)
{
    QFont font;
    if (family == QLatin1String("Arial"))
        font.setFamilies({family, QStringLiteral("Liberation Sans")});
    else
        font.setFamily(family);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelHeight);
    font.setBold(weight == FontWeight::Bold);
    return font;
}

} // namespace platform
