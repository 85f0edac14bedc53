/*
 * Checks that one file name gets the same treatment from each part of the day-notes code that
 * reads the folder: the parser's kind, loading a day page with and without an index, the month's
 * bitmask, search, export, the conflict-copy listing and the purge. Each row writes one file under
 * its raw bytes into a fresh temporary folder, sets a fixed clock at noon on 1 June 1998 under
 * ScopedRegional, then asks each reader about 6 March 1998. A second test checks that names built
 * by DayFileName::of parse back to the same day, and that the hours file in another letter case
 * shares the key.
 */
#include "daynotes/DayExport.h"
#include "daynotes/DayFileName.h"
#include "daynotes/DayNoteFiles.h"
#include "daynotes/DaySearch.h"
#include "daynotes/FolderIndex.h"
#include "daynotes/SyncFiles.h"

#include "TestFiles.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstring>
#include <dirent.h>

using daynotes::DayFileName;

namespace {

// Every name the folder holds, as text; QDir leaves out those whose bytes are not UTF-8.
QStringList namesIn(const QString& folder)
{
    QStringList names;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    // readdir is called only when opendir succeeded, so a folder that cannot be opened gives an
    // empty list.
    while (const dirent* entry = dir != nullptr ? ::readdir(dir) : nullptr) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.append(QFile::decodeName(entry->d_name));
    }
    if (dir != nullptr)
        ::closedir(dir);
    // Sorted, so the comparison with afterPurge does not depend on the order the directory
    // returns.
    names.sort();
    return names;
}

} // namespace
using Kind = daynotes::DayFileName::Kind;

// Lets Kind serve as a column type in addColumn and QFETCH.
Q_DECLARE_METATYPE(Kind)

// One name in the folder, one answer: the page, the month grid, search, export, the reminders'
// reading of the hours, the conflict-copy listing and the purge all read it alike.
class TstDayFileName : public QObject {
    Q_OBJECT

    QTemporaryDir m_home; // the desktop's trash, where the purge puts what it clears

private slots:
    void initTestCase();
    void sameAnswerEverywhere_data();
    void sameAnswerEverywhere();
    void writesWhatItReads_data();
    void writesWhatItReads();
};

void TstDayFileName::initTestCase()
{
    // Set before any row runs, so the trash that each purge fills lies under m_home.
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.path()));
}

