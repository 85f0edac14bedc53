// The dialog buttons' pictures: a green tick and a red cross, each with a grey
// version for the disabled button (a pale stroke over a white relief, as etched).
#include "Art.h"
#include "Painting.h"

#include <QPainter>
#include <QPainterPath>

namespace artgen {
namespace {

    // Each glyph is an 18 by 18 logical square, so writeGlyph's two scales give 18 and 36 pixel
    // files.
    constexpr int kGlyphSize = 18;

    QPainterPath tickPath()
    {
        QPainterPath path;
        // One open polyline, a short stroke down-right then a long one up-right; its points stay
        // at least 3.4 units inside the square, so the 3.6 edge pen and the shadow offset still
        // fit.
        path.moveTo(3.5, 9.5);
        path.lineTo(7.2, 13.6);
        path.lineTo(14.6, 4.2);
        return path;
    }

    QPainterPath crossPath()
    {
        QPainterPath path;
        path.moveTo(4.5, 4.5);
        path.lineTo(13.5, 13.5);
        // moveTo starts the second diagonal as its own subpath, so the two strokes are not joined.
        path.moveTo(13.5, 4.5);
        path.lineTo(4.5, 13.5);
        return path;
    }

    struct GlyphColours {
        QColor edge;
        QColor body;
        QColor shine;
    };

    // Stacks three pens widest first: the 3.6 edge leaves a 0.6 rim on each side of the 2.4 body,
    // and a thin shine shifted up-left reads as light from the top left; another order would hide
    // the rim or the shine.
    void strokeGlyph(QPainter& painter, const QPainterPath& path, const GlyphColours& colours)
    {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(colours.edge, 3.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(path);
        painter.setPen(QPen(colours.body, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(path);
        painter.setPen(QPen(colours.shine, 0.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(path.translated(-0.35, -0.45));
    }

    void drawEnabled(QPainter& painter, const QPainterPath& path, const GlyphColours& colours)
    {
        // The shadow goes down first, offset (0.8, 0.9) in translucent black, so the glyph stroked
        // over it seems raised.
        QPainterPath shadow = path.translated(0.8, 0.9);
        painter.setPen(QPen(QColor(0, 0, 0, 60), 3.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(shadow);
        strokeGlyph(painter, path, colours);
    }

    void drawDisabled(QPainter& painter, const QPainterPath& path)
    {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::white, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // A white copy shifted (0.9, 0.9) under a grey stroke of equal width shows only as a white
        // edge below and right, which gives the etched look.
        painter.drawPath(path.translated(0.9, 0.9));
        painter.setPen(QPen(QColor(0x8e, 0x8e, 0x8e), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(path);
    }

    void writeGlyph(const QString& base, const DrawFunction& draw)
    {
        savePng(render(kGlyphSize, kGlyphSize, 1, draw), base + QStringLiteral(".png"));
        savePng(render(kGlyphSize, kGlyphSize, 2, draw), base + QStringLiteral("@2x.png"));
    }

} // namespace

void writeButtonGlyphs(const QString& resourcesDir)
{
    const QString art = resourcesDir + QStringLiteral("/art/");
    const GlyphColours green {QColor(0x1d, 0x6b, 0x1f), QColor(0x3c, 0xb0, 0x34), QColor(0xb6, 0xf0, 0xa8)};
    const GlyphColours red {QColor(0x8c, 0x14, 0x10), QColor(0xde, 0x33, 0x2a), QColor(0xff, 0xb4, 0xa8)};
    writeGlyph(art + QStringLiteral("tick"), [&](QPainter& p) { drawEnabled(p, tickPath(), green); });
    writeGlyph(art + QStringLiteral("tick_disabled"), [](QPainter& p) { drawDisabled(p, tickPath()); });
    writeGlyph(art + QStringLiteral("cross"), [&](QPainter& p) { drawEnabled(p, crossPath(), red); });
    writeGlyph(art + QStringLiteral("cross_disabled"), [](QPainter& p) { drawDisabled(p, crossPath()); });
}

} // namespace artgen
