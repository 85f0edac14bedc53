#include "platform/core/RegularFile.h"

#include "platform/core/Errors.h"
#include "platform/core/Log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

    bool g_failBeforeCommit = false;

    // A leading dot keeps the temporaries out of sight, and no day file name starts like this.
    const QString kSavePrefix = QStringLiteral(".tavel-save-");

    EntryKind kindOf(mode_t mode)
    {
        if (S_ISREG(mode))
            return EntryKind::Regular;
        if (S_ISLNK(mode))
            return EntryKind::Link;
        if (S_ISDIR(mode))
            return EntryKind::Directory;
        if (S_ISFIFO(mode))
            return EntryKind::Fifo;
        if (S_ISCHR(mode) || S_ISBLK(mode))
            return EntryKind::Device;
        return EntryKind::Other;
    }

    FileTooLargeError tooLarge(const QString& path, qint64 maxBytes)
    {
        const QString reason = QStringLiteral("Il dépasse la taille permise (%1 Mo).").arg(maxBytes >> 20);
        return FileTooLargeError(fileOpenError(path, reason).message());
    }

    // Between the target's name and the random part; never in the random part.
    constexpr char16_t kTargetEnd = u'~';
    // A longer target goes unnamed rather than make a name the file system refuses.
    constexpr qsizetype kMaxNamedTarget = 200;

    QString joined(const QString& directory, const QString& name)
    {
        return directory.endsWith(u'/') ? directory + name : directory + u'/' + name;
    }

    // The target's name is kept in the temporary's, so a leftover can be told from its file.
    QString temporaryPath(const QString& directory, const QString& target)
    {
        const QString named = target.size() <= kMaxNamedTarget ? target + kTargetEnd : QString();
        return joined(
            directory, kSavePrefix + named + QString::number(QRandomGenerator::global()->generate64(), 36));
    }

    // Creates a new temporary file in directory, never through a link and never over an existing
    // entry. Returns -1 with errno set on failure.
    int createTemporary(const QString& directory, const QString& target, mode_t mode, QString* path)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            *path = temporaryPath(directory, target);
            const int fd = ::open(QFile::encodeName(*path).constData(),
                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
            if (fd >= 0 || errno != EEXIST)
                return fd;
        }
        return -1;
    }

    bool writeAll(int fd, const QByteArray& bytes)
    {
        const char* data = bytes.constData();
        qsizetype left = bytes.size();
        while (left > 0) {
            const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return false;
            data += written;
            left -= written;
        }
        return true;
    }

    // The file a chain of links ends at; the path itself when it is no link.
    QString finalTarget(const QString& path)
    {
        QFileInfo info(path);
        for (int depth = 0; depth < 40 && info.isSymLink(); ++depth)
            info.setFile(info.symLinkTarget());
        return info.filePath();
    }

} // namespace

namespace {

    // The program's own resources, compiled into it, are named ":/...": never a pipe, a device
    // or a link, and read from memory.
    bool isResource(const QString& path)
    {
        return path.startsWith(u':');
    }

    EntryKind resourceKind(const QString& path)
    {
        const QFileInfo info(path);
        if (!info.exists())
            return EntryKind::Missing;
        return info.isDir() ? EntryKind::Directory : EntryKind::Regular;
    }

    QByteArray readResource(const QString& path, qint64 maxBytes)
    {
        const EntryKind kind = resourceKind(path);
        if (kind != EntryKind::Regular)
            throw fileOpenError(path, refusalReason(kind));
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw fileOpenError(path);
        if (file.size() > maxBytes)
            throw tooLarge(path, maxBytes);
        return file.readAll();
    }

} // namespace

QString directoryOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return QStringLiteral(".");
    if (slash == 0)
        return QStringLiteral("/");
    return path.left(slash);
}

EntryKind entryKind(const QString& path, Links links)
{
    if (isResource(path))
        return resourceKind(path);
    struct stat st { };
    const QByteArray native = QFile::encodeName(path);
    const int result
        = links == Links::Follow ? ::stat(native.constData(), &st) : ::lstat(native.constData(), &st);
    if (result != 0)
        return EntryKind::Missing;
    return kindOf(st.st_mode);
}

