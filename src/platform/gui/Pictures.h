#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>

// PNG pictures from the resources, read by Qt's own PNG reader. Letting Qt guess the format
// instead loads every image-format plugin, and the JPEG library with them, at the first picture.
namespace platform {

// A null picture when the file is missing or not a PNG.
QPixmap pngPicture(const QString& path);
// The same as an image, which any thread may read.
QImage pngImage(const QString& path);

} // namespace platform
