/*
 * Tests the storage of day pages: how a date in the regional short format becomes a six-character
 * file key, the exact bytes a save writes, how loose bytes read back, the errors raised for bad
 * dates and odd entries, what an interrupted save leaves behind, and which day files a purge
 * removes. Most tests set a regional format with ScopedRegional, work in a fresh QTemporaryDir,
 * call saveDayPage, loadDayPage or PurgeOldNotes, then check the files on disk. initTestCase
 * points XDG_DATA_HOME at m_home before any test runs. purgeUnderAWrongClock swaps that variable
 * to its own directory and sets it back to m_home at the end.
 */
#include "daynotes/DayNoteFiles.h"
#include "platform/core/Errors.h"
#include "platform/core/TextLines.h"

#include "TestFiles.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using daynotes::DayFile;
using daynotes::DayPage;

namespace {

// Builds a full hour list of kHourCount empty strings and puts each given text at its 1-based
// hour. For example, hours({{1, "lever"}, {17, "fin"}}) fills indexes 0 and 16, so indexes must
// run from 1 to kHourCount.
QStringList hours(std::initializer_list<std::pair<int, QString>> filled)
{
    QStringList list(daynotes::kHourCount);
    for (const auto& [index, text] : filled)
        list[index - 1] = text;
    return list;
}

// Gives count empty CRLF lines of two bytes each. For example, crlfLines(17) is the 34-byte hour
// file of an empty page.
QByteArray crlfLines(int count)
{
    return QByteArray("\r\n").repeated(count);
}

} // namespace

// One Qt Test case per private slot; data slots feed the slot of the same name one row at a time.
class TstDayNotes : public QObject {
    Q_OBJECT

    QTemporaryDir m_home; // the desktop's trash lives here

private slots:
    void initTestCase();
    void dayFileKey_data();
    void dayFileKey();
    void unparsableDateTouchesNoFile();
    void savedBytes_data();
    void savedBytes();
    void readRules_data();
    void readRules();
    void letterCaseOfStoredNames();
    void unwritableFileReportsAndKeepsOldCopy();
    void unreadableFileReportsBeforeReturningAnything();
    void crashBeforeRenameLeavesOldCopyWhole();
    void leftoversSettledAtStart_data();
    void leftoversSettledAtStart();
    void hostileDayFile_data();
    void hostileDayFile();
    void purgeWindow_data();
    void purgeWindow();
    void purgeReachesEverySpelling();
    void purgeLogsWhatItCannotDelete();
    void purgeUnderAWrongClock_data();
    void purgeUnderAWrongClock();
};

// Sets the data home before any test so that files a purge moves to the desktop's trash land in
// the temporary directory instead of the user's own.
void TstDayNotes::initTestCase()
{
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.path()));
}

// Each row gives a regional short-date format, date text in that format and the expected key: day,
// month and two-digit year, whatever order the format uses. The same text "06/03/1998" gives
// 060398 under dd/MM/yyyy but 030698 under MM/dd/yyyy. Because only the last two year digits are
// kept, 1998 and 2098 collide.
void TstDayNotes::dayFileKey_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("key");
    QTest::newRow("day first") << "dd/MM/yyyy"
                               << "06/03/1998"
                               << "060398";
    QTest::newRow("month first reads the same text as 3 June") << "MM/dd/yyyy"
                                                               << "06/03/1998"
                                                               << "030698";
    QTest::newRow("year first, key still day first") << "yyyy-MM-dd"
                                                     << "1998-03-06"
                                                     << "060398";
    QTest::newRow("end of 2000") << "dd/MM/yyyy"
                                 << "31/12/2000"
                                 << "311200";
    QTest::newRow("start of 2001") << "dd/MM/yyyy"
                                   << "01/01/2001"
                                   << "010101";
    QTest::newRow("a century later shares the key") << "dd/MM/yyyy"
                                                    << "06/03/2098"
                                                    << "060398";
}

