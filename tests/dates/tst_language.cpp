/*
 * Qt tests for language choice and localized text: how a regional setting maps to one of five
 * languages, the day and month name tables, the pad words, today's date in several modes,
 * installing names into the platform date formatter, UI words with counts and Alt-key letters, and
 * hour labels. Slots create a ScopedRegional to set the system language that laDefault resolves
 * to, and todayText adds a ScopedClock to pin the current time. InstallDateNames changes what
 * platform::dateName and platform::formatDate return, and the tests read back whatever the latest
 * install left.
 */
#include "dates/HourLabel.h"
#include "dates/Language.h"
#include "platform/core/DateNames.h"
#include "platform/core/DateText.h"

#include "TestSupport.h"

#include <QStringList>
#include <QTest>

#include <algorithm>

// Registers the enums so that QTest::addColumn and QFETCH can store TLanguage and Word values in
// test rows.
Q_DECLARE_METATYPE(TLanguage)
Q_DECLARE_METATYPE(Word)

namespace {

// Calls name with indexes from 1 to count, so day rows start with Sunday and month rows with
// January, the same 1-based order the name functions use.
QStringList dayRow(QString (*name)(int, TLanguage), TLanguage language, int count)
{
    QStringList row;
    for (int i = 1; i <= count; ++i)
        row << name(i, language);
    return row;
}

// The tables write accented names as UTF-8 literals; decoding them here keeps letters such as ä
// and é intact before splitting on commas.
QStringList split(const char* utf8)
{
    return QString::fromUtf8(utf8).split(u',');
}

// Friday 6 March 1998, mid-morning.
QDateTime fixedNow()
{
    // Fixed so that every todayText row describes the same Friday, whatever the real clock says.
    return QDateTime(QDate(1998, 3, 6), QTime(10, 30));
}

} // namespace

class TstLanguage : public QObject {
    Q_OBJECT

private slots:
    void systemLanguage_data();
    void systemLanguage();
    void defaultFollowsSettingAtEveryCall();
    void nameTables_data();
    void nameTables();
    void namesFitTheirFields();
    void padWords_data();
    void padWords();
    void todayText_data();
    void todayText();
    void installDateNames();
    void installDateNamesResolvesDefault();
    void wordsInEveryLanguage();
    void altLettersApart_data();
    void altLettersApart();
    void hourLabels_data();
    void hourLabels();
};

void TstLanguage::systemLanguage_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<TLanguage>("expected");
    // The rows expect the match to ignore case and to accept two-letter codes, three-letter codes,
    // full names and locale names; anything unmatched, including empty text, a single letter, pt
    // and NLD, gives English.
    QTest::newRow("en") << "en" << laEnglish;
    QTest::newRow("de") << "de" << laGerman;
    QTest::newRow("fr") << "fr" << laFrench;
    QTest::newRow("it") << "it" << laItalian;
    QTest::newRow("es") << "es" << laSpanish;
    QTest::newRow("pt is none of the five") << "pt" << laEnglish;
    QTest::newRow("empty") << "" << laEnglish;
    QTest::newRow("DEU") << "DEU" << laGerman;
    QTest::newRow("deu, lower case") << "deu" << laGerman;
    QTest::newRow("Deutsch") << "Deutsch" << laGerman;
    QTest::newRow("ESP") << "ESP" << laSpanish;
    QTest::newRow("FRA") << "FRA" << laFrench;
    QTest::newRow("ITA") << "ITA" << laItalian;
    QTest::newRow("ENU") << "ENU" << laEnglish;
    QTest::newRow("NLD") << "NLD" << laEnglish;
    QTest::newRow("one letter") << "E" << laEnglish;
    QTest::newRow("locale name fr_CA") << "fr_CA" << laFrench;
}

void TstLanguage::systemLanguage()
{
    QFETCH(QString, setting);
    QFETCH(TLanguage, expected);
    ScopedRegional regional(setting);
    QCOMPARE(SystemLanguage(), expected);
    // EffectiveLanguage must resolve laDefault to the same language that SystemLanguage reports.
    QCOMPARE(EffectiveLanguage(laDefault), expected);
}

