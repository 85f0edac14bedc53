#pragma once

#include <QChar>
#include <QList>
#include <QString>

// Date and time patterns in the QDate/QTime style: runs of one field letter ("dd", "MMMM",
// "yyyy") and literal text, which is put between apostrophes where it holds letters ("''" is one
// apostrophe). One scanner reads them, for the regional settings that narrow them and for the
// date texts written and read with them.
namespace platform {

// A date text is never longer: the short date format is narrowed to fit (Regional.h).
inline constexpr int kDateTextLength = 10;

struct PatternToken {
    QChar field; // null for literal text
    qsizetype length = 0; // the run of a field
    QString literal; // the text of a literal, unquoted
};

// The pattern as runs of the letters in fieldLetters and literal text between them; literal
// pieces next to each other make one token.
QList<PatternToken> scanPattern(const QString& pattern, const QString& fieldLetters);

// The date fields ('d', 'M', 'y') in the order they first appear.
QString dateFieldOrder(const QString& pattern);

} // namespace platform
