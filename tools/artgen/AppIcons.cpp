// The window icon: a ring-bound calendar lying open on a red "1" and a red "2", with a blue
// arrow head on each of its four sides.
// 16 and 32 px are pixel art in the 16 standard colours, so they stay crisp in a title bar;
// 48 px and up are drawn for their own size with shading, ring highlights and page edges.
#include "Art.h"
#include "Painting.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace artgen {
namespace {

    // ---- Pixel art (16 and 32 px) ----

    QRgb paletteColour(char key)
    {
        // Any key not listed, '.' included, yields fully transparent black, so a stray letter in a
        // map becomes a hole rather than an error.
        switch (key) {
        case 'K':
            return qRgb(0x00, 0x00, 0x00);
        case 'k':
            return qRgb(0x80, 0x80, 0x80);
        case 's':
            return qRgb(0xc0, 0xc0, 0xc0);
        case 'W':
            return qRgb(0xff, 0xff, 0xff);
        case 'R':
            return qRgb(0xff, 0x00, 0x00);
        case 'B':
            return qRgb(0x00, 0x00, 0xff);
        case 'b':
            return qRgb(0x00, 0x00, 0x80);
        case 'y':
            return qRgb(0x80, 0x80, 0x00);
        default:
            return qRgba(0, 0, 0, 0);
        }
    }

    // K black, k grey, s silver, W white, R red, B blue, b navy, y olive cover, '.' clear.
    const char* const kIcon32[] = {
        "...............bb...............",
        "..............bBBb..............",
        ".............bBBBBb.............",
        "............bBBBBBBb............",
        "................................",
        ".....KKKKKKKKKKKKKKKKKKKKKK.....",
        ".....KyyyyyyyyyKKyyyyyyyyyK.....",
        ".....KysWWWWWKKKKKKWWWWWsyK.....",
        ".....KysWWWWKWWWWWWKWWWWsyK.....",
        ".....KysWWWWKsKKKKsKWWWWsyK.....",
        ".....KysWWWWWKsKKsKWWWWWsyK.....",
        ".....KysWWRRWWsKKsWRRRRWsyK.....",
        "...b.KysWRRRWWsKKsRRWWRRsyK.b...",
        "..bB.KysRRRRWWsKKsWWWWRRsyK.Bb..",
        ".bBB.KysWWRRWWsKKsWWWWRRsyK.BBb.",
        "bBBB.KysWWRRWWsKKsWWWRRWsyK.BBBb",
        "bBBB.KysWWRRWWsKKsWWRRWWsyK.BBBb",
        ".bBB.KysWWRRWWsKKsWRRWWWsyK.BBb.",
        "..bB.KysWWRRWWsKKsRRWWWWsyK.Bb..",
        "...b.KysWWRRWWsKKsRRWWWWsyK.b...",
        ".....KysRRRRRWsKKsRRRRRRsyK.....",
        ".....KysWWWWWKKKKKKWWWWWsyK.....",
        ".....KysWWWWKWWWWWWKWWWWsyK.....",
        ".....KysWWWWKsKKKKsKWWWWsyK.....",
        ".....KyssssssKsKKsKssssssyK.....",
        ".....KyyyyyyyyyKKyyyyyyyyyK.....",
        ".....KKKKKKKKKKKKKKKKKKKKKK.....",
        "................................",
        "............bBBBBBBb............",
        ".............bBBBBb.............",
        "..............bBBb..............",
        "...............bb...............",
    };

    // Same keys as the 32 px map; every row must hold exactly as many characters as there are
    // rows, because pixelIcon reads that many from each.
    const char* const kIcon16[] = {
        ".......bb.......",
        "......BBBB......",
        "................",
        "...KKKKKKKKKK...",
        "...KWWsWWsWWK...",
        "...KWRWKKRRWK...",
        ".B.KRRWKKWWRK.B.",
        "bB.KWRWKKWRWK.Bb",
        "bB.KWRWKKRWWK.Bb",
        ".B.KRRRKKRRRK.B.",
        "...KWWsWWsWWK...",
        "...KsssKKsssK...",
        "...KKKKKKKKKK...",
        "................",
        "......BBBB......",
        ".......bb.......",
    };

    // The side length comes from the array's row count at compile time, and each row is read up to
    // that length, so maps must be square.
    template <std::size_t Rows> QImage pixelIcon(const char* const (&rows)[Rows])
    {
        const int size = int(Rows);
        // Non-premultiplied, so the qRgba values from paletteColour are stored exactly as given,
        // transparent ones included.
        QImage image(size, size, QImage::Format_ARGB32);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                image.setPixel(x, y, paletteColour(rows[y][x]));
        return image;
    }

    // ---- Drawn icon (48 px and up) ----