void TstLanguage::defaultFollowsSettingAtEveryCall()
{
    {
        ScopedRegional italian(QStringLiteral("ITA"));
        QCOMPARE(MonthName(5, laDefault), QStringLiteral("Maggio"));
        QCOMPARE(EffectiveLanguage(laGerman), laGerman);
    }
    ScopedRegional french(QStringLiteral("FRA"));
    QCOMPARE(MonthName(5, laDefault), QStringLiteral("Mai"));
    // Day index 1 is Sunday in every table.
    QCOMPARE(DayName(1, laDefault), QStringLiteral("Dimanche"));
}

void TstLanguage::nameTables_data()
{
    QTest::addColumn<TLanguage>("language");
    QTest::addColumn<QStringList>("days");
    QTest::addColumn<QStringList>("shortDays");
    QTest::addColumn<QStringList>("months");
    QTest::addColumn<QStringList>("shortMonths");
    QTest::newRow("English")
        << laEnglish << split("Sunday,Monday,Tuesday,Wednesday,Thursday,Friday,Saturday")
        << split("Sun,Mon,Tue,Wed,Thu,Fri,Sat")
        << split("January,February,March,April,May,June,July,August,September,October,November,December")
        << split("Jan,Feb,Mar,Apr,May,Jun,Jul,Aug,Sep,Oct,Nov,Dec");
    QTest::newRow("German")
        << laGerman << split("Sonntag,Montag,Dienstag,Mittwoch,Donnerstag,Freitag,Samstag")
        << split("Son,Mon,Die,Mit,Don,Fre,Sam")
        << split("Januar,Februar,März,April,Mai,Juni,Juli,August,September,Oktober,November,Dezember")
        << split("Jan,Feb,Mär,Apr,Mai,Jun,Jul,Aug,Sep,Okt,Nov,Dez");
    QTest::newRow("French")
        << laFrench << split("Dimanche,Lundi,Mardi,Mercredi,Jeudi,Vendredi,Samedi")
        << split("Dim,Lun,Mar,Mer,Jeu,Ven,Sam")
        << split("Janvier,Février,Mars,Avril,Mai,Juin,Juillet,Août,Septembre,Octobre,Novembre,Décembre")
        << split("Jan,Fév,Mar,Avr,Mai,Jui,Jui,Aoû,Sep,Oct,Nov,Déc");
    QTest::newRow("Italian, no accents on the days")
        << laItalian << split("Domenica,Lunedi,Martedi,Mercoledi,Giovedi,Venerdi,Sabato")
        << split("Dom,Lun,Mar,Mer,Gio,Ven,Sab")
        << split("Gennaio,Febbraio,Marzo,Aprile,Maggio,Giugno,Luglio,Agosto,Settembre,Ottobre,Novembre,"
                 "Dicembre")
        << split("Gen,Feb,Mar,Apr,Mag,Giu,Lug,Ago,Set,Ott,Nov,Dic");
    // installDateNames expects the same Sálbado and Sál, so a change here must be made there as
    // well.
    QTest::newRow("Spanish, Sálbado as always written")
        << laSpanish << split("Domingo,Lunes,Martes,Miércoles,Jueves,Viernes,Sálbado")
        << split("Dom,Lun,Mar,Mié,Jue,Vie,Sál")
        << split("Enero,Febrero,Marzo,Abril,Mayo,Junio,Julio,Agosto,Septiembre,Octubre,Noviembre,Diciembre")
        << split("Ene,Feb,Mar,Abr,May,Jun,Jul,Ago,Sep,Oct,Nov,Dic");
}

void TstLanguage::nameTables()
{
    QFETCH(TLanguage, language);
    QFETCH(QStringList, days);
    QFETCH(QStringList, shortDays);
    QFETCH(QStringList, months);
    QFETCH(QStringList, shortMonths);
    QCOMPARE(dayRow(DayName, language, 7), days);
    QCOMPARE(dayRow(ShortDayName, language, 7), shortDays);
    QCOMPARE(dayRow(MonthName, language, 12), months);
    QCOMPARE(dayRow(ShortMonthName, language, 12), shortMonths);
}

