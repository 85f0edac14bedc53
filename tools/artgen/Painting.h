#pragma once

#include <QColor>
#include <QImage>
#include <QString>

#include <functional>

class QPainter;

namespace artgen {

// Draws in logical pixels; the painter is already scaled to the device ratio.
using DrawFunction = std::function<void(QPainter&)>;

// Renders a picture of logical size width × height at the given scale (1 or 2),
// so that the 2x variants are drawn, not resampled.
QImage render(int width, int height, int scale, const DrawFunction& draw,
    QImage::Format format = QImage::Format_ARGB32_Premultiplied);

// Saves as PNG and stops the generator on failure: a half-written art set must not be committed.
void savePng(const QImage& image, const QString& path);

// Repeatable pseudo-random numbers, so that a regeneration changes no unchanged picture.
class Random {
public:
    explicit Random(quint32 seed)
        : m_state(seed ? seed : 1u)
    {
    }
    quint32 next();
    double uniform(); // [0, 1)
    double signedUnit(); // [-1, 1)
private:
    quint32 m_state;
};

// Smooth value noise in [0, 1] over the plane, with the lattice spacing of one unit.
double valueNoise(double x, double y, quint32 seed);

QColor mix(const QColor& a, const QColor& b, double t);

} // namespace artgen

namespace artgen {

// Blurs an ARGB image in place (three box passes, close to a Gaussian of the given radius).
void blur(QImage& image, int radius);

// A soft shadow: the shape drawn by draw, filled with colour, blurred by radius (device pixels)
// and returned as a full-size layer to be drawn at an offset.
QImage shadowLayer(int width, int height, int scale, const DrawFunction& draw, int radius);

} // namespace artgen
