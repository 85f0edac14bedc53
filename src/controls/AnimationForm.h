#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

class TBmpAnime;

namespace platform {
class StoredFormWriter;
struct StoredObject;
} // namespace platform

// The stored form of a TBmpAnime and its TImageCtrl frames, both read and written from one table
// of properties per class. The animation's entry lists its properties, then one child entry per
// frame in list order: unnamed, Left/Top/Width/Height 0, Caption, Bmp.Data, no children.
// Reading checks everything before anything changes, so a malformed entry
// (platform::StreamReadError) leaves the animation as it was.
namespace animationform {

// The storing hook: the animation's whole entry.
void write(platform::StoredFormWriter& writer, TBmpAnime& anime);
// The loading hook: the old frames go, then the stored values apply in stored order, then the
// stored frames come; the animation shows frame 0.
void read(TBmpAnime& anime, const platform::StoredObject& entry);

// A whole stored form holding one animation entry, as a resource or file.
QByteArray save(TBmpAnime& anime);
void load(TBmpAnime& anime, const QByteArray& form);
// A resource or a regular file (platform::readRegularFile); FileOpenError when unreadable.
void loadFile(TBmpAnime& anime, const QString& path);

// Bmp.Data: a 32-bit size N, then an N-byte BMP file (N = 0 for an empty bitmap).
QByteArray encodeBitmapData(const QImage& bmp);
QImage decodeBitmapData(const QByteArray& data);

} // namespace animationform