QString refusalReason(EntryKind kind)
{
    switch (kind) {
    case EntryKind::Missing:
    case EntryKind::Regular:
        return QString();
    case EntryKind::Link:
        return QStringLiteral(
            "C'est un lien symbolique, pas un fichier ordinaire : il n'est ni suivi ni modifié.");
    case EntryKind::Directory:
        return QStringLiteral("C'est un dossier, pas un fichier ordinaire.");
    case EntryKind::Fifo:
        return QStringLiteral("C'est un tube nommé, pas un fichier ordinaire.");
    case EntryKind::Device:
        return QStringLiteral("C'est un périphérique, pas un fichier ordinaire.");
    case EntryKind::Other:
        return QStringLiteral("Ce n'est pas un fichier ordinaire.");
    }
    return QString();
}

QByteArray readRegularFile(const QString& path, qint64 maxBytes, Links links)
{
    if (isResource(path))
        return readResource(path, maxBytes);
    // Looked at before opening: opening a device may already do something.
    const EntryKind kind = entryKind(path, links);
    if (kind == EntryKind::Missing)
        throw fileOpenError(path);
    if (kind != EntryKind::Regular)
        throw fileOpenError(path, refusalReason(kind));

    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (links == Links::Refuse ? O_NOFOLLOW : 0);
    const int fd = ::open(QFile::encodeName(path).constData(), flags);
    if (fd < 0) {
        // Swapped for a link since it was looked at.
        if (errno == ELOOP)
            throw fileOpenError(path, refusalReason(EntryKind::Link));
        throw fileOpenError(path);
    }
    struct stat st { };
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        throw fileOpenError(path);
    }
    if (kindOf(st.st_mode) != EntryKind::Regular) {
        ::close(fd);
        throw fileOpenError(path, refusalReason(kindOf(st.st_mode)));
    }
    if (st.st_size > maxBytes) {
        ::close(fd);
        throw tooLarge(path, maxBytes);
    }
    // The size may change while reading: one byte past the bound tells a file that grew.
    QByteArray bytes(static_cast<qsizetype>(st.st_size) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled > maxBytes)
                break;
            bytes.resize(std::min<qsizetype>(bytes.size() * 2 + 4096, maxBytes + 1));
        }
        const ssize_t got = ::read(fd, bytes.data() + filled, static_cast<size_t>(bytes.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ::close(fd);
            throw fileOpenError(path);
        }
        if (got == 0)
            break;
        filled += got;
    }
    ::close(fd);
    if (filled > maxBytes)
        throw tooLarge(path, maxBytes);
    bytes.truncate(filled);
    return bytes;
}

namespace {

    // What tells one file from another that took its name: a synchroniser moves a new file in.
    struct Identity {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified {};
        bool operator==(const Identity& o) const
        {
            return device == o.device && inode == o.inode && size == o.size
                && modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
        }
    };

    Identity identityOf(const struct stat& st)
    {
        return {st.st_dev, st.st_ino, st.st_size, st.st_mtim};
    }

    bool refusedByFileSystem(int error)
    {
        return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EPERM;
    }

