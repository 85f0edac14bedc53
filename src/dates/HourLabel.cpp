#include "dates/HourLabel.h"

#include "dates/DateArith.h"

QString HourLabel(int startTime, int row, TLanguage language)
{
    // The rows are labelled one after the other, each from the one before.
    int h = startTime;
    QString label;
    for (int i = 1; i <= row; ++i) {
        if (language == laEnglish && h > 12)
            h -= 12;
        else if (h > 23)
            h = 0;
        label = ClockHourLabel(h);
        ++h;
    }
    return label;
}

QString ClockHourLabel(int hour)
{
    return ZeroPad(hour, 2) + QStringLiteral(":00");
}
