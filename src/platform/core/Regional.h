#pragma once

#include <QString>

class QLocale;

// The user's regional settings: language, short date format, long time format.
// Read once from the system locale; tests install their own with setRegionalSettings().
namespace platform {

struct RegionalSettings {
    QString language; // first two letters name the language ("fr", "DEU", ...)
    QString shortDateFormat; // QDate-style pattern, numeric, at most kDateTextLength characters when written
    QString longTimeFormat; // QTime-style pattern
};

RegionalSettings systemRegionalSettings();
// What a locale's settings become; systemRegionalSettings() is that of the system's locale.
RegionalSettings regionalSettingsOf(const QLocale& locale);
RegionalSettings regionalSettings();
void setRegionalSettings(const RegionalSettings& settings);
void resetRegionalSettings();

// Widens two-digit years to four and turns month or day names into numbers, keeping the order;
// a pattern that would write letters or more than kDateTextLength characters becomes a numeric
// one.
QString normalizeShortDateFormat(const QString& format);

// Leaves out the time zone, which a time of day does not show.
QString normalizeLongTimeFormat(const QString& format);

} // namespace platform
