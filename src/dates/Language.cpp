/*
 * Holds the fixed name and word tables of five languages, one row per language, and returns
 * entries as QStrings on request. Each lookup first resolves its language through
 * EffectiveLanguage, so laDefault, or any value outside laEnglish to laSpanish, becomes the system
 * language read from the regional settings at that moment. Day and month names are taken 1-based
 * through entry(), which gives an empty string for an index outside the row. Words are found by
 * the Word enum, whose order the kWords rows must follow. TodayText builds today's date from these
 * names, and InstallDateNames copies them into the platform's name lists.
 */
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

// Same language order and day order as kDayNames, starting at Sunday, so DayName and ShortDayName
// agree on a day number.
constexpr std::array<Row7, 5> kShortDayNames = {{
    {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"},
    {"Son", "Mon", "Die", "Mit", "Don", "Fre", "Sam"},
    {"Dim", "Lun", "Mar", "Mer", "Jeu", "Ven", "Sam"},
    {"Dom", "Lun", "Mar", "Mer", "Gio", "Ven", "Sab"},
    {"Dom", "Lun", "Mar", "Mié", "Jue", "Vie", "Sál"},
}};

// January is the first entry, so month 3 through entry() gives the third name.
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

// Columns follow the PadWords fields by position: DayWord, WeekWord, PriorHint, NextHint, GoHint.
// PadWordsFor copies them in that order.
constexpr std::array<std::array<const char*, 5>, 5> kPadWords = {{
    {"Day", "Week", "prior", "next", "go"},
    {"Tag", "Woche", "Vortag", "Folgendtag", "Gehen"},
    {"Jour", "Semaine", "Jour précédent", "Jour suivant", "Aller à"},
    {"Giorno", "Settimana", "anteriore", "prossimo", "andare"},
    {"Diario", "Semana", "anterior", "proximo", "ir"},
}};

// Rows of five: laEnglish, laGerman, laFrench, laItalian, laSpanish, in the order of Word. The
// Alt letters of one window differ; the page bar's also from the menu bar's (A, O, P, Q, S).
constexpr std::array<std::array<const char*, 5>, 32> kWords = {{
    {"Notes", "Notizen", "Notes", "Note", "Notas"},
    {"current hour", "aktuelle Stunde", "heure en cours", "ora corrente", "hora actual"},
    {"Changed on disk by another program: which text to keep?",
        "Auf dem Datenträger von einem anderen Programm geändert: welchen Text behalten?",
        "Modifiées sur le disque par un autre programme : quel texte garder ?",
        "Modificate sul disco da un altro programma: quale testo tenere?",
        "Modificadas en el disco por otro programa: ¿qué texto conservar?"},
    {"&My text", "&Mein Text", "&Mon texte", "Il &mio testo", "&Mi texto"},
    {"The &file", "Die &Datei", "Le &fichier", "Il &file", "El &fichero"},
    {"This day has another version.", "Dieser Tag hat eine andere Fassung.", "Ce jour a une autre version.",
        "Questo giorno ha un'altra versione.", "Este día tiene otra versión."},
    {"The other version is taken in.", "Die andere Fassung ist übernommen.", "L'autre version est reprise.",
        "L'altra versione è ripresa.", "La otra versión está incorporada."},
    {"&View", "&Zeigen", "&Voir", "&Vedi", "&Ver"},
    {"Take &in", "Ü&bernehmen", "&Reprendre", "&Riprendi", "&Incorporar"},
    {"&Discard", "&Verwerfen", "É&carter", "S&carta", "&Descartar"},
    {"U&ndo", "&Rückgängig", "A&nnuler", "A&nnulla", "Des&hacer"},
    {"%1: too large to show", "%1: zu groß zum Zeigen", "%1 : trop grand pour être affiché",
        "%1: troppo grande per essere mostrato", "%1: demasiado grande para mostrarse"},
    {"Find", "Suchen", "Rechercher", "Cerca", "Buscar"},
    {"Words to find in the notes", "In den Notizen zu suchende Wörter", "Mots à chercher dans les notes",
        "Parole da cercare nelle note", "Palabras que buscar en las notas"},
    {"Days found", "Gefundene Tage", "Jours trouvés", "Giorni trovati", "Días encontrados"},
    {"No day found", "Kein Tag gefunden", "Aucun jour trouvé", "Nessun giorno trovato",
        "Ningún día encontrado"},
    {"1 day found", "1 Tag gefunden", "1 jour trouvé", "1 giorno trovato", "1 día encontrado"},
    {"%1 days found", "%1 Tage gefunden", "%1 jours trouvés", "%1 giorni trovati", "%1 días encontrados"},
    {"folder unreadable", "Ordner nicht lesbar", "dossier illisible", "cartella illeggibile",
        "carpeta ilegible"},
    {"1 unreadable file skipped", "1 unlesbare Datei übersprungen", "1 fichier illisible ignoré",
        "1 file illeggibile ignorato", "1 archivo ilegible omitido"},
    {"%1 unreadable files skipped", "%1 unlesbare Dateien übersprungen", "%1 fichiers illisibles ignorés",
        "%1 file illeggibili ignorati", "%1 archivos ilegibles omitidos"},
    {"Export", "Exportieren", "Exporter", "Esporta", "Exportar"},
    {"iCalendar (.ics), for a calendar", "iCalendar (.ics), für einen Kalender",
        "iCalendar (.ics), pour un agenda", "iCalendar (.ics), per un'agenda",
        "iCalendar (.ics), para una agenda"},
    {"Markdown text (.md)", "Markdown-Text (.md)", "Texte Markdown (.md)", "Testo Markdown (.md)",
        "Texto Markdown (.md)"},
    {"&Export...", "&Exportieren...", "&Exporter...", "&Esporta...", "&Exportar..."},
    {"&Close", "&Schließen", "Fer&mer", "&Chiudi", "&Cerrar"},
    {"&From", "&Von", "&Du", "&Da", "&Desde"},
    {"&To", "&Bis", "&Au", "&A", "&Hasta"},
    {"Fo&rmat", "&Format", "&Format", "&Formato", "&Formato"},
    {"1 day exported", "1 Tag exportiert", "1 jour exporté", "1 giorno esportato", "1 día exportado"},
    {"%1 days exported", "%1 Tage exportiert", "%1 jours exportés", "%1 giorni esportati",
        "%1 días exportados"},
    {"Choose the notes folder", "Ordner der Notizen wählen", "Choisir le dossier des notes",
        "Scegli la cartella delle note", "Elegir la carpeta de las notas"},
}};
// Catches a Word added without a row, or a row without a Word, at compile time. It checks only the
// count, so rows in the wrong order still compile.
static_assert(kWords.size() == size_t(Word::ChooseNotesFolder) + 1, "one row per word");

// laEnglish is 1 in TLanguage, so subtracting 1 maps laEnglish to row 0 through laSpanish to row
// 4. EffectiveLanguage has already replaced laDefault.
int row(TLanguage language)
{
    return static_cast<int>(EffectiveLanguage(language)) - 1;
}

// Serves both the seven-entry day tables and the twelve-entry month tables.
template <typename Table> QString entry(const Table& table, TLanguage language, int index)
{
    const auto& names = table[static_cast<size_t>(row(language))];
    // An index such as day 0 or month 13 gives an empty string rather than reading past the row.
    if (index < 1 || index > static_cast<int>(names.size()))
        return {};
    return QString::fromUtf8(names[static_cast<size_t>(index - 1)]);
}

} // namespace

