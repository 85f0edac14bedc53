// The window icon: a tear-off calendar page under a ring binding, with a coloured date box.
// Each size is drawn for its own pixel grid: the small ones keep only the shapes that
// still read (page, binding, rings, box), the large ones gain the date, rules and a curl.
#include "Art.h"
#include "Painting.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace artgen {
namespace {

const QColor BoxRed(0xd7, 0x26, 0x1e);
const QColor BindingBlue(0x2d, 0x4f, 0x8e);

struct IconLayout {
    double size;
    QRectF page;
    QRectF binding;
    QRectF box;
    int rings;
};

IconLayout layoutFor(int size)
{
    const double s = size;
    // At 16 px every edge sits on whole pixels; larger sizes keep a margin for the shadow.
    const double margin = size <= 16 ? 1 : std::round(s * 0.07);
    IconLayout layout;
    layout.size = s;
    layout.page = QRectF(margin, std::round(s * 0.14), s - 2 * margin, s - std::round(s * 0.14) - margin - (size > 16 ? std::round(s * 0.03) : 0));
    layout.binding = QRectF(layout.page.left(), layout.page.top(), layout.page.width(), std::max(3.0, std::round(s * 0.16)));
    const double boxWidth = std::round(layout.page.width() * (size <= 16 ? 0.62 : 0.56));
    const double boxHeight = std::round(layout.page.height() * (size <= 16 ? 0.44 : 0.42));
    layout.box = QRectF(std::round(layout.page.center().x() - boxWidth / 2), layout.binding.bottom() + std::max(2.0, std::round(s * 0.07)), boxWidth, boxHeight);
    layout.rings = size <= 16 ? 2 : size <= 48 ? 3 : 4;
    return layout;
}

void drawPageAndShadow(QPainter& painter, const IconLayout& l, int size)
{
    const double radius = size <= 16 ? 1 : l.size * 0.04;
    if (size > 16) {
        const QImage shadow = shadowLayer(size, size, 1, [&](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, 120));
            p.drawRoundedRect(l.page, radius, radius);
        }, std::max(1, size / 40));
        painter.drawImage(QPointF(size / 64.0, size / 40.0), shadow);
        // Pages of the pad under the top one.
        for (int i = 2; i >= 1; --i) {
            const double step = std::max(1.0, l.size / 64.0) * i;
            painter.setPen(QPen(QColor(0x9a, 0x94, 0x88), std::max(0.5, l.size / 128)));
            painter.setBrush(QColor(0xee, 0xea, 0xe0));
            painter.drawRoundedRect(l.page.adjusted(step * 0.5, step, -step * 0.5, step), radius, radius);
        }
    }
    QLinearGradient paper(0, l.page.top(), 0, l.page.bottom());
    paper.setColorAt(0, QColor(0xff, 0xff, 0xff));
    paper.setColorAt(1, QColor(0xf0, 0xee, 0xe8));
    painter.setPen(QPen(QColor(0x6a, 0x66, 0x60), size <= 16 ? 1 : std::max(1.0, l.size / 64)));
    painter.setBrush(paper);
    const double inset = size <= 16 ? 0.5 : 0;
    painter.drawRoundedRect(l.page.adjusted(inset, inset, -inset, -inset), radius, radius);
}

void drawBinding(QPainter& painter, const IconLayout& l, int size)
{
    QLinearGradient band(0, l.binding.top(), 0, l.binding.bottom());
    band.setColorAt(0, BindingBlue.lighter(135));
    band.setColorAt(1, BindingBlue.darker(115));
    painter.setPen(Qt::NoPen);
    painter.setBrush(band);
    const double radius = size <= 16 ? 1 : l.size * 0.04;
    QPainterPath top;
    top.addRoundedRect(l.binding, radius, radius);
    top.addRect(l.binding.adjusted(0, l.binding.height() / 2, 0, 0));
    painter.drawPath(top.simplified());

    // Rings: loops rising out of holes in the binding.
    const double pitch = l.page.width() / l.rings;
    const double ringWidth = std::max(1.0, l.size / 22);
    for (int i = 0; i < l.rings; ++i) {
        const double x = std::round(l.page.left() + pitch * (i + 0.5)) + (size <= 16 ? 0.5 : 0);
        const double holeY = l.binding.center().y();
        if (size > 16) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0x12, 0x1a, 0x2c));
            painter.drawEllipse(QPointF(x, holeY), ringWidth * 0.9, ringWidth * 0.9);
        }
        QLinearGradient metal(x - ringWidth, 0, x + ringWidth, 0);
        metal.setColorAt(0, QColor(0x5c, 0x62, 0x6c));
        metal.setColorAt(0.45, QColor(0xf2, 0xf4, 0xf8));
        metal.setColorAt(1, QColor(0x70, 0x76, 0x80));
        painter.setPen(QPen(QBrush(metal), ringWidth, Qt::SolidLine, size <= 16 ? Qt::FlatCap : Qt::RoundCap));
        const double top = size <= 16 ? 0 : std::round(l.size * 0.05);
        painter.drawLine(QPointF(x, top + ringWidth / 2), QPointF(x, holeY));
    }
}

