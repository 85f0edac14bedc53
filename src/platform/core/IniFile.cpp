#include "platform/core/IniFile.h"

#include "platform/core/Errors.h"
#include "platform/core/RegularFile.h"
#include "platform/core/TextLines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStandardPaths>
#include <QStringDecoder>

#include <limits>

namespace platform {

namespace {

    QString g_settingsPathOverride;

    // One line of the file: its bytes without terminator, and the terminator ("" on a last line
    // that has none). Rewrites touch only the line they change, so the rest stays byte for byte.
    struct RawLine {
        QByteArray text;
        QByteArray end;
    };

    QList<RawLine> splitRawLines(const QByteArray& bytes)
    {
        QList<RawLine> lines;
        qsizetype start = 0;
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const char c = bytes.at(i);
            if (c != '\r' && c != '\n')
                continue;
            const qsizetype endLength = c == '\r' && i + 1 < bytes.size() && bytes.at(i + 1) == '\n' ? 2 : 1;
            lines.append({bytes.mid(start, i - start), bytes.mid(i, endLength)});
            i += endLength - 1;
            start = i + 1;
        }
        if (start < bytes.size())
            lines.append({bytes.mid(start), QByteArray()});
        return lines;
    }

    QByteArray joinRawLines(const QList<RawLine>& lines)
    {
        QByteArray bytes;
        for (const RawLine& line : lines)
            bytes += line.text + line.end;
        return bytes;
    }

    // Another editor may have saved the file in UTF-8, with or without its byte-order mark.
    const QByteArray kUtf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");

    QByteArray withoutBom(const QByteArray& bytes)
    {
        return bytes.startsWith(kUtf8Bom) ? bytes.mid(kUtf8Bom.size()) : bytes;
    }

    enum class LineKind { Other, Section, Entry };

    struct ParsedLine {
        LineKind kind = LineKind::Other;
        QString name; // section name or key, trimmed
        QString utf8Name; // a section name whose bytes are UTF-8 beyond ASCII, read as such
        QString value; // entry value, trimmed
        qsizetype equalsAt = -1;
    };

    QString sectionNameIn(const QString& trimmedLine)
    {
        const qsizetype close = trimmedLine.indexOf(u']');
        return trimmedLine.mid(1, close < 0 ? -1 : close - 1).trimmed();
    }

    ParsedLine parseLine(const QByteArray& raw)
    {
        const QString text = decodeWindows1252(raw);
        const QString trimmed = text.trimmed();
        ParsedLine line;
        if (trimmed.startsWith(u'[')) {
            line.kind = LineKind::Section;
            line.name = sectionNameIn(trimmed);
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString asUtf8 = utf8(raw);
            if (!utf8.hasError() && asUtf8 != text)
                line.utf8Name = sectionNameIn(asUtf8.trimmed());
            return line;
        }
        if (trimmed.startsWith(u';'))
            return line;
        const qsizetype equals = text.indexOf(u'=');
        if (equals < 0)
            return line;
        line.name = text.left(equals).trimmed();
        if (line.name.isEmpty())
            return line;
        line.kind = LineKind::Entry;
        line.value = text.mid(equals + 1).trimmed();
        line.equalsAt = equals;
        return line;
    }

    int hexDigit(char16_t c)
    {
        if (c >= u'0' && c <= u'9')
            return c - u'0';
        if (c >= u'a' && c <= u'f')
            return c - u'a' + 10;
        if (c >= u'A' && c <= u'F')
            return c - u'A' + 10;
        return -1;
    }

    bool sameName(const QString& a, const QString& b)
    {
        return a.compare(b, Qt::CaseInsensitive) == 0;
    }

    bool isSection(const ParsedLine& line, const QString& section)
    {
        return line.kind == LineKind::Section
            && (sameName(line.name, section)
                || (!line.utf8Name.isEmpty() && sameName(line.utf8Name, section)));
    }

    // A value, key or section name must stay on its own line.
    QString oneLine(QString text)
    {
        text.replace(u'\r', u' ');
        text.replace(u'\n', u' ');
        return text;
    }

    QByteArray lineEndOf(const QList<RawLine>& lines)
    {
        for (const RawLine& line : lines) {
            if (!line.end.isEmpty())
                return line.end;
        }
        return QByteArrayLiteral("\r\n");
    }

    bool isBlank(const RawLine& line)
    {
        return decodeWindows1252(line.text).trimmed().isEmpty();
    }

} // namespace

namespace ini {

    std::optional<QString> findValue(const QByteArray& bytes, const QString& section, const QString& key)
    {
        bool inSection = false;
        bool seenSection = false;
        for (const RawLine& raw : splitRawLines(withoutBom(bytes))) {
            const ParsedLine line = parseLine(raw.text);
            if (line.kind == LineKind::Section) {
                // Only the first section of a name counts, as the first key within it does.
                if (inSection)
                    return std::nullopt;
                inSection = !seenSection && isSection(line, section);
                seenSection = seenSection || inSection;
                continue;
            }
            if (inSection && line.kind == LineKind::Entry && sameName(line.name, key))
                return line.value;
        }
        return std::nullopt;
    }