    // Writes bytes to a new file in directory and gives it a temporary name. The file is made
    // unnamed (O_TMPFILE) and named only for the instant before the swap: a save killed while
    // writing leaves nothing, and a synchroniser seldom sees a temporary, so another machine is
    // rarely left to judge one. Naming temporaries as a synchroniser names its own would hide
    // them too, but a synchroniser deletes what it takes for its own leftovers, and an
    // interrupted save's text with them. Where the file system or a missing /proc refuses
    // unnamed files, the temporary is named from the start.
    QString writeTemporary(const QString& directory, const QString& target, mode_t mode,
        const QByteArray& bytes, const QString& path, bool unnamed)
    {
        QString temporary;
        int fd = -1;
        if (unnamed)
            fd = ::open(QFile::encodeName(directory).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (fd < 0) {
            unnamed = false;
            fd = createTemporary(directory, target, 0600, &temporary);
        }
        if (fd < 0)
            throw fileCreateError(path);
        const auto abandon = [&] {
            ::close(fd);
            if (!unnamed)
                ::unlink(QFile::encodeName(temporary).constData());
            return streamWriteError();
        };
        if (::fchmod(fd, mode) != 0 || !writeAll(fd, bytes))
            throw abandon();
        ::fdatasync(fd); // not every file system supports it; the rename is what matters
        if (unnamed) {
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
            bool named = false;
            for (int attempt = 0; attempt < 100 && !named; ++attempt) {
                temporary = temporaryPath(directory, target);
                named = ::linkat(AT_FDCWD, self.constData(), AT_FDCWD,
                            QFile::encodeName(temporary).constData(), AT_SYMLINK_FOLLOW)
                    == 0;
                if (!named && errno != EEXIST)
                    break;
            }
            if (!named) {
                ::close(fd);
                return writeTemporary(directory, target, mode, bytes, path, false);
            }
            unnamed = false; // from here on, a failure leaves a name to remove
        }
        if (::close(fd) != 0)
            throw abandon();
        return temporary;
    }

    // Moves from to the first free name nextName gives, never over anything; the new path, or
    // empty when none could be had.
    QString moveToFreeName(const QByteArray& from, const std::function<QString()>& nextName)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QString path = nextName();
            if (path.isEmpty())
                break;
            if (entryKind(path, Links::Refuse) != EntryKind::Missing)
                continue;
            const QByteArray to = QFile::encodeName(path);
            if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
                return path;
            if (errno == EEXIST)
                continue;
            if (!refusedByFileSystem(errno))
                break;
            // link() refuses a name taken meanwhile too; where files have no second names either,
            // the rename to a name just seen free has to do.
            if (::link(from.constData(), to.constData()) == 0) {
                ::unlink(from.constData());
                return path;
            }
            if (errno == EEXIST)
                continue;
            if (::rename(from.constData(), to.constData()) == 0)
                return path;
            break;
        }
        return {};
    }

    // "<file>.recovered", then "<file>.recovered-2" and on.
    std::function<QString()> recoveredNames(const QString& directory, const QString& target)
    {
        const QString base = joined(directory, (target.isEmpty() ? QStringLiteral("tavel") : target))
            + QStringLiteral(".recovered");
        return [base, n = 0]() mutable {
            ++n;
            return n == 1 ? base : base + u'-' + QString::number(n);
        };
    }

    enum class Swap { Replaced, Placed };

    // Puts temporary at target. With Replaced, what stood there is now at temporary's name:
    // the swap is one step, so a file moved in meanwhile is never lost, and a file that appears
    // where none was is never overwritten. Where the file system cannot swap, the plain rename.
    Swap swapIn(const QByteArray& temporary, const QByteArray& target, bool existed)
    {
        for (int attempt = 0; attempt < 8; ++attempt) {
            const unsigned int flags = existed ? RENAME_EXCHANGE : RENAME_NOREPLACE;
            if (::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, target.constData(), flags) == 0)
                return existed ? Swap::Replaced : Swap::Placed;
            if (existed && errno == ENOENT && ::access(temporary.constData(), F_OK) == 0) {
                existed = false; // gone meanwhile
                continue;
            }
            if (!existed && errno == EEXIST) {
                existed = true; // came meanwhile
                continue;
            }
            if (!refusedByFileSystem(errno))
                throw streamWriteError();
            break;
        }
        if (!existed && ::link(temporary.constData(), target.constData()) == 0) {
            ::unlink(temporary.constData());
            return Swap::Placed;
        }
        if (::rename(temporary.constData(), target.constData()) != 0)
            throw streamWriteError();
        return Swap::Placed;
    }

    // Whether what a swap took out, now at found, is what the save meant to replace.
    bool meantToReplace(const QString& found, const SaveGuard& guard, bool existed, const Identity& before)
    {
        if (guard.replaces) {
            try {
                if (entryKind(found, Links::Refuse) != EntryKind::Regular)
                    return false;
                const QByteArray bytes = readRegularFile(found, kDayFileMaxBytes, Links::Refuse);
                return guard.replaces(bytes);
            } catch (const Error&) {
                return false;
            }
        }
        struct stat st { };
        return existed && ::lstat(QFile::encodeName(found).constData(), &st) == 0 && identityOf(st) == before;
    }

} // namespace