void drawDateBox(QPainter& painter, const IconLayout& l, int size)
{
    QLinearGradient red(0, l.box.top(), 0, l.box.bottom());
    red.setColorAt(0, BoxRed.lighter(118));
    red.setColorAt(1, BoxRed.darker(112));
    painter.setPen(size <= 16 ? Qt::NoPen : QPen(BoxRed.darker(150), std::max(1.0, l.size / 96)));
    painter.setBrush(red);
    painter.drawRoundedRect(l.box, size <= 16 ? 0 : l.size * 0.025, size <= 16 ? 0 : l.size * 0.025);
    if (size < 32)
        return; // a digit smaller than this only smears
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(int(std::round(l.box.height() * (size <= 32 ? 0.78 : 0.62))));
    painter.setFont(font);
    painter.setPen(Qt::white);
    QRectF digits = l.box;
    if (size >= 64)
        digits.setBottom(l.box.top() + l.box.height() * 0.76);
    painter.drawText(digits, Qt::AlignCenter, QStringLiteral("12"));
    if (size >= 64) {
        // The week-day name under the number, as a white bar: letters would not read.
        const double h = std::max(1.0, std::round(l.box.height() * 0.07));
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 210));
        painter.drawRoundedRect(QRectF(l.box.center().x() - l.box.width() * 0.28, l.box.top() + l.box.height() * 0.8, l.box.width() * 0.56, h), h / 2, h / 2);
    }
}

void drawNoteLines(QPainter& painter, const IconLayout& l, int size)
{
    const double left = l.page.left() + l.page.width() * 0.14;
    const double right = l.page.right() - l.page.width() * 0.14;
    const double top = l.box.bottom() + std::max(2.0, std::round(l.size * 0.06));
    const double bottom = l.page.bottom() - std::max(2.0, l.size * 0.08);
    const double gap = std::max(2.0, std::round(l.size * 0.07));
    const double width = size <= 16 ? 1 : std::max(1.0, l.size / 96);
    painter.setPen(QPen(QColor(0x8a, 0x9c, 0xb8), width, Qt::SolidLine, Qt::FlatCap));
    for (double y = top; y <= bottom; y += gap) {
        const double yy = size <= 32 ? std::round(y) + 0.5 : y;
        painter.drawLine(QPointF(left, yy), QPointF(right, yy));
    }
}

void drawCurl(QPainter& painter, const IconLayout& l)
{
    const double c = l.size * 0.14;
    const QPointF corner = l.page.bottomRight();
    QPainterPath under;
    under.moveTo(corner.x() - c, corner.y());
    under.lineTo(corner);
    under.lineTo(corner.x(), corner.y() - c);
    under.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xc6, 0xc0, 0xb4));
    painter.drawPath(under);
    QPainterPath flap;
    flap.moveTo(corner.x() - c, corner.y());
    flap.quadTo(corner.x() - c * 0.9, corner.y() - c * 0.55, corner.x() - c * 0.85, corner.y() - c * 0.85);
    flap.quadTo(corner.x() - c * 0.45, corner.y() - c * 0.9, corner.x(), corner.y() - c);
    flap.closeSubpath();
    QLinearGradient roll(corner.x() - c * 0.5, corner.y() - c * 0.5, corner.x() - c * 0.9, corner.y() - c * 0.9);
    roll.setColorAt(0, Qt::white);
    roll.setColorAt(1, QColor(0xb0, 0xaa, 0x9e));
    painter.setPen(QPen(QColor(0x80, 0x7a, 0x70), std::max(0.6, l.size / 160)));
    painter.setBrush(roll);
    painter.drawPath(flap);
}

QImage appIcon(int size)
{
    const IconLayout l = layoutFor(size);
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    drawPageAndShadow(painter, l, size);
    drawNoteLines(painter, l, size);
    drawDateBox(painter, l, size);
    if (size >= 48)
        drawCurl(painter, l);
    painter.setRenderHint(QPainter::Antialiasing, true);
    drawBinding(painter, l, size);
    painter.end();
    return image;
}

} // namespace

void writeAppIcons(const QString& resourcesDir)
{
    for (int size : {16, 32, 48, 64, 128, 256})
        savePng(appIcon(size), resourcesDir + QStringLiteral("/art/icon%1.png").arg(size));
}

} // namespace artgen