void TstDayNotes::dayFileKey()
{
    QFETCH(QString, format);
    QFETCH(QString, date);
    QFETCH(QString, key);
    // The key depends on how the regional format reads the text, so the row's format is set under
    // the "fr" locale for this check.
    const ScopedRegional regional(QStringLiteral("fr"), format);
    QCOMPARE(daynotes::DayFileKey(date), key);
    // File names append N for the notes file or T for the hour file to the key, then a dot and the
    // extension.
    QCOMPARE(daynotes::dayFileName(date, DayFile::Notes, QStringLiteral("tav")), key + "N.tav");
    QCOMPARE(daynotes::dayFileName(date, DayFile::Hours, QStringLiteral("tav")), key + "T.tav");
}

// 31 February does not exist. Both save and load must throw ConvertError before touching the
// directory, which the final check confirms by finding it still empty.
void TstDayNotes::unparsableDateTouchesNoFile()
{
    const ScopedRegional regional;
    QTemporaryDir dir;
    const QString bad = QStringLiteral("31/02/1998");
    // Runs use and fails the test if it returns normally; any exception other than ConvertError
    // propagates and fails the test too.
    const auto expectConvertError = [&](const std::function<void()>& use) {
        try {
            use();
            QFAIL("no error");
        } catch (const platform::ConvertError& error) {
            QCOMPARE(error.message(), QStringLiteral("'31/02/1998' is not a valid date"));
        }
    };
    expectConvertError([&] { daynotes::saveDayPage(dir.path(), "tav", bad, {{"x"}, {}}); });
    expectConvertError([&] { daynotes::loadDayPage(dir.path(), "tav", bad); });
    QVERIFY(QDir(dir.path()).isEmpty());
}

// Expected on-disk bytes for a save of 6 March 1998: one CRLF-terminated line per note, nothing at
// all for no notes, and an hour file that always has 17 lines.
void TstDayNotes::savedBytes_data()
{
    QTest::addColumn<QStringList>("notes");
    QTest::addColumn<QStringList>("hours");
    QTest::addColumn<QByteArray>("notesBytes");
    QTest::addColumn<QByteArray>("hoursBytes");

    QTest::newRow("empty page: 0 and 34 bytes")
        << QStringList() << hours({}) << QByteArray("") << crlfLines(17);
    QTest::newRow("every line ends with CR LF")
        << QStringList {"Dentiste", "", "appeler Marc"} << hours({{1, "lever"}, {17, "fin"}})
        << QByteArray("Dentiste\r\n\r\nappeler Marc\r\n")
        << QByteArray("lever\r\n") + crlfLines(15) + "fin\r\n";
    QTest::newRow("accented text in UTF-8")
        << QStringList {QString::fromUtf8("Août, très bien")} << hours({{2, QString::fromUtf8("réunion")}})
        << QByteArray("Ao\xc3\xbbt, tr\xc3\xa8s bien\r\n")
        << QByteArray("\r\nr\xc3\xa9union\r\n") + crlfLines(15);
    // Two given hours are written as two lines, then padded with 15 empty ones to reach 17.
    QTest::newRow("fewer than 17 hours are filled up")
        << QStringList() << QStringList {"a", "b"} << QByteArray("")
        << QByteArray("a\r\nb\r\n") + crlfLines(15);
}

void TstDayNotes::savedBytes()
{
    QFETCH(QStringList, notes);
    QFETCH(QStringList, hours);
    QFETCH(QByteArray, notesBytes);
    QFETCH(QByteArray, hoursBytes);
    const ScopedRegional regional;
    QTemporaryDir dir;
    daynotes::saveDayPage(dir.path(), "tav", "06/03/1998", {notes, hours});

    QCOMPARE(readBytes(dir.filePath("060398N.tav")), notesBytes);
    QCOMPARE(readBytes(dir.filePath("060398T.tav")), hoursBytes);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2); // no temporary left over

    const DayPage back = daynotes::loadDayPage(dir.path(), "tav", "06/03/1998");
    QCOMPARE(back.notes, notes);
    QCOMPARE(back.hours.size(), daynotes::kHourCount);
    // Only as many loaded hours as the row supplied are compared. In the two-hour row, the first
    // two loaded hours must equal "a" and "b", and the 15 padding hours must only exist, which the
    // size check above ensures.
    QCOMPARE(back.hours.mid(0, hours.size()), hours.mid(0, daynotes::kHourCount));
}