void TstDayFileName::sameAnswerEverywhere_data()
{
    QTest::addColumn<QByteArray>("name"); // as the folder holds it: bytes, not always UTF-8
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("onPage"); // a file of 6 March 1998, shown, bold, found, exported
    QTest::addColumn<bool>("copyOfDay"); // a conflict copy of one of that day's files
    QTest::addColumn<QStringList>("afterPurge"); // what the folder holds once the day expired

    const auto row = [](const char* what, const QByteArray& name, Kind kind, bool onPage, bool copyOfDay,
                         const QStringList& afterPurge) {
        QTest::newRow(what) << name << kind << onPage << copyOfDay << afterPurge;
    };
    // An empty list means the purge leaves nothing, while kept means the file itself survives,
    // decoded as namesIn will list it.
    const QStringList gone;
    const auto kept = [](const QByteArray& name) { return QStringList {QFile::decodeName(name)}; };

    // Any letter case of the letter and of the extension still makes the file one of the day's own
    // files.
    row("notes, own spelling", "060398N.tav", Kind::DayFile, true, false, gone);
    row("notes, other letter case", "060398n.TAV", Kind::DayFile, true, false, gone);
    row("hours, own spelling", "060398T.tav", Kind::DayFile, true, false, gone);
    row("hours, other letter case", "060398t.Tav", Kind::DayFile, true, false, gone);
    // Copies from each synchroniser, and copies of copies, count as copies of the day but never
    // show on the page; the purge clears them with the day.
    row("Syncthing copy", "060398N.sync-conflict-20261213-101530-ABCDEFG.tav", Kind::ConflictCopy, false,
        true, gone);
    row("Syncthing copy, other letter case", "060398t.sync-conflict-20261213-101530-ABCDEFG.TAV",
        Kind::ConflictCopy, false, true, gone);
    row("Nextcloud copy", "060398N (conflicted copy 2026-12-13 101530).tav", Kind::ConflictCopy, false, true,
        gone);
    row("Nextcloud copy, older spelling", "060398N_conflict-20261213-101530.tav", Kind::ConflictCopy, false,
        true, gone);
    row("Dropbox copy", "060398T (Laptop's conflicted copy 2026-12-13).tav", Kind::ConflictCopy, false, true,
        gone);
    row("own copy, old tag", "060398N.sync-conflict-20261213-101530-TAVEL99.tav", Kind::ConflictCopy, false,
        true, gone);
    row("own copy, machine tag", "060398N.sync-conflict-20261213-101530-K7Q2MZA.tav", Kind::ConflictCopy,
        false, true, gone);
    row("Nextcloud copy of a Syncthing copy",
        "060398N.sync-conflict-20261213-121800-ABCDEFG (conflicted copy 2026-12-13 121800).tav",
        Kind::ConflictCopy, false, true, gone);
    row("copy of a copy, twice Nextcloud",
        "060398N (conflicted copy 2026-12-13 121800) (conflicted copy 2026-12-13 121900).tav",
        Kind::ConflictCopy, false, true, gone);
    row("Dropbox copy of a Dropbox copy",
        "060398N (A's conflicted copy 2026-12-13) (B's conflicted copy 2026-12-14).tav", Kind::ConflictCopy,
        false, true, gone);
    row("mark after the whole name", "060398N.tav.sync-conflict-20261213-121800-ABCDEFG.tav",
        Kind::ConflictCopy, false, true, gone);
    // The purge does not clear a leftover of an interrupted save; it leaves it as
    // 060398N.tav.recovered.
    row("interrupted save", ".tavel-save-060398N.tav~Ab12Cd", Kind::SaveLeftover, false, false,
        {"060398N.tav.recovered"});
    // Temporaries of a synchroniser are left in place, even when they carry the day's name.
    row("Syncthing temporary", ".syncthing.060398N.tav.tmp", Kind::SynchroniserFile, false, false,
        kept(".syncthing.060398N.tav.tmp"));
    row("Syncthing temporary of a copy", ".syncthing.060398N.sync-conflict-20261213-101530-ABCDEFG.tav.tmp",
        Kind::SynchroniserFile, false, false,
        kept(".syncthing.060398N.sync-conflict-20261213-101530-ABCDEFG.tav.tmp"));
    row("Nextcloud temporary", ".060398N.tav.~1a2b3c", Kind::SynchroniserFile, false, false,
        kept(".060398N.tav.~1a2b3c"));
    // A byte that is not UTF-8 makes the name Other and keeps it through the purge, whatever the
    // rest of it looks like.
    row("copy with an owner that is not UTF-8", "060398N (Lapt\xf6p's conflicted copy 2026-12-13).tav",
        Kind::Other, false, false, kept("060398N (Lapt\xf6p's conflicted copy 2026-12-13).tav"));
    row("day file with a byte that is not UTF-8", "060398N\xe9.tav", Kind::Other, false, false,
        kept("060398N\xe9.tav"));
    row("another extension", "060398N.txt", Kind::Other, false, false, kept("060398N.txt"));
    row("another letter", "060398X.tav", Kind::Other, false, false, kept("060398X.tav"));
    row("copy in another extension", "060398N.sync-conflict-20261213-101530-ABCDEFG.txt", Kind::Other, false,
        false, kept("060398N.sync-conflict-20261213-101530-ABCDEFG.txt"));
    // A 13th month in the copy's mark is enough to make the name Other.
    row("copy with a 13th month", "060398N.sync-conflict-20261313-101530-ABCDEFG.tav", Kind::Other, false,
        false, kept("060398N.sync-conflict-20261313-101530-ABCDEFG.tav"));
}

