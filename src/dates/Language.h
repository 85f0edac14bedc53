#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>

#include <cstdint>

namespace Tavel {
Q_NAMESPACE

// laDefault stands for the system's language and is resolved anew at every use.
enum TLanguage : uint8_t { laDefault, laEnglish, laGerman, laFrench, laItalian, laSpanish };
Q_ENUM_NS(TLanguage)

} // namespace Tavel

using Tavel::TLanguage;
using enum Tavel::TLanguage;

// The five short words of a calendar pad: footer labels and the three corner tooltips.
struct PadWords {
    QString DayWord, WeekWord, PriorHint, NextHint, GoHint;
};

// What a screen reader is told beside the pad words: the notes memo's name and the mark of the
// current hour's field.
struct ReaderWords {
    QString Notes, CurrentHour;
};

// The page's words about other versions of the day kept beside it by a file synchroniser: the
// mark, the mark once taken in, and the four buttons, each with its Alt letter.
struct OtherVersionWords {
    QString Mark, TakenIn, View, TakeIn, Discard, Undo;
};

TLanguage SystemLanguage();
TLanguage EffectiveLanguage(TLanguage language);

QString DayName(int day, TLanguage language); // 1 = Sunday
QString ShortDayName(int day, TLanguage language); // 1 = Sunday
QString MonthName(int month, TLanguage language);
QString ShortMonthName(int month, TLanguage language);
PadWords PadWordsFor(TLanguage language);
ReaderWords ReaderWordsFor(TLanguage language);
OtherVersionWords OtherVersionWordsFor(TLanguage language);

// The label of hour row `row` (1 for the first) of a page whose first row is startTime, as the
// page prints it: "08:00". Only laEnglish itself folds hours past 12 ("01:00" for 13 o'clock).
QString HourLabel(int startTime, int row, TLanguage language);

// What TodayText gives, by its mode number; the examples are Friday 6 March 1998 in French.
enum class TodayMode : uint8_t {
    WeekDayDate, // 0: "Vendredi 6 Mars 1998"
    DayMonthYear, // 1: "6 Mars 1998"
    DateText, // 2: today's date text in the short date format, "06/03/1998"
    DayNumber, // 3: "06"
    DayName, // 4: "Vendredi"
    MonthName, // 5: "Mars"
    Year, // 6: "1998"
};
// Empty for a number that is no mode.
QString TodayText(TodayMode mode, TLanguage language);

// Copies the language's names into the process-wide day and month name lists.
void InstallDateNames(TLanguage language);
