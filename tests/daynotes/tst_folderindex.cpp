/*
 * Checks that FolderIndex, which answers which letter-case spellings of a day file name exist in a
 * folder, lists each folder as rarely as possible. It should list not at all when the exact name
 * exists, once over many day turns, and once in all for a purge followed by a first load.
 * listings() counts full directory reads. In FromSystem mode a change reaches the index without
 * another read, while in FromOwnerOnly mode folderChanged() forces one more. findDayFile and
 * loadDayPage take the index as a pointer, and DayDocument holds its own.
 */
#include "daynotes/DayDocument.h"
#include "daynotes/DayNoteFiles.h"
#include "daynotes/FolderIndex.h"

#include "TestFiles.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using daynotes::DayFile;
using daynotes::FolderIndex;

namespace {

enum class Step { Create, RenameTo, Remove };

} // namespace

Q_DECLARE_METATYPE(Step)
Q_DECLARE_METATYPE(FolderIndex::Notices)

class TstFolderIndex : public QObject {
    Q_OBJECT

    QTemporaryDir m_home; // the desktop's trash, where the purge puts what it clears

private slots:
    void initTestCase();
    void followsOtherLetterCase_data();
    void followsOtherLetterCase();
    void exactNameNeverLists();
    void documentTurnsListOnce();
    void purgeAndFirstLoadShareOneListing();
};

// This must run before any purge, so that cleared files go into m_home rather than the user's real
// trash.
void TstFolderIndex::initTestCase()
{
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.path()));
}

// Each of the five cases runs under both notice modes, giving ten rows named like "removed,
// owner".
void TstFolderIndex::followsOtherLetterCase_data()
{
    QTest::addColumn<FolderIndex::Notices>("notices");
    QTest::addColumn<QString>("before");
    QTest::addColumn<Step>("step");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QStringList>("found");

    struct Row {
        const char* name;
        const char* before;
        Step step;
        const char* argument;
        QStringList found;
    };
    const QList<Row> rows {
        {"created in lower case", "", Step::Create, "010398n.tav", {"010398n.tav"}},
        {"created beside the exact one", "010398N.tav", Step::Create, "010398n.tav",
            {"010398N.tav", "010398n.tav"}},
        {"renamed to upper case", "010398n.tav", Step::RenameTo, "010398N.TAV", {"010398N.TAV"}},
        {"renamed away", "010398n.tav", Step::RenameTo, "notes.txt", {}},
        {"removed", "010398n.TAV", Step::Remove, "", {}},
    };
    for (const auto notices : {FolderIndex::Notices::FromSystem, FolderIndex::Notices::FromOwnerOnly}) {
        const char* how = notices == FolderIndex::Notices::FromSystem ? "system" : "owner";
        for (const Row& row : rows) {
            QTest::addRow("%s, %s", row.name, how) << notices << QString::fromLatin1(row.before) << row.step
                                                   << QString::fromLatin1(row.argument) << row.found;
        }
    }
}

// Whatever happens to a name after the listing, the next look-up sees it without listing again
// (or, told by the owner's watcher only, after one more listing).
void TstFolderIndex::followsOtherLetterCase()
{
    QFETCH(FolderIndex::Notices, notices);
    QFETCH(QString, before);
    QFETCH(Step, step);
    QFETCH(QString, argument);
    QFETCH(QStringList, found);
    QTemporaryDir dir;
    // Fifty unrelated names fill the folder; spellings must still return only case variants of
    // wanted.
    for (int i = 0; i < 50; ++i)
        writeBytes(dir.filePath(QStringLiteral("other%1.dat").arg(i)), "x");
    if (!before.isEmpty())
        writeBytes(dir.filePath(before), "x");
    FolderIndex index(notices);
    const QString wanted = QStringLiteral("010398N.tav");
    // The first look-up lists the folder once and finds the variant written before, if there is
    // one.
    QCOMPARE(index.spellings(dir.path(), wanted), before.isEmpty() ? QStringList() : QStringList {before});
    QCOMPARE(index.listings(), 1);

    switch (step) {
    case Step::Create:
        writeBytes(dir.filePath(argument), "x");
        break;
    case Step::RenameTo:
        QVERIFY(QFile::rename(dir.filePath(before), dir.filePath(argument)));
        break;
    case Step::Remove:
        QVERIFY(QFile::remove(dir.filePath(before)));
        break;
    }
    const bool fromSystem = notices == FolderIndex::Notices::FromSystem;
    // Under owner-only notices the index learns of the change only through this call, which costs
    // a second listing.
    if (!fromSystem)
        index.folderChanged();
    // The trailing slash names the same folder, so this look-up must reuse the same entry and not
    // list it anew.
    QCOMPARE(index.spellings(dir.path() + u'/', wanted), found);
    QCOMPARE(index.listings(), fromSystem ? 1 : 2);

    // What findDayFile makes of it: the exact spelling wins, any other is found.
    const QString path = dir.filePath(wanted);
    // After "010398n.tav" is created beside "010398N.tav", the exact path wins. After a rename to
    // "010398N.TAV", that variant is returned. After removal, the result is an empty string.
    const QString expected = found.contains(wanted) ? path
        : found.isEmpty()                           ? QString()
                                                    : dir.filePath(found.first());
    QCOMPARE(daynotes::findDayFile(path, &index), expected);
    QCOMPARE(index.listings(), fromSystem ? 1 : 2);
}

