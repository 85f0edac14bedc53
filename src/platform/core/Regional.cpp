#include "platform/core/Regional.h"

#include "platform/core/DatePattern.h"

#include <QLocale>

#include <optional>

namespace platform {

namespace {

    std::optional<RegionalSettings>& overrideSettings()
    {
        static std::optional<RegionalSettings> settings;
        return settings;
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

    DateShape shapeOf(const QList<PatternToken>& tokens)
    {
        DateShape shape;
        bool separatorFound = false;
        for (const PatternToken& t : tokens) {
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
    const QList<PatternToken> tokens = scanPattern(format, QStringLiteral("dMy"));
    const DateShape shape = shapeOf(tokens);
    // Date texts are read back as three groups of digits and kept in kDateTextLength characters:
    // names, letters in the literal text or a longer pattern would make them unreadable or too long.
    if (shape.writesNames || shape.literalLetters || shape.order.size() != 3
        || shape.longestText > kDateTextLength)
        return numericPattern(shape);
    // A year of one, two or three letters becomes four: two-digit years make the century ambiguous.
    QString widened;
    for (const PatternToken& t : tokens) {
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
    for (const PatternToken& t : scanPattern(format, QStringLiteral("hHmszaApAPt"))) {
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
