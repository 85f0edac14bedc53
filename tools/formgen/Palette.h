#pragma once

#include <QImage>
#include <QList>

// One 256-colour table for all frames of an animation (median cut), and the frames mapped to it
// as 8-bit indexed images.
QList<QRgb> medianCutPalette(const QList<QImage>& frames, int colours = 256);
QImage toIndexed8(const QImage& frame, const QList<QRgb>& palette);
