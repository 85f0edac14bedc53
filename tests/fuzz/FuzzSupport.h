#pragma once

#include "platform/core/Clock.h"
#include "platform/core/Regional.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTimeZone>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// What every fuzz target shares: a broken property aborts with its text, so libFuzzer keeps the
// input as a crash; the language, formats and clock are fixed, as in the tests.

#define FUZZ_CHECK(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #condition);            \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (false)

namespace fuzz {

inline QByteArray bytesOf(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

inline QByteArray bytesOf(const std::string& text)
{
    return QByteArray(text.data(), qsizetype(text.size()));
}

// The regional settings and clock the tests use; a core application for the targets whose
// readers are QObjects (timers, file watches).
inline void fixEnvironment(int* argc, char*** argv, bool withApplication)
{
    platform::setRegionalSettings(
        {QStringLiteral("fr"), QStringLiteral("dd/MM/yyyy"), QStringLiteral("HH:mm:ss")});
    platform::setFixedDateTime(QDateTime(QDate(2026, 12, 13), QTime(10, 15, 30)));
    if (withApplication)
        new QCoreApplication(*argc, *argv); // for the whole run
}

// A folder of its own for the whole run, emptied before each input; a static one is removed
// when the run ends.
class ScratchFolder {
public:
    ScratchFolder()
        : m_dir(QDir::tempPath() + QStringLiteral("/tavel-fuzz-XXXXXX"))
    {
    }
    QString path() const { return m_dir.path(); }
    void clear() const
    {
        QDir dir(m_dir.path());
        for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
            dir.remove(name);
    }
    void write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(m_dir.filePath(name));
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(file.write(bytes) == bytes.size());
    }
    bool exists(const QString& name) const { return QFile::exists(m_dir.filePath(name)); }

private:
    QTemporaryDir m_dir;
};

} // namespace fuzz
