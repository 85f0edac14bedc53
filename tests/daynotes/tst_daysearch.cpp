/*
 * Checks the day search over a temporary folder of day files: how text is folded for comparison,
 * which files and queries match, the hits and marked spans returned for a day, the order of days
 * around a reference date, and the century given to a two-digit year. It also covers how links,
 * pipes, folders, oversized files, cancellation and a missing folder are reported. Each test
 * writes files named by a DDMMYY key plus N for notes or T for hour entries. It then calls
 * searchDays with a DayFolder of path, extension and starting hour, and inspects the
 * SearchResult's days, unreadable count and flags.
 */
#include "daynotes/DaySearch.h"

#include "TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using daynotes::DayFolder;
using daynotes::SearchResult;
using FileMap = QMap<QString, QByteArray>;
using Marks = QList<QPair<qsizetype, qsizetype>>;

namespace {

// Hour entries as the pad writes them: field 1 first, CR LF after each.
QByteArray hours(const QMap<int, QByteArray>& entries)
{
    QByteArray bytes;
    // Missing fields give empty lines, so the result always holds 17 lines. For example,
    // hours({{3, "soleil"}}) is two empty lines, then "soleil", then fourteen more.
    for (int field = 1; field <= 17; ++field)
        bytes += entries.value(field) + "\r\n";
    return bytes;
}

// Writes each map value into a file named by its key inside dir, through writeBytes.
void writeFiles(const QString& dir, const FileMap& files)
{
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        writeBytes(QDir(dir).filePath(it.key()), it.value());
}

// Returns the dates of the returned days in result order, so one comparison checks the whole sort
// order.
QList<QDate> datesOf(const SearchResult& result)
{
    QList<QDate> dates;
    for (const auto& day : result.days)
        dates.append(day.date);
    return dates;
}

// Reference date for every search and for the century of the keys: file key 010400 is this day.
const QDate kReference(2000, 4, 1);

} // namespace

class TstDaySearch : public QObject {
    Q_OBJECT

private slots:
    void folding_data();
    void folding();
    void matching_data();
    void matching();
    void hitsAndMarks();
    void nearestFirst();
    void keyCentury_data();
    void keyCentury();
    void hostileEntriesAreCountedNotFollowed();
    void cancelStopsBetweenFiles();
    void missingFolder();
};

// Each row pairs raw text with its folded form: lower case, accents and combining marks dropped,
// letters without a decomposition spelled out, and typographic quotes and spaces replaced by ASCII
// ones. Greek and Cyrillic keep their script, and a character outside the basic plane passes
// through while the letters around it are still lowered.
void TstDaySearch::folding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("folded");
    QTest::newRow("accents and capitals") << QStringLiteral("Été À ÇA") << QStringLiteral("ete a ca");
    QTest::newRow("combining accent") << QStringLiteral("e\u0301te\u0300") << QStringLiteral("ete");
    QTest::newRow("letters without decomposition")
        << QStringLiteral("Straße Œuvre Ærø Łódź") << QStringLiteral("strasse oeuvre aero lodz");
    QTest::newRow("typographic quotes") << QStringLiteral("l’été «x»") << QStringLiteral("l'ete \"x\"");
    QTest::newRow("ligature and no-break space") << QStringLiteral("ﬁn\u00A0du") << QStringLiteral("fin du");
    QTest::newRow("other scripts keep their letters")
        << QStringLiteral("Ελλάδα Москва") << QStringLiteral("ελλαδα москва");
    QTest::newRow("beyond the basic plane unchanged") << QStringLiteral("a😀B") << QStringLiteral("a😀b");
}

void TstDaySearch::folding()
{
    QFETCH(QString, text);
    QFETCH(QString, folded);
    QCOMPARE(daynotes::foldForSearch(text), folded);
}