TLanguage SystemLanguage()
{
    // Only the first two letters count, uppercased, so a setting that starts with "fr" gives
    // laFrench. Any language without a row, or an empty setting, gives laEnglish.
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
    // laDefault calls SystemLanguage on every use rather than keeping an earlier answer.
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
    // Resolves the row once and copies its five entries by position into the PadWords fields.
    const auto& w = kPadWords[static_cast<size_t>(row(language))];
    return {QString::fromUtf8(w[0]), QString::fromUtf8(w[1]), QString::fromUtf8(w[2]),
        QString::fromUtf8(w[3]), QString::fromUtf8(w[4])};
}

QString WordFor(Word word, TLanguage language)
{
    // Indexes by the Word's value first, then by the language column.
    return QString::fromUtf8(kWords[static_cast<size_t>(word)][static_cast<size_t>(row(language))]);
}

QString CountFor(int count, Word one, Word many, TLanguage language)
{
    // Every count but 1 takes the word for many, and arg puts the number in place of "%1": 0 with
    // DaysFound gives "0 days found".
    return count == 1 ? WordFor(one, language) : WordFor(many, language).arg(count);
}

ReaderWords ReaderWordsFor(TLanguage language)
{
    // Field order matches ReaderWords: the notes memo's name, then the current-hour mark.
    return {WordFor(Word::ReaderNotes, language), WordFor(Word::ReaderCurrentHour, language)};
}

OtherVersionWords OtherVersionWordsFor(TLanguage language)
{
    // The seven words in the field order of OtherVersionWords: Mark, TakenIn, View, TakeIn,
    // Discard, Undo, TooLarge.
    return {WordFor(Word::OtherVersionMark, language), WordFor(Word::OtherVersionTakenIn, language),
        WordFor(Word::ViewOther, language), WordFor(Word::TakeInOther, language),
        WordFor(Word::DiscardOther, language), WordFor(Word::UndoTakeIn, language),
        WordFor(Word::OtherVersionTooLarge, language)};
}

QString TodayText(TodayMode mode, TLanguage language)
{
    // Resolved once, so the day and month names in one text always come from the same language.
    const TLanguage lang = EffectiveLanguage(language);
    const QDate today = platform::today();
    // Day and year stay unpadded in the long forms ("6 Mars 1998"); only DayNumber pads the day to
    // two digits.
    const QString d = QString::number(today.day());
    const QString y = QString::number(today.year());
    const QString month = MonthName(today.month(), lang);
    switch (mode) {
    case TodayMode::WeekDayDate:
        return DayName(platform::dayOfWeek(today), lang) + u' ' + d + u' ' + month + u' ' + y;
    case TodayMode::DayMonthYear:
        return d + u' ' + month + u' ' + y;
    case TodayMode::DateText:
        // The only mode that ignores the language, following the user's short date format instead.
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
    // Reached only by a mode value outside the enum, which gives the empty text the header
    // describes.
    return {};
}

void InstallDateNames(TLanguage language)
{
    using platform::NameList;
    // Resolved once, so all 38 names installed come from one language, and the lookups below never
    // call SystemLanguage again.
    const TLanguage lang = EffectiveLanguage(language);
    for (int d = 1; d <= 7; ++d) {
        // Each list gets the same 1-based number that ShortDayName and DayName take, 1 being
        // Sunday.
        platform::setDateName(NameList::ShortDay, d, ShortDayName(d, lang));
        platform::setDateName(NameList::LongDay, d, DayName(d, lang));
    }
    for (int m = 1; m <= 12; ++m) {
        platform::setDateName(NameList::ShortMonth, m, ShortMonthName(m, lang));
        platform::setDateName(NameList::LongMonth, m, MonthName(m, lang));
    }
}
