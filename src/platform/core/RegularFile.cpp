#include "platform/core/RegularFile.h"

#include "platform/core/Errors.h"
#include "platform/core/Log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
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

void saveBytesAtomically(const QString& requested, const QByteArray& bytes, Links links)
{
    const QString path = links == Links::Follow ? finalTarget(requested) : requested;
    const QByteArray native = QFile::encodeName(path);
    mode_t mode = 0666;
    bool isNew = true;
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
        isNew = false;
    }

    QString temporary;
    const int fd = createTemporary(directoryOf(path), path.mid(path.lastIndexOf(u'/') + 1), 0600, &temporary);
    if (fd < 0)
        throw fileCreateError(path);
    const QByteArray nativeTemporary = QFile::encodeName(temporary);
    const auto abandon = [&](int openFd) {
        if (openFd >= 0)
            ::close(openFd);
        ::unlink(nativeTemporary.constData());
        return streamWriteError();
    };
    // An existing file keeps its permissions; a new one gets what the umask leaves of 0666.
    if (isNew) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    if (::fchmod(fd, mode) != 0 || !writeAll(fd, bytes))
        throw abandon(fd);
    ::fdatasync(fd); // not every file system supports it; the rename is what matters
    if (::close(fd) != 0)
        throw abandon(-1);
    if (g_failBeforeCommit)
        throw streamWriteError(); // as a kill would: the temporary stays behind
    if (::rename(nativeTemporary.constData(), native.constData()) != 0)
        throw abandon(-1);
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

namespace {

    QDateTime modified(const QString& path)
    {
        return QFileInfo(path).fileTime(QFileDevice::FileModificationTime);
    }

    // Whether the leftover holds nothing that its file, or nobody, lacks: empty, or the file was
    // written after it, or holds the same bytes.
    bool holdsNothingNew(const QString& leftover, const QString& target)
    {
        if (QFileInfo(leftover).size() == 0)
            return true;
        if (target.isEmpty() || entryKind(target, Links::Refuse) != EntryKind::Regular)
            return false;
        if (modified(target) > modified(leftover))
            return true;
        QFile a(leftover), b(target);
        if (a.size() != b.size() || !a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly))
            return false;
        constexpr qint64 kChunk = 65536;
        while (!a.atEnd()) {
            if (a.read(kChunk) != b.read(kChunk))
                return false;
        }
        return true;
    }

    // "<target>.recovered", or with a number when that is taken; never over anything.
    void keepBeside(const QString& leftover, const QString& directory, const QString& target)
    {
        const QByteArray from = QFile::encodeName(leftover);
        const QString base
            = (target.isEmpty() ? QStringLiteral("tavel") : target) + QStringLiteral(".recovered");
        for (int n = 1; n < 100; ++n) {
            const QString path = joined(directory, n == 1 ? base : base + u'-' + QString::number(n));
            if (entryKind(path, Links::Refuse) != EntryKind::Missing)
                continue;
            const QByteArray to = QFile::encodeName(path);
            // link() refuses a name taken meanwhile, where rename() would replace it; where files
            // have no second names, the rename to a name just seen free has to do.
            const bool linked = ::link(from.constData(), to.constData()) == 0;
            if (linked)
                ::unlink(from.constData());
            if (linked || (errno != EEXIST && ::rename(from.constData(), to.constData()) == 0)) {
                qCWarning(lcTavel).nospace() << "An interrupted save is kept as " << path;
                return;
            }
            if (errno != EEXIST)
                break;
        }
        qCWarning(lcTavel).nospace() << "An interrupted save stays as " << leftover << ": "
                                     << ::strerror(errno);
    }

} // namespace

int settleSaveLeftovers(const QString& directory)
{
    const QString folder = directory.isEmpty() ? QStringLiteral("/") : directory;
    const QDir dir(folder);
    // Matched by hand: a name filter compiles a pattern, a cost every start would pay.
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    int removed = 0;
    for (const QString& name : names) {
        if (!name.startsWith(kSavePrefix))
            continue;
        const QString path = dir.filePath(name);
        if (entryKind(path, Links::Refuse) != EntryKind::Regular)
            continue;
        // Killed between writing and renaming, a save leaves the newest text here.
        const QString target = saveLeftoverTarget(name);
        if (!holdsNothingNew(path, target.isEmpty() ? QString() : dir.filePath(target))) {
            keepBeside(path, folder, target);
            continue;
        }
        if (::unlink(QFile::encodeName(path).constData()) == 0)
            ++removed;
        else
            qCWarning(lcTavel).nospace()
                << "Cannot delete the leftover " << path << ": " << ::strerror(errno);
    }
    return removed;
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
