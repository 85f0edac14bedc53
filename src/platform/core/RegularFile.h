#pragma once

#include <QByteArray>
#include <QString>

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

// Replaces a file atomically: a temporary file in the same directory, flushed, then renamed.
// Fails with FileCreateError "Ne peut créer le fichier <path>" (and why, on a second line, when
// something else than a regular file holds the name) or WriteError "Erreur d'écriture dans le
// flux"; the old copy then stays whole. A day file that is a link is refused; with
// Links::Follow the file at the end of the links is replaced, and the links stay.
void saveBytesAtomically(const QString& path, const QByteArray& bytes, Links links = Links::Refuse);

// Test hook: makes the next atomic saves stop after writing, before the rename, as a crash
// would: the temporary file stays behind (see settleSaveLeftovers).
void setFailBeforeCommitForTesting(bool fail);

// The name every temporary file of an atomic save starts with; only such files are leftovers.
bool isSaveLeftover(const QString& fileName);
// The name of the file a leftover was to replace, kept in the leftover's own name; empty when
// it is no leftover or does not say.
QString saveLeftoverTarget(const QString& fileName);
// Settles the leftovers of interrupted saves in directory (regular files only): one that holds
// nothing new (empty, older than its file, or the same bytes) is deleted; any other is kept
// beside its file as "<file>.recovered" (numbered when taken), never over anything. Failures
// are logged. Returns how many were deleted.
int settleSaveLeftovers(const QString& directory);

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
