// The About window's closing picture: "Cliquez ici" in golden raised letters on the
// window's white background, stored without alpha (24 bits per pixel).
#include "Art.h"
#include "Painting.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace artgen {
namespace {

    // Logical size; the @2x picture is 352 by 64.
    constexpr int kPictureWidth = 176;
    constexpr int kPictureHeight = 32;

    QPainterPath lettering()
    {
        const QString text = QStringLiteral("Cliquez ici");
        QFont font(QStringLiteral("DejaVu Serif"));
        font.setBold(true);
        font.setItalic(true);
        // Starts at 26 pixels and shrinks one pixel at a time until the text fits in 164 of the
        // 176 pixels, 6 spare on each side; at 10 pixels it stops even if the text is still too
        // wide.
        int pixels = 26;
        for (;; --pixels) {
            font.setPixelSize(pixels);
            if (QFontMetricsF(font).horizontalAdvance(text) <= kPictureWidth - 12 || pixels <= 10)
                break;
        }
        QPainterPath path;
        path.addText(0, 0, font, text);
        // Centre on the ink, not on the font's cell, so the relief sits in the middle.
        const QRectF ink = path.boundingRect();
        // The extra -0.5 lifts the letters half a pixel above centre, leaving a little more room
        // below for the dark rim and the shadow, which both fall down-right.
        return path.translated(
            kPictureWidth / 2.0 - ink.center().x(), kPictureHeight / 2.0 - ink.center().y() - 0.5);
    }

    void drawCliquezIci(QPainter& painter, int scale)
    {
        // Opaque white everywhere, since the alpha is dropped at the end and the picture must
        // match the window's background.
        painter.fillRect(QRectF(0, 0, kPictureWidth, kPictureHeight), Qt::white);
        const QPainterPath letters = lettering();

        const QImage shadow = shadowLayer(
            kPictureWidth, kPictureHeight, scale,
            [&](QPainter& p) {
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(0x5a, 0x3c, 0x00, 150));
                p.drawPath(letters);
            },
            1);
        // The shadow image is scale times larger, so drawing it into a logical-size rect maps it
        // back pixel for pixel; the offset puts it down-right of the letters.
        painter.drawImage(QRectF(1.4, 1.6, kPictureWidth, kPictureHeight), shadow);

        // Relief: a bright rim up-left, a dark rim down-right, then the gilded face.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x7a, 0x52, 0x06));
        painter.drawPath(letters.translated(0.7, 0.7));
        painter.setBrush(QColor(0xff, 0xf6, 0xc8));
        painter.drawPath(letters.translated(-0.6, -0.6));

        const QRectF ink = letters.boundingRect();
        // The gradient spans the ink's own height, so its bands fall at the same place on the
        // letters whatever size the fitting loop chose.
        QLinearGradient gold(0, ink.top(), 0, ink.bottom());
        gold.setColorAt(0.0, QColor(0xff, 0xe9, 0x8a));
        gold.setColorAt(0.38, QColor(0xf0, 0xc0, 0x3a));
        gold.setColorAt(0.52, QColor(0xc8, 0x8e, 0x14));
        gold.setColorAt(0.75, QColor(0xe2, 0xad, 0x2c));
        gold.setColorAt(1.0, QColor(0xa6, 0x6e, 0x0a));
        painter.setBrush(gold);
        painter.setPen(QPen(QColor(0x9a, 0x68, 0x08, 160), 0.4));
        painter.drawPath(letters);
    }

    QImage cliquezIci(int scale)
    {
        const QImage image = render(
            kPictureWidth, kPictureHeight, scale, [scale](QPainter& p) { drawCliquezIci(p, scale); });
        return image.convertToFormat(QImage::Format_RGB888);
    }

} // namespace

void writeCliquezIci(const QString& resourcesDir)
{
    savePng(cliquezIci(1), resourcesDir + QStringLiteral("/art/CliquezIci.png"));
    savePng(cliquezIci(2), resourcesDir + QStringLiteral("/art/CliquezIci@2x.png"));
}

} // namespace artgen
