/*
 * Checks how synchroniser files beside day files are handled. It covers recognising conflict
 * copies named by Syncthing, Nextcloud and Dropbox, with their kind, origin and time, and telling
 * synchronisers' housekeeping files apart. It covers naming and placing this machine's own
 * Syncthing-style copy, tagged from the machine id, and listing copies in a folder with sizes and
 * order. It also covers removing copies of cleared days in the purge. initTestCase sets
 * XDG_DATA_HOME and the machine id first, because later checks expect the tag that id gives.
 */
#include "daynotes/DayNoteFiles.h"
#include "daynotes/FolderIndex.h"
#include "daynotes/SyncFiles.h"
#include "platform/core/MachineId.h"

#include "TestFiles.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using daynotes::ConflictCopy;
using daynotes::ConflictKind;

Q_DECLARE_METATYPE(ConflictKind)

namespace {

// Builds a local date-time; omitted fields default to midnight, which is what a Dropbox copy's
// date-only time becomes.
QDateTime at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

// Everything in the folder but the dot entries, folders included.
QStringList entries(const QString& path)
{
    return QDir(path).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TstSyncFiles : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;

private slots:
    void initTestCase();
    void conflictNames_data();
    void conflictNames();
    void folderListsRegularCopiesOldestFirst();
    void synchroniserFiles_data();
    void synchroniserFiles();
    void ownCopyIsReadBackAsOne_data();
    void ownCopyIsReadBackAsOne();
    void ownCopyTakesNoNameInUse();
    void machinesTagTheirCopiesApart_data();
    void machinesTagTheirCopiesApart();
    void tooLargeCopiesAreListed();
    void purgeWithConflictCopies_data();
    void purgeWithConflictCopies();
};

void TstSyncFiles::initTestCase()
{
    // The purge's trash, and this machine as the tests know it.
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.path()));
    // Rows expecting the tag SWGX4TE depend on this id; machinesTagTheirCopiesApart sets it back
    // after each change.
    platform::setMachineIdForTesting("4c2b6f0e8a1d4e7f9b3c5a6d7e8f9012");
}

