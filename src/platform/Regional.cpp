/*
 * Holds the regional settings that dates and times are written by. These are the system's, read
 * once and adjusted, unless a caller installed others with setRegionalSettings. Installed settings
 * take their place until resetRegionalSettings. normalizeShortDateFormat turns the system's short
 * date pattern into a numeric one with a four-digit year.
 */
#include "platform/Regional.h"

#include <QLocale>

#include <optional>

namespace platform {

namespace {

// The installed settings, empty while the system's apply; a function-local static, so it is built
// on first use.
std::optional<RegionalSettings>& overrideSettings()
{
    static std::optional<RegionalSettings> settings;
    return settings;
}

// Order of day, month and year in a pattern, ignoring quoted literals.
QString fieldOrder(const QString& format)
{
    QString order;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == u'\'') {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        // Only the three date letters count, each once: "dd.MM.yy" gives "dMy" and "yyyy-MM-dd"
        // gives "yMd".
        const QChar field = c == u'd' ? u'd' : c == u'M' ? u'M' : c == u'y' ? u'y' : QChar();
        if (!field.isNull() && !order.contains(field))
            order += field;
    }
    return order;
}

} // namespace

QString normalizeShortDateFormat(const QString& format)
{
    const bool writesNames = format.contains(QLatin1String("MMM")) || format.contains(QLatin1String("ddd"));
    QString order = fieldOrder(format);
    // A pattern that writes a name, or lacks one of the three fields, is replaced by a numeric one
    // in its own order: "MMM d, y" has order "Mdy" and becomes "MM/dd/yyyy". A pattern missing a
    // field falls back to "dd/MM/yyyy".
    if (writesNames || order.size() != 3) {
        if (order.size() != 3)
            order = QStringLiteral("dMy");
        QString numeric;
        for (const QChar f : order) {
            if (!numeric.isEmpty())
                numeric += u'/';
            numeric += f == u'd' ? QStringLiteral("dd") : f == u'M' ? QStringLiteral("MM") : QStringLiteral("yyyy");
        }
        return numeric;
    }
    // A year of one, two or three letters becomes four: two-digit years make the century ambiguous.
    QString widened;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        // The apostrophe itself is copied either way, so quoted text comes through unchanged.
        if (c == u'\'')
            quoted = !quoted;
        if (quoted || c != u'y') {
            widened += c;
            continue;
        }
        // Swallows the rest of the run, so "yy" becomes "yyyy" and not "yyyyyyyy".
        while (i + 1 < format.size() && format.at(i + 1) == u'y')
            ++i;
        widened += QLatin1String("yyyy");
    }
    return widened;
}

RegionalSettings systemRegionalSettings()
{
    // Computed on the first call only, so later changes to the system locale are not seen. The
    // language is the first two letters of the locale name: "fr" for "fr_FR".
    static const RegionalSettings settings = [] {
        const QLocale locale = QLocale::system();
        RegionalSettings s;
        s.language = locale.name().left(2);
        s.shortDateFormat = normalizeShortDateFormat(locale.dateFormat(QLocale::ShortFormat));
        s.longTimeFormat = locale.timeFormat(QLocale::LongFormat);
        return s;
    }();
    return settings;
}

RegionalSettings regionalSettings()
{
    // value_or evaluates the system settings on every call; after the first call that is only a
    // copy of the cached value.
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
