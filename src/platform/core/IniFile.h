#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// An INI settings file in the classic single-byte form: bytes are Windows-1252, section and key
// names match ignoring letter case, "[Section]" lines open sections, "key=value" lines hold
// values and every other line (comments, blanks, junk) is kept as it is. A file saved by another
// editor in UTF-8 is read too: a leading byte-order mark is skipped and a section header matches
// in either set. A write drops that mark and spells the header it finds in Windows-1252.
//
// Reads fail only for a pipe, a device or a file larger than kSettingsFileMaxBytes, with
// FileOpenError and why; a missing or unreadable file, a folder in its place, a missing section
// or key gives the default. A link is followed, by reads and writes alike. A write
// changes only the one line it concerns, keeps every other byte of the file, creates the file and
// its directory when missing and replaces the file atomically, unless no byte would change; a
// failed write throws IniWriteError "Ne peut écrire dans <path>".
namespace platform {

class IniFile {
public:
    explicit IniFile(const QString& path);

    QString path() const { return m_path; }

    // The value trimmed of surrounding blanks, or defaultValue when the key is missing.
    QString readString(const QString& section, const QString& key, const QString& defaultValue) const;
    // A decimal ("7", "-3") or 0x-hexadecimal ("0x1F") 32-bit integer; anything else gives
    // defaultValue.
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    // readInteger(..., defaultValue ? 1 : 0) != 0.
    bool readBool(const QString& section, const QString& key, bool defaultValue) const;

    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    // Writes "1" or "0".
    void writeBool(const QString& section, const QString& key, bool value);

private:
    QByteArray readBytes() const;

    QString m_path;
};

// Pure text forms of the above, for the file's bytes.
namespace ini {
    // The trimmed value, or nullopt when the section or key is missing.
    std::optional<QString> findValue(const QByteArray& bytes, const QString& section, const QString& key);
    // Decimal or 0x-hexadecimal 32-bit integer; false when the text is not one.
    bool parseInteger(const QString& text, int* value);
    // The file's bytes with key set to value; every other byte stays as it was.
    QByteArray withValue(
        const QByteArray& bytes, const QString& section, const QString& key, const QString& value);
} // namespace ini

// A settings file of that name in the user's configuration folder: $XDG_CONFIG_HOME (or
// ~/.config) + "/" + fileName.
QString settingsFilePath(const QString& fileName);
// Tests point the settings file elsewhere; an empty path restores the standard location.
void setSettingsFilePathForTesting(const QString& path);

} // namespace platform
