#pragma once

#include "dates/Language.h"

#include <QString>

// How an hour is written: beside the page as its hour column labels it, and alone (an export, a
// terminal) one way only, in 24-hour time.

// The label of hour row `row` (1 for the first) of a page whose first row is startTime, as the
// page prints it: "08:00". Only laEnglish itself folds hours past 12 ("01:00" for 13 o'clock).
QString HourLabel(int startTime, int row, TLanguage language);

// An hour of the day, 0 to 23, where no page stands beside it to tell a folded one: "14:00".
QString ClockHourLabel(int hour);
