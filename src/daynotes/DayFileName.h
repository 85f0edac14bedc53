#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// What a name in the notes folder stands for. Every part of the program that reads, lists,
// finds, exports or clears day files asks this one type, so that a name means the same to the
// page, the month grid, the search, the export, the reminders and the purge.
namespace daynotes {

enum class DayFile { Notes, Hours };

enum class ConflictKind {
    Syncthing, // "060398N.sync-conflict-20261213-101530-ABCDEFG.tav"
    Nextcloud, // "060398N (conflicted copy 2026-12-13 101530).tav"
    Dropbox, // "060398N (Laptop's conflicted copy 2026-12-13).tav"
};

struct ConflictCopy {
    QString fileName;
    ConflictKind kind = ConflictKind::Syncthing;
    // The machine or account the name carries ("ABCDEFG", "Laptop"); empty when it has none.
    QString origin;
    // As the name spells it, local time; midnight when the name holds only a date.
    QDateTime madeAt;
    // Larger than a day file may be (platform::kDayFileMaxBytes): it cannot be read whole.
    bool tooLarge = false;
    bool operator==(const ConflictCopy&) const = default;
};

class DayFileName {
public:
    enum class Kind {
        Other, // nothing to do with the day files of this extension
        DayFile, // "060398N.tav" in any letter case
        ConflictCopy, // a synchroniser's or this program's copy of a day file, nested ones too
        SaveLeftover, // ".tavel-save-060398N.tav~...": an interrupted save of this program's
        SynchroniserFile, // a synchroniser's own file or temporary: never read, never cleared
    };

    // "060398": day, month and the last two digits of the year. Days a whole number of
    // centuries apart share it, and so share their files.
    static QString keyOf(const QDate& date);
    // The same key as one number, as key() gives it for the day's names.
    static int keyNumberOf(const QDate& date)
    {
        return date.day() * 10000 + date.month() * 100 + date.year() % 100;
    }
    // The name this program writes: "060398N.tav", "060398T.tav".
    static QString of(const QDate& date, DayFile which, const QString& extension);

    // What name means in a folder whose day files end in "." extension. The letter case of the
    // day file's part is ignored; the synchronisers' own words are matched as they write them.
    // A name that is not valid text (its bytes were not UTF-8) is Other: no path reaches it.
    static DayFileName parse(const QString& name, const QString& extension);

    // A quick first look for long listings: false for every name that parse() gives Other for
    // any extension of up to three characters.
    static bool mayConcernDays(const QString& name);
    // The same first look for conflict copies alone.
    static bool mayBeConflictCopy(const QString& name);
    // A synchroniser's folder marks, databases, logs, ignore lists, version stores and the
    // temporaries it renames over the files it receives, whatever their names hold besides.
    static bool isSynchroniserFile(const QString& name);

    Kind kind() const { return m_kind; }
    const QString& name() const { return m_name; }
    // For DayFile, ConflictCopy and a SaveLeftover of a day file: whose day file.
    bool hasDay() const { return m_day > 0; }
    int day() const { return m_day; }
    int month() const { return m_month; }
    int twoDigitYear() const { return m_year; }
    DayFile which() const { return m_which; }
    // One number per day key: equal for every name of the same day.
    int key() const { return m_day * 10000 + m_month * 100 + m_year; }
    bool isOf(const QDate& date) const;
    // The date the key stands for nearest to reference: "060398" is 6 March 1998 seen from
    // 2000, and 6 March 2098 seen from 2080. Invalid (null) when no century has that day.
    static QDate dateOfKey(int day, int month, int twoDigitYear, const QDate& reference);
    QDate dateNear(const QDate& reference) const;
    // The day file as this program writes its name ("060398N.tav").
    QString dayFileName() const;
    // A DayFile spelled exactly as of() spells it.
    bool isOwnSpelling() const;
    // For ConflictCopy: the outermost synchroniser's mark.
    const ConflictCopy& copy() const { return m_copy; }

private:
    bool readDayPart(const QString& name, qsizetype& at);

    Kind m_kind = Kind::Other;
    QString m_name;
    QString m_extension;
    int m_day = 0, m_month = 0, m_year = 0;
    DayFile m_which = DayFile::Notes;
    ConflictCopy m_copy;
};

} // namespace daynotes
