#pragma once

#include "platform/core/RegularFile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Text-line lists and their file rules: every line written ends with CR LF; a line read ends at
// CR LF, a lone CR or a lone LF; a last line without terminator counts; a zero byte ends the text.
// Files are written in UTF-8; bytes that are not valid UTF-8 come from an older single-byte
// version and are read as Windows-1252, each on its own.
namespace platform {

QStringList splitTextLines(const QByteArray& bytes);

// Why the lines of some bytes are not all of their text: a zero byte ends the text there; a
// UTF-16 or UTF-32 byte-order mark tells a wide encoding, whose text would come back as other
// characters ("ÿþR"); a file over its bound is not read at all. Such a text may be shown, never
// taken for the whole file (never saved over, taken in or removed as holding nothing new).
enum class TextCut { None, ZeroByte, WideEncoding, TooLarge };
// ZeroByte or WideEncoding (a mark wins), else None; valid files decode as splitTextLines says.
TextCut textCutOf(const QByteArray& bytes);

struct TextRead {
    QStringList lines; // what splitTextLines makes of the bytes; empty when TooLarge
    TextCut cut = TextCut::None;
    bool isWhole() const { return cut == TextCut::None; }
};
// The lines and whether they are whole. From a file: as loadTextLines, except that a regular file
// over maxBytes comes back empty and TooLarge instead of failing; any other failure is thrown.
TextRead readText(const QByteArray& bytes);
TextRead readTextFile(const QString& path, qint64 maxBytes = kDayFileMaxBytes);
QByteArray joinTextLines(const QStringList& lines);

QString decodeText(const QByteArray& bytes); // UTF-8, and each stray byte as Windows-1252
// The length of the well-formed UTF-8 sequence at p, of left bytes at most (shortest form, no
// surrogates, at most U+10FFFF), or 0 when the byte there starts none.
qsizetype utf8SequenceLength(const unsigned char* p, qsizetype left);
QString decodeWindows1252(const QByteArray& bytes);
QByteArray encodeWindows1252(const QString& text); // characters outside the set become '?'

// Reads a whole day file: a regular file, not a link, of at most kDayFileMaxBytes. Fails with
// FileOpenError "Ne peut ouvrir le fichier <path>" (and why, on a second line).
QStringList loadTextLines(const QString& path);

// Replaces a day file atomically with the lines, each ended by CR LF (saveBytesAtomically).
void saveTextLines(const QString& path, const QStringList& lines);

} // namespace platform
