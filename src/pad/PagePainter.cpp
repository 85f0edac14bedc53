/*
 * Turns stored colours and the clock into what is painted, and paints the page's parts where
 * PageLayout places them. colorFromTColor decodes stored colours, hourRows builds the hour labels
 * and marks the current hour, and hourColumnRect gives the area a redraw of those labels needs.
 * PagePainter wraps a caller's QPainter. drawPicture restores the smoothing hint it changes, while
 * drawText leaves its font and pen set on the painter.
 */
#include "pad/PagePainter.h"

#include "dates/DateArith.h"
#include "dates/HourLabel.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

#include <algorithm>

namespace {

QColor systemColor(uint32_t index)
{
    const QPalette palette = QGuiApplication::palette();
    // Any index not listed falls back to the palette's Window colour.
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
    // With the top bit set, only the low byte counts, as a system colour index. Otherwise the low
    // three bytes are red, green and blue: 0x000080FF gives red 255, green 128, blue 0.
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
    // hourOfDay wraps at midnight. With startTime 22 the rows stand for 22, 23, 0, 1 and so on,
    // and currentHour 0 marks the third row.
    for (auto& row : rows) {
        row.marked = hourOfDay == currentHour;
        hourOfDay = (hourOfDay + 1) % 24;
        row.label = HourLabel(startTime, i++, language);
    }
    return rows;
}

QRect hourColumnRect()
{
    // Measured once, on the first call, in the hour label font. The rect is as wide as the widest
    // of the 24 clock labels and runs from the first label's top to the last label's bottom.
    static const QRect rect = [] {
        const PageLayout::Text first = PageLayout::hourLabel(1);
        const QFontMetrics metrics(pageFont(first.font));
        int width = 0;
        for (int h = 0; h < 24; ++h)
            width = std::max(width, metrics.horizontalAdvance(ClockHourLabel(h)));
        const QPoint last = PageLayout::hourLabel(daynotes::kHourCount).anchor;
        return QRect(first.anchor, QPoint(first.anchor.x() + width - 1, last.y() + metrics.height() - 1));
    }();
    return rect;
}

PagePainter::PagePainter(QPainter& painter)
    : m_painter(painter)
{
}

void PagePainter::drawPicture(const QPixmap& picture)
{
    const QSizeF size = picture.deviceIndependentSize();
    // Nothing else paints outside a picture smaller than the pad.
    if (size.width() < PageLayout::kPadSize.width() || size.height() < PageLayout::kPadSize.height())
        m_painter.fillRect(
            QRect(QPoint(0, 0), PageLayout::kPadSize), QGuiApplication::palette().color(QPalette::Window));
    // A picture denser than the screen (2x art at 1.25 or 1.5) is filtered down, not sampled.
    const bool filtered = !qFuzzyCompare(picture.devicePixelRatio(), m_painter.device()->devicePixelRatioF());
    const bool wasFiltered = m_painter.testRenderHint(QPainter::SmoothPixmapTransform);
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform, filtered);
    m_painter.drawPixmap(QPointF(0, 0), picture);
    // The caller's smoothing setting is put back.
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform, wasFiltered);
}

void PagePainter::drawDateBox(const QColor& fill)
{
    m_painter.fillRect(PageLayout::kDateBox, Qt::white);
    // The inset fill leaves the outer ring of the white fill as the one-pixel border: the fill
    // covers (101,19) to (162,74) inside the box's (100,18) to (163,75).
    m_painter.fillRect(PageLayout::kDateBox.adjusted(1, 1, -1, -1), fill);
}

void PagePainter::drawText(
    const PageLayout::Text& place, const QColor& textColor, const QColor& cellFill, const QString& text)
{
    const QFont font = pageFont(place.font);
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(text);
    int left = place.anchor.x();
    // For example, a 41-pixel text centred at x 133 starts at 113; integer halving puts the odd
    // extra pixel on the right.
    if (place.anchorAt == PageLayout::Anchor::Centre)
        left -= width / 2;
    else if (place.anchorAt == PageLayout::Anchor::Right)
        left -= width;
    const int top = place.anchor.y();
    // The cell is the text's advance wide and the font's height tall, from the anchor's top; the
    // baseline sits ascent below that top.
    m_painter.fillRect(QRect(left, top, width, metrics.height()), cellFill);
    m_painter.setFont(font);
    m_painter.setPen(textColor);
    m_painter.drawText(QPoint(left, top + metrics.ascent()), text);
}

void PagePainter::drawHourColumn(const HourRows& rows, const QColor& timeColor, const QColor& currentColor)
{
    for (int i = 1; i <= daynotes::kHourCount; ++i) {
        const HourRow& row = rows[static_cast<size_t>(i - 1)];
        // Row i of the layout takes rows[i-1], and every label cell is filled white.
        drawText(PageLayout::hourLabel(i), row.marked ? currentColor : timeColor, Qt::white, row.label);
    }
}

void PagePainter::drawRules()
{
    m_painter.fillRect(PageLayout::kUpperRule, Qt::black);
    m_painter.fillRect(PageLayout::kLowerRule, Qt::black);
}
