// The page picture: an open ring-bound pad in a mitred wooden frame.
// Everything the program draws or places over it (date box, year and month texts,
// rules, footer, notes memo, hour labels and fields) sits on plain white paper, so
// nothing here fights with the texts; decoration stays in the margins, the frame,
// the binding and the curled lower corners where the page-turn zones lie.
#include "Art.h"
#include "Painting.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <numbers>

namespace artgen {
namespace {

    constexpr int kPadWidth = 387;
    constexpr int kPadHeight = 278;

    // Paper, in continuous coordinates: the pages cover pixels x 12..185 / 201..372, y 13..265.
    const QRectF LeftPage(12, 13, 174, 253);
    const QRectF RightPage(201, 13, 172, 253);

    // Frame widths around the pages; the mitres follow from them.
    constexpr double kFrameLeft = 12, kFrameTop = 13, kFrameRight = kPadWidth - 373,
                     kFrameBottom = kPadHeight - 266;

    constexpr double kRingY[2] = {41.5, 236.5};
    constexpr double kLeftHoleX = 177.5;
    constexpr double kRightHoleX = 209.5;

    double smoothstep(double a, double b, double x)
    {
        const double t = std::clamp((x - a) / (b - a), 0.0, 1.0);
        return t * t * (3 - 2 * t);
    }

    // Wood along a member: a runs with the grain, c across it.
    QColor woodAt(double a, double c, quint32 seed, double tone)
    {
        const QColor light(0xbc, 0x83, 0x4c);
        const QColor dark(0x63, 0x37, 0x17);
        const double warp
            = valueNoise(a * 0.012, c * 0.05, seed) * 5.0 + valueNoise(a * 0.05, c * 0.2, seed + 7) * 0.8;
        const double rings = c * 0.32 + warp;
        const double band = std::pow(0.5 + 0.5 * std::sin(2 * std::numbers::pi * rings), 2.5);
        const double fibre = valueNoise(a * 0.35, c * 2.6, seed + 13);
        const double blotch = valueNoise(a * 0.03, c * 0.03, seed + 29);
        QColor colour = mix(light, dark, 0.45 * band + 0.3 * fibre + 0.25 * blotch);
        return colour.lighter(int(100 * tone));
    }