// Each row names a file and the day file it might copy. Rows where isCopy is true also give the
// kind, origin and time read from the name.
void TstSyncFiles::conflictNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("dayFile");
    QTest::addColumn<bool>("isCopy");
    QTest::addColumn<ConflictKind>("kind");
    QTest::addColumn<QString>("origin");
    QTest::addColumn<QDateTime>("madeAt");

    const QString notes = QStringLiteral("060398N.tav");
    const QDateTime moment = at(2026, 12, 13, 10, 15, 30);
    const auto copy = [&](const char* row, const char* name, const QString& day, ConflictKind kind,
                          const QString& origin, const QDateTime& madeAt) {
        QTest::newRow(row) << QString::fromUtf8(name) << day << true << kind << origin << madeAt;
    };
    // The kind, origin and time columns of these rows are never read, since conflictNames returns
    // as soon as it finds no copy.
    const auto notCopy
        = [&](const char* row, const char* name, const QString& day = QStringLiteral("060398N.tav")) {
              QTest::newRow(row) << QString::fromUtf8(name) << day << false << ConflictKind::Syncthing
                                 << QString() << QDateTime();
          };

    // Syncthing form: the day stem, ".sync-conflict-YYYYMMDD-HHMMSS-", a seven-character
    // upper-case tag taken as origin, then the day file's extension.
    copy("Syncthing", "060398N.sync-conflict-20261213-101530-ABCDEFG.tav", notes, ConflictKind::Syncthing,
        "ABCDEFG", moment);
    // The stem and extension match the day file regardless of letter case.
    copy("Syncthing, day file in another letter case", "060398n.sync-conflict-20261213-101530-ABCDEFG.TAV",
        notes, ConflictKind::Syncthing, "ABCDEFG", moment);
    copy("Syncthing, hour file with a one-letter extension",
        "060398T.sync-conflict-20261213-101530-Z2345AB.t", "060398T.t", ConflictKind::Syncthing, "Z2345AB",
        moment);
    // With an empty extension the trailing dot must still be present.
    copy("Syncthing, empty extension keeps its dot", "060398N.sync-conflict-20261213-101530-ABCDEFG.",
        "060398N.", ConflictKind::Syncthing, "ABCDEFG", moment);
    // Nextcloud form: the stem, then " (conflicted copy [owner ]YYYY-MM-DD HHMMSS)". The origin is
    // the owner, empty when absent.
    copy("Nextcloud", "060398N (conflicted copy 2026-12-13 101530).tav", notes, ConflictKind::Nextcloud, "",
        moment);
    copy("Nextcloud with the account's name", "060398N (conflicted copy jean dupont 2026-12-13 101530).tav",
        notes, ConflictKind::Nextcloud, "jean dupont", moment);
    copy("Nextcloud, older spelling", "060398N_conflict-20261213-101530.tav", notes, ConflictKind::Nextcloud,
        "", moment);
    // The Dropbox form carries only a date, so madeAt is midnight. The origin is everything before
    // the closing "'s conflicted copy", apostrophes inside it included. A " (n)" counter after the
    // date is allowed.
    copy("Dropbox: a date, no time", "060398N (Laptop's conflicted copy 2026-12-13).tav", notes,
        ConflictKind::Dropbox, "Laptop", at(2026, 12, 13));
    copy("Dropbox, second copy of the day, owner with an apostrophe",
        "060398N (Jo's Laptop's conflicted copy 2026-12-13 (1)).tav", notes, ConflictKind::Dropbox,
        "Jo's Laptop", at(2026, 12, 13));

    // Each negative row breaks one strict part of the patterns. These are the day key and kind
    // letter, the extension, digit counts and ranges, ASCII digits, the tag's case and length, and
    // the exact words and their case. The others are a real calendar date, and a time or owner in
    // the Nextcloud form.
    notCopy("the day file itself", "060398N.tav");
    notCopy("another day", "070398N.sync-conflict-20261213-101530-ABCDEFG.tav");
    notCopy(
        "the hour file's copy is not the notes file's", "060398T.sync-conflict-20261213-101530-ABCDEFG.tav");
    notCopy("key with a letter more", "060398NX.sync-conflict-20261213-101530-ABCDEFG.tav");
    notCopy("no extension", "060398N.sync-conflict-20261213-101530-ABCDEFG");
    notCopy("another extension", "060398N.sync-conflict-20261213-101530-ABCDEFG.txt");
    notCopy("Syncthing, seven date digits", "060398N.sync-conflict-2026121-101530-ABCDEFG.tav");
    notCopy("Syncthing, month 13", "060398N.sync-conflict-20261313-101530-ABCDEFG.tav");
    notCopy("Syncthing, hour 25", "060398N.sync-conflict-20261213-251530-ABCDEFG.tav");
    notCopy("Syncthing, tag in lower case", "060398N.sync-conflict-20261213-101530-abcdefg.tav");
    notCopy("Syncthing, six-letter tag", "060398N.sync-conflict-20261213-101530-ABCDEF.tav");
    notCopy("Syncthing, other digits than ASCII", "060398N.sync-conflict-٢٠٢٦١٢١٣-101530-ABCDEFG.tav");
    notCopy("Nextcloud, time with colons", "060398N (conflicted copy 2026-12-13 10:15:30).tav");
    notCopy("Nextcloud, words in another letter case", "060398N (Conflicted Copy 2026-12-13 101530).tav");
    notCopy("Nextcloud, 30 February", "060398N (conflicted copy 2026-02-30 101530).tav");
    notCopy("conflicted copy without time or owner", "060398N (conflicted copy 2026-12-13).tav");
    notCopy("Dropbox, date without dashes", "060398N (Laptop's conflicted copy 20261213).tav");
    notCopy("Syncthing's temporary of the day file", ".syncthing.060398N.tav.tmp");
}

void TstSyncFiles::conflictNames()
{
    QFETCH(QString, name);
    QFETCH(QString, dayFile);
    QFETCH(bool, isCopy);
    QFETCH(ConflictKind, kind);
    QFETCH(QString, origin);
    QFETCH(QDateTime, madeAt);

    const QList<ConflictCopy> found = daynotes::conflictCopiesAmong({name}, dayFile);
    if (!isCopy) {
        QCOMPARE(found.size(), 0);
        return;
    }
    QCOMPARE(found.size(), 1);
    QCOMPARE(found[0].fileName, name);
    QCOMPARE(found[0].kind, kind);
    QCOMPARE(found[0].origin, origin);
    QCOMPARE(found[0].madeAt, madeAt);
    // A recognised copy must also pass the quick name test and must not be taken for synchroniser
    // housekeeping.
    QVERIFY(daynotes::mayBeConflictCopy(name));
    QVERIFY(!daynotes::isSynchroniserFile(name));
}

