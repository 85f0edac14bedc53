#pragma once

#include "dates/Language.h"
#include "daynotes/DayNoteFiles.h"
#include "pad/PageLayout.h"

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

#include <array>
#include <cstdint>

class QPainter;
class QPixmap;

// 0x00BBGGRR, or 0x80000000 + n for system colour n.
QColor colorFromTColor(uint32_t color);

struct HourRow {
    QString label; // "08:00"
    bool marked; // the current hour's row
};
using HourRows = std::array<HourRow, daynotes::kHourCount>; // one per hour field

// Labels run from startTime; only laEnglish itself folds them to 12-hour numbers. A row is
// marked when the hour of the day it stands for equals currentHour (0 to 23, from the clock):
// the time format plays no part, and a folded "01:00" stands for 13 o'clock.
HourRows hourRows(int startTime, TLanguage language, int currentHour);

// The pixels the hour labels occupy: all a minute tick needs to redraw.
QRect hourColumnRect();

// Draws the page's elements where PageLayout puts them. A text's cell is filled before the text is
// drawn, so the text is opaque.
class PagePainter {
public:
    explicit PagePainter(QPainter& painter);

    void drawPicture(const QPixmap& picture);
    void drawDateBox(const QColor& fill);
    void drawText(
        const PageLayout::Text& place, const QColor& textColor, const QColor& cellFill, const QString& text);
    void drawHourColumn(const HourRows& rows, const QColor& timeColor, const QColor& currentColor);
    void drawRules();

private:
    QPainter& m_painter;
};