void TstDayFileName::sameAnswerEverywhere()
{
    QFETCH(QByteArray, name);
    QFETCH(Kind, kind);
    QFETCH(bool, onPage);
    QFETCH(bool, copyOfDay);
    QFETCH(QStringList, afterPurge);

    const ScopedRegional regional;
    // 6 March 1998 lies in the window the purge clears.
    const ScopedClock clock(QDateTime(QDate(1998, 6, 1), QTime(12, 0)));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Built from bytes, so names that are not UTF-8 reach the disk unchanged.
    const QByteArray native = QFile::encodeName(dir.path()) + '/' + name;
    {
        // Written through its bytes: a name that is not UTF-8 has no text that reaches it.
        FILE* raw = std::fopen(native.constData(), "wb");
        QVERIFY(raw != nullptr);
        std::fputs("texte\r\n", raw);
        std::fclose(raw);
    }
    const QString extension = QStringLiteral("tav");
    const QDate day(1998, 3, 6);

    QCOMPARE(DayFileName::parse(QFile::decodeName(name), extension).kind(), kind);

    daynotes::FolderIndex index(daynotes::FolderIndex::Notices::FromOwnerOnly);
    // A page with no notes and kHourCount empty hours. onPage says that loading the day gives
    // anything else.
    const daynotes::DayPage empty {{}, QStringList(daynotes::kHourCount)};
    const daynotes::DayPage page = daynotes::loadDayPage(dir.path(), extension, day, nullptr, &index);
    QCOMPARE(page != empty, onPage);
    // The reminders read the hours without the document's index.
    QCOMPARE(daynotes::loadDayPage(dir.path(), extension, day), page);
    // Bit n of the mask stands for day n of the month, so bit 6 is 6 March; it is checked with the
    // index and without it.
    QCOMPARE(bool(daynotes::daysWithNotes(dir.path(), extension, 1998, 3, &index) & (1u << 6)), onPage);
    QCOMPARE(bool(daynotes::daysWithNotes(dir.path(), extension, 1998, 3) & (1u << 6)), onPage);
    const daynotes::DayFolder folder {dir.path(), extension, 7};
    // "texte" is what every row wrote, so the day is found exactly when it shows on the page.
    const daynotes::SearchResult found = daynotes::searchDays(folder, QStringLiteral("texte"), day);
    QCOMPARE(found.days.size(), onPage ? 1 : 0);
    QCOMPARE(daynotes::collectDays(folder, day, day).days.size(), onPage ? 1 : 0);

    qsizetype copies = 0;
    // A copy belongs to one of the two day files, so the sum is 1 for copies and 0 for anything
    // else.
    for (const char* dayFile : {"060398N.tav", "060398T.tav"}) {
        const QList<daynotes::ConflictCopy> listed
            = daynotes::conflictCopiesIn(dir.path(), QString::fromLatin1(dayFile));
        // The document lists them from its index, without a listing of the folder.
        QCOMPARE(daynotes::conflictCopiesIn(index, dir.path(), QString::fromLatin1(dayFile)), listed);
        copies += listed.size();
    }
    QCOMPARE(copies, copyOfDay ? 1 : 0);

    // Runs after every reader has seen the file. namesIn then lists the raw names, so one that is
    // not UTF-8 still counts.
    daynotes::PurgeOldNotes(dir.path(), extension, 30);
    QCOMPARE(namesIn(dir.path()), afterPurge);
}

void TstDayFileName::writesWhatItReads_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("notes");

    // Each name is the day as DDMMYY, then N and the extension; the rows cross a century and a
    // year end and include a leap day.
    QTest::newRow("6 March 1998") << QDate(1998, 3, 6) << "060398N.tav";
    QTest::newRow("31 December 2000") << QDate(2000, 12, 31) << "311200N.tav";
    QTest::newRow("1 January 2001") << QDate(2001, 1, 1) << "010101N.tav";
    QTest::newRow("29 February 2096") << QDate(2096, 2, 29) << "290296N.tav";
}

void TstDayFileName::writesWhatItReads()
{
    QFETCH(QDate, date);
    QFETCH(QString, notes);

    const QString extension = QStringLiteral("tav");
    QCOMPARE(DayFileName::of(date, daynotes::DayFile::Notes, extension), notes);
    const DayFileName read = DayFileName::parse(notes, extension);
    QCOMPARE(read.kind(), Kind::DayFile);
    QVERIFY(read.isOwnSpelling());
    QVERIFY(read.isOf(date));
    // A century later the key is the same, and so are the files.
    QVERIFY(read.isOf(date.addYears(100)) || !QDate(date.year() + 100, date.month(), date.day()).isValid());
    QCOMPARE(read.dayFileName(), notes);
    // The name in lower case with n swapped for t is the hours file, in a spelling that is not its
    // own, with the same key.
    const DayFileName hours = DayFileName::parse(notes.toLower().replace(u'n', u't'), extension);
    QCOMPARE(hours.which(), daynotes::DayFile::Hours);
    QVERIFY(!hours.isOwnSpelling());
    QCOMPARE(hours.key(), read.key());
}

QTEST_GUILESS_MAIN(TstDayFileName)
#include "tst_dayfilename.moc"