// Each row writes at most a notes file and an hour file for the reference day. A null QByteArray
// means that file is not written at all, whereas an empty one would be written. found says whether
// that one day comes back.
void TstDaySearch::matching_data()
{
    QTest::addColumn<QByteArray>("notes");
    QTest::addColumn<QByteArray>("hourFile");
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("found");

    const QByteArray none;
    QTest::newRow("plain word, other case")
        << QByteArray("Appeler le DENTISTE\r\n") << none << "dentiste" << true;
    QTest::newRow("typed without accents, written with")
        << QByteArray("Été à la plage\r\n") << none << "ete" << true;
    QTest::newRow("typed with accents, written without")
        << QByteArray("ete a la plage\r\n") << none << "ÉTÉ" << true;
    // These bytes are not valid UTF-8, and the match shows such a file read in the single-byte
    // set. The next row shows a mostly UTF-8 file whose one stray byte is read that way, while its
    // other words still match as UTF-8.
    QTest::newRow("single-byte file")
        << QByteArray("\xC9t\xE9 \xE0 S\xE8te\r\n") << none << "été sete" << true;
    QTest::newRow("UTF-8 file with one stray single byte")
        << QByteArray("caf\xC3\xA9 et th\xE9\r\n") << none << "cafe the" << true;
    QTest::newRow("euro sign in the single-byte set")
        << QByteArray("prix 20 \x80\r\n") << none << "€" << true;
    QTest::newRow("every word is needed") << QByteArray("plage\r\n") << none << "plage soleil" << false;
    QTest::newRow("words may lie in different lines")
        << QByteArray("plage\r\nrien\r\nsoleil\r\n") << none << "soleil plage" << true;
    QTest::newRow("words may lie in notes and hours")
        << QByteArray("plage\r\n") << hours({{3, "soleil"}}) << "plage soleil" << true;
    // With starting hour 7, field 3 is 7 + 3 - 1 = 09:00, so the hour token matches only together
    // with a non-empty entry in that field. The next two rows check a wrong hour and an empty
    // field.
    QTest::newRow("an hour entry matches with its hour")
        << none << hours({{3, "dentiste"}}) << "09:00 dentiste" << true;
    QTest::newRow("another hour does not") << none << hours({{3, "dentiste"}}) << "10:00 dentiste" << false;
    QTest::newRow("an empty entry's hour finds nothing") << none << hours({}) << "09:00" << false;
    // The explicit length 15 keeps the zero byte and "cache" inside the array, so the search
    // itself must stop reading at the zero byte.
    QTest::newRow("text after a zero byte is no text")
        << QByteArray("visible\r\n\0cache", 15) << none << "cache" << false;
    // hours({}) already gives 17 lines, so "cachette" is an 18th line.
    QTest::newRow("hour lines past the 17th are not read") << none << hours({}) + "cachette\r\n"
                                                           << "cachette" << false;
    // A query of only blanks has no words, and it matches no day rather than every day.
    QTest::newRow("nothing typed") << QByteArray("tout\r\n") << none << "  \t " << false;
    // Words match as substrings after folding, not as whole words.
    QTest::newRow("a word inside a longer one") << QByteArray("anniversaire\r\n") << none << "vers" << true;
}

void TstDaySearch::matching()
{
    QFETCH(QByteArray, notes);
    QFETCH(QByteArray, hourFile);
    QFETCH(QString, query);
    QFETCH(bool, found);
    // Both files carry the key of kReference, so a match must return exactly one day dated
    // kReference and count no unreadable entries.
    QTemporaryDir dir;
    FileMap files;
    if (!notes.isNull())
        files[QStringLiteral("010400N.tav")] = notes;
    if (!hourFile.isNull())
        files[QStringLiteral("010400T.tav")] = hourFile;
    writeFiles(dir.path(), files);
    const SearchResult result
        = daynotes::searchDays(DayFolder {dir.path(), QStringLiteral("tav"), 7}, query, kReference);
    QCOMPARE(result.days.size(), found ? 1 : 0);
    QCOMPARE(result.unreadable, 0);
    if (found)
        QCOMPARE(result.days.constFirst().date, kReference);
}

void TstDaySearch::hitsAndMarks()
{
    // The hour file is named in another letter case and is still read as the reference day's
    // hours. Hits come one per line holding any query word: notes lines first with field 0, then
    // hour fields. Marks are (start, length) pairs in the text as written; "DENTISTE" starts at
    // index 20, after "Rendez-vous chez le ".
    QTemporaryDir dir;
    writeFiles(dir.path(),
        {{"010400N.tav", "Rendez-vous chez le DENTISTE\r\nrien ici\r\nE\xCC\x81t\xC3\xA9 : dentiste\r\n"},
            {"010400t.TAV", hours({{2, "Dentiste"}, {17, "fin"}})}});
    const SearchResult result
        = daynotes::searchDays(DayFolder {dir.path(), "tav", 22}, "dentiste ete", kReference);
    QCOMPARE(result.days.size(), 1);
    const auto& hits = result.days.constFirst().hits;
    QCOMPARE(hits.size(), 3);
    QCOMPARE(hits[0].field, 0);
    QCOMPARE(hits[0].text, QStringLiteral("Rendez-vous chez le DENTISTE"));
    QCOMPARE(hits[0].marks, (Marks {{20, 8}}));
    // The mark covers the letter and its combining accent, in the text as written.
    QCOMPARE(hits[1].text, QStringLiteral("E\u0301té : dentiste"));
    // E, the combining accent, t and é are four UTF-16 units although the folded word "ete" has
    // three, so "dentiste" starts at 7.
    QCOMPARE(hits[1].marks, (Marks {{0, 4}, {7, 8}}));
    // A column starting at 22:00 runs past midnight: field 2 is 23:00.
    QCOMPARE(hits[2].field, 2);
    QCOMPARE(hits[2].hour, 23);
    QCOMPARE(hits[2].marks, (Marks {{0, 8}}));
    // hourOfField wraps past midnight: 22 + 17 - 1 = 38, and 38 - 24 = 14.
    QCOMPARE(daynotes::hourOfField(22, 17), 14);
}