void TstLanguage::namesFitTheirFields()
{
    // The names travel in single-byte Western European text: Latin-1 letters only, full names
    // of at most 15 characters and short names of exactly 3.
    const auto latin1 = [](const QString& s) {
        // Counts a character as single-byte Western European when its code point is below 256.
        return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 256; });
    };
    for (const TLanguage language : {laEnglish, laGerman, laFrench, laItalian, laSpanish}) {
        for (int i = 1; i <= 12; ++i) {
            // Days exist only for indexes 1 to 7, so from 8 to 12 only the month pair is checked.
            // The list alternates full and short names, so even positions get the 1–15 length rule
            // and odd positions the exactly-three rule.
            const QStringList names = i <= 7
                ? QStringList {DayName(i, language), ShortDayName(i, language), MonthName(i, language),
                    ShortMonthName(i, language)}
                : QStringList {MonthName(i, language), ShortMonthName(i, language)};
            for (qsizetype n = 0; n < names.size(); ++n) {
                const QString& name = names.at(n);
                QVERIFY2(latin1(name), qPrintable(name));
                if (n % 2 == 0)
                    QVERIFY2(!name.isEmpty() && name.size() <= 15, qPrintable(name));
                else
                    QVERIFY2(name.size() == 3, qPrintable(name));
            }
        }
        // The five pad words per language must follow the same Latin-1 and 15-character limits as
        // the full names.
        const PadWords w = PadWordsFor(language);
        for (const QString& word : {w.DayWord, w.WeekWord, w.PriorHint, w.NextHint, w.GoHint})
            QVERIFY2(latin1(word) && !word.isEmpty() && word.size() <= 15, qPrintable(word));
    }
}

void TstLanguage::padWords_data()
{
    QTest::addColumn<TLanguage>("language");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("English") << laEnglish << split("Day,Week,prior,next,go");
    QTest::newRow("German") << laGerman << split("Tag,Woche,Vortag,Folgendtag,Gehen");
    QTest::newRow("French") << laFrench << split("Jour,Semaine,Jour précédent,Jour suivant,Aller à");
    QTest::newRow("Italian") << laItalian << split("Giorno,Settimana,anteriore,prossimo,andare");
    QTest::newRow("Spanish") << laSpanish << split("Diario,Semana,anterior,proximo,ir");
}

void TstLanguage::padWords()
{
    QFETCH(TLanguage, language);
    QFETCH(QStringList, words);
    const PadWords w = PadWordsFor(language);
    QCOMPARE((QStringList {w.DayWord, w.WeekWord, w.PriorHint, w.NextHint, w.GoHint}), words);

    // laDefault takes the system's row; a language outside the five takes the English one.
    ScopedRegional dutch(QStringLiteral("NLD"));
    // This runs for every row, so each row also checks the English fallback for a language outside
    // the five.
    QCOMPARE(PadWordsFor(laDefault).PriorHint, QStringLiteral("prior"));
}

void TstLanguage::todayText_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<TLanguage>("language");
    QTest::addColumn<QString>("expected");
    // Each row reads Friday 6 March 1998 at 10:30 under an Italian dd/MM/yyyy setting; modes 3 to
    // 6 each give a single field, and mode 7 gives empty text.
    QTest::newRow("0 French") << 0 << laFrench << "Vendredi 6 Mars 1998";
    QTest::newRow("0 German") << 0 << laGerman << "Freitag 6 März 1998";
    // laDefault gives Italian here because the test body sets ITA.
    QTest::newRow("0 default on an Italian system") << 0 << laDefault << "Venerdi 6 Marzo 1998";
    QTest::newRow("1 English") << 1 << laEnglish << "6 March 1998";
    QTest::newRow("2 date text, language plays no part") << 2 << laEnglish << "06/03/1998";
    QTest::newRow("3 zero-padded day") << 3 << laSpanish << "06";
    QTest::newRow("4 day name") << 4 << laSpanish << "Viernes";
    QTest::newRow("5 month name") << 5 << laFrench << "Mars";
    QTest::newRow("6 year") << 6 << laGerman << "1998";
    QTest::newRow("7 is no mode") << 7 << laFrench << "";
}