// The rows cover the read rules. A missing file reads as empty notes or 17 empty hours. A lone LF
// and a lone CR each end a line, and a last unterminated line still counts. A zero byte stops the
// text, and hours past the 17th are dropped. Bytes that are not UTF-8 decode as Windows-1252.
void TstDayNotes::readRules_data()
{
    QTest::addColumn<QByteArray>("notesBytes"); // null: no file
    QTest::addColumn<QByteArray>("hoursBytes");
    QTest::addColumn<QStringList>("notes");
    QTest::addColumn<QStringList>("hours");

    // A null QByteArray, unlike QByteArray(""), which is empty but not null; readRules writes no
    // file for it.
    const QByteArray none;
    QTest::newRow("no files: everything empty") << none << none << QStringList() << hours({});
    QTest::newRow("notes only") << QByteArray("un\r\ndeux\r\n") << none << QStringList {"un", "deux"}
                                << hours({});
    QTest::newRow("hours only") << none << QByteArray("\r\n\r\nneuf heures\r\n") << QStringList()
                                << hours({{3, "neuf heures"}});
    // "a\nb\rc\r\n\nd" splits as a | b | c | (empty) | d: the CRLF after c is one line end, and
    // the following LF ends an empty line.
    QTest::newRow("lone LF, lone CR, last line unterminated")
        << QByteArray("a\nb\rc\r\n\nd") << none << QStringList {"a", "b", "c", "", "d"} << hours({});
    QTest::newRow("a zero byte ends the text")
        << QByteArray("avant\r\nmi") + QByteArray(1, '\0') + "lieu\r\napres" << none
        << QStringList {"avant", "mi"} << hours({});
    QTest::newRow("20 hour lines: the first 17 count")
        << none << QByteArray("h1\r\n") + crlfLines(15) + "h17\r\nh18\r\nh19\r\nh20\r\n"
        << QStringList() << hours({{1, "h1"}, {17, "h17"}});
    QTest::newRow("3 hour lines: the other fields empty")
        << none << QByteArray("a\r\nb\r\nc") << QStringList() << hours({{1, "a"}, {2, "b"}, {3, "c"}});
    QTest::newRow("not UTF-8: read as Windows-1252")
        << QByteArray("Ao\xfbt \x80 \x93ok\x94\r\n") << QByteArray("caf\xe9\r\n")
        << QStringList {QString::fromUtf8("Août € “ok”")} << hours({{1, QString::fromUtf8("café")}});
}

// Writes only the files the row supplies, under the exact spellings, then checks that one load
// yields the expected notes and hours.
void TstDayNotes::readRules()
{
    QFETCH(QByteArray, notesBytes);
    QFETCH(QByteArray, hoursBytes);
    QFETCH(QStringList, notes);
    QFETCH(QStringList, hours);
    const ScopedRegional regional;
    QTemporaryDir dir;
    if (!notesBytes.isNull())
        writeBytes(dir.filePath("060398N.tav"), notesBytes);
    if (!hoursBytes.isNull())
        writeBytes(dir.filePath("060398T.tav"), hoursBytes);

    const DayPage page = daynotes::loadDayPage(dir.path(), "tav", "06/03/1998");
    QCOMPARE(page.notes, notes);
    QCOMPARE(page.hours, hours);
}

void TstDayNotes::letterCaseOfStoredNames()
{
    const ScopedRegional regional;
    QTemporaryDir dir;
    // Copied from a case-insensitive system: only other spellings exist.
    writeBytes(dir.filePath("060398n.TAV"), "copie\r\n");
    writeBytes(dir.filePath("060398t.tav"), "huit\r\n");
    DayPage page = daynotes::loadDayPage(dir.path(), "tav", "06/03/1998");
    QCOMPARE(page.notes, QStringList {"copie"});
    QCOMPARE(page.hours.first(), QStringLiteral("huit"));

    // A save writes the exact spelling, which then wins over the copy; a directory given
    // with its trailing separator names the same files.
    daynotes::saveDayPage(dir.path() + "/", "tav", "06/03/1998", {{"nouveau"}, {"neuf"}});
    QVERIFY(QFile::exists(dir.filePath("060398N.tav")));
    QVERIFY(QFile::exists(dir.filePath("060398T.tav")));
    page = daynotes::loadDayPage(dir.path(), "tav", "06/03/1998");
    QCOMPARE(page.notes, QStringList {"nouveau"});
    QCOMPARE(page.hours.first(), QStringLiteral("neuf"));
}