    struct IconLayout {
        // All measures are in pixels of the target image; layoutFor fills them once and every
        // drawing step reads the same layout.
        double size;
        double unit; // one pixel of the 64 px icon
        // How far each arrow head reaches in from the image edge; the cover starts beyond it plus
        // a gap.
        double arrowDepth;
        double arrowHalfBase;
        QRectF cover;
        QRectF leftPage;
        QRectF rightPage;
        // Number of rings along the binding.
        int rings;
    };

    // Worked for 64 px: unit 1, arrowDepth 8, gap 2, so the cover is 10,10 44x44; inset 2, gutter
    // 3, inner 12,12 40x39, pageWidth 18.5, so the left page spans x 12 to 30.5 and the right page
    // 33.5 to 52, with 3 rings.
    IconLayout layoutFor(int size)
    {
        IconLayout l;
        l.size = size;
        l.unit = size / 64.0;
        l.arrowDepth = std::round(size * 0.125);
        l.arrowHalfBase = size * 0.11;
        // The 2 px floor keeps the arrow tips off the cover at small sizes, where 3.5% would round
        // to 1 or 2.
        const double gap = std::max(2.0, std::round(size * 0.035));
        const double edge = l.arrowDepth + gap;
        l.cover = QRectF(edge, edge, size - 2 * edge, size - 2 * edge);
        const double inset = std::max(2.0, std::round(size * 0.035));
        const double gutter = std::max(2.0, std::round(size * 0.05));
        // The inner area loses an extra round(unit) at the bottom only, making the pages one unit
        // shorter than they are wide apart from the gutter.
        const QRectF inner = l.cover.adjusted(inset, inset, -inset, -inset - std::round(l.unit));
        const double pageWidth = (inner.width() - gutter) / 2;
        l.leftPage = QRectF(inner.left(), inner.top(), pageWidth, inner.height());
        l.rightPage = QRectF(inner.right() - pageWidth, inner.top(), pageWidth, inner.height());
        // 48 and 64 px get 3 rings, 128 gets 4, 256 gets 5.
        l.rings = size <= 64 ? 3 : size <= 128 ? 4 : 5;
        return l;
    }

