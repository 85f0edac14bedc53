#include "dates/Language.h"

#include "dates/DateArith.h"
#include "platform/core/Clock.h"
#include "platform/core/DateNames.h"
#include "platform/core/DateText.h"
#include "platform/core/Regional.h"

#include <array>

namespace {

using Row7 = std::array<const char*, 7>;
using Row12 = std::array<const char*, 12>;

// Rows are laEnglish, laGerman, laFrench, laItalian, laSpanish. The names are used letter for
// letter, "Sálbado" included: stored files and users have always seen them so.
constexpr std::array<Row7, 5> kDayNames = {{
    {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"},
    {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"},
    {"Dimanche", "Lundi", "Mardi", "Mercredi", "Jeudi", "Vendredi", "Samedi"},
    {"Domenica", "Lunedi", "Martedi", "Mercoledi", "Giovedi", "Venerdi", "Sabato"},
    {"Domingo", "Lunes", "Martes", "Miércoles", "Jueves", "Viernes", "Sálbado"},
}};

constexpr std::array<Row7, 5> kShortDayNames = {{
    {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"},
    {"Son", "Mon", "Die", "Mit", "Don", "Fre", "Sam"},
    {"Dim", "Lun", "Mar", "Mer", "Jeu", "Ven", "Sam"},
    {"Dom", "Lun", "Mar", "Mer", "Gio", "Ven", "Sab"},
    {"Dom", "Lun", "Mar", "Mié", "Jue", "Vie", "Sál"},
}};

constexpr std::array<Row12, 5> kMonthNames = {{
    {"January", "February", "March", "April", "May", "June", "July", "August", "September", "October",
        "November", "December"},
    {"Januar", "Februar", "März", "April", "Mai", "Juni", "Juli", "August", "September", "Oktober",
        "November", "Dezember"},
    {"Janvier", "Février", "Mars", "Avril", "Mai", "Juin", "Juillet", "Août", "Septembre", "Octobre",
        "Novembre", "Décembre"},
    {"Gennaio", "Febbraio", "Marzo", "Aprile", "Maggio", "Giugno", "Luglio", "Agosto", "Settembre", "Ottobre",
        "Novembre", "Dicembre"},
    {"Enero", "Febrero", "Marzo", "Abril", "Mayo", "Junio", "Julio", "Agosto", "Septiembre", "Octubre",
        "Noviembre", "Diciembre"},
}};

constexpr std::array<Row12, 5> kShortMonthNames = {{
    {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
    {"Jan", "Feb", "Mär", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"},
    {"Jan", "Fév", "Mar", "Avr", "Mai", "Jui", "Jui", "Aoû", "Sep", "Oct", "Nov", "Déc"},
    {"Gen", "Feb", "Mar", "Apr", "Mag", "Giu", "Lug", "Ago", "Set", "Ott", "Nov", "Dic"},
    {"Ene", "Feb", "Mar", "Abr", "May", "Jun", "Jul", "Ago", "Sep", "Oct", "Nov", "Dic"},
}};

constexpr std::array<std::array<const char*, 5>, 5> kPadWords = {{
    {"Day", "Week", "prior", "next", "go"},
    {"Tag", "Woche", "Vortag", "Folgendtag", "Gehen"},
    {"Jour", "Semaine", "Jour précédent", "Jour suivant", "Aller à"},
    {"Giorno", "Settimana", "anteriore", "prossimo", "andare"},
    {"Diario", "Semana", "anterior", "proximo", "ir"},
}};

// Beside the pad words, for screen readers: the memo's name and the mark of the current hour.
constexpr std::array<std::array<const char*, 2>, 5> kReaderWords = {{
    {"Notes", "current hour"},
    {"Notizen", "aktuelle Stunde"},
    {"Notes", "heure en cours"},
    {"Note", "ora corrente"},
    {"Notas", "hora actual"},
}};

// Alt+A and Alt+Q belong to the menu bar.
constexpr std::array<std::array<const char*, 6>, 5> kOtherVersionWords = {{
    {"This day has another version.", "The other version is taken in.", "&View", "Take &in", "&Discard",
        "U&ndo"},
    {"Dieser Tag hat eine andere Fassung.", "Die andere Fassung ist übernommen.", "&Zeigen", "Ü&bernehmen",
        "&Verwerfen", "&Rückgängig"},
    {"Ce jour a une autre version.", "L'autre version est reprise.", "&Voir", "&Reprendre", "É&carter",
        "A&nnuler"},
    {"Questo giorno ha un'altra versione.", "L'altra versione è ripresa.", "&Vedi", "&Riprendi", "S&carta",
        "A&nnulla"},
    {"Este día tiene otra versión.", "La otra versión está incorporada.", "&Ver", "&Incorporar", "&Descartar",
        "Des&hacer"},
}};

int row(TLanguage language)
{
    return static_cast<int>(EffectiveLanguage(language)) - 1;
}

template <typename Table> QString entry(const Table& table, TLanguage language, int index)
{
    const auto& names = table[static_cast<size_t>(row(language))];
    if (index < 1 || index > static_cast<int>(names.size()))
        return {};
    return QString::fromUtf8(names[static_cast<size_t>(index - 1)]);
}

} // namespace

TLanguage SystemLanguage()
{
    const QString code = platform::regionalSettings().language.toUpper().left(2);
    if (code == QLatin1String("DE"))
        return laGerman;
    if (code == QLatin1String("ES"))
        return laSpanish;
    if (code == QLatin1String("FR"))
        return laFrench;
    if (code == QLatin1String("IT"))
        return laItalian;
    return laEnglish;
}

TLanguage EffectiveLanguage(TLanguage language)
{
    return language >= laEnglish && language <= laSpanish ? language : SystemLanguage();
}

QString DayName(int day, TLanguage language)
{
    return entry(kDayNames, language, day);
}

QString ShortDayName(int day, TLanguage language)
{
    return entry(kShortDayNames, language, day);
}

QString MonthName(int month, TLanguage language)
{
    return entry(kMonthNames, language, month);
}

QString ShortMonthName(int month, TLanguage language)
{
    return entry(kShortMonthNames, language, month);
}

PadWords PadWordsFor(TLanguage language)
{
    const auto& w = kPadWords[static_cast<size_t>(row(language))];
    return {QString::fromUtf8(w[0]), QString::fromUtf8(w[1]), QString::fromUtf8(w[2]),
        QString::fromUtf8(w[3]), QString::fromUtf8(w[4])};
}

ReaderWords ReaderWordsFor(TLanguage language)
{
    const auto& w = kReaderWords[static_cast<size_t>(row(language))];
    return {QString::fromUtf8(w[0]), QString::fromUtf8(w[1])};
}

OtherVersionWords OtherVersionWordsFor(TLanguage language)
{
    const auto& w = kOtherVersionWords[static_cast<size_t>(row(language))];
    return {QString::fromUtf8(w[0]), QString::fromUtf8(w[1]), QString::fromUtf8(w[2]),
        QString::fromUtf8(w[3]), QString::fromUtf8(w[4]), QString::fromUtf8(w[5])};
}

QString TodayText(TodayMode mode, TLanguage language)
{
    const TLanguage lang = EffectiveLanguage(language);
    const QDate today = platform::today();
    const QString d = QString::number(today.day());
    const QString y = QString::number(today.year());
    const QString month = MonthName(today.month(), lang);
    switch (mode) {
    case TodayMode::WeekDayDate:
        return DayName(platform::dayOfWeek(today), lang) + u' ' + d + u' ' + month + u' ' + y;
    case TodayMode::DayMonthYear:
        return d + u' ' + month + u' ' + y;
    case TodayMode::DateText:
        return platform::formatDateText(today);
    case TodayMode::DayNumber:
        return ZeroPad(today.day(), 2);
    case TodayMode::DayName:
        return DayName(platform::dayOfWeek(today), lang);
    case TodayMode::MonthName:
        return month;
    case TodayMode::Year:
        return y;
    }
    return {};
}

void InstallDateNames(TLanguage language)
{
    using platform::NameList;
    const TLanguage lang = EffectiveLanguage(language);
    for (int d = 1; d <= 7; ++d) {
        platform::setDateName(NameList::ShortDay, d, ShortDayName(d, lang));
        platform::setDateName(NameList::LongDay, d, DayName(d, lang));
    }
    for (int m = 1; m <= 12; ++m) {
        platform::setDateName(NameList::ShortMonth, m, ShortMonthName(m, lang));
        platform::setDateName(NameList::LongMonth, m, MonthName(m, lang));
    }
}

QString HourLabel(int startTime, int row, TLanguage language)
{
    // The rows are labelled one after the other, each from the one before.
    int h = startTime;
    QString label;
    for (int i = 1; i <= row; ++i) {
        if (language == laEnglish && h > 12)
            h -= 12;
        else if (h > 23)
            h = 0;
        label = ZeroPad(h, 2) + QStringLiteral(":00");
        ++h;
    }
    return label;
}