// A save writes the notes file first and the hour file second. The first failure throws
// FileCreateError, whose French message names the path and, when known, adds a reason line after
// "\n".
void TstDayNotes::unwritableFileReportsAndKeepsOldCopy()
{
    const ScopedRegional regional;
    QTemporaryDir dir;

    // A directory that does not exist: the notes file fails and the hour file is not tried.
    const QString missing = dir.filePath("absent");
    try {
        daynotes::saveDayPage(missing, "tav", "06/03/1998", {{"x"}, {}});
        QFAIL("no error");
    } catch (const platform::FileCreateError& error) {
        QCOMPARE(error.message(), "Ne peut créer le fichier " + missing + "/060398N.tav");
    }

    // Something that is not a file holds the hour file's name: the notes are written, the old
    // thing stays.
    QVERIFY(QDir(dir.path()).mkdir("060398T.tav"));
    writeBytes(dir.filePath("060398N.tav"), "ancien\r\n");
    try {
        daynotes::saveDayPage(dir.path(), "tav", "06/03/1998", {{"nouveau"}, {}});
        QFAIL("no error");
    } catch (const platform::FileCreateError& error) {
        QCOMPARE(error.message(),
            "Ne peut créer le fichier " + dir.filePath("060398T.tav")
                + "\nC'est un dossier, pas un fichier ordinaire.");
    }
    // The notes file was already replaced when the hour file failed, so a failed save can leave a
    // page half updated.
    QCOMPARE(readBytes(dir.filePath("060398N.tav")), QByteArray("nouveau\r\n"));
    // The directory holding the hour file's name is left in place rather than replaced.
    QVERIFY(QFileInfo(dir.filePath("060398T.tav")).isDir());
}

// The notes file is fine but the hour name is a directory. Load must throw FileOpenError instead
// of returning a page with notes and empty hours.
void TstDayNotes::unreadableFileReportsBeforeReturningAnything()
{
    const ScopedRegional regional;
    QTemporaryDir dir;
    writeBytes(dir.filePath("060398N.tav"), "notes\r\n");
    QVERIFY(QDir(dir.path()).mkdir("060398T.tav"));
    try {
        daynotes::loadDayPage(dir.path(), "tav", "06/03/1998");
        QFAIL("no error");
    } catch (const platform::FileOpenError& error) {
        QCOMPARE(error.message(),
            "Ne peut ouvrir le fichier " + dir.filePath("060398T.tav")
                + "\nC'est un dossier, pas un fichier ordinaire.");
    }
}

// Saves a page, then makes the next save fail before its commit step. The save must throw
// WriteError and leave both old files byte for byte.
void TstDayNotes::crashBeforeRenameLeavesOldCopyWhole()
{
    const ScopedRegional regional;
    QTemporaryDir dir;
    daynotes::saveDayPage(dir.path(), "tav", "06/03/1998", {{"ancien", "texte"}, {"h"}});
    const QByteArray oldNotes = readBytes(dir.filePath("060398N.tav"));
    const QByteArray oldHours = readBytes(dir.filePath("060398T.tav"));

    platform::setFailBeforeCommitForTesting(true);
    try {
        daynotes::saveDayPage(dir.path(), "tav", "06/03/1998", {{"nouveau"}, {"x"}});
        // The failure switch is turned off on both paths so it cannot reach later saves in this or
        // other tests.
        platform::setFailBeforeCommitForTesting(false);
        QFAIL("no error");
    } catch (const platform::WriteError& error) {
        platform::setFailBeforeCommitForTesting(false);
        QCOMPARE(error.message(), QStringLiteral("Erreur d'écriture dans le flux"));
    }
    QCOMPARE(readBytes(dir.filePath("060398N.tav")), oldNotes);
    QCOMPARE(readBytes(dir.filePath("060398T.tav")), oldHours);
    // QDir::Files without QDir::Hidden skips dot names, so the count stays 2 even though the
    // dot-named temporary checked below is still there.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);

    // The temporary left behind is never read as a day, and the next purge settles it even when
    // it keeps every day (here it holds the newest text: kept beside the day); a folder that
    // merely looks like one stays.
    const auto leftovers
        = [&] { return QDir(dir.path()).entryList({".tavel-save-*"}, QDir::AllEntries | QDir::Hidden); };
    QCOMPARE(leftovers().size(), 1);
    QCOMPARE(daynotes::loadDayPage(dir.path(), "tav", "06/03/1998").notes, (QStringList {"ancien", "texte"}));
    QVERIFY(QDir(dir.path()).mkdir(".tavel-save-folder"));
    // A delay of 365 removes no day files, yet the purge still settles the leftover; only the
    // directory of that name survives.
    daynotes::PurgeOldNotes(dir.path(), "tav", 365);
    QCOMPARE(leftovers(), QStringList {".tavel-save-folder"});
    QCOMPARE(readBytes(dir.filePath("060398N.tav")), oldNotes);
    // The leftover's newer text is kept next to the day file under the ".recovered" suffix, while
    // the day file keeps its old bytes.
    QCOMPARE(readBytes(dir.filePath("060398N.tav.recovered")), QByteArray("nouveau\r\n"));
}

