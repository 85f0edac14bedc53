#pragma once

#include "daynotes/FolderIndex.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <atomic>

// Finding days by what was written on them, across every day file of a folder. Files are read
// as the pad reads them (platform/core/TextLines.h: UTF-8 or the older single-byte set, regular
// files only, never through a link, within the day-file bound); a file that cannot be read is
// counted and skipped.
namespace daynotes {

// Lower case without accents, so that what is typed finds what was written: "Été", "ETE" and
// "e" followed by a combining accent all give "ete"; "ß" gives "ss", "œ" "oe", typographic
// quotes the plain ones.
QString foldForSearch(QStringView text);

// The folded words of a query; blanks separate them, and a word that folds to nothing is dropped.
QStringList searchWords(QStringView query);

// Where the day files are and what the pad makes of them.
struct DayFolder {
    QString directory;
    QString extension; // the pad's ExtensionFile
    int firstHour = 7; // the hour of hour field 1 (the pad's StartTime)
};

// The hour of day that an hour field (1..kHourCount) stands for; the column may run past midnight.
int hourOfField(int firstHour, int field);

// Whether a file name is that of a day file ("060398N.tav", any letter case).
bool isDayFileName(QStringView fileName, QStringView extension);

// The date a key stands for nearest to reference: "060398" is 6 March 1998 seen from 2000, and
// 6 March 2098 seen from 2080. Invalid (null) when no century has that day.
QDate dateOfKey(int day, int month, int twoDigitYear, const QDate& reference);

struct SearchHit {
    int field = 0; // 0 for a line of the notes, else the hour field 1..kHourCount
    int hour = -1; // for an hour field, the hour of day it stands for
    QString text; // the line or the hour entry as written
    QList<QPair<qsizetype, qsizetype>> marks; // where words are found in text: start, length
};

struct DayMatch {
    QDate date;
    QList<SearchHit> hits; // the notes' lines first, then the hour entries, in page order
};

struct SearchResult {
    QList<DayMatch> days; // nearest to the reference date first; of two as near, the later
    int unreadable = 0; // day files that exist but could not be read
    bool folderUnreadable = false;
    bool cancelled = false;
};

// Every day whose notes and non-empty hour entries hold all the words of query, each hour entry
// read together with its hour ("14:00 dentiste"). A line is a hit when it holds one of the
// words. Nothing typed finds nothing. cancel is looked at between files: a cancelled search
// returns what it has, marked so.
SearchResult searchDays(const DayFolder& folder, const QString& query, const QDate& reference,
    const std::atomic_bool* cancel = nullptr);

} // namespace daynotes
