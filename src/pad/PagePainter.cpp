#include "pad/PagePainter.h"

#include "dates/DateArith.h"
#include "platform/gui/Fonts.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

#include <algorithm>

namespace {

constexpr int kHourLabelX = 218;
constexpr int kHourRowPitch = 14;

int hourRowTop(int row) // row 1..kHourCount
{
    return kHourRowPitch * row + 5;
}

QColor systemColor(uint32_t index)
{
    const QPalette palette = QGuiApplication::palette();
    switch (index) {
    case 5: // window background
        return palette.color(QPalette::Base);
    case 7:
    case 8: // window text, menu text
        return palette.color(QPalette::Text);
    case 13:
        return palette.color(QPalette::Highlight);
    case 14:
        return palette.color(QPalette::HighlightedText);
    case 15: // button face
        return palette.color(QPalette::Button);
    case 16:
        return palette.color(QPalette::Dark);
    case 17: // grey text
        return palette.color(QPalette::Disabled, QPalette::Text);
    case 18:
        return palette.color(QPalette::ButtonText);
    case 20:
        return palette.color(QPalette::Light);
    case 23:
        return palette.color(QPalette::ToolTipText);
    case 24:
        return palette.color(QPalette::ToolTipBase);
    default:
        return palette.color(QPalette::Window);
    }
}

} // namespace

QColor colorFromTColor(uint32_t color)
{
    if (color & 0x80000000u)
        return systemColor(color & 0xFFu);
    return QColor(static_cast<int>(color & 0xFFu), static_cast<int>((color >> 8) & 0xFFu),
        static_cast<int>((color >> 16) & 0xFFu));
}

HourRows hourRows(int startTime, TLanguage language, int currentHour)
{
    HourRows rows;
    int hourOfDay = startTime;
    int i = 1;
    for (auto& row : rows) {
        row.marked = hourOfDay == currentHour;
        hourOfDay = (hourOfDay + 1) % 24;
        row.label = HourLabel(startTime, i++, language);
    }
    return rows;
}

QRect hourColumnRect()
{
    static const QRect rect = [] {
        const QFontMetrics metrics(platform::fontOf(kPageFamily, platform::pixelsForPoints(8)));
        int width = 0;
        for (int h = 0; h < 24; ++h)
            width = std::max(width, metrics.horizontalAdvance(ZeroPad(h, 2) + QStringLiteral(":00")));
        const int top = hourRowTop(1);
        return QRect(kHourLabelX, top, width, hourRowTop(daynotes::kHourCount) - top + metrics.height());
    }();
    return rect;
}

PagePainter::PagePainter(QPainter& painter)
    : m_painter(painter)
{
}

void PagePainter::drawPicture(const QPixmap& picture)
{
    const QRect pad(0, 0, kPadWidth, kPadHeight);
    const QSizeF size = picture.deviceIndependentSize();
    // Nothing else paints outside a picture smaller than the pad.
    if (size.width() < kPadWidth || size.height() < kPadHeight)
        m_painter.fillRect(pad, QGuiApplication::palette().color(QPalette::Window));
    m_painter.drawPixmap(QPointF(0, 0), picture);
}

void PagePainter::drawDateBox(const QColor& fill)
{
    // (100, 18) to (164, 76), right and bottom edges excluded, with a one-pixel white border.
    const QRect box(QPoint(100, 18), QPoint(163, 75));
    m_painter.fillRect(box, Qt::white);
    m_painter.fillRect(box.adjusted(1, 1, -1, -1), fill);
}

void PagePainter::drawText(QPoint anchor, Anchor anchorAt, const QFont& font, const QColor& textColor,
    const QColor& cellFill, const QString& text)
{
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(text);
    int left = anchor.x();
    if (anchorAt == Anchor::Centre)
        left -= width / 2;
    else if (anchorAt == Anchor::Right)
        left -= width;
    m_painter.fillRect(QRect(left, anchor.y(), width, metrics.height()), cellFill);
    m_painter.setFont(font);
    m_painter.setPen(textColor);
    m_painter.drawText(QPoint(left, anchor.y() + metrics.ascent()), text);
}

void PagePainter::drawHourColumn(const HourRows& rows, const QColor& timeColor, const QColor& currentColor)
{
    const QFont font = platform::fontOf(kPageFamily, platform::pixelsForPoints(8));
    for (int i = 1; i <= daynotes::kHourCount; ++i) {
        const HourRow& row = rows[static_cast<size_t>(i - 1)];
        drawText(QPoint(kHourLabelX, hourRowTop(i)), Anchor::Left, font,
            row.marked ? currentColor : timeColor, Qt::white, row.label);
    }
}

void PagePainter::drawRules()
{
    // Each from x = 20 up to, not including, x = 165; the lower one runs along the top row of
    // the footer's cell.
    m_painter.fillRect(QRect(20, 80, 145, 1), Qt::black);
    m_painter.fillRect(QRect(20, 250, 145, 1), Qt::black);
}