    // Per-pixel wood of the frame and the recessed panel behind the pages.
    QImage woodLayer(int scale)
    {
        QImage image(kPadWidth * scale, kPadHeight * scale, QImage::Format_ARGB32_Premultiplied);
        for (int py = 0; py < image.height(); ++py) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(py));
            for (int px = 0; px < image.width(); ++px) {
                const double x = (px + 0.5) / scale;
                const double y = (py + 0.5) / scale;
                const double dl = x / kFrameLeft;
                const double dr = (kPadWidth - x) / kFrameRight;
                const double dt = y / kFrameTop;
                const double db = (kPadHeight - y) / kFrameBottom;
                const double nearest = std::min({dl, dr, dt, db});
                QColor colour;
                if (nearest >= 1.0) {
                    // Recessed panel: darker, vertical grain, in the shade of the frame.
                    const double inner = std::min({x - kFrameLeft, kPadWidth - kFrameRight - x, y - kFrameTop,
                        kPadHeight - kFrameBottom - y});
                    colour = woodAt(y, x, 101, 0.62 + 0.1 * smoothstep(0, 5, inner));
                } else {
                    // Rounded moulding lit from the top left; mitre seams where two members meet.
                    const bool horizontal = nearest == dt || nearest == db;
                    const double across = horizontal ? y : x;
                    const double along = horizontal ? x : y;
                    const quint32 seed = nearest == dt ? 11 : nearest == db ? 23 : nearest == dl ? 37 : 53;
                    const double profile
                        = 0.86 + 0.3 * std::pow(std::sin(std::numbers::pi * (0.15 + 0.7 * nearest)), 0.8);
                    const double light = (nearest == dt || nearest == dl) ? 1.08 : 0.9;
                    double tone = profile * light;
                    const double rivals[4] = {dl, dr, dt, db};
                    double second = 10;
                    for (double d : rivals)
                        if (d != nearest)
                            second = std::min(second, d);
                    tone *= 0.72 + 0.28 * smoothstep(0.0, 0.06, second - nearest);
                    if (nearest < 0.5 / std::max(kFrameLeft, kFrameTop) * 2)
                        tone *= 0.8; // the outer arris
                    colour = woodAt(along, across, seed, tone);
                }
                line[px] = colour.rgba();
            }
        }
        return image;
    }

    QPainterPath leftCurlCut()
    {
        // The lower left corner turned up along the fold from (12, 251) to (24, 266).
        QPainterPath path;
        path.moveTo(12, 251);
        path.lineTo(24, 266);
        path.lineTo(12, 266);
        path.closeSubpath();
        return path;
    }

    QPainterPath leftCurlFlap()
    {
        QPainterPath path;
        path.moveTo(12, 251);
        path.quadTo(17.5, 250.6, 22.2, 254.6);
        path.quadTo(23.6, 259.5, 24, 266);
        path.closeSubpath();
        return path;
    }

    QTransform mirrorToRight()
    {
        return QTransform(-1, 0, 0, 1, 385, 0);
    }

    QPainterPath pageOutline(const QRectF& page, bool left)
    {
        QPainterPath path;
        path.addRect(page);
        QPainterPath cut = leftCurlCut();
        if (!left)
            cut = mirrorToRight().map(cut);
        return path.subtracted(cut);
    }

    // The binding between the pages is a rounded hinge: dark where it meets the paper.
    void drawSpine(QPainter& painter)
    {
        const QRectF spine(
            LeftPage.right(), kFrameTop - 1, RightPage.left() - LeftPage.right(), RightPage.height() + 2);
        QLinearGradient hinge(spine.left(), 0, spine.right(), 0);
        hinge.setColorAt(0, QColor(0, 0, 0, 120));
        hinge.setColorAt(0.3, QColor(0, 0, 0, 10));
        hinge.setColorAt(0.45, QColor(255, 236, 200, 40));
        hinge.setColorAt(0.7, QColor(0, 0, 0, 20));
        hinge.setColorAt(1, QColor(0, 0, 0, 110));
        painter.fillRect(spine, hinge);
    }

    void drawPageShadows(QPainter& painter, int scale)
    {
        const QImage shadow = shadowLayer(
            kPadWidth, kPadHeight, scale,
            [](QPainter& p) {
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(0, 0, 0, 170));
                p.drawRect(LeftPage.adjusted(0, 0, 0, 2));
                p.drawRect(RightPage.adjusted(0, 0, 0, 2));
            },
            3);
        painter.drawImage(QRectF(1.5, 2, kPadWidth, kPadHeight), shadow);
    }

    // The pages beneath the top sheet show as thin edges under it.
    void drawPageStack(QPainter& painter)
    {
        for (const QRectF& page : {LeftPage, RightPage}) {
            for (int i = 2; i >= 1; --i) {
                const QRectF sheet = page.adjusted(0.5 * i, 0, -0.5 * i, 1.2 * i);
                painter.setPen(QPen(QColor(0xb8, 0xb0, 0xa2), 0.4));
                painter.setBrush(QColor(0xf1, 0xed, 0xe4).darker(100 + 4 * i));
                painter.drawRect(sheet);
            }
        }
    }

    void drawPage(QPainter& painter, const QRectF& page, bool left)
    {
        const QPainterPath outline = pageOutline(page, left);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawPath(outline);

        // The paper curves down into the binding: a faint shade on the binding edge only,
        // clear of the editors and the hour labels.
        const double edge = left ? page.right() : page.left();
        const double direction = left ? -1 : 1;
        QLinearGradient bend(edge, 0, edge + direction * 7, 0);
        bend.setColorAt(0, QColor(0, 0, 0, 46));
        bend.setColorAt(0.5, QColor(0, 0, 0, 12));
        bend.setColorAt(1, QColor(0, 0, 0, 0));
        painter.setBrush(bend);
        painter.drawRect(left ? QRectF(edge - 7, page.top(), 7, page.height())
                              : QRectF(edge, page.top(), 7, page.height()));

        painter.setPen(QPen(QColor(0xc9, 0xc3, 0xb8), 0.6));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(outline);
    }

    // The page underneath shows where the corner is turned up, with the flap's shade on it.
    void drawCurl(QPainter& painter, bool left)
    {
        painter.save();
        if (!left)
            painter.setTransform(mirrorToRight(), true);
        const QPainterPath cut = leftCurlCut();
        QLinearGradient under(18.5, 258, 13.5, 263.5);
        under.setColorAt(0, QColor(0xa8, 0xa0, 0x92));
        under.setColorAt(0.5, QColor(0xd4, 0xce, 0xc2));
        under.setColorAt(1, QColor(0xec, 0xe8, 0xdf));
        painter.setPen(Qt::NoPen);
        painter.setBrush(under);
        painter.drawPath(cut);

        const QPainterPath flap = leftCurlFlap();
        painter.setBrush(QColor(0, 0, 0, 40));
        painter.drawPath(flap.translated(1.2, -1.0));

        // Across the fold: bright where the paper bends, shaded toward the rolled tip.
        QLinearGradient roll(18, 258.5, 22.6, 254.8);
        roll.setColorAt(0, QColor(0xfc, 0xfb, 0xf8));
        roll.setColorAt(0.35, QColor(0xff, 0xff, 0xff));
        roll.setColorAt(0.75, QColor(0xd8, 0xd3, 0xc9));
        roll.setColorAt(1, QColor(0x9f, 0x98, 0x8b));
        painter.setBrush(roll);
        painter.setPen(QPen(QColor(0x9a, 0x93, 0x86), 0.5));
        painter.drawPath(flap);
        painter.restore();
    }

    void drawHole(QPainter& painter, double x, double y)
    {
        QRadialGradient hole(x, y + 0.8, 3.4);
        hole.setColorAt(0, QColor(0x1e, 0x12, 0x08));
        hole.setColorAt(0.7, QColor(0x3f, 0x2a, 0x1a));
        hole.setColorAt(1, QColor(0x8a, 0x80, 0x72));
        painter.setPen(QPen(QColor(0xb5, 0xae, 0xa2), 0.5));
        painter.setBrush(hole);
        painter.drawEllipse(QPointF(x, y), 3.1, 3.5);
    }

    QPainterPath ringPath(double y)
    {
        // The top of the loop seen from above: it leaves one hole, arches over the binding
        // and dives into the other hole.
        QPainterPath path;
        path.moveTo(kLeftHoleX, y);
        path.cubicTo(kLeftHoleX + 1, y - 11, kRightHoleX - 1, y - 11, kRightHoleX, y);
        return path;
    }

    void drawRing(QPainter& painter, double y, int scale)
    {
        const QPainterPath path = ringPath(y);
        const QImage shadow = shadowLayer(
            kPadWidth, kPadHeight, scale,
            [&](QPainter& p) {
                p.setPen(QPen(QColor(0, 0, 0, 150), 3.6, Qt::SolidLine, Qt::RoundCap));
                p.drawPath(path);
            },
            2);
        painter.drawImage(QRectF(1.2, 3.2, kPadWidth, kPadHeight), shadow);

        const QColor steelDark(0x4a, 0x4f, 0x57);
        const QColor steel(0x9a, 0xa1, 0xab);
        const QColor shine(0xf4, 0xf7, 0xfb);
        painter.setBrush(Qt::NoBrush);
        // The wire ends flat at the hole centres, so it seems to pass through the paper.
        painter.setPen(QPen(steelDark, 4.0, Qt::SolidLine, Qt::FlatCap));
        painter.drawPath(path);
        painter.setPen(QPen(steel, 2.8, Qt::SolidLine, Qt::FlatCap));
        painter.drawPath(path);
        painter.setPen(QPen(mix(steel, shine, 0.6), 1.5, Qt::SolidLine, Qt::FlatCap));
        painter.drawPath(path.translated(-0.25, -0.5));
        painter.setPen(QPen(shine, 0.6, Qt::SolidLine, Qt::RoundCap));
        painter.drawPath(path.translated(-0.35, -0.85));
    }

    QImage padPicture(int scale)
    {
        QImage image = woodLayer(scale);
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.scale(scale, scale);
        drawSpine(painter);
        drawPageShadows(painter, scale);
        drawPageStack(painter);
        drawPage(painter, LeftPage, true);
        drawPage(painter, RightPage, false);
        drawCurl(painter, true);
        drawCurl(painter, false);
        for (double y : kRingY) {
            drawHole(painter, kLeftHoleX, y);
            drawHole(painter, kRightHoleX, y);
            drawRing(painter, y, scale);
        }
        painter.end();
        return image.convertToFormat(QImage::Format_RGB32);
    }

} // namespace

void writePadPictures(const QString& resourcesDir)
{
    savePng(padPicture(1), resourcesDir + QStringLiteral("/art/CalendarPad_.png"));
    savePng(padPicture(2), resourcesDir + QStringLiteral("/art/CalendarPad_@2x.png"));
}

} // namespace artgen