void TstSyncFiles::folderListsRegularCopiesOldestFirst()
{
    QTemporaryDir dir;
    const QString newer = QStringLiteral("060398N.sync-conflict-20261213-101530-ABCDEFG.tav");
    const QString older = QStringLiteral("060398N (Laptop's conflicted copy 2026-12-12).tav");
    const QString sameSecond = QStringLiteral("060398N (conflicted copy 2026-12-13 101530).tav");
    // Besides the three copies, the day file, a Syncthing temporary and a copy of the hour file
    // are written, and none of those three belongs in the list.
    for (const QString& name : {newer, older, sameSecond, QStringLiteral("060398N.tav"),
             QStringLiteral(".syncthing.060398N.tav.tmp"),
             QStringLiteral("060398T.sync-conflict-20261213-101530-ABCDEFG.tav")})
        writeBytes(dir.filePath(name), "x\r\n");
    // Nobody's text: a folder, a link to a copy and a pipe, all under copies' names.
    QVERIFY(QDir(dir.path()).mkdir("060398N.sync-conflict-20261214-101530-ABCDEFG.tav"));
    QVERIFY(
        QFile::link(dir.filePath(older), dir.filePath("060398N.sync-conflict-20261215-101530-ABCDEFG.tav")));
    QCOMPARE(
        ::mkfifo(QFile::encodeName(dir.filePath("060398N.sync-conflict-20261216-101530-ABCDEFG.tav")), 0600),
        0);

    // older is 12 December at midnight. sameSecond and newer are both 13 December at 10:15:30, and
    // by name "060398N (" sorts before "060398N." because a space comes before a dot.
    QStringList names;
    for (const ConflictCopy& copy : daynotes::conflictCopiesIn(dir.path(), QStringLiteral("060398N.tav")))
        names.append(copy.fileName);
    // Two copies of the same second come in the order of their names, whatever the listing's.
    QCOMPARE(names, (QStringList {older, sameSecond, newer}));
}

// Positive rows are synchroniser folders, markers, databases, logs, temporaries and lock names.
// Negative rows are near misses: a name without its leading dot, an extra character, a missing
// .tmp, a hidden save temporary, an ini file, a day file and a real conflict copy.
void TstSyncFiles::synchroniserFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("theirs");
    for (const char* name : {".stfolder", ".stversions", ".stignore", ".syncthing.060398N.tav.tmp",
             "~syncthing~060398N.tav.tmp", ".sync_3f2a9c1b7d4e.db", ".sync_3f2a9c1b7d4e.db-wal",
             ".sync_3f2a9c1b7d4e.db-shm", "._sync_3f2a9c1b7d4e.db", ".owncloudsync.log",
             ".060398N.tav.~1a2b3c", ".~lock.060398N.tav#", ".dropbox", ".dropbox.cache"})
        QTest::newRow(name) << QString::fromLatin1(name) << true;
    for (const char* name : {"060398N.tav", ".tavel-save-060398N.tav.Ab12", "Tavel.ini", "stfolder",
             ".stfolder2", ".syncthing.060398N.tav", ".sync_3f2a9c1b7d4e.dbx", "060398N.tav.~1a2b3c",
             "060398N.sync-conflict-20261213-101530-ABCDEFG.tav"})
        QTest::newRow(name) << QString::fromLatin1(name) << false;
}

void TstSyncFiles::synchroniserFiles()
{
    QFETCH(QString, name);
    QFETCH(bool, theirs);
    QCOMPARE(daynotes::isSynchroniserFile(name), theirs);
}

void TstSyncFiles::ownCopyIsReadBackAsOne_data()
{
    QTest::addColumn<QString>("dayFile");
    QTest::addColumn<QString>("copy");
    QTest::newRow("notes") << "060398N.tav"
                           << "060398N.sync-conflict-20261213-101530-SWGX4TE.tav";
    QTest::newRow("hour entries, one-letter extension") << "311200T.t"
                                                        << "311200T.sync-conflict-20261213-101530-SWGX4TE.t";
    QTest::newRow("empty extension") << "010101N."
                                     << "010101N.sync-conflict-20261213-101530-SWGX4TE.";
}

// The name built for this machine must parse back as a Syncthing copy with the machine's tag and
// the exact second, also for one-letter and empty extensions.
void TstSyncFiles::ownCopyIsReadBackAsOne()
{
    QFETCH(QString, dayFile);
    QFETCH(QString, copy);
    const QDateTime when = at(2026, 12, 13, 10, 15, 30);
    QCOMPARE(daynotes::ownConflictCopyName(dayFile, when), copy);
    const QList<ConflictCopy> found = daynotes::conflictCopiesAmong({copy}, dayFile);
    QCOMPARE(found.size(), 1);
    QCOMPARE(found[0].origin, QStringLiteral("SWGX4TE"));
    QCOMPARE(found[0].madeAt, when);
}

