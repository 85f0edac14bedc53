/*
 * Builds one shared palette for a set of frames by weighted median cut and maps each frame onto
 * it. medianCutPalette counts every distinct colour across the frames and puts them all into one
 * Box, then keeps splitting the box whose widest channel range times its pixel count is largest,
 * cutting at the weighted median of that channel. Each final box contributes its weighted mean
 * colour, and black pads the list to 256 entries. toIndexed8 then replaces each pixel by the
 * nearest entry under a weighted squared distance, remembering the answer for each colour.
 */
#include "Palette.h"

#include <QHash>

#include <algorithm>
#include <limits>
#include <numeric>

namespace {

struct Box {
    // colours and weights are parallel lists of the same length.
    QList<QRgb> colours; // distinct colours, each with its weight below
    QList<int> weights;

    // ch is 0 for red, 1 for green and 2 for blue.
    int channel(QRgb c, int ch) const { return ch == 0 ? qRed(c) : ch == 1 ? qGreen(c) : qBlue(c); }

    // Widest channel and its range, weighted by how many pixels the box holds.
    std::pair<int, long> widest() const
    {
        int best = 0;
        int bestRange = -1;
        for (int ch = 0; ch < 3; ++ch) {
            int lo = 255, hi = 0;
            for (QRgb c : colours) {
                lo = std::min(lo, channel(c, ch));
                hi = std::max(hi, channel(c, ch));
            }
            if (hi - lo > bestRange) {
                bestRange = hi - lo;
                best = ch;
            }
        }
        long total = 0;
        for (int w : weights)
            total += w;
        // The score is range times pixels, so range 100 over 50 pixels (5000) beats range 200 over
        // 20 pixels (4000); a one-colour box scores −1 and is never picked, since picking needs a
        // score above 0.
        return {best, colours.size() < 2 ? -1 : long(bestRange) * total};
    }

    QRgb average() const
    {
        double r = 0, g = 0, b = 0, total = 0;
        for (int i = 0; i < colours.size(); ++i) {
            r += qRed(colours[i]) * double(weights[i]);
            g += qGreen(colours[i]) * double(weights[i]);
            b += qBlue(colours[i]) * double(weights[i]);
            total += weights[i];
        }
        // Rounding to the nearest integer by adding 0.5 before truncating.
        return qRgb(int(r / total + 0.5), int(g / total + 0.5), int(b / total + 0.5));
    }
};

std::pair<Box, Box> split(const Box& box, int ch)
{
    QList<int> order(box.colours.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
        [&](int a, int b) { return box.channel(box.colours[a], ch) < box.channel(box.colours[b], ch); });
    long total = 0;
    for (int w : box.weights)
        total += w;
    Box low, high;
    long seen = 0;
    for (int i : order) {
        // The first colour always goes low and, with two or more colours, the last always goes
        // high, so neither half is empty; between them colours go low until half the weight is
        // seen. Weights 5, 1, 1, 1 (total 8) in channel order: 5 goes low, then seen = 5 ≥ 4 sends
        // the rest high.
        const bool toLow = low.colours.isEmpty() || (seen < total / 2 && i != order.back());
        Box& target = toLow ? low : high;
        target.colours.append(box.colours[i]);
        target.weights.append(box.weights[i]);
        seen += box.weights[i];
    }
    if (high.colours.isEmpty()) { // all weight in the first colour
        high.colours.append(low.colours.takeLast());
        high.weights.append(low.weights.takeLast());
    }
    return {low, high};
}

} // namespace

QList<QRgb> medianCutPalette(const QList<QImage>& frames, int colours)
{
    QHash<QRgb, int> counts;
    for (const QImage& frame : frames) {
        const QImage rgb = frame.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < rgb.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
            for (int x = 0; x < rgb.width(); ++x)
                ++counts[line[x] | 0xFF000000u];
        }
    }
    Box all;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        all.colours.append(it.key());
        all.weights.append(it.value());
    }
    QList<Box> boxes {all};
    // Ends at the requested count or when every box holds one colour, so 40 distinct colours yield
    // 40 entries before padding.
    while (boxes.size() < colours) {
        int pick = -1;
        long bestScore = 0;
        int bestChannel = 0;
        for (int i = 0; i < boxes.size(); ++i) {
            const auto [ch, score] = boxes[i].widest();
            if (score > bestScore) {
                bestScore = score;
                pick = i;
                bestChannel = ch;
            }
        }
        if (pick < 0)
            break;
        auto [low, high] = split(boxes[pick], bestChannel);
        boxes[pick] = low;
        boxes.append(high);
    }
    QList<QRgb> palette;
    for (const Box& box : boxes)
        palette.append(box.average());
    while (palette.size() < 256)
        palette.append(qRgb(0, 0, 0)); // the stored bitmaps always carry a full table
    return palette;
}

QImage toIndexed8(const QImage& frame, const QList<QRgb>& palette)
{
    const QImage rgb = frame.convertToFormat(QImage::Format_RGB32);
    QImage out(rgb.size(), QImage::Format_Indexed8);
    out.setColorTable(palette);
    // The palette is searched once per distinct colour, not once per pixel.
    QHash<QRgb, uchar> cache;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        uchar* dst = out.scanLine(y);
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb c = line[x];
            auto it = cache.constFind(c);
            if (it == cache.cend()) {
                int best = 0;
                int bestDistance = std::numeric_limits<int>::max();
                for (int i = 0; i < palette.size(); ++i) {
                    const int dr = qRed(c) - qRed(palette[i]);
                    const int dg = qGreen(c) - qGreen(palette[i]);
                    const int db = qBlue(c) - qBlue(palette[i]);
                    // Squared channel differences weighted 3, 4 and 2; strict < keeps the lowest
                    // index on ties, so a black padding entry never displaces an earlier identical
                    // colour.
                    const int distance = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
                    if (distance < bestDistance) {
                        bestDistance = distance;
                        best = i;
                    }
                }
                it = cache.insert(c, uchar(best));
            }
            dst[x] = *it;
        }
    }
    return out;
}