    // Paints the cover's rounded shape in translucent black on its own layer, then lays that layer
    // down offset by 0.8 unit right and 1.4 units down; drawnIcon calls this first so the cover
    // paints over it.
    void drawShadow(QPainter& painter, const IconLayout& l)
    {
        const int size = int(l.size);
        const double radius = l.size * 0.03;
        const QImage shadow = shadowLayer(
            size, size, 1,
            [&](QPainter& p) {
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(0, 0, 0, 110));
                p.drawRoundedRect(l.cover, radius, radius);
            },
            std::max(1, size / 40));
        painter.drawImage(QPointF(l.unit * 0.8, l.unit * 1.4), shadow);
    }

    void drawCover(QPainter& painter, const IconLayout& l)
    {
        QLinearGradient wood(l.cover.topLeft(), l.cover.bottomRight());
        wood.setColorAt(0, QColor(0xa8, 0x6c, 0x34));
        wood.setColorAt(0.5, QColor(0x8a, 0x55, 0x26));
        wood.setColorAt(1, QColor(0x5e, 0x38, 0x16));
        painter.setPen(QPen(QColor(0x3a, 0x22, 0x0c), std::max(1.0, l.unit)));
        painter.setBrush(wood);
        const double radius = l.size * 0.03;
        // Shrinking by half a pixel keeps the outline, centred on the rectangle's edge, inside the
        // cover.
        painter.drawRoundedRect(l.cover.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        // The dark hollow of the binding between the pages.
        const QRectF hollow(l.leftPage.right(), l.leftPage.top() - l.unit,
            l.rightPage.left() - l.leftPage.right(), l.leftPage.height() + 2 * l.unit);
        // Horizontal dark, lighter, dark across the hollow, so its middle reads as the curve of
        // the binding.
        QLinearGradient deep(hollow.left(), 0, hollow.right(), 0);
        deep.setColorAt(0, QColor(0x2a, 0x18, 0x08));
        deep.setColorAt(0.5, QColor(0x4a, 0x2c, 0x12));
        deep.setColorAt(1, QColor(0x2a, 0x18, 0x08));
        painter.setPen(Qt::NoPen);
        painter.setBrush(deep);
        painter.drawRect(hollow);
    }

    // Outer is -1 for the left page and +1 for the right one: the stack shows on the outer
    // and lower edges, and the paper darkens where it bends into the binding.
    void drawPage(QPainter& painter, const IconLayout& l, const QRectF& page, int outer)
    {
        // One sheet below the page at 48 px, two at 64, three at 128 and 256.
        const int sheets = l.size >= 128 ? 3 : l.size >= 64 ? 2 : 1;
        const double step = std::max(1.0, l.unit * 0.9);
        const QPen edgePen(QColor(0x8c, 0x86, 0x7a), std::max(0.6, l.unit * 0.45));
        // Drawn from the farthest sheet inward so each covers the one behind, and the page itself
        // goes on top last; at 64 px step is 1, so sheet 2 sits 1.2 px outward and 2 px down.
        for (int i = sheets; i >= 1; --i) {
            painter.setPen(edgePen);
            painter.setBrush(QColor(0xe8, 0xe4, 0xda));
            painter.drawRect(page.translated(outer * step * i * 0.6, step * i));
        }
        QLinearGradient bend(page.left(), 0, page.right(), 0);
        const QColor paper(0xff, 0xff, 0xff);
        const QColor fold(0xcf, 0xcb, 0xc2);
        // The left page is white from its outer edge to 78% and darkens to the fold colour at the
        // binding side; the right page is the mirror image.
        bend.setColorAt(outer < 0 ? 0 : 1, paper);
        bend.setColorAt(outer < 0 ? 0.78 : 0.22, paper);
        bend.setColorAt(outer < 0 ? 1 : 0, fold);
        painter.setPen(QPen(QColor(0x7a, 0x74, 0x6a), std::max(0.6, l.unit * 0.5)));
        painter.setBrush(bend);
        painter.drawRect(page);
    }

    void drawDigit(QPainter& painter, const IconLayout& l, const QRectF& page, const QString& digit)
    {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setBold(true);
        // 56% of page height: a 39 px page at 64 px gives a 22 px font.
        font.setPixelSize(int(std::round(page.height() * 0.56)));
        QPainterPath path;
        path.addText(0, 0, font, digit);
        // addText puts the baseline at y 0, so the glyph's bounds lie mostly above zero; centring
        // works from these ink bounds.
        const QRectF bounds = path.boundingRect();
        // Centre on the ink, not the font box, a little away from the binding's rings.
        const double outward = page.center().x() < l.size / 2 ? -1 : 1;
        const QPointF shift = page.center() + QPointF(outward * page.width() * 0.07, 0) - bounds.center();
        // The shift is rounded to whole pixels before moving the path.
        path.translate(std::round(shift.x()), std::round(shift.y()));
        const QRectF ink = path.boundingRect();
        QLinearGradient red(0, ink.top(), 0, ink.bottom());
        red.setColorAt(0, QColor(0xf2, 0x2a, 0x1e));
        red.setColorAt(1, QColor(0xb8, 0x10, 0x0c));
        painter.setBrush(red);
        // An outline only at 128 px and up.
        painter.setPen(l.size >= 128 ? QPen(QColor(0x80, 0x08, 0x06), l.unit * 0.5) : Qt::NoPen);
        painter.drawPath(path);
    }

    void drawRings(QPainter& painter, const IconLayout& l)
    {
        const double gutterLeft = l.leftPage.right();
        const double gutterRight = l.rightPage.left();
        const double reach = std::max(2.5, l.unit * 3.2); // hole distance from the binding
        const double holeRadius = std::max(1.0, l.unit * 1.1);
        const double wire = std::max(1.5, l.unit * 1.7);
        // Each ring sits at the centre of an equal slice of the page height; at 64 px the pitch is
        // 13 and the rings fall at y 19, 32 and 45 after rounding.
        const double pitch = l.leftPage.height() / l.rings;
        for (int i = 0; i < l.rings; ++i) {
            const double y = std::round(l.leftPage.top() + pitch * (i + 0.5));
            const QPointF left(gutterLeft - reach, y);
            const QPointF right(gutterRight + reach, y);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0x30, 0x2a, 0x24));
            painter.drawEllipse(left, holeRadius, holeRadius);
            painter.drawEllipse(right, holeRadius, holeRadius);

            // An arch from hole to hole, standing out of the paper towards the viewer.
            const double rise = (right.x() - left.x()) * 0.42;
            QPainterPath arch(left);
            arch.cubicTo(left + QPointF(0, -rise), right + QPointF(0, -rise), right);
            QLinearGradient metal(0, y - rise, 0, y);
            metal.setColorAt(0, QColor(0xf4, 0xf6, 0xfa));
            metal.setColorAt(0.5, QColor(0xa8, 0xae, 0xb8));
            metal.setColorAt(1, QColor(0x5a, 0x60, 0x6a));
            painter.setBrush(Qt::NoBrush);
            // The dark stroke is wider by max(1, 0.8 unit) and the metal stroke goes over it,
            // leaving a dark rim of half that on each side of the wire.
            painter.setPen(QPen(
                QColor(0x22, 0x24, 0x2a), wire + std::max(1.0, l.unit * 0.8), Qt::SolidLine, Qt::RoundCap));
            painter.drawPath(arch);
            painter.setPen(QPen(QBrush(metal), wire, Qt::SolidLine, Qt::RoundCap));
            painter.drawPath(arch);
            // Only from 64 px, where the wire is wide enough to carry a highlight.
            if (l.size >= 64) {
                // A glint along the top of the wire.
                QPainterPath glint;
                // The glint spans the middle 40% of the arch at 72% of the rise, bowing up to 80%,
                // around the arch's peak at 75%.
                const QPointF a(left.x() + (right.x() - left.x()) * 0.3, y - rise * 0.72);
                const QPointF b(left.x() + (right.x() - left.x()) * 0.7, y - rise * 0.72);
                glint.moveTo(a);
                glint.quadTo(QPointF((a.x() + b.x()) / 2, y - rise * 0.8), b);
                painter.setPen(QPen(
                    QColor(255, 255, 255, 220), std::max(0.8, wire * 0.35), Qt::SolidLine, Qt::RoundCap));
                painter.drawPath(glint);
            }
        }
    }

    // An arrow head pointing up with its tip at the top centre, then turned for each side.
    // Its two facets are shaded differently so it reads as raised.
    void drawArrowHeads(QPainter& painter, const IconLayout& l)
    {
        const double c = l.size / 2;
        // The tip stays a little in from the edge so its antialiased point is not cut off; at 64
        // px it sits at 0.6 and the base at 8.6.
        const double tip = std::max(0.5, l.unit * 0.6);
        const double base = tip + l.arrowDepth;
        const double h = l.arrowHalfBase;
        for (int turn = 0; turn < 4; ++turn) {
            // Saving and restoring around each turn keeps the rotations from adding up: turns 0 to
            // 3 point the head up, right, down and left.
            painter.save();
            painter.translate(c, c);
            painter.rotate(90.0 * turn);
            painter.translate(-c, -c);
            QPainterPath leftFacet;
            leftFacet.moveTo(c, tip);
            leftFacet.lineTo(c - h, base);
            // Both facets end at a point 18% of the depth above the base, so the back edge is a
            // shallow notch rather than a straight line.
            leftFacet.lineTo(c, base - l.arrowDepth * 0.18);
            leftFacet.closeSubpath();
            QPainterPath rightFacet;
            rightFacet.moveTo(c, tip);
            rightFacet.lineTo(c, base - l.arrowDepth * 0.18);
            rightFacet.lineTo(c + h, base);
            rightFacet.closeSubpath();
            // Gradient coordinates are in the rotated system, so the shading follows each head
            // round.
            QLinearGradient light(0, tip, 0, base);
            light.setColorAt(0, QColor(0x5c, 0x8c, 0xff));
            light.setColorAt(1, QColor(0x1e, 0x4c, 0xe6));
            QLinearGradient dark(0, tip, 0, base);
            dark.setColorAt(0, QColor(0x1a, 0x3c, 0xd0));
            dark.setColorAt(1, QColor(0x0a, 0x22, 0x98));
            painter.setPen(Qt::NoPen);
            painter.setBrush(light);
            painter.drawPath(leftFacet);
            painter.setBrush(dark);
            painter.drawPath(rightFacet);
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(QColor(0x06, 0x14, 0x5c), std::max(1.0, l.unit * 0.7), Qt::SolidLine,
                Qt::SquareCap, Qt::MiterJoin));
            // Outlining the union rather than each facet leaves no dark seam down the middle.
            painter.drawPath(leftFacet.united(rightFacet));
            painter.restore();
        }
    }

    QImage drawnIcon(int size)
    {
        const IconLayout l = layoutFor(size);
        // A new QImage holds undefined pixels, so it is filled transparent before painting; the
        // shadow layer and antialiased edges are blended onto that.
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        // Order is the stacking: each step paints over the ones before, so the rings lie over
        // pages and digits, and the arrow heads over everything.
        drawShadow(painter, l);
        drawCover(painter, l);
        drawPage(painter, l, l.leftPage, -1);
        drawPage(painter, l, l.rightPage, +1);
        drawDigit(painter, l, l.leftPage, QStringLiteral("1"));
        drawDigit(painter, l, l.rightPage, QStringLiteral("2"));
        drawRings(painter, l);
        drawArrowHeads(painter, l);
        // Ending the painter before returning makes sure all drawing is finished in the image
        // handed back.
        painter.end();
        return image;
    }

} // namespace

// Writes six PNGs under resourcesDir/art: 16 and 32 px from the pixel maps, 48, 64, 128 and 256 px
// drawn from the layout.
void writeAppIcons(const QString& resourcesDir)
{
    // %1 is replaced by the size, giving names such as icon16.png and icon256.png.
    const QString path = resourcesDir + QStringLiteral("/art/icon%1.png");
    savePng(pixelIcon(kIcon16), path.arg(16));
    savePng(pixelIcon(kIcon32), path.arg(32));
    for (int size : {48, 64, 128, 256})
        savePng(drawnIcon(size), path.arg(size));
}

} // namespace artgen
