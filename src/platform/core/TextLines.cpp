#include "platform/core/TextLines.h"

#include "platform/core/Errors.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace platform {

namespace {

    bool g_failBeforeCommit = false;

    // 0x80..0x9F of Windows-1252; the rest of the set coincides with Latin-1. The five bytes the
    // set leaves undefined map to the C1 controls of the same number, as the system's own
    // conversion does, so that an old file read and saved again keeps them.
    constexpr char16_t kHighControls[32] = {
        0x20AC,
        0x0081,
        0x201A,
        0x0192,
        0x201E,
        0x2026,
        0x2020,
        0x2021,
        0x02C6,
        0x2030,
        0x0160,
        0x2039,
        0x0152,
        0x008D,
        0x017D,
        0x008F,
        0x0090,
        0x2018,
        0x2019,
        0x201C,
        0x201D,
        0x2022,
        0x2013,
        0x2014,
        0x02DC,
        0x2122,
        0x0161,
        0x203A,
        0x0153,
        0x009D,
        0x017E,
        0x0178,
    };

} // namespace

QString decodeWindows1252(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        text += b >= 0x80 && b < 0xA0 ? QChar(kHighControls[b - 0x80]) : QChar(b);
    }
    return text;
}

QByteArray encodeWindows1252(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            bytes += static_cast<char>(u);
            continue;
        }
        char out = '?';
        for (int i = 0; i < 32; ++i) {
            if (kHighControls[i] == u)
                out = static_cast<char>(0x80 + i);
        }
        bytes += out;
    }
    return bytes;
}

QString decodeText(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return decodeWindows1252(bytes);
}

QStringList splitTextLines(const QByteArray& raw)
{
    const qsizetype zero = raw.indexOf('\0');
    const QString text = decodeText(zero < 0 ? raw : raw.left(zero));
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

QByteArray joinTextLines(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    return bytes;
}

QStringList loadTextLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw fileOpenError(path);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw fileOpenError(path);
    return splitTextLines(bytes);
}

void saveBytesAtomically(const QString& path, const QByteArray& bytes)
{
    // A read-only file is not silently replaced just because its directory is writable.
    const QFileInfo existing(path);
    if (existing.exists() && (!existing.isFile() || !existing.isWritable()))
        throw fileCreateError(path);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw fileCreateError(path);
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.cancelWriting();
        throw streamWriteError();
    }
    if (g_failBeforeCommit) {
        file.cancelWriting();
        throw streamWriteError();
    }
    if (!file.commit())
        throw streamWriteError();
}

void saveTextLines(const QString& path, const QStringList& lines)
{
    saveBytesAtomically(path, joinTextLines(lines));
}

void setFailBeforeCommitForTesting(bool fail)
{
    g_failBeforeCommit = fail;
}

} // namespace platform
