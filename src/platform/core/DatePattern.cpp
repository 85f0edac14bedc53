/*
 * Splits a pattern into field runs and literal text in one left-to-right pass. dateFieldOrder and
 * the date formatting and reading code share it.
 */
#include "platform/core/DatePattern.h"

namespace platform {

QList<PatternToken> scanPattern(const QString& pattern, const QString& fieldLetters)
{
    QList<PatternToken> tokens;
    const auto addLiteral = [&tokens](const QString& text) {
        // A literal piece joins the last token when that token is a literal, so "/" followed by
        // "'at'" makes one token "/at".
        if (tokens.isEmpty() || !tokens.last().field.isNull())
            tokens.append(PatternToken {});
        tokens.last().literal += text;
    };
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern.at(i);
        if (c == u'\'') {
            const qsizetype end = pattern.indexOf(u'\'', i + 1);
            const qsizetype stop = end < 0 ? pattern.size() : end;
            // Two apostrophes in a row stand for one. A quote with no closing apostrophe takes the
            // rest of the pattern as literal.
            addLiteral(end == i + 1 ? QStringLiteral("'") : pattern.mid(i + 1, stop - i - 1));
            i = stop + 1;
            continue;
        }
        if (!fieldLetters.contains(c)) {
            addLiteral(QString(c));
            ++i;
            continue;
        }
        // A run is a stretch of the same letter: "ddMM" gives d of length 2, then M of length 2.
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern.at(i + run) == c)
            ++run;
        tokens.append(PatternToken {c, run, {}});
        i += run;
    }
    return tokens;
}

QString dateFieldOrder(const QString& pattern)
{
    QString order;
    for (const PatternToken& t : scanPattern(pattern, QStringLiteral("dMy"))) {
        if (!t.field.isNull() && !order.contains(t.field))
            order += t.field;
    }
    return order;
}

} // namespace platform