// The leftover name carries the day file's name between ".tavel-save-" and "~". Leftovers with
// other text are kept; "-2" is used when ".recovered" is taken. Equal or empty ones are removed.
// One whose name names no day goes to "tavel.recovered". A negative age makes the day file newer
// than the leftover.
void TstDayNotes::leftoversSettledAtStart_data()
{
    QTest::addColumn<QString>("name"); // of the leftover
    QTest::addColumn<QByteArray>("leftover");
    QTest::addColumn<QByteArray>("day"); // null: no day file
    QTest::addColumn<int>("age"); // seconds the day file is older than the leftover
    QTest::addColumn<QString>("kept"); // where the leftover's text stays; empty: removed
    const QString named = ".tavel-save-060398N.tav~k3x9";
    QTest::newRow("newer and different: kept beside the day")
        << named << QByteArray("nouveau\r\n") << QByteArray("ancien\r\n") << 60 << "060398N.tav.recovered";
    QTest::newRow("a copy already kept: numbered")
        << named << QByteArray("nouveau\r\n") << QByteArray("ancien\r\n") << 60 << "060398N.tav.recovered-2";
    QTest::newRow("its day file gone: kept")
        << named << QByteArray("nouveau\r\n") << QByteArray() << 0 << "060398N.tav.recovered";
    QTest::newRow("the same bytes: removed")
        << named << QByteArray("même\r\n") << QByteArray("même\r\n") << 60 << "";
    QTest::newRow("older than its day file, text the day lacks: kept")
        << named << QByteArray("nouveau\r\n") << QByteArray("ancien\r\n") << -60 << "060398N.tav.recovered";
    QTest::newRow("empty: removed") << named << QByteArray("") << QByteArray("ancien\r\n") << 60 << "";
    QTest::newRow("not saying whose: kept") << ".tavel-save-k3x9" << QByteArray("nouveau\r\n")
                                            << QByteArray("ancien\r\n") << 60 << "tavel.recovered";
}

void TstDayNotes::leftoversSettledAtStart()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, leftover);
    QFETCH(QByteArray, day);
    QFETCH(int, age);
    QFETCH(QString, kept);
    const ScopedRegional regional;
    QTemporaryDir dir;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Writes bytes, then sets the file's modification time, so each row controls which of the two
    // files is newer.
    const auto write = [&](const QString& file, const QByteArray& bytes, const QDateTime& when) {
        writeBytes(dir.filePath(file), bytes);
        QFile f(dir.filePath(file));
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(when, QFileDevice::FileModificationTime));
    };
    write(name, leftover, now);
    if (!day.isNull())
        write("060398N.tav", day, now.addSecs(-age));
    // For the numbered row a ".recovered" file with other text already exists, so the new copy
    // must take the "-2" name and leave it alone.
    if (kept.endsWith("-2"))
        writeBytes(dir.filePath("060398N.tav.recovered"), "plus ancien\r\n");

    daynotes::PurgeOldNotes(dir.path(), "tav", 30);
    QVERIFY(!QFile::exists(dir.filePath(name)));
    QCOMPARE(readBytes(dir.filePath("060398N.tav")), day.isNull() ? QByteArray("<missing>") : day);
    if (!kept.isEmpty())
        QCOMPARE(readBytes(dir.filePath(kept)), leftover);
    const QStringList others = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    // Counts what remains: the day file, the kept copy and, in the "-2" row, the older copy. For
    // that row this is 1 + 1 + 1 = 3. Hidden is included so a leftover that survived would show.
    QCOMPARE(others.size(), int(!day.isNull()) + int(!kept.isEmpty()) + int(kept.endsWith("-2")));
    // The day itself reads as before: the copy is beside it, never in its place.
    if (!day.isNull())
        QCOMPARE(daynotes::loadDayPage(dir.path(), "tav", "06/03/1998").notes, platform::splitTextLines(day));
}

