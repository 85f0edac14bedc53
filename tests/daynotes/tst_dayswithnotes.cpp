/*
 * Checks daysWithNotes, which scans a folder for one month's day files. It returns a bit mask with
 * bit d set when day d has notes or hour entries with visible text. Rows cover empty and blank
 * files, text hidden after a zero byte, other months, years and extensions, other letter cases,
 * and the exact spelling taking precedence. They also cover leap days, days that do not exist,
 * folders, pipes and a missing folder.
 */
#include "daynotes/DayNoteFiles.h"

#include "TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using FileMap = QMap<QString, QByteArray>;
Q_DECLARE_METATYPE(FileMap)

namespace {

// Bit 0 is never set, so days({1, 31}) is 0x80000002, and day 31 still fits in 32 bits.
constexpr uint32_t days(std::initializer_list<int> list)
{
    uint32_t bits = 0;
    for (const int d : list)
        bits |= 1u << d;
    return bits;
}

// An hour file as saved with all 17 entries empty.
const QByteArray kEmptyHours = QByteArray("\r\n").repeated(17);

} // namespace

class TstDaysWithNotes : public QObject {
    Q_OBJECT

private slots:
    void monthLookUp_data();
    void monthLookUp();
    void oddEntriesNeverBlock();
};

void TstDaysWithNotes::monthLookUp_data()
{
    QTest::addColumn<FileMap>("files");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<uint>("expected");

    QTest::newRow("empty folder") << FileMap {} << 1998 << 3 << uint(0);
    QTest::newRow("notes and hours, first and last day")
        << FileMap {{"010398N.tav", "dentiste\r\n"}, {"310398T.tav", "\r\n\r\nréunion\r\n"}} << 1998 << 3
        << uint(days({1, 31}));
    QTest::newRow("saved empty pages are not notes")
        << FileMap {{"060398N.tav", ""}, {"060398T.tav", kEmptyHours}, {"070398N.tav", "\r\n \t\r\n"}} << 1998
        << 3 << uint(0);
    QTest::newRow("text after a zero byte is no text")
        << FileMap {{"060398N.tav", QByteArray("\r\n\0caché", 9)}} << 1998 << 3 << uint(0);
    QTest::newRow("other months and other extensions stay out")
        << FileMap {{"060498N.tav", "avril"}, {"060397N.tav", "1997"}, {"060398N.txt", "ext"}} << 1998 << 3
        << uint(0);
    QTest::newRow("other letter case, as the page finds it") << FileMap {{"060398n.TAV", "dentiste"},
        {"070398t.Tav", "\r\nréunion\r\n"}} << 1998 << 3 << uint(days({6, 7}));
    // The page reads the spelling it writes when there is one: an empty page is no notes.
    QTest::newRow("own spelling first, as the page reads it")
        << FileMap {{"060398N.tav", ""}, {"060398n.tav", "autre"}} << 1998 << 3 << uint(0);
    QTest::newRow("leap day") << FileMap {{"290200N.tav", "bissextile"}} << 2000 << 2 << uint(days({29}));
    // 29 February 1999 does not exist, so its file is ignored while 28 February counts.
    QTest::newRow("day 29 of a short February does not exist")
        << FileMap {{"290299N.tav", "jamais"}, {"280299T.tav", "x"}} << 1999 << 2 << uint(days({28}));
}

void TstDaysWithNotes::monthLookUp()
{
    QFETCH(FileMap, files);
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(uint, expected);
    QTemporaryDir dir;
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        writeBytes(QDir(dir.path()).filePath(it.key()), it.value());
    QCOMPARE(daynotes::daysWithNotes(dir.path(), QStringLiteral("tav"), year, month), expected);
    // The start directory ends with a separator; the result is the same.
    QCOMPARE(daynotes::daysWithNotes(dir.path() + QStringLiteral("/"), QStringLiteral("tav"), year, month),
        expected);
}

void TstDaysWithNotes::oddEntriesNeverBlock()
{
    // A folder, a pipe and a missing folder under day file names: no text, and no hang on the pipe.
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("020398N.tav"));
    // Opening a pipe with no writer would block, so the call returning at all shows the pipe is
    // skipped.
    QCOMPARE(::mkfifo(QFile::encodeName(QDir(dir.path()).filePath("030398N.tav")).constData(), 0600), 0);
    writeBytes(QDir(dir.path()).filePath("040398T.tav"), "x\r\n");
    // Only 4 March, the regular file, counts; the folder and the pipe give no text.
    QCOMPARE(daynotes::daysWithNotes(dir.path(), QStringLiteral("tav"), 1998, 3), days({4}));
    QCOMPARE(daynotes::daysWithNotes(dir.filePath("absent"), QStringLiteral("tav"), 1998, 3), uint32_t(0));
}

QTEST_GUILESS_MAIN(TstDaysWithNotes)
#include "tst_dayswithnotes.moc"