void TstLanguage::todayText()
{
    QFETCH(int, mode);
    QFETCH(TLanguage, language);
    QFETCH(QString, expected);
    ScopedRegional italian(QStringLiteral("ITA"), QStringLiteral("dd/MM/yyyy"));
    ScopedClock clock(fixedNow());
    // The int column is cast to TodayMode, which lets the row for 7 pass a value outside the named
    // modes.
    QCOMPARE(TodayText(static_cast<TodayMode>(mode), language), expected);
}

void TstLanguage::installDateNames()
{
    // The regional setting is French, yet after the install dateName answers in Italian: the
    // installed names win.
    ScopedRegional regional(QStringLiteral("fr"));
    using platform::NameList;
    InstallDateNames(laItalian);
    QCOMPARE(platform::dateName(NameList::ShortDay, 1), QStringLiteral("Dom"));
    QCOMPARE(platform::dateName(NameList::LongDay, 2), QStringLiteral("Lunedi"));
    QCOMPARE(platform::dateName(NameList::ShortMonth, 6), QStringLiteral("Giu"));
    QCOMPARE(platform::dateName(NameList::LongMonth, 12), QStringLiteral("Dicembre"));

    // A month grid heads its columns Monday first.
    QStringList heading;
    // Short day 1 is Sunday, so asking for 2 to 7 and then 1 builds a heading that starts on
    // Monday.
    for (int d : {2, 3, 4, 5, 6, 7, 1})
        heading << platform::dateName(NameList::ShortDay, d);
    QCOMPARE(heading, split("Lun,Mar,Mer,Gio,Ven,Sab,Dom"));

    const QDate friday(1998, 3, 6);
    // formatDate fills the long and short day and month patterns from the installed names.
    QCOMPARE(platform::formatDate(friday, QStringLiteral("dddd d MMMM yyyy")),
        QStringLiteral("Venerdi 6 Marzo 1998"));
    QCOMPARE(platform::formatDate(friday, QStringLiteral("ddd dd MMM")), QStringLiteral("Ven 06 Mar"));

    // The names stay until the next install, which replaces every entry.
    InstallDateNames(laSpanish);
    // 7 March 1998 is a Saturday, so this checks that both the long and the short Spanish day
    // names replaced the Italian ones.
    QCOMPARE(platform::formatDate(QDate(1998, 3, 7), QStringLiteral("dddd, ddd")),
        QString::fromUtf8("Sálbado, Sál"));
    QCOMPARE(platform::formatDate(QDate(1998, 3, 4), QStringLiteral("MMMM: ddd")),
        QString::fromUtf8("Marzo: Mié"));
}

void TstLanguage::installDateNamesResolvesDefault()
{
    ScopedRegional german(QStringLiteral("DEU"));
    // laDefault is resolved when the install runs, here to German through the DEU setting.
    InstallDateNames(laDefault);
    QCOMPARE(platform::dateName(platform::NameList::LongMonth, 3), QString::fromUtf8("März"));
    QCOMPARE(platform::dateName(platform::NameList::ShortDay, 1), QStringLiteral("Son"));
}

void TstLanguage::wordsInEveryLanguage()
{
    // A word that takes a number takes it in every language; none is left empty.
    for (int w = 0; w <= int(Word::ChooseNotesFolder); ++w) {
        // Relies on Word values running without gaps from 0 to ChooseNotesFolder. English decides
        // whether a word takes %1, and every language must agree so that the count is filled in
        // the same way everywhere.
        const bool counted = WordFor(Word(w), laEnglish).contains(QStringLiteral("%1"));
        for (TLanguage language : {laEnglish, laGerman, laFrench, laItalian, laSpanish}) {
            const QString word = WordFor(Word(w), language);
            QVERIFY2(!word.isEmpty(), qPrintable(QStringLiteral("word %1").arg(w)));
            QCOMPARE(word.contains(QStringLiteral("%1")), counted);
        }
    }
    // CountFor uses the singular word only for 1; 0 takes the plural, as the French row shows.
    QCOMPARE(CountFor(1, Word::OneDayFound, Word::DaysFound, laGerman), QStringLiteral("1 Tag gefunden"));
    QCOMPARE(CountFor(0, Word::OneDayFound, Word::DaysFound, laFrench), QString::fromUtf8("0 jours trouvés"));
    QCOMPARE(CountFor(12, Word::OneFileSkipped, Word::FilesSkipped, laEnglish),
        QStringLiteral("12 unreadable files skipped"));

    // laDefault speaks the system's language.
    ScopedRegional italian(QStringLiteral("ITA"));
    QCOMPARE(WordFor(Word::FindTitle, laDefault), QStringLiteral("Cerca"));
}