// Each row names an entry placed under the notes file's name and the reason line both load and
// save must report. The three link kinds share one reason, and a regular file one byte over
// kDayFileMaxBytes gets a size reason.
void TstDayNotes::hostileDayFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    const QString notRegular = QStringLiteral(", pas un fichier ordinaire");
    const QString link = "C'est un lien symbolique" + notRegular + " : il n'est ni suivi ni modifié.";
    QTest::newRow("link to a file elsewhere") << "link" << link;
    QTest::newRow("dangling link") << "dangling" << link;
    QTest::newRow("link to a device") << "device link" << link;
    QTest::newRow("named pipe") << "fifo"
                                << "C'est un tube nommé" + notRegular + ".";
    QTest::newRow("folder") << "folder"
                            << "C'est un dossier" + notRegular + ".";
    QTest::newRow("larger than the bound")
        << "huge" << QStringLiteral("Il dépasse la taille permise (1 Mo).");
}

void TstDayNotes::hostileDayFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const ScopedRegional regional;
    // elsewhere holds the link target outside the day directory, so a write through the link would
    // show up in victim.
    QTemporaryDir dir, elsewhere;
    const QString notes = dir.filePath("060398N.tav");
    const QString victim = elsewhere.filePath("victim");
    writeBytes(victim, "someone else's\n");
    if (kind == "link")
        QVERIFY(QFile::link(victim, notes));
    else if (kind == "dangling")
        QVERIFY(QFile::link(elsewhere.filePath("absent"), notes));
    else if (kind == "device link")
        QVERIFY(QFile::link("/dev/zero", notes));
    else if (kind == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(notes).constData(), 0600), 0);
    else if (kind == "folder")
        QVERIFY(QDir(dir.path()).mkdir("060398N.tav"));
    else
        writeBytes(notes, QByteArray(platform::kDayFileMaxBytes + 1, 'x'));
    // Snapshot of the entry's kind and size, compared after the load and save to prove neither
    // replaced or resized it.
    const QFileInfo before(notes);

    // Reading says why at once, and never blocks on the pipe.
    try {
        daynotes::loadDayPage(dir.path(), "tav", "06/03/1998");
        QFAIL("no error");
    } catch (const platform::FileOpenError& error) {
        QCOMPARE(error.message(), "Ne peut ouvrir le fichier " + notes + u'\n' + reason);
    }
    // The oversized row skips the save check; the other rows must refuse to save with the same
    // reason.
    if (kind != "huge") {
        try {
            daynotes::saveDayPage(dir.path(), "tav", "06/03/1998", {{"mine"}, {}});
            QFAIL("no error");
        } catch (const platform::FileCreateError& error) {
            QCOMPARE(error.message(), "Ne peut créer le fichier " + notes + u'\n' + reason);
        }
    }
    // Nothing written through the link, nothing replaced, nothing left over.
    QCOMPARE(readBytes(victim), QByteArray("someone else's\n"));
    // The dangling link's target must not have been created by following the link.
    QVERIFY(!QFileInfo::exists(elsewhere.filePath("absent")));
    const QFileInfo after(notes);
    QCOMPARE(after.isSymLink(), before.isSymLink());
    QCOMPARE(after.isDir(), before.isDir());
    QCOMPARE(after.size(), before.size());
    // QDir::System makes the pipe and the dangling link show up as well, so the list proves no
    // temporary or other file was left in the directory.
    QCOMPARE(
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System),
        QStringList {"060398N.tav"});
}

