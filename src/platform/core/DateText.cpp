/*
 * Writes and reads dates against the regional short date pattern and the process-wide name lists,
 * and checks the range of dates that can be encoded. parseDateText accepts only digits and places
 * them by the pattern's field order. formatDate walks the scanned pattern token by token. Both
 * read the regional settings on each call, so an installed override applies at once.
 */
#include "platform/core/DateText.h"

#include "platform/core/DateNames.h"
#include "platform/core/DatePattern.h"
#include "platform/core/Errors.h"
#include "platform/core/Regional.h"

#include <QLocale>

namespace platform {

namespace {

    [[noreturn]] void invalidDate(const QString& text)
    {
        throw invalidDateError(text);
    }

} // namespace

QDate parseDateText(const QString& text)
{
    // Three groups of digits in the order of the format, separated by anything but letters.
    QList<int> numbers;
    QString digits;
    for (const QChar c : text) {
        // Only ASCII digits build a number. Other digits, like any character that is not a letter,
        // end a group and act as separators.
        if (c.isDigit() && c.unicode() < 128) {
            digits += c;
            continue;
        }
        if (c.isLetter())
            invalidDate(text);
        if (!digits.isEmpty()) {
            // A group of more than five digits becomes -1, which no field accepts, so the text is
            // rejected below.
            numbers.append(digits.size() > 5 ? -1 : digits.toInt());
            digits.clear();
        }
    }
    if (!digits.isEmpty())
        numbers.append(digits.size() > 5 ? -1 : digits.toInt());

    // Numbers are placed by the pattern's field order with no widening: with "dd/MM/yyyy",
    // "1.2.30" reads as day 1, month 2, year 30.
    const QString order = dateFieldOrder(regionalSettings().shortDateFormat);
    if (numbers.size() != 3 || order.size() != 3)
        invalidDate(text);
    int day = 0, month = 0, year = 0;
    for (int i = 0; i < 3; ++i) {
        const QChar f = order.at(i);
        (f == u'd' ? day : f == u'M' ? month : year) = numbers.at(i);
    }
    if (!isEncodableDate(year, month, day))
        invalidDate(text);
    return QDate(year, month, day);
}

QString formatDate(const QDate& date, const QString& pattern)
{
    QString out;
    for (const PatternToken& t : scanPattern(pattern, QStringLiteral("dMy"))) {
        const qsizetype run = t.length;
        if (t.field.isNull()) {
            out += t.literal;
        } else if (t.field == u'd') {
            const int weekDay = dayOfWeek(date);
            // One letter writes the day unpadded and two pad it to two digits. Three write the
            // weekday's short name from the lists, and four or more its long name.
            out += run == 1 ? QString::number(date.day())
                : run == 2  ? QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0'))
                : run == 3  ? dateName(NameList::ShortDay, weekDay)
                            : dateName(NameList::LongDay, weekDay);
        } else if (t.field == u'M') {
            out += run == 1 ? QString::number(date.month())
                : run == 2  ? QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0'))
                : run == 3  ? dateName(NameList::ShortMonth, date.month())
                            : dateName(NameList::LongMonth, date.month());
        } else {
            // One or two letters write the last two digits. Three or more write the year padded to
            // four: year 987 gives "87" or "0987".
            out += run <= 2 ? QStringLiteral("%1").arg(date.year() % 100, 2, 10, QLatin1Char('0'))
                            : QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
        }
    }
    return out;
}

QString formatDateText(const QDate& date)
{
    return formatDate(date, regionalSettings().shortDateFormat);
}

bool isEncodableDate(int year, int month, int day)
{
    return year >= 1 && year <= kLastEncodableYear && QDate(year, month, day).isValid();
}

QDate encodeDate(int year, int month, int day)
{
    if (!isEncodableDate(year, month, day))
        throw dateEncodeError();
    return QDate(year, month, day);
}

QString formatTimeText(const QTime& time)
{
    // Formats with the C locale, so only the pattern, not the system's language, shapes the text.
    return QLocale::c().toString(time, regionalSettings().longTimeFormat);
}

int dayOfWeek(const QDate& date)
{
    // Qt counts Monday 1 to Sunday 7. Modulo 7 plus one turns Sunday 7 into 1 and Monday 1 into 2.
    return date.dayOfWeek() % 7 + 1;
}

} // namespace platform