void TstFolderIndex::exactNameNeverLists()
{
    const ScopedRegional regional;
    QTemporaryDir dir;
    writeBytes(dir.filePath("060398N.tav"), "notes\r\n");
    writeBytes(dir.filePath("060398T.tav"), "");
    FolderIndex index;
    // When the exact name exists, neither findDayFile nor loadDayPage needs a listing, so
    // listings() stays 0.
    QCOMPARE(daynotes::findDayFile(dir.filePath("060398N.tav"), &index), dir.filePath("060398N.tav"));
    const daynotes::DayPage page = daynotes::loadDayPage(dir.path(), "tav", "06/03/1998", nullptr, &index);
    QCOMPARE(page.notes, QStringList {"notes"});
    QCOMPARE(index.listings(), 0);

    // A document that loads, saves and follows such a day lists once, for the synchronisers'
    // conflict copies, whose names no look-up can guess.
    daynotes::DayDocument document;
    document.setDirectory(dir.path());
    document.setExtension("tav");
    document.setDate("06/03/1998");
    document.load();
    document.save();
    document.followDisk();
    QCOMPARE(document.folderIndex().listings(), 1);
}

// Turning to days without files, with saves in between, lists the folder once in all.
void TstFolderIndex::documentTurnsListOnce()
{
    const ScopedRegional regional;
    QTemporaryDir dir;
    writeBytes(dir.filePath("080398t.TAV"), "eight\r\n");
    daynotes::DayDocument document;
    document.setDirectory(dir.path() + u'/');
    document.setExtension("tav");
    for (int day = 1; day <= 8; ++day) {
        // The day is padded to two digits, so day 1 is "01/03/1998", matching the file key 010398.
        document.setDate(QStringLiteral("%1/03/1998").arg(day, 2, 10, QLatin1Char('0')));
        document.load();
        document.save();
        document.followDisk();
    }
    // Only the last day has a file, written as "080398t.TAV", and its first hour line is read
    // through that other spelling.
    QCOMPARE(document.storedCopy().hours.first(), QStringLiteral("eight"));
    QCOMPARE(document.folderIndex().listings(), 1);
}

void TstFolderIndex::purgeAndFirstLoadShareOneListing()
{
    const ScopedRegional regional;
    // The clock is fixed at 09:00 on 1 April 2000, so a 30-day purge clears 2 April 1999 but keeps
    // today.
    const ScopedClock clock(QDateTime(QDate(2000, 4, 1), QTime(9, 0)));
    QTemporaryDir dir;
    writeBytes(dir.filePath("020499n.tav"), "old");
    writeBytes(dir.filePath(".tavel-save-020300N.tav~abc"), "");
    writeBytes(dir.filePath("010400T.tav"), "today\r\n");
    FolderIndex index;
    // The purge lists the folder and fills the index that the loads below reuse.
    daynotes::PurgeOldNotes(dir.path(), "tav", 30, &index);
    const daynotes::DayPage page = daynotes::loadDayPage(dir.path(), "tav", "01/04/2000", nullptr, &index);
    QCOMPARE(page.hours.first(), QStringLiteral("today"));
    QCOMPARE(daynotes::loadDayPage(dir.path(), "tav", "02/04/1999", nullptr, &index).notes, QStringList());
    // Only today's hour file is left, hidden entries included: the old notes and the hidden save
    // leftover are both gone.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {"010400T.tav"});
    QCOMPARE(index.listings(), 1);
}

QTEST_GUILESS_MAIN(TstFolderIndex)
#include "tst_folderindex.moc"