void TstDayNotes::purgeWindow_data()
{
    QTest::addColumn<int>("destroyDelay");
    QTest::addColumn<bool>("trailingSeparator");
    // Days back from today (1 April 2000) whose files go: destroyDelay + 1 up to 365.
    QTest::newRow("30: 2 April 1999 to 1 March 2000 go") << 30 << false;
    QTest::newRow("30, directory with separator") << 30 << true;
    QTest::newRow("364: only the day a year back") << 364 << false;
    QTest::newRow("365: nothing") << 365 << false;
}

// With the clock fixed at 1 April 2000, writes both files for every day from 3 days ahead to 400
// days back, purges, then checks each file against the window of days destroyDelay + 1 to 365
// back.
void TstDayNotes::purgeWindow()
{
    QFETCH(int, destroyDelay);
    QFETCH(bool, trailingSeparator);
    const ScopedRegional regional;
    const ScopedClock clock(QDateTime(QDate(2000, 4, 1), QTime(9, 0)));
    QTemporaryDir dir;
    const QDate today(2000, 4, 1);
    const auto dateText = [&](int back) { return today.addDays(-back).toString("dd/MM/yyyy"); };
    for (int back = -3; back <= 400; ++back) {
        for (const DayFile which : {DayFile::Notes, DayFile::Hours})
            writeBytes(daynotes::dayFilePath(dir.path(), dateText(back), which, "tav"), "n\r\n");
    }
    // A file that is not named like a day file must survive any purge.
    writeBytes(dir.filePath("autre.txt"), "x");

    daynotes::PurgeOldNotes(dir.path() + (trailingSeparator ? "/" : ""), "tav", destroyDelay);

    int deleted = 0;
    for (int back = -3; back <= 400; ++back) {
        // A day goes only if it is more than destroyDelay and at most 365 days back. With 30, day
        // 31 goes, day 30 stays, day 366 stays, and future days stay.
        const bool gone = back > destroyDelay && back <= 365;
        for (const DayFile which : {DayFile::Notes, DayFile::Hours}) {
            const QString path = daynotes::dayFilePath(dir.path(), dateText(back), which, "tav");
            if (QFile::exists(path) == gone)
                QFAIL(qPrintable(QStringLiteral("%1 days back, %2: wrong").arg(back).arg(path)));
        }
        // Counts days, not files, so a delay of 30 expects 365 - 30 = 335.
        deleted += gone ? 1 : 0;
    }
    QCOMPARE(deleted, 365 - destroyDelay);
    QVERIFY(QFile::exists(dir.filePath("autre.txt")));
}

// The purge matches the key, the N/T letter and the extension in any letter case, but not another
// extension. 2 March 2000 is exactly 30 days back, so it is kept.
void TstDayNotes::purgeReachesEverySpelling()
{
    const ScopedRegional regional;
    const ScopedClock clock(QDateTime(QDate(2000, 4, 1), QTime(9, 0)));
    QTemporaryDir dir;
    // 2 April 1999 is in the window; 2 March 2000 is the first day kept with 30.
    for (const char* name : {"020499N.tav", "020499n.tav", "020499T.TAV", "020300n.tav", "020499N.txt"})
        writeBytes(dir.filePath(QString::fromLatin1(name)), "x");
    daynotes::PurgeOldNotes(dir.path(), "tav", 30);
    QCOMPARE(
        QDir(dir.path()).entryList(QDir::Files, QDir::Name), (QStringList {"020300n.tav", "020499N.txt"}));
}

// A non-empty directory under a day file's name cannot be removed. The purge must log a warning
// starting with the given text, then still remove 020499T.tav and 030499N.tav, which is 364 days
// back.
void TstDayNotes::purgeLogsWhatItCannotDelete()
{
    const ScopedRegional regional;
    const ScopedClock clock(QDateTime(QDate(2000, 4, 1), QTime(9, 0)));
    QTemporaryDir dir;
    // A directory under a day file's name stays even for root; the purge goes on past it.
    QVERIFY(QDir(dir.path()).mkpath("020499N.tav/inside"));
    writeBytes(dir.filePath("020499T.tav"), "x");
    writeBytes(dir.filePath("030499N.tav"), "x");
    // The warning must appear, or the test fails; matching it also keeps it out of the test
    // output.
    QTest::ignoreMessage(QtWarningMsg,
        QRegularExpression(QStringLiteral("^Purge cannot delete \"%1\": ").arg(dir.filePath("020499N.tav"))));
    daynotes::PurgeOldNotes(dir.path(), "tav", 30);
    QCOMPARE(
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList {"020499N.tav"});
    QVERIFY(QFileInfo::exists(dir.filePath("020499N.tav/inside")));
}