void TstDaySearch::nearestFirst()
{
    QTemporaryDir dir;
    writeFiles(dir.path(),
        {{"310300N.tav", "x"}, {"020400N.tav", "x"}, {"010400T.tav", hours({{1, "x"}})}, {"150101N.tav", "x"},
            {"010199N.tav", "x"}, {"050400N.tav", "autre"}, {"300400N.tav", "x"}});
    // Distances from 1 April 2000 are 0 days, 1 ahead for 2 April, 1 behind for 31 March, 29 for
    // 30 April, 289 for 15 January 2001 and 456 for 1 January 1999. 5 April is left out because
    // "autre" holds no x.
    const SearchResult result = daynotes::searchDays(DayFolder {dir.path(), "tav", 7}, "x", kReference);
    // Of two days as near, the later first; then the past and the future by distance.
    QCOMPARE(datesOf(result),
        (QList<QDate> {QDate(2000, 4, 1), QDate(2000, 4, 2), QDate(2000, 3, 31), QDate(2000, 4, 30),
            QDate(2001, 1, 15), QDate(1999, 1, 1)}));
}

// dateOfKey picks the century nearest the reference in which the day exists. Key year 98 against
// 2000 gives 1998, 2 years away, not 2098. Against 2080, 2098 (18 years) beats 1998 (82). 29
// February 00 exists in 2000 but not in 1900 or 2100, so 2000 wins even from 2060. 31 April exists
// in no century and gives an invalid QDate.
void TstDaySearch::keyCentury_data()
{
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("year");
    QTest::addColumn<QDate>("reference");
    QTest::addColumn<QDate>("expected");
    QTest::newRow("same century") << 6 << 3 << 98 << QDate(2000, 4, 1) << QDate(1998, 3, 6);
    QTest::newRow("next century is nearer") << 6 << 3 << 98 << QDate(2080, 1, 1) << QDate(2098, 3, 6);
    QTest::newRow("leap day only in 2000") << 29 << 2 << 0 << QDate(2060, 1, 1) << QDate(2000, 2, 29);
    QTest::newRow("a day no century has") << 31 << 4 << 0 << QDate(2000, 1, 1) << QDate();
}

void TstDaySearch::keyCentury()
{
    QFETCH(int, day);
    QFETCH(int, month);
    QFETCH(int, year);
    QFETCH(QDate, reference);
    QFETCH(QDate, expected);
    QCOMPARE(daynotes::dateOfKey(day, month, year, reference), expected);
}

void TstDaySearch::hostileEntriesAreCountedNotFollowed()
{
    // Refused for root too: a link, a pipe (which would block a reader), a folder, a file past the
    // bound. Each counts once, and the readable day is still found.
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QDir d(dir.path());
    writeBytes(QDir(elsewhere.path()).filePath("secret"), "cible\r\n");
    // The link points into a second temporary folder, so following it would find "cible" under a
    // day that must not appear.
    QVERIFY(QFile::link(QDir(elsewhere.path()).filePath("secret"), d.filePath("020400N.tav")));
    QCOMPARE(::mkfifo(QFile::encodeName(d.filePath("030400N.tav")).constData(), 0600), 0);
    QVERIFY(d.mkdir("040400N.tav"));
    // 2 << 20 is 2 MiB of filler, so "cible" lies past the bound.
    writeBytes(d.filePath("050400N.tav"), QByteArray(2 << 20, 'c') + "cible");
    writeBytes(d.filePath("060400N.tav"), "cible ordinaire\r\n");
    const SearchResult result = daynotes::searchDays(DayFolder {dir.path(), "tav", 7}, "cible", kReference);
    QCOMPARE(datesOf(result), (QList<QDate> {QDate(2000, 4, 6)}));
    QCOMPARE(result.unreadable, 4);
}

void TstDaySearch::cancelStopsBetweenFiles()
{
    QTemporaryDir dir;
    writeFiles(dir.path(), {{"010400N.tav", "x"}, {"020400N.tav", "x"}});
    // The flag is already set before the call, so not even the first of the two files yields a
    // day, and the result reports cancelled.
    const std::atomic_bool cancel = true;
    const SearchResult result
        = daynotes::searchDays(DayFolder {dir.path(), "tav", 7}, "x", kReference, &cancel);
    QVERIFY(result.cancelled);
    QVERIFY(result.days.isEmpty());
}

void TstDaySearch::missingFolder()
{
    // A folder that cannot be opened sets folderUnreadable instead of looking like a search with
    // no matches.
    const SearchResult result
        = daynotes::searchDays(DayFolder {"/nonexistent/tavel", "tav", 7}, "x", kReference);
    QVERIFY(result.folderUnreadable);
    QVERIFY(result.days.isEmpty());
}

QTEST_GUILESS_MAIN(TstDaySearch)
#include "tst_daysearch.moc"
