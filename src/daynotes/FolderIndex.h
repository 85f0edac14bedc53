#pragma once

#include "daynotes/DayFileName.h"
#include "platform/core/FolderChanges.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace daynotes {

// The day files of a folder at one moment, for readers that walk many days (the month grid,
// search, export). Names are matched as the page matches them, without regard to letter case;
// where one key has several spellings, the page's own is taken, else the first by name.
class DayFileIndex {
public:
    struct Entry {
        int day = 0, month = 0, twoDigitYear = 0;
        QString notesPath, hoursPath; // empty when the day has no such file
    };

    // From one listing of directory made for this call. An unreadable or missing folder gives
    // an empty index; ok() then tells.
    static DayFileIndex read(const QString& directory, const QString& extension);

    bool ok() const { return m_ok; }
    const QList<Entry>& entries() const { return m_entries; }
    // The files of a date (a key serves every century, as on the page); null when it has none.
    const Entry* find(const QDate& date) const;

private:
    friend class FolderIndex;
    void add(const QString& directory, const DayFileName& name);

    QList<Entry> m_entries;
    QHash<int, qsizetype> m_byKey; // DayFileName::key(), into m_entries
    bool m_ok = false;
};

// The names of the notes folder that a look-up without regard to letter case may need: those
// shaped like day files ("060398N.tav": seven characters, a dot, at most three), the leftovers
// of interrupted saves and the synchronisers' conflict copies. Listed once, when first asked, then kept
// current by the system's notices of names that come and go, so that a day without files costs no listing
// however many other files share the folder. Where the system sends no notices, the owner's
// folder watcher calls folderChanged() and the next look-up lists again.
class FolderIndex {
public:
    enum class Notices { FromSystem, FromOwnerOnly };
    // FromOwnerOnly is what a system without notices gives; the tests take that road too.
    explicit FolderIndex(Notices notices = Notices::FromSystem)
        : m_notices(notices)
    {
    }

    // Whether name is one the index keeps (DayFileName::mayConcernDays).
    static bool isKept(const QString& name);

    // The day files of folder with this extension, as DayFileName reads their names.
    DayFileIndex dayFiles(const QString& folder, const QString& extension);

    // The spellings of name in folder that differ from it in letter case at most, sorted; name
    // itself among them when it is there.
    QStringList spellings(const QString& folder, const QString& name);
    // Every kept name in folder that can be a day file, in any letter case, with this
    // extension ("N.tav", "t.TAV"...): most folders have none.
    bool mayHoldDayFiles(const QString& folder, const QString& extension);
    // Every kept name in folder.
    QStringList names(const QString& folder);
    // The leftovers of interrupted saves in folder.
    QStringList saveLeftovers(const QString& folder);
    // The names in folder that may be a synchroniser's conflict copy (mayBeConflictCopy).
    QStringList conflictCopies(const QString& folder);

    // The folder changed in ways the index may not have been told of.
    void folderChanged();

    // How many times the folder was listed, for the tests and the figures.
    int listings() const { return m_listings; }

private:
    void update(const QString& folder);
    void add(const QString& name);
    void remove(const QString& name);

    Notices m_notices;
    QString m_folder; // as asked, without a trailing separator
    bool m_listed = false;
    QHash<QString, QStringList> m_byFolded; // case-folded name -> the spellings present
    platform::FolderChanges m_changes;
    int m_listings = 0;
};

} // namespace daynotes
