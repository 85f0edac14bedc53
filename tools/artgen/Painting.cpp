/*
 * Shared drawing helpers for the generators: render gives a transparent canvas scaled so callers
 * draw in logical units, savePng writes a picture or ends the program, and shadowLayer renders a
 * drawing and then blurs it by a radius scaled the same way. valueNoise gives smooth, repeatable
 * noise from a seed, mix blends two colours, and Random is a small xorshift generator.
 */
#include "Painting.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace artgen {

QImage render(int width, int height, int scale, const DrawFunction& draw, QImage::Format format)
{
    QImage image(width * scale, height * scale, format);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(
        QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    painter.scale(scale, scale);
    draw(painter);
    painter.end();
    return image;
}

void savePng(const QImage& image, const QString& path)
{
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "artgen: cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    std::printf("%s (%dx%d)\n", qPrintable(path), image.width(), image.height());
}

// The state must not start at zero: every shift and xor of zero gives zero, so the sequence would
// never leave it.
quint32 Random::next()
{
    // xorshift32
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    return m_state;
}

double Random::uniform()
{
    // The top 24 bits over 2^24 give a value in [0, 1) in steps of 1/16777216.
    return (next() >> 8) / double(1u << 24);
}

double Random::signedUnit()
{
    return uniform() * 2.0 - 1.0;
}

// Hashes a lattice corner and seed into [0, 1] with wrapping unsigned arithmetic; equal inputs
// give equal values, so the noise is the same on every run.
static double latticeValue(int x, int y, quint32 seed)
{
    quint32 h = quint32(x) * 374761393u + quint32(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xffffff) / double(0xffffff);
}

double valueNoise(double x, double y, quint32 seed)
{
    // floor rather than truncation, so negative coordinates pick the right cell: x = -0.3 gives
    // cell -1 and fraction 0.7.
    const double fx = std::floor(x);
    const double fy = std::floor(y);
    const int ix = int(fx);
    const int iy = int(fy);
    auto smooth = [](double t) { return t * t * (3.0 - 2.0 * t); };
    const double tx = smooth(x - fx);
    const double ty = smooth(y - fy);
    const double a = latticeValue(ix, iy, seed);
    const double b = latticeValue(ix + 1, iy, seed);
    const double c = latticeValue(ix, iy + 1, seed);
    const double d = latticeValue(ix + 1, iy + 1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

QColor mix(const QColor& a, const QColor& b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
        float(a.greenF() + (b.greenF() - a.greenF()) * t), float(a.blueF() + (b.blueF() - a.blueF()) * t),
        float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

} // namespace artgen

namespace artgen {

static void boxBlurLine(const QRgb* in, QRgb* out, int count, int stride, int radius)
{
    const int window = 2 * radius + 1;
    int sum[4] = {0, 0, 0, 0};
    // Stride 1 walks a row and a stride of one scanline walks a column; reads past either end
    // repeat the edge pixel. The window sum slides one pixel in and one out, so the cost per pixel
    // does not grow with the radius.
    auto at = [&](int i) { return in[std::clamp(i, 0, count - 1) * stride]; };
    for (int i = -radius; i <= radius; ++i) {
        const QRgb p = at(i);
        sum[0] += qAlpha(p);
        sum[1] += qRed(p);
        sum[2] += qGreen(p);
        sum[3] += qBlue(p);
    }
    for (int i = 0; i < count; ++i) {
        out[i * stride] = qRgba(sum[1] / window, sum[2] / window, sum[3] / window, sum[0] / window);
        const QRgb add = at(i + radius + 1);
        const QRgb sub = at(i - radius);
        sum[0] += qAlpha(add) - qAlpha(sub);
        sum[1] += qRed(add) - qRed(sub);
        sum[2] += qGreen(add) - qGreen(sub);
        sum[3] += qBlue(add) - qBlue(sub);
    }
}

void blur(QImage& image, int radius)
{
    if (radius <= 0)
        return;
    // Premultiplied, so the sums weight colour by alpha and fully transparent pixels add no
    // colour.
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width();
    const int h = image.height();
    // Three box passes approximate a Gaussian; radius 2 gives pass radius 1, a window of 3, and
    // radius 1 gives the same.
    const int passRadius = std::max(1, radius / 2);
    QImage scratch(w, h, image.format());
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y)
            boxBlurLine(reinterpret_cast<const QRgb*>(image.constScanLine(y)),
                reinterpret_cast<QRgb*>(scratch.scanLine(y)), w, 1, passRadius);
        const int stride = int(scratch.bytesPerLine() / 4);
        for (int x = 0; x < w; ++x)
            boxBlurLine(reinterpret_cast<const QRgb*>(scratch.constBits()) + x,
                reinterpret_cast<QRgb*>(image.bits()) + x, h, stride, passRadius);
    }
}

QImage shadowLayer(int width, int height, int scale, const DrawFunction& draw, int radius)
{
    QImage layer = render(width, height, scale, draw);
    // Scaling the radius keeps the @2x shadow as soft, in logical units, as the 1x one.
    blur(layer, radius * scale);
    return layer;
}

} // namespace artgen
