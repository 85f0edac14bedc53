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

// Every word the user reads in what was added beside the page, the calendar dialog and the
// About window: the find window, the export dialog, the page bar, the notes-folder window and
// what screen readers are told of the page. One table, in the page's language; the menus stay
// French. A word with "%1" takes a number.
enum class Word : uint8_t {
    // Screen readers: the notes memo's name and the mark of the current hour's field.
    ReaderNotes,
    ReaderCurrentHour,
    // The page bar: the which-text question and its buttons.
    ChangedOnDisk,
    KeepTyped,
    TakeFile,
    // The page bar: other versions of the day kept by a synchroniser.
    OtherVersionMark,
    OtherVersionTakenIn,
    ViewOther,
    TakeInOther,
    DiscardOther,
    UndoTakeIn,
    OtherVersionTooLarge,
    // The find window.
    FindTitle,
    FindPlaceholder,
    FoundDays,
    NoDayFound,
    OneDayFound,
    DaysFound,
    FolderUnreadable,
    OneFileSkipped,
    FilesSkipped,
    // The export dialog.
    ExportTitle,
    ExportICalendar,
    ExportMarkdown,
    ExportButton,
    CloseButton,
    ExportFrom,
    ExportTo,
    ExportFormat,
    OneDayExported,
    DaysExported,
    // The launcher's window for the notes folder.
    ChooseNotesFolder,
};

QString WordFor(Word word, TLanguage language);
// The word for one, or the one for many with the count filled in.
QString CountFor(int count, Word one, Word many, TLanguage language);

// What a screen reader is told beside the pad words: the notes memo's name and the mark of the
// current hour's field.
struct ReaderWords {
    QString Notes, CurrentHour;
};

// The page's words about other versions of the day kept beside it by a file synchroniser: the
// mark, the mark once taken in, and the four buttons, each with its Alt letter.
struct OtherVersionWords {
    QString Mark, TakenIn, View, TakeIn, Discard, Undo, TooLarge;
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
