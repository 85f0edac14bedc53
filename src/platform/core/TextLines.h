#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Text-line lists and their file rules: every line written ends with CR LF; a line read ends at
// CR LF, a lone CR or a lone LF; a last line without terminator counts; a zero byte ends the text.
// Files are written in UTF-8; a file that is not valid UTF-8 comes from an older single-byte
// version and is read as Windows-1252.
namespace platform {

QStringList splitTextLines(const QByteArray& bytes);
QByteArray joinTextLines(const QStringList& lines);

QString decodeText(const QByteArray& bytes); // UTF-8, or Windows-1252 when not valid UTF-8
QString decodeWindows1252(const QByteArray& bytes);
QByteArray encodeWindows1252(const QString& text); // characters outside the set become '?'

// Reads a whole file. Fails with FileOpenError "Ne peut ouvrir le fichier <path>".
QStringList loadTextLines(const QString& path);

// Replaces a file atomically: a temporary file in the same directory, flushed, then renamed.
// Fails with FileCreateError "Ne peut créer le fichier <path>" or WriteError
// "Erreur d'écriture dans le flux"; the old copy then stays whole.
void saveTextLines(const QString& path, const QStringList& lines);
void saveBytesAtomically(const QString& path, const QByteArray& bytes);

// Test hook: makes the next atomic saves stop after writing, before the rename, as a crash would.
void setFailBeforeCommitForTesting(bool fail);

} // namespace platform
