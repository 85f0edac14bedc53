#pragma once

#include <QString>

#include <stdexcept>

// Failures travel as exceptions up to the handler boundary, where ErrorDisplay shows them.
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

} // namespace platform
