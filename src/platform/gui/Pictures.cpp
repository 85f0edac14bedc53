/*
 * Reads files strictly as PNG; the pixmap is converted from that image.
 */
#include "platform/gui/Pictures.h"

#include <QImageReader>

namespace platform {

QImage pngImage(const QString& path)
{
    QImageReader reader(path, "png");
    // A file that is not a PNG gives a null image.
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

QPixmap pngPicture(const QString& path)
{
    return QPixmap::fromImage(pngImage(path));
}

} // namespace platform