    bool parseInteger(const QString& input, int* value)
    {
        const QString text = input.trimmed();
        if (text.size() > 2 && text.at(0) == u'0' && (text.at(1) == u'x' || text.at(1) == u'X')) {
            // Hexadecimal is a bit pattern: 0xFFFFFFFF reads as -1.
            if (text.size() - 2 > 8)
                return false;
            quint32 bits = 0;
            for (qsizetype i = 2; i < text.size(); ++i) {
                const int digit = hexDigit(text.at(i).unicode());
                if (digit < 0)
                    return false;
                bits = bits * 16 + quint32(digit);
            }
            *value = static_cast<int>(bits);
            return true;
        }
        qsizetype i = 0;
        bool negative = false;
        if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-')) {
            negative = text.at(i) == u'-';
            ++i;
        }
        if (i == text.size())
            return false;
        qint64 magnitude = 0;
        for (; i < text.size(); ++i) {
            const char16_t c = text.at(i).unicode();
            if (c < u'0' || c > u'9')
                return false;
            magnitude = magnitude * 10 + (c - u'0');
            if (magnitude > qint64(std::numeric_limits<int>::max()) + 1)
                return false;
        }
        const qint64 result = negative ? -magnitude : magnitude;
        if (result > std::numeric_limits<int>::max())
            return false;
        *value = static_cast<int>(result);
        return true;
    }

    QByteArray withValue(
        const QByteArray& bytes, const QString& section, const QString& key, const QString& value)
    {
        // The file is written in Windows-1252: a byte-order mark would call it UTF-8.
        // A second mark belongs to the first line: without the first it would read as the
        // mark, and that line would change its meaning. Such a file keeps its marks.
        const QByteArray body = withoutBom(bytes);
        QList<RawLine> lines = splitRawLines(body.startsWith(kUtf8Bom) ? bytes : body);
        const QByteArray eol = lineEndOf(lines);
        const QString cleanKey = oneLine(key);
        const QByteArray newEntry = encodeWindows1252(cleanKey + u'=' + oneLine(value));
        const QByteArray header = encodeWindows1252(u'[' + oneLine(section) + u']');

        qsizetype sectionAt = -1;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const ParsedLine line = parseLine(lines[i].text);
            if (isSection(line, section)) {
                sectionAt = i;
                // A header found only in its UTF-8 spelling is written in the file's own set.
                if (!sameName(line.name, section))
                    lines[i].text = header;
                break;
            }
        }

        if (sectionAt < 0) {
            if (!lines.isEmpty() && lines.last().end.isEmpty())
                lines.last().end = eol;
            if (!lines.isEmpty() && !isBlank(lines.last()))
                lines.append({QByteArray(), eol});
            lines.append({header, eol});
            lines.append({newEntry, eol});
            return joinRawLines(lines);
        }

        qsizetype lastContent = sectionAt;
        for (qsizetype i = sectionAt + 1; i < lines.size(); ++i) {
            const ParsedLine line = parseLine(lines[i].text);
            if (line.kind == LineKind::Section)
                break;
            if (line.kind == LineKind::Entry && sameName(line.name, cleanKey)) {
                // Keep the key as it was spelt, and the blanks around '=' before the value.
                const QString text = decodeWindows1252(lines[i].text);
                qsizetype valueStart = line.equalsAt + 1;
                while (
                    valueStart < text.size() && (text.at(valueStart) == u' ' || text.at(valueStart) == u'\t'))
                    ++valueStart;
                // The blanks kept stand for the value's own, which a read drops anyway: written
                // again, they would grow by as many at every write of the same value.
                QString newValue = oneLine(value);
                while (newValue.startsWith(u' ') || newValue.startsWith(u'\t'))
                    newValue.remove(0, 1);
                lines[i].text = lines[i].text.left(valueStart) + encodeWindows1252(newValue);
                return joinRawLines(lines);
            }
            if (!isBlank(lines[i]))
                lastContent = i;
        }
        if (lines[lastContent].end.isEmpty())
            lines[lastContent].end = eol;
        lines.insert(lastContent + 1, {newEntry, eol});
        return joinRawLines(lines);
    }

} // namespace ini

IniFile::IniFile(const QString& path)
    : m_path(path)
{
}

QByteArray IniFile::readBytes() const
{
    // A pipe, a device or a huge file would hang the start or eat the memory: those are
    // reported. A missing or unreadable file, or a folder in its place, is only a missing setting.
    const EntryKind kind = entryKind(m_path, Links::Follow);
    if (kind == EntryKind::Missing || kind == EntryKind::Directory)
        return QByteArray();
    if (kind != EntryKind::Regular)
        throw fileOpenError(m_path, refusalReason(kind));
    try {
        return readRegularFile(m_path, kSettingsFileMaxBytes, Links::Follow);
    } catch (const FileOpenError&) {
        if (QFileInfo(m_path).size() > kSettingsFileMaxBytes)
            throw;
        return QByteArray();
    }
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    return ini::findValue(readBytes(), section, key).value_or(defaultValue);
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const
{
    const std::optional<QString> text = ini::findValue(readBytes(), section, key);
    int value = 0;
    return text && ini::parseInteger(*text, &value) ? value : defaultValue;
}

bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const
{
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    const QFileInfo info(m_path);
    if (!QDir().mkpath(info.absolutePath()))
        throw iniWriteError(m_path);
    QByteArray bytes;
    try {
        // Rewriting a file we could not read would lose its other settings.
        const bool exists = entryKind(m_path, Links::Follow) != EntryKind::Missing;
        if (exists)
            bytes = readRegularFile(m_path, kSettingsFileMaxBytes, Links::Follow);
        const QByteArray written = ini::withValue(bytes, section, key, value);
        // The same bytes again: a read-only file that already says it is no failure.
        if (exists && written == bytes)
            return;
        saveBytesAtomically(m_path, written, Links::Follow);
    } catch (const Error&) {
        throw iniWriteError(m_path);
    }
}

void IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    writeInteger(section, key, value ? 1 : 0);
}

QString settingsFilePath(const QString& fileName)
{
    if (!g_settingsPathOverride.isEmpty())
        return g_settingsPathOverride;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' + fileName;
}

void setSettingsFilePathForTesting(const QString& path)
{
    g_settingsPathOverride = path;
}

} // namespace platform
