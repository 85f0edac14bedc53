#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>

// A file's whole content, or "<missing>" so a comparison names what went wrong.
inline QByteArray readBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Another program changes a file as a synchroniser or an editor does: removes it (empty
// bytes), writes a new file and renames it over (replace), or writes it in place.
inline void changeOutside(const QString& path, const QByteArray& bytes, bool replace)
{
    if (bytes.isEmpty()) {
        QVERIFY(QFile::remove(path));
    } else if (replace) {
        const QString incoming = path + QStringLiteral(".incoming");
        writeBytes(incoming, bytes);
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::rename(incoming, path));
    } else {
        writeBytes(path, bytes);
    }
}
