#include "platform/core/Regional.h"

#include "platform/core/DateText.h"

#include <QLocale>

#include <optional>

namespace platform {

namespace {

    std::optional<RegionalSettings>& overrideSettings()
    {
        static std::optional<RegionalSettings> settings;
        return settings;
    }

    // One piece of a date or time pattern: a run of one field letter, or literal text.
    struct Token {
        QChar field; // null for literal text
        qsizetype length = 0;
        QString literal;
    };

    QList<Token> tokenize(const QString& pattern, const QString& fieldLetters)
    {
        QList<Token> tokens;
        const auto addLiteral = [&tokens](const QString& text) {
            if (tokens.isEmpty() || !tokens.last().field.isNull())
                tokens.append(Token {});
            tokens.last().literal += text;
        };
        for (qsizetype i = 0; i < pattern.size();) {
            const QChar c = pattern.at(i);
            if (c == u'\'') {
                const qsizetype end = pattern.indexOf(u'\'', i + 1);
                const qsizetype stop = end < 0 ? pattern.size() : end;
                addLiteral(end == i + 1 ? QStringLiteral("'") : pattern.mid(i + 1, stop - i - 1));
                i = stop + 1;
                continue;
            }
            if (!fieldLetters.contains(c)) {
                addLiteral(QString(c));
                ++i;
                continue;
            }
            qsizetype run = 1;
            while (i + run < pattern.size() && pattern.at(i + run) == c)
                ++run;
            tokens.append(Token {c, run, {}});
            i += run;
        }
        return tokens;
    }

    QString quoted(const QString& literal)
    {
        bool plain = true;
        for (const QChar c : literal)
            plain = plain && !c.isLetter() && c != u'\'';
        if (plain)
            return literal;
        QString escaped = literal;
        escaped.replace(u'\'', QLatin1String("''"));
        return u'\'' + escaped + u'\'';
    }

    // Day, month and year in the pattern's order, day names left out; a separator for a rebuilt
    // numeric pattern, taken from the pattern when it has a usual one.
    struct DateShape {
        QString order;
        QChar separator = u'/';
        bool writesNames = false;
        bool literalLetters = false;
        qsizetype longestText = 0;
    };

    DateShape shapeOf(const QList<Token>& tokens)
    {
        DateShape shape;
        bool separatorFound = false;
        for (const Token& t : tokens) {
            if (t.field.isNull()) {
                for (const QChar c : t.literal) {
                    shape.literalLetters = shape.literalLetters || c.isLetter();
                    if (!separatorFound && (c == u'/' || c == u'.' || c == u'-')) {
                        shape.separator = c;
                        separatorFound = true;
                    }
                }
                shape.longestText += t.literal.size();
                continue;
            }
            const bool dayName = t.field == u'd' && t.length >= 3;
            const bool monthName = t.field == u'M' && t.length >= 3;
            shape.writesNames = shape.writesNames || dayName || monthName;
            if (!dayName && !shape.order.contains(t.field))
                shape.order += t.field;
            shape.longestText += t.field == u'y' ? 4 : 2;
        }
        return shape;
    }

    QString numericPattern(const DateShape& shape)
    {
        const QString order = shape.order.size() == 3 ? shape.order : QStringLiteral("dMy");
        QString numeric;
        for (const QChar f : order) {
            if (!numeric.isEmpty())
                numeric += shape.separator;
            numeric += f == u'd' ? QStringLiteral("dd")
                : f == u'M'      ? QStringLiteral("MM")
                                 : QStringLiteral("yyyy");
        }
        return numeric;
    }

} // namespace

QString normalizeShortDateFormat(const QString& format)
{
    const QList<Token> tokens = tokenize(format, QStringLiteral("dMy"));
    const DateShape shape = shapeOf(tokens);
    // Date texts are read back as three groups of digits and kept in kDateTextLength characters:
    // names, letters in the literal text or a longer pattern would make them unreadable or too long.
    if (shape.writesNames || shape.literalLetters || shape.order.size() != 3
        || shape.longestText > kDateTextLength)
        return numericPattern(shape);
    // A year of one, two or three letters becomes four: two-digit years make the century ambiguous.
    QString widened;
    for (const Token& t : tokens) {
        if (t.field.isNull())
            widened += quoted(t.literal);
        else
            widened += t.field == u'y' ? QStringLiteral("yyyy") : QString(t.length, t.field);
    }
    return widened;
}

QString normalizeLongTimeFormat(const QString& format)
{
    // The time zone is no part of a time of day.
    QString out;
    for (const Token& t : tokenize(format, QStringLiteral("hHmszaApAPt"))) {
        if (t.field.isNull())
            out += quoted(t.literal);
        else if (t.field != u't')
            out += QString(t.length, t.field);
    }
    out.remove(QStringLiteral("()"));
    return out.simplified();
}

RegionalSettings regionalSettingsOf(const QLocale& locale)
{
    RegionalSettings s;
    s.language = locale.name().left(2);
    s.shortDateFormat = normalizeShortDateFormat(locale.dateFormat(QLocale::ShortFormat));
    s.longTimeFormat = normalizeLongTimeFormat(locale.timeFormat(QLocale::LongFormat));
    return s;
}

RegionalSettings systemRegionalSettings()
{
    static const RegionalSettings settings = regionalSettingsOf(QLocale::system());
    return settings;
}

RegionalSettings regionalSettings()
{
    return overrideSettings().value_or(systemRegionalSettings());
}

void setRegionalSettings(const RegionalSettings& settings)
{
    overrideSettings() = settings;
}

void resetRegionalSettings()
{
    overrideSettings().reset();
}

} // namespace platform
