#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// The program reads and writes only regular files, and only up to a bound: a named pipe would
// block the window forever, a device or a huge file would be read until memory runs out, and a
// link planted in a shared folder would have a save change a file elsewhere.
namespace platform {

// Day files are the program's own and never followed; the settings file and the sound may be
// links from a dotfile folder.
enum class Links { Refuse, Follow };

// Day files hold far more than the memo can take (32,000 characters) but stay quick to show.
constexpr qint64 kDayFileMaxBytes = qint64(1) << 20;
constexpr qint64 kSettingsFileMaxBytes = qint64(1) << 20;

enum class EntryKind { Missing, Regular, Link, Directory, Fifo, Device, Other };

// What stands at path; with Links::Follow a link is looked through (a dangling one is Missing).
EntryKind entryKind(const QString& path, Links links);

// Why a file of that kind is not used, one sentence for the message boxes; empty for Missing
// and Regular.
QString refusalReason(EntryKind kind);

// A path starting with ':' names one of the program's resources, compiled into it: a regular file
// or a folder, never anything else.

// A whole regular file of at most maxBytes. Fails with FileOpenError "Ne peut ouvrir le
// fichier <path>", followed on a second line by the reason when the file is not regular or too
// large (then a FileTooLargeError). Never blocks: a pipe is refused before anything is read from
// it.
QByteArray readRegularFile(const QString& path, qint64 maxBytes, Links links);

// What a save means to replace, and where a file found in its place instead goes. A synchroniser
// may move a file in between the caller's last read and the save's rename: that file is never
// lost.
struct SaveGuard {
    // Whether found, the whole file that stood at the path as the new one went in, is what the
    // caller meant to replace (a file that cannot be read whole, or is over kDayFileMaxBytes, never
    // is). Unset: the same file (device, inode, size, modification time) that stood there when
    // the save began, or nothing when there was none.
    std::function<bool(const QByteArray& found)> replaces;
    // A free path in the same folder for a file that is not; asked again when the name is taken
    // meanwhile. Unset: "<file>.recovered", numbered when taken.
    std::function<QString()> keepAs;
};

// Replaces a file atomically: a temporary file in the same directory, flushed, then swapped in
// and the folder flushed, so the rename outlives a power cut. Whatever it replaced is looked at:
// a file other than the one meant (SaveGuard) is kept at guard.keepAs, never deleted; a file that
// appears where none was is never overwritten. Returns where such a file was kept, empty when
// none was. Fails with FileCreateError "Ne peut créer le fichier <path>" (and why, on a second
// line, when something else than a regular file holds the name) or WriteError "Erreur d'écriture
// dans le flux"; the old copy then stays whole. A day file that is a link is refused; with
// Links::Follow the file at the end of the links is replaced, and the links stay.
QString saveBytesAtomically(
    const QString& path, const QByteArray& bytes, Links links = Links::Refuse, const SaveGuard& guard = {});

// Makes the renames in directory durable; a file system that cannot (EINVAL, EROFS) is no error.
void syncDirectory(const QString& directory);

// Test hook: makes the next atomic saves stop once the temporary is written and named, just
// before the swap, as a kill there would: the temporary stays behind (see settleSaveLeftovers).
void setFailBeforeCommitForTesting(bool fail);

// The name every temporary file of an atomic save starts with; only such files are leftovers.
bool isSaveLeftover(const QString& fileName);
// The name of the file a leftover was to replace, kept in the leftover's own name; empty when
// it is no leftover or does not say.
QString saveLeftoverTarget(const QString& fileName);
// The name of the file a recovered copy ("<file>.recovered", "<file>.recovered-2") was kept
// beside; empty when it is none.
QString recoveredCopyTarget(const QString& fileName);
// Moves path beside directory's target as "<target>.recovered" (numbered when taken), never over
// anything; returns where it went, or empty with errno set.
QString keepAsRecovered(const QString& path, const QString& directory, const QString& target);

// The folder part of a file path: "." for a bare name, "/" for a name at the root.
QString directoryOf(const QString& path);

// The process's working directory without a trailing separator, or "." when it no longer
// exists (names built on "." stay inside the deleted folder, where nothing can be created,
// instead of landing in "/") or when its name does not survive the round trip through text
// (names built on "." reach it; its name as text would reach another folder or none). The
// program never changes its working directory, so "." always means the start folder.
QString workingDirectory();
bool workingDirectoryExists();

// Fails with an Error that says why when no file can be created in directory (a deleted start
// folder, a folder without write permission, a read-only file system).
void checkWritableDirectory(const QString& directory);

} // namespace platform
