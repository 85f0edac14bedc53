#pragma once

#include "daynotes/DayFileName.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>

// The day-note files: what the user wrote on a calendar page, two text files per day named
// after a day-month-year key ("060398N.tav" holds the notes, "060398T.tav" the 17 hour fields).
// Lines end with CR LF on disk; see platform/core/TextLines.h for the reading rules.
namespace daynotes {

constexpr int kHourCount = 17;

// Day, month and the last two digits of the year: "060398" for 6 March 1998, whatever order
// the short date format uses. Fails with platform::ConvertError for a text that is no date.
// The date text is parsed here, once; from there on the day travels as a date.
QString DayFileKey(const QString& dateText);

// "060398N.tav" / "060398T.tav" (DayFileName::of); the letter case is the one every operation
// here writes. The date-text forms parse the text (ConvertError), then do the same.
QString dayFileName(const QDate& date, DayFile which, const QString& extension);
QString dayFileName(const QString& dateText, DayFile which, const QString& extension);
QString dayFilePath(const QString& directory, const QDate& date, DayFile which, const QString& extension);
QString dayFilePath(
    const QString& directory, const QString& dateText, DayFile which, const QString& extension);

class FolderIndex;

// The spelling of path that exists: path itself, else an entry of the same directory whose
// name differs only in letter case (files copied from a case-insensitive system). Empty when
// there is none. The exact name costs one look; another spelling is looked up in index (kept
// by its owner across calls), or without one in a listing of the folder made for this call.
QString findDayFile(const QString& path, FolderIndex* index = nullptr);

struct DayPage {
    QStringList notes; // the lines of the notes memo
    QStringList hours; // exactly kHourCount texts, hour field 1 first
    bool operator==(const DayPage&) const = default;
};

// Reads both files of a day before returning anything, so a failure leaves the caller's copy
// alone. A missing file gives empty lines. Fails with ConvertError or FileOpenError, also for a
// day file that is a link, a pipe, a device or a folder, or larger than kDayFileMaxBytes.
// whole, when given, tells whether every byte was taken: a zero byte (a binary or UTF-16 file)
// ends the text, and what follows it would be lost by saving the page back.
DayPage loadDayPage(const QString& directory, const QString& extension, const QDate& date,
    bool* whole = nullptr, FolderIndex* index = nullptr);
DayPage loadDayPage(const QString& directory, const QString& extension, const QString& dateText,
    bool* whole = nullptr, FolderIndex* index = nullptr);

// The page as saveDayPage writes it and loadDayPage reads it back: a line separator or a
// paragraph separator inside a notes line breaks it in two, one inside an hour entry becomes a
// space, and the hours are exactly kHourCount.
DayPage pageAsWritten(const DayPage& page);

// Replaces the notes file, then the hour file, each atomically, as pageAsWritten(page); a day
// without files gets both, even empty; a file that already holds exactly those bytes is not
// rewritten. Never writes through a link. Returns how many files were written. Fails with
// ConvertError, FileCreateError or WriteError (a failing notes file leaves the hour file
// unwritten); a file that would be larger than loadDayPage reads is refused before anything is
// written.
int saveDayPage(const QString& directory, const QString& extension, const QDate& date, const DayPage& page);
int saveDayPage(
    const QString& directory, const QString& extension, const QString& dateText, const DayPage& page);

// The days of a month whose notes or hour entries hold text: bit d is set for day d (1..31).
// Reads the folder's index (index, else a listing made for this call) and the files of the
// month that exist, in any letter case, as the page finds them; only regular files are read.
uint32_t daysWithNotes(
    const QString& directory, const QString& extension, int year, int month, FolderIndex* index = nullptr);

// Clears the files of the days from 365 days before today up to destroyDelay + 1 days before
// today, in any letter case, with their conflict copies, nested ones included (DayFileName);
// cleared files go to the desktop's trash, or are removed where there is none (logged); failures
// are skipped and logged, a synchroniser's own files are never touched. The newest day whose
// files hold text stands for today when it is earlier, so a clock that runs ahead never clears
// the latest notes. Nothing happens for destroyDelay 365. The leftovers of interrupted saves are
// settled first, whatever destroyDelay: one with text newer than its file is kept beside it
// (platform::settleSaveLeftovers). The folder is listed once for all of it, into index when
// given (the day document's, which its first load then uses).
void PurgeOldNotes(
    const QString& directory, const QString& extension, int destroyDelay, FolderIndex* index = nullptr);

} // namespace daynotes