QString saveBytesAtomically(
    const QString& requested, const QByteArray& bytes, Links links, const SaveGuard& guard)
{
    const QString path = links == Links::Follow ? finalTarget(requested) : requested;
    const QByteArray native = QFile::encodeName(path);
    mode_t mode = 0666;
    bool existed = false;
    Identity before;
    struct stat st { };
    if (::lstat(native.constData(), &st) == 0) {
        // Replacing a link would be harmless, but the file behind it is not ours to change: say so.
        const EntryKind kind = kindOf(st.st_mode);
        if (kind != EntryKind::Regular)
            throw fileCreateError(path, refusalReason(kind));
        // A read-only file is not silently replaced just because its directory is writable.
        if (::access(native.constData(), W_OK) != 0)
            throw fileCreateError(path);
        mode = st.st_mode & 07777;
        existed = true;
        before = identityOf(st);
    } else {
        // A new file gets what the umask leaves of 0666.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }

    const QString directory = directoryOf(path);
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    const QString temporary = writeTemporary(directory, name, mode, bytes, path, true);
    const QByteArray nativeTemporary = QFile::encodeName(temporary);
    if (g_failBeforeCommit)
        throw streamWriteError(); // as a kill would: the temporary stays behind
    Swap swap = Swap::Placed;
    try {
        swap = swapIn(nativeTemporary, native, existed);
    } catch (const Error&) {
        ::unlink(nativeTemporary.constData());
        throw;
    }
    QString kept;
    if (swap == Swap::Replaced) {
        if (meantToReplace(temporary, guard, existed, before)) {
            ::unlink(nativeTemporary.constData());
        } else {
            kept = moveToFreeName(
                nativeTemporary, guard.keepAs ? guard.keepAs : recoveredNames(directory, name));
            if (kept.isEmpty())
                kept = temporary; // a leftover, judged by its text at the next start
            qCWarning(lcTavel).nospace()
                << "A file that came in place of " << path << " during its save is kept as " << kept;
        }
    }
    syncDirectory(directory);
    return kept;
}

void syncDirectory(const QString& directory)
{
    const int fd = ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP && errno != EBADF)
        qCWarning(lcTavel).nospace() << "Cannot flush the folder " << directory << ": " << ::strerror(errno);
    ::close(fd);
}

void setFailBeforeCommitForTesting(bool fail)
{
    g_failBeforeCommit = fail;
}

bool isSaveLeftover(const QString& fileName)
{
    return fileName.startsWith(kSavePrefix);
}

QString saveLeftoverTarget(const QString& fileName)
{
    if (!isSaveLeftover(fileName))
        return {};
    const qsizetype end = fileName.lastIndexOf(kTargetEnd);
    if (end < kSavePrefix.size())
        return {};
    return fileName.mid(kSavePrefix.size(), end - kSavePrefix.size());
}

QString recoveredCopyTarget(const QString& fileName)
{
    static const QString mark = QStringLiteral(".recovered");
    const qsizetype end = fileName.lastIndexOf(mark);
    if (end <= 0)
        return {};
    const QStringView number = QStringView(fileName).mid(end + mark.size());
    if (number.isEmpty())
        return fileName.left(end);
    bool isNumber = false;
    if (!number.startsWith(u'-') || number.mid(1).toInt(&isNumber) < 2 || !isNumber)
        return {};
    return fileName.left(end);
}

QString keepAsRecovered(const QString& path, const QString& directory, const QString& target)
{
    return moveToFreeName(QFile::encodeName(path), recoveredNames(directory, target));
}

QString workingDirectory()
{
    char* cwd = ::getcwd(nullptr, 0);
    if (cwd == nullptr)
        return QStringLiteral(".");
    const QByteArray native(cwd);
    std::free(cwd);
    // A name that is not valid in the file names' encoding ("caf\xe9" under UTF-8) would come
    // back from text as other bytes, naming another folder or none. The program never changes
    // its working directory, so "." reaches the same folder whatever its name.
    const QString path = QFile::decodeName(native);
    return QFile::encodeName(path) == native ? path : QStringLiteral(".");
}

bool workingDirectoryExists()
{
    char* cwd = ::getcwd(nullptr, 0);
    const bool exists = cwd != nullptr;
    std::free(cwd);
    return exists;
}

void checkWritableDirectory(const QString& directory)
{
    const QString folder = directory.isEmpty() ? QStringLiteral(".") : directory;
    if ((folder == u'.' || folder == QStringLiteral("./")) && !workingDirectoryExists())
        throw FileCreateError(QStringLiteral(
            "Le dossier de démarrage n'existe plus : les notes ne pourront pas y être enregistrées."));
    QString probe;
    const int fd = createTemporary(folder, QString(), 0600, &probe);
    if (fd >= 0) {
        ::close(fd);
        ::unlink(QFile::encodeName(probe).constData());
        return;
    }
    throw FileCreateError(
        QStringLiteral("Le dossier de démarrage %1 n'accepte aucun nouveau fichier : les notes ne "
                       "pourront pas y être enregistrées.")
            .arg(QDir::toNativeSeparators(folder)));
}

} // namespace platform
