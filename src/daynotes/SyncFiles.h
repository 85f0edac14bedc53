#pragma once

#include "daynotes/DayFileName.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The notes folder may be kept in step with other machines by a file synchroniser. Such a tool
// keeps files of its own in the folder, and when two machines changed the same file while
// apart it keeps one version under the file's name and the other as a conflict copy beside it.
// These functions tell those names apart; they look at names only, never at contents.
namespace daynotes {

// The tag of the copies this program made itself before each machine had its own; such copies
// are still read as conflict copies like any other.
inline constexpr char kOldOwnConflictTag[] = "TAVEL99";

// The tag of the copies this machine makes, in the shape of a Syncthing device's short ID:
// seven characters of its alphabet (A to Z, 2 to 7), derived from platform::machineId(). Two
// machines that keep the typed text aside in the same second name their copies apart, so no
// synchroniser takes one for the other.
QString ownConflictTag();

// Whether a name in the folder belongs to a synchroniser: its folder marks, databases, logs,
// ignore lists, version stores and the temporaries it renames over the files it receives.
// Such entries are never day files, never purged and never read.
bool isSynchroniserFile(const QString& fileName);

// A quick first look for long listings: false for every name that cannot be a conflict copy.
bool mayBeConflictCopy(const QString& fileName);

// The conflict copies of dayFileName ("060398N.tav") among names, oldest first. The letter case
// of the day file's part is ignored, the synchronisers' own words are matched as they write them.
QList<ConflictCopy> conflictCopiesAmong(const QStringList& names, const QString& dayFileName);

// The same for the entries of directory, regular files only: a folder, a link or a pipe under
// such a name is nobody's text. A copy larger than a day file may be is listed all the same,
// marked tooLarge, so that it can be named although it cannot be shown.
QList<ConflictCopy> conflictCopiesIn(const QString& directory, const QString& dayFileName);

class FolderIndex;

// The same from the names of index, without a listing of the folder.
QList<ConflictCopy> conflictCopiesIn(
    FolderIndex& index, const QString& directory, const QString& dayFileName);

// The name under which this program keeps text it could not save over a changed day file:
// the way the synchronisers name theirs, so that every machine shows it as a conflict.
QString ownConflictCopyName(const QString& dayFileName, const QDateTime& when);

// ownConflictCopyName in directory, a second later for every name already taken there: a name
// in use is never given again.
QString freeConflictCopyPath(const QString& directory, const QString& dayFileName, const QDateTime& when);

} // namespace daynotes
