#pragma once

#include <QString>

#include <stdexcept>

// Failures travel as exceptions up to the handler boundary, where ErrorDisplay shows them.
// The messages that more than one place raises are built by the functions after the classes,
// so each text is spelled once.
namespace platform {

class Error : public std::runtime_error {
public:
    explicit Error(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// A date text that does not read as a date in the short date format.
class ConvertError : public Error {
public:
    using Error::Error;
};

// Year, month and day that the calendar does not have.
class DateEncodeError : public Error {
public:
    using Error::Error;
};

class FileCreateError : public Error {
public:
    using Error::Error;
};

class FileOpenError : public Error {
public:
    using Error::Error;
};

// A file past the size bound of what reads it.
class FileTooLargeError : public FileOpenError {
public:
    using FileOpenError::FileOpenError;
};

class WriteError : public Error {
public:
    using Error::Error;
};

class ListIndexError : public Error {
public:
    using Error::Error;
};

class StreamReadError : public Error {
public:
    using Error::Error;
};

class IniWriteError : public Error {
public:
    using Error::Error;
};

// "'<text>' is not a valid date"
ConvertError invalidDateError(const QString& text);
// "Invalid argument to date encode"
DateEncodeError dateEncodeError();
// "Ne peut créer le fichier <path>", and the reason on a second line when there is one
FileCreateError fileCreateError(const QString& path, const QString& reason = QString());
// "Ne peut ouvrir le fichier <path>", and the reason on a second line when there is one
FileOpenError fileOpenError(const QString& path, const QString& reason = QString());
// "Erreur d'écriture dans le flux"
WriteError streamWriteError();
// "Ne peut écrire dans <path>"
IniWriteError iniWriteError(const QString& path);
// "Index de liste hors limites (<index>)"
ListIndexError listIndexError(qsizetype index);
// "Format de flux incorrect : <detail>"
StreamReadError streamFormatError(const QString& detail);
// "Valeur de propriété <name> incorrecte"
StreamReadError propertyValueError(const QString& property);
// "Propriété <name> inexistante"
StreamReadError unknownPropertyError(const QString& property);
// "Classe <name> non trouvée"
StreamReadError classNotFoundError(const QString& className);

} // namespace platform
