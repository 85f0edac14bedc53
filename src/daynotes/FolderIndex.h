#pragma once

#include "platform/core/FolderChanges.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace daynotes {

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

    // Whether name is one the index keeps.
    static bool isKept(const QString& name);

    // The spellings of name in folder that differ from it in letter case at most, sorted; name
    // itself among them when it is there.
    QStringList spellings(const QString& folder, const QString& name);
    // Every kept name in folder that can be a day file, in any letter case, with this
    // extension ("N.tav", "t.TAV"...): most folders have none.
    bool mayHoldDayFiles(const QString& folder, const QString& extension);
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