void TstSyncFiles::ownCopyTakesNoNameInUse()
{
    QTemporaryDir dir;
    const QString day = QStringLiteral("060398N.tav");
    const QDateTime when = at(2026, 12, 31, 23, 59, 59);
    // With nothing in the way, the copy takes the requested second.
    QCOMPARE(daynotes::freeConflictCopyPath(dir.path(), day, when),
        dir.filePath("060398N.sync-conflict-20261231-235959-SWGX4TE.tav"));
    // Taken by a file, then by a folder: the name moves on a second each, across the year's end.
    writeBytes(dir.filePath("060398N.sync-conflict-20261231-235959-SWGX4TE.tav"), "x");
    QVERIFY(QDir(dir.path()).mkdir("060398N.sync-conflict-20270101-000000-SWGX4TE.tav"));
    // 23:59:59 is taken by a file and 00:00:00 on 1 January 2027 by a folder, so the third second
    // is returned. Any existing entry, not only a file, makes a name unavailable, and the trailing
    // slash changes nothing.
    QCOMPARE(daynotes::freeConflictCopyPath(dir.path() + "/", day, when),
        dir.filePath("060398N.sync-conflict-20270101-000001-SWGX4TE.tav"));
}

void TstSyncFiles::machinesTagTheirCopiesApart_data()
{
    QTest::addColumn<QByteArray>("machine");
    QTest::addColumn<QString>("tag");
    // Seven characters of Syncthing's device alphabet, from a digest of the machine's id.
    QTest::newRow("machine A") << QByteArray("4c2b6f0e8a1d4e7f9b3c5a6d7e8f9012") << "SWGX4TE";
    QTest::newRow("machine B") << QByteArray("9f1e2d3c4b5a69788796a5b4c3d2e1f0") << "TVDKXPF";
    // An id that is not hexadecimal, such as a host name, still gives a tag.
    QTest::newRow("host name only") << QByteArray("laptop") << "WUS3HDW";
}

void TstSyncFiles::machinesTagTheirCopiesApart()
{
    QFETCH(QByteArray, machine);
    QFETCH(QString, tag);
    const QDateTime when = at(2026, 12, 13, 12, 18);
    const QString day = QStringLiteral("131226N.tav");
    // The id is switched only around this one call and restored at once, so the second name below
    // is built for the usual test machine.
    platform::setMachineIdForTesting(machine);
    const QString mine = daynotes::ownConflictCopyName(day, when);
    platform::setMachineIdForTesting("4c2b6f0e8a1d4e7f9b3c5a6d7e8f9012");
    QCOMPARE(mine, "131226N.sync-conflict-20261213-121800-" + tag + ".tav");

    // Both machines keep their typing aside in the same second, and the synchroniser brings
    // the two copies together: both stay, both are listed, beside an old copy of the fixed tag.
    QTemporaryDir dir;
    writeBytes(dir.filePath(mine), "mine\r\n");
    // In the machine A row both names are the same, so this write replaces the first file and only
    // two copies exist; removeDuplicates below gives the matching expectation.
    writeBytes(dir.filePath(daynotes::ownConflictCopyName(day, when)), "theirs\r\n");
    writeBytes(dir.filePath("131226N.sync-conflict-20261213-121800-TAVEL99.tav"), "old\r\n");
    QStringList origins;
    for (const ConflictCopy& copy : daynotes::conflictCopiesIn(dir.path(), day))
        origins.append(copy.origin);
    origins.sort();
    QStringList expected {tag, "SWGX4TE", "TAVEL99"};
    expected.removeDuplicates();
    expected.sort();
    QCOMPARE(origins, expected);
}

