/*
 * Keeps, per notes folder, the calendar folder chosen for it in the reminders settings file, under
 * one section. keyFor turns a notes folder into a stable key, and the value is the chosen folder's
 * path percent-encoded, so that the two setters and getters meet on the same key whichever
 * spelling of the notes folder they are given. calendarFolderRefusal checks a candidate folder
 * with stat and access before anything records it.
 */
#include "shell/CalendarChoice.h"

#include "platform/core/IniFile.h"
#include "shell/Reminders.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace shell {

namespace {

    const QString kSection = QStringLiteral("Agenda");

    // The settings file is single-byte: the key is a digest of the notes folder's path and the
    // value the folder's path percent-encoded, so that any path survives it.
    QString keyFor(const QString& notesFolder)
    {
        // Made absolute and cleaned first, so "notes/", "./notes" and the full path all give the
        // same key; the key is then the first 16 hex digits (64 bits) of the SHA-256 digest.
        const QByteArray path = QDir::cleanPath(QFileInfo(notesFolder).absoluteFilePath()).toUtf8();
        return QStringLiteral("dossier-")
            + QString::fromLatin1(
                QCryptographicHash::hash(path, QCryptographicHash::Sha256).toHex().left(16));
    }

} // namespace

QString calendarFolderFor(const QString& notesFolder)
{
    const QString value
        = platform::IniFile(remindersSettingsPath()).readString(kSection, keyFor(notesFolder), QString());
    // A key never written reads back as the empty default, which decodes to empty: no calendar
    // folder.
    return QUrl::fromPercentEncoding(value.toLatin1());
}

void setCalendarFolderFor(const QString& notesFolder, const QString& folder)
{
    // An empty folder writes an empty value instead of removing the key, and calendarFolderFor
    // reads that back as no choice.
    const QString absolute
        = folder.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // Slashes stay literal and every other byte outside the unreserved set becomes %XX, so
    // "/home/é" is stored as "/home/%C3%A9", plain ASCII.
    platform::IniFile(remindersSettingsPath())
        .writeString(
            kSection, keyFor(notesFolder), QString::fromLatin1(QUrl::toPercentEncoding(absolute, "/")));
}

QString calendarFolderRefusal(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder);
    struct stat info { };
    // stat follows links, so a link to a folder passes; ENOTDIR means some component of the path
    // is a file.
    if (::stat(path.constData(), &info) != 0) {
        if (errno == ENOTDIR)
            return QStringLiteral("%1 goes through a file that is no folder").arg(folder);
        return QStringLiteral("%1 is no folder: %2")
            .arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
    }
    if (!S_ISDIR(info.st_mode))
        return QStringLiteral("%1 is no folder").arg(folder);
    // The folder needs both write and search permission for items to be created in it.
    if (::access(path.constData(), W_OK | X_OK) != 0)
        return QStringLiteral("%1 cannot be written to").arg(folder);
    return {};
}

} // namespace shell
