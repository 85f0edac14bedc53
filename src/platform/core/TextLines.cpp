#include "platform/core/TextLines.h"

#include "platform/core/Errors.h"

#include <QStringDecoder>

namespace platform {

namespace {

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

qsizetype utf8SequenceLength(const unsigned char* p, qsizetype left)
{
    const unsigned char lead = p[0];
    qsizetype length = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (length > left || p[1] < low || p[1] > high)
        return 0;
    for (qsizetype k = 2; k < length; ++k) {
        if (p[k] < 0x80 || p[k] > 0xBF)
            return 0;
    }
    return length;
}

QString decodeText(const QByteArray& bytes)
{
    // Runs of ASCII and well-formed UTF-8 are decoded as UTF-8; each other byte alone is taken
    // as Windows-1252, so one stray byte no longer turns every accent of the file into two
    // characters.
    QString text;
    text.reserve(bytes.size());
    qsizetype runStart = 0;
    qsizetype i = 0;
    const auto flushRun = [&] {
        if (i == runStart)
            return;
        // Qt drops a byte-order mark where a conversion starts: only the file's own start has
        // one; after a stray byte it is a character of the text.
        if (runStart == 0) {
            text += QString::fromUtf8(bytes.constData(), i);
            return;
        }
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        text += utf8(QByteArrayView(bytes.constData() + runStart, i - runStart));
    };
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes.at(i));
        if (b < 0x80) {
            ++i;
            continue;
        }
        const qsizetype length = utf8SequenceLength(
            reinterpret_cast<const unsigned char*>(bytes.constData()) + i, bytes.size() - i);
        if (length > 0) {
            i += length;
            continue;
        }
        flushRun();
        text += b < 0xA0 ? QChar(kHighControls[b - 0x80]) : QChar(b);
        ++i;
        runStart = i;
    }
    flushRun();
    return text;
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

TextCut textCutOf(const QByteArray& bytes)
{
    // FF FE also starts UTF-32LE; UTF-32BE starts with zero bytes.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return TextCut::WideEncoding;
    return bytes.contains('\0') ? TextCut::ZeroByte : TextCut::None;
}

TextRead readText(const QByteArray& bytes)
{
    return {splitTextLines(bytes), textCutOf(bytes)};
}

TextRead readTextFile(const QString& path, qint64 maxBytes)
{
    try {
        return readText(readRegularFile(path, maxBytes, Links::Refuse));
    } catch (const FileTooLargeError&) {
        return {{}, TextCut::TooLarge};
    }
}

QByteArray joinTextLines(const QStringList& lines)
{
    QByteArray bytes;
    // A byte-order mark at the start is read as no text: a first line that begins with that
    // character gets one more, or it would be lost at each save.
    if (!lines.isEmpty() && lines.constFirst().startsWith(QChar(0xFEFF)))
        bytes += "\xEF\xBB\xBF";
    for (const QString& line : lines) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    return bytes;
}

QStringList loadTextLines(const QString& path)
{
    return splitTextLines(readRegularFile(path, kDayFileMaxBytes, Links::Refuse));
}

void saveTextLines(const QString& path, const QStringList& lines)
{
    saveBytesAtomically(path, joinTextLines(lines), Links::Refuse);
}

} // namespace platform