void TstSyncFiles::tooLargeCopiesAreListed()
{
    QTemporaryDir dir;
    const QString day = QStringLiteral("131226N.tav");
    const QString large = QStringLiteral("131226N.sync-conflict-20261213-121800-ABCDEFG.tav");
    // A name with two Nextcloud conflict parts still counts as one copy of the day file.
    const QString nested = QStringLiteral(
        "131226N (conflicted copy 2026-12-13 121800) (conflicted copy 2026-12-13 121900).tav");
    // At 1,200,000 bytes this copy is flagged tooLarge, yet it is still listed.
    writeBytes(dir.filePath(large), QByteArray(1200 * 1000, 'x'));
    writeBytes(dir.filePath(nested), "small\r\n");
    const QList<ConflictCopy> copies = daynotes::conflictCopiesIn(dir.path(), day);
    QCOMPARE(copies.size(), 2);
    for (const ConflictCopy& copy : copies)
        QCOMPARE(copy.tooLarge, copy.fileName == large);
    daynotes::FolderIndex index(daynotes::FolderIndex::Notices::FromOwnerOnly);
    // The overload that takes a FolderIndex must return the same copies, flags included, as the
    // one that reads the folder directly.
    QCOMPARE(daynotes::conflictCopiesIn(index, dir.path(), day), copies);
}

void TstSyncFiles::purgeWithConflictCopies_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<bool>("withDayFiles");
    QTest::addColumn<bool>("kept");
    // Today 1 April 2000, 30 days kept: 2 April 1999 is cleared, 2 March 2000 is kept.
    const auto row = [](const char* label, const char* name, bool folder, bool withDayFiles, bool kept) {
        QTest::newRow(label) << QString::fromUtf8(name) << folder << withDayFiles << kept;
    };
    // Copies are cleared by the day key in their name: also in another letter case, with the fixed
    // tag, and when the day files themselves are absent.
    row("Syncthing copy of a cleared day", "020499N.sync-conflict-20000301-101530-ABCDEFG.tav", false, true,
        false);
    row("Nextcloud copy of a cleared hour file", "020499T (conflicted copy 2000-03-01 101530).tav", false,
        true, false);
    row("Dropbox copy in another letter case", "020499n (Laptop's conflicted copy 2000-03-01).TAV", false,
        true, false);
    row("our own copy of a cleared day", "020499N.sync-conflict-20000301-101530-TAVEL99.tav", false, true,
        false);
    row("copy of a cleared day without day files", "020499N.sync-conflict-20000301-101530-ABCDEFG.tav", false,
        false, false);
    // The kept rows are a day within the 30 days and today, followed by another extension, and a
    // name whose date is impossible and so is no copy. Last come a folder under a copy's name and
    // the synchronisers' own entries.
    row("copy of a kept day", "020300N.sync-conflict-20000301-101530-ABCDEFG.tav", false, true, true);
    row("copy of today", "010400T (conflicted copy 2000-04-01 090000).tav", false, false, true);
    row("copy with another extension", "020499N.sync-conflict-20000301-101530-ABCDEFG.txt", false, true,
        true);
    row("look-alike with a 13th month", "020499N.sync-conflict-20001301-101530-ABCDEFG.tav", false, true,
        true);
    row("folder under a copy's name", "020499N.sync-conflict-20000301-101530-ABCDEFG.tav", true, true, true);
    row("Syncthing's temporary of a cleared day", ".syncthing.020499N.tav.tmp", false, true, true);
    row("Syncthing's version store", ".stversions", true, true, true);
    row("Nextcloud's database", ".sync_3f2a9c1b7d4e.db", false, true, true);
}

void TstSyncFiles::purgeWithConflictCopies()
{
    QFETCH(QString, name);
    QFETCH(bool, folder);
    QFETCH(bool, withDayFiles);
    QFETCH(bool, kept);
    const ScopedRegional regional;
    const ScopedClock clock(at(2000, 4, 1, 9));
    QTemporaryDir dir;
    // Day files for the cleared 2 April 1999 and the kept 2 March 2000, so copies sit beside the
    // days they belong to.
    if (withDayFiles) {
        writeBytes(dir.filePath("020499N.tav"), "n\r\n");
        writeBytes(dir.filePath("020499T.tav"), "t\r\n");
        writeBytes(dir.filePath("020300N.tav"), "n\r\n");
    }
    // The folder gets a child so that it is not empty.
    if (folder)
        QVERIFY(QDir(dir.path()).mkpath(name + "/inside"));
    else
        writeBytes(dir.filePath(name), "x\r\n");

    daynotes::PurgeOldNotes(dir.path(), "tav", 30);

    QStringList expected;
    if (kept)
        expected.append(name);
    if (withDayFiles)
        expected.append(QStringLiteral("020300N.tav"));
    expected.sort();
    // The folder must hold exactly the kept name and the kept day's notes. Hidden entries are
    // listed too, and the trash lives under m_home, outside this folder.
    QCOMPARE(entries(dir.path()), expected);
}

QTEST_GUILESS_MAIN(TstSyncFiles)
#include "tst_syncfiles.moc"
