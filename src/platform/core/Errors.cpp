/*
 * Builds each shared error with its fixed text. File and stream messages are in French, and paths
 * appear with the platform's separators. A non-empty reason is added on a second line.
 */
#include "platform/core/Errors.h"

#include <QDir>

namespace platform {

ConvertError invalidDateError(const QString& text)
{
    return ConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
}

DateEncodeError dateEncodeError()
{
    return DateEncodeError(QStringLiteral("Invalid argument to date encode"));
}

namespace {

    QString withReason(const QString& message, const QString& reason)
    {
        // "Ne peut ouvrir le fichier /a/b" with the reason "absent" gives two lines, with "absent"
        // on the second. An empty reason leaves the message alone.
        return reason.isEmpty() ? message : message + u'\n' + reason;
    }

} // namespace

FileCreateError fileCreateError(const QString& path, const QString& reason)
{
    return FileCreateError(withReason(
        QStringLiteral("Ne peut créer le fichier %1").arg(QDir::toNativeSeparators(path)), reason));
}

FileOpenError fileOpenError(const QString& path, const QString& reason)
{
    return FileOpenError(withReason(
        QStringLiteral("Ne peut ouvrir le fichier %1").arg(QDir::toNativeSeparators(path)), reason));
}

WriteError streamWriteError()
{
    return WriteError(QStringLiteral("Erreur d'écriture dans le flux"));
}

IniWriteError iniWriteError(const QString& path)
{
    return IniWriteError(QStringLiteral("Ne peut écrire dans %1").arg(QDir::toNativeSeparators(path)));
}

ListIndexError listIndexError(qsizetype index)
{
    // The index is written in decimal: index 12 gives "Index de liste hors limites (12)".
    return ListIndexError(QStringLiteral("Index de liste hors limites (%1)").arg(index));
}

StreamReadError streamFormatError(const QString& detail)
{
    return StreamReadError(QStringLiteral("Format de flux incorrect : %1").arg(detail));
}

StreamReadError propertyValueError(const QString& property)
{
    return StreamReadError(QStringLiteral("Valeur de propriété %1 incorrecte").arg(property));
}

StreamReadError unknownPropertyError(const QString& property)
{
    return StreamReadError(QStringLiteral("Propriété %1 inexistante").arg(property));
}

StreamReadError classNotFoundError(const QString& className)
{
    return StreamReadError(QStringLiteral("Classe %1 non trouvée").arg(className));
}

} // namespace platform