// Expected results with 30 days kept. When the clocks agree, 1 March (31 days back) and 2 April
// 1999 (365 back) are cleared. At 6 May only 1 March is cleared, even though 1 April and 15 March
// are past 30 days by that clock. A year ahead nothing is cleared; 10 days behind, only 2 April
// 1999 is.
void TstDayNotes::purgeUnderAWrongClock_data()
{
    QTest::addColumn<QDate>("clock"); // what this machine's clock says
    QTest::addColumn<QDate>("written"); // when the day files were last written, by their times
    QTest::addColumn<bool>("planned"); // a note planned for 1 December 2000 besides
    QTest::addColumn<QStringList>("cleared");

    // Notes of 1 April 2000 (the real today), 15 and 1 March 2000 and 2 April 1999; a page of
    // 5 May 2000 visited and left empty. 30 days kept.
    const QDate realToday(2000, 4, 1);
    QTest::newRow("clocks agree") << realToday << realToday << false
                                  << QStringList {"010300N.tav", "020499N.tav"};
    // 2 April 1999 is more than a year back by then, and stays in any case.
    QTest::newRow("35 days ahead") << QDate(2000, 5, 6) << realToday << false << QStringList {"010300N.tav"};
    QTest::newRow("35 days ahead, a note planned")
        << QDate(2000, 5, 6) << realToday << true << QStringList {"010300N.tav"};
    QTest::newRow("a year ahead") << QDate(2001, 4, 1) << realToday << false << QStringList();
    QTest::newRow("10 days behind") << QDate(2000, 3, 22) << realToday << false
                                    << QStringList {"020499N.tav"};
}

void TstDayNotes::purgeUnderAWrongClock()
{
    QFETCH(QDate, clock);
    QFETCH(QDate, written);
    QFETCH(bool, planned);
    QFETCH(QStringList, cleared);
    const ScopedRegional regional;
    // The clock is set to the row's date at 9:00, while the files' modification times below are
    // set to the written date at 8:00.
    const ScopedClock fixed(QDateTime(clock, QTime(9, 0)));
    QTemporaryDir dir;
    QTemporaryDir home;
    // A fresh data home per row, so the trash listing at the end holds only this row's files.
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    QStringList names {"010400N.tav", "150300N.tav", "010300N.tav", "020499N.tav"};
    if (planned)
        names.append("011200N.tav");
    for (const QString& name : std::as_const(names))
        writeBytes(dir.filePath(name), "n\r\n");
    // The empty page of 5 May 2000: an empty notes file and an hour file of blank lines; it stays
    // in every row.
    writeBytes(dir.filePath("050500N.tav"), "");
    writeBytes(dir.filePath("050500T.tav"), crlfLines(daynotes::kHourCount));
    names << "050500N.tav"
          << "050500T.tav";
    for (const QString& name : std::as_const(names)) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime(written, QTime(8, 0)), QFileDevice::FileModificationTime));
    }

    daynotes::PurgeOldNotes(dir.path(), "tav", 30);

    QStringList left = names;
    for (const QString& name : std::as_const(cleared))
        left.removeAll(name);
    left.sort();
    // What remains must be every written name minus the cleared ones, in name order.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files, QDir::Name), left);
    // What was cleared can be taken back from the desktop's trash.
    QStringList trashed = QDir(home.filePath("Trash/files")).entryList(QDir::Files, QDir::Name);
    // The cleared names are listed in name order in each row, so they must match the sorted trash
    // listing exactly.
    QCOMPARE(trashed, cleared);
    // Restores the data home set in initTestCase so later code does not use this row's deleted
    // directory.
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.path()));
}

QTEST_GUILESS_MAIN(TstDayNotes)
#include "tst_daynotes.moc"
