// The three pointing-hand cursors. One hand is drawn pointing right with its fingertip
// at the hot spot; the left and up hands are the same drawing mirrored or turned, so
// their fingertips land exactly on their own hot spots.
#include "Art.h"
#include "Painting.h"

#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>

namespace artgen {
namespace {

    // Cursors are 32 by 32; the @2x files are 64 by 64.
    constexpr int kCursorSize = 32;

    // One cursor: its file name, its hot spot in 32 by 32 pixels, and the transform that places
    // the right-pointing drawing.
    struct HandCursor {
        const char* name;
        QPoint hotSpot;
        QTransform fromRightHand; // maps the right-pointing drawing onto this cursor
    };

    // The right-pointing hand's fingertip reaches x = 30 on the row y = 11..12, i.e. pixel (29, 11).
    const HandCursor kCursors[] = {
        {"RightHand", QPoint(29, 11), QTransform()},
        {"LeftHand", QPoint(1, 11), QTransform(-1, 0, 0, 1, 31, 0)},
        {"TopHand", QPoint(11, 3), QTransform(0, -1, 1, 0, 0, 33)},
    };

    // The finger, palm and three knuckle ellipses merged; simplified makes the union a single
    // outline, so the ink pen traces only the outer edge and not the seams between the shapes.
    QPainterPath handSilhouette()
    {
        QPainterPath finger;
        finger.addRoundedRect(QRectF(14, 9, 16, 5), 2.5, 2.5);
        QPainterPath body;
        body.addRoundedRect(QRectF(7, 8.5, 11.5, 16), 3.5, 3.5);
        QPainterPath knuckles;
        knuckles.addEllipse(QPointF(18.6, 16.4), 2.6, 1.75);
        knuckles.addEllipse(QPointF(18.4, 19.8), 2.5, 1.75);
        knuckles.addEllipse(QPointF(17.6, 23.0), 2.3, 1.6);
        QPainterPath hand = finger.united(body).united(knuckles);
        return hand.simplified();
    }

    QRectF cuffRect()
    {
        return QRectF(2, 10, 5.5, 14);
    }

    // Draws in right-pointing coordinates; callers set the transform first. The cuff goes last so
    // it covers the wrist end of the palm it overlaps.
    void drawRightHand(QPainter& painter)
    {
        const QColor ink(0x10, 0x10, 0x10);
        const QPainterPath hand = handSilhouette();

        QLinearGradient glove(0, 8, 0, 25);
        glove.setColorAt(0, QColor(0xff, 0xff, 0xff));
        glove.setColorAt(0.6, QColor(0xf4, 0xf4, 0xf4));
        glove.setColorAt(1, QColor(0xd6, 0xd6, 0xd6));
        painter.setPen(QPen(ink, 1.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(glove);
        painter.drawPath(hand);

        // Folds of the curled fingers and the tucked thumb.
        painter.setPen(QPen(ink, 0.8, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        painter.drawLine(QPointF(15.2, 18.1), QPointF(19.5, 18.1));
        painter.drawLine(QPointF(15.0, 21.5), QPointF(19.0, 21.5));
        QPainterPath thumb;
        thumb.moveTo(10.0, 14.6);
        thumb.quadTo(14.0, 15.4, 17.5, 14.4);
        painter.drawPath(thumb);

        QLinearGradient cuff(0, 10, 0, 24);
        cuff.setColorAt(0, QColor(0xe8, 0xec, 0xf4));
        cuff.setColorAt(1, QColor(0xb4, 0xbc, 0xcc));
        painter.setPen(QPen(ink, 1.1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.setBrush(cuff);
        painter.drawRoundedRect(cuffRect(), 1, 1);
    }

    // The shadow is the silhouette plus the cuff in flat translucent black under the same
    // transform, blurred and drawn (1, 1) down-right before the hand. setTransform combines with
    // the painter's scale, so the transform works in 32-unit coordinates.
    QImage handCursor(const HandCursor& cursor, int scale)
    {
        const QImage shadow = shadowLayer(
            kCursorSize, kCursorSize, scale,
            [&](QPainter& p) {
                p.setTransform(cursor.fromRightHand, true);
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(0, 0, 0, 110));
                p.drawPath(handSilhouette());
                p.drawRect(cuffRect());
            },
            1);
        return render(kCursorSize, kCursorSize, scale, [&](QPainter& p) {
            p.drawImage(QRectF(1, 1, kCursorSize, kCursorSize), shadow);
            p.setTransform(cursor.fromRightHand, true);
            drawRightHand(p);
        });
    }

    void checkHotSpot(const QImage& image, const QPoint& hotSpot, const char* name)
    {
        // The hot spot must be on the fingertip itself, not on the shadow or beside it.
        const QColor pixel = image.pixelColor(hotSpot);
        // Shadow pixels reach at most 110 alpha, so only the glove's opaque body passes the 200
        // test. For TopHand the transform maps (x, y) to (y, 33 - x), so the fingertip pixel (29,
        // 11) lands on (11, 3).
        if (pixel.alpha() < 200) {
            std::fprintf(
                stderr, "artgen: %s hot spot (%d,%d) misses the fingertip\n", name, hotSpot.x(), hotSpot.y());
            std::exit(1);
        }
    }

} // namespace

// The list is truncated on open and gains each cursor's line only after both its pictures pass the
// check and are saved; a failed check ends the program.
void writeHandCursors(const QString& resourcesDir)
{
    QFile list(resourcesDir + QStringLiteral("/art/cursors.txt"));
    if (!list.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "artgen: cannot write %s\n", qPrintable(list.fileName()));
        std::exit(1);
    }
    QTextStream out(&list);
    out << "# name hotspot-x hotspot-y (at 32x32; the @2x pictures double them)\n";
    for (const HandCursor& cursor : kCursors) {
        const QString base = resourcesDir + QStringLiteral("/art/") + QLatin1String(cursor.name);
        const QImage normal = handCursor(cursor, 1);
        const QImage doubled = handCursor(cursor, 2);
        checkHotSpot(normal, cursor.hotSpot, cursor.name);
        // Doubling (29, 11) gives (58, 22), the top-left pixel of the fingertip's 2 by 2 block in
        // the 64 by 64 picture.
        checkHotSpot(doubled, cursor.hotSpot * 2, cursor.name);
        savePng(normal, base + QStringLiteral(".png"));
        savePng(doubled, base + QStringLiteral("@2x.png"));
        out << cursor.name << ' ' << cursor.hotSpot.x() << ' ' << cursor.hotSpot.y() << '\n';
    }
}

} // namespace artgen