void TstLanguage::altLettersApart_data()
{
    QTest::addColumn<QList<Word>>("words");
    QTest::addColumn<QString>("taken"); // by the window behind, as the menu bar's
    // The page bar lives in the main window, whose menu bar holds A, O, P, Q and S.
    const QString menuBar = QStringLiteral("aopqs");
    QTest::newRow("page bar question") << QList<Word> {Word::KeepTyped, Word::TakeFile} << menuBar;
    QTest::newRow("page bar other versions")
        << QList<Word> {Word::ViewOther, Word::TakeInOther, Word::DiscardOther} << menuBar;
    QTest::newRow("page bar undo") << QList<Word> {Word::UndoTakeIn} << menuBar;
    // The export dialog starts with no letters taken and is checked only against its own words.
    QTest::newRow("export dialog") << QList<Word> {Word::ExportFrom, Word::ExportTo, Word::ExportFormat,
        Word::ExportButton, Word::CloseButton}
                                   << QString();
}

void TstLanguage::altLettersApart()
{
    QFETCH(QList<Word>, words);
    QFETCH(QString, taken);
    for (TLanguage language : {laEnglish, laGerman, laFrench, laItalian, laSpanish}) {
        // The used letters restart from taken for each language, so a clash counts only within one
        // language.
        QString letters = taken;
        for (Word word : words) {
            const QString text = WordFor(word, language);
            const qsizetype amp = text.indexOf(u'&');
            // The & must have a character after it; an & at the end of the text fails.
            QVERIFY2(amp >= 0 && amp + 1 < text.size(), qPrintable(text));
            // Letters are lowercased before the check, so A and a clash, which is why the taken
            // letters are written in lowercase.
            const QChar letter = text.at(amp + 1).toLower();
            QVERIFY2(!letters.contains(letter), qPrintable(text + QStringLiteral(" takes a letter in use")));
            letters += letter;
        }
    }
}

void TstLanguage::hourLabels_data()
{
    QTest::addColumn<int>("startTime");
    QTest::addColumn<int>("row");
    QTest::addColumn<TLanguage>("language");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("alone");
    // startTime is an hour of the day and row counts from 1: 7 with row 8 is hour 14, and 20 with
    // row 5 is 24, which wraps to 00:00.
    QTest::newRow("morning") << 7 << 1 << laGerman << "07:00"
                             << "07:00";
    QTest::newRow("English folds the afternoon") << 7 << 8 << laEnglish << "02:00"
                                                 << "14:00";
    // An explicit laEnglish folds 14:00 to 02:00, but laDefault does not, even though it resolves
    // to English under ENU.
    QTest::newRow("laDefault on an English system does not") << 7 << 8 << laDefault << "14:00"
                                                             << "14:00";
    QTest::newRow("past midnight") << 20 << 5 << laFrench << "00:00"
                                   << "00:00";
}

void TstLanguage::hourLabels()
{
    QFETCH(int, startTime);
    QFETCH(int, row);
    QFETCH(TLanguage, language);
    QFETCH(QString, page);
    QFETCH(QString, alone);
    ScopedRegional english(QStringLiteral("ENU"));
    // Each row runs under an ENU setting, so laDefault rows resolve to English.
    QCOMPARE(HourLabel(startTime, row, language), page);
    // Without the page beside it, the hour is the hour of the day.
    QCOMPARE(ClockHourLabel((startTime + row - 1) % 24), alone);
}

QTEST_GUILESS_MAIN(TstLanguage)
#include "tst_language.moc"
