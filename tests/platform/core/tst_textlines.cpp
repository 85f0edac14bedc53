#include "platform/core/TextLines.h"

#include "TestFiles.h"
#include "platform/core/Errors.h"
#include "platform/core/SaveLeftovers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

class TstTextLines : public QObject {
    Q_OBJECT

private slots:
    void split_data();
    void split();
    void wholeOrCut_data();
    void wholeOrCut();
    void fileOverTheBoundIsCutNotRefused();
    void saveKeepsAFileNotMeant_data();
    void saveKeepsAFileNotMeant();
    void leftoversJudgedByText_data();
    void leftoversJudgedByText();
    void joinEndsEveryLineWithCrLf();
    void windows1252RoundTrip();
    void startFolderCheck();
    void startFolderReachedWhateverItsName_data();
    void startFolderReachedWhateverItsName();
};

void TstTextLines::split_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("empty") << QByteArray() << QStringList();
    QTest::newRow("one CR LF is one empty line") << QByteArray("\r\n") << QStringList {""};
    QTest::newRow("CR LF, lone CR, lone LF")
        << QByteArray("a\r\nb\rc\nd") << QStringList {"a", "b", "c", "d"};
    QTest::newRow("LF CR is two breaks") << QByteArray("a\n\rb") << QStringList {"a", "", "b"};
    QTest::newRow("trailing lone CR") << QByteArray("a\r") << QStringList {"a"};
    QTest::newRow("zero byte ends the text") << QByteArray("a\r\nb", 4) + QByteArray(1, '\0') + "c\r\n"
                                             << QStringList {"a", "b"};
    QTest::newRow("UTF-8") << QByteArray("\xc3\xa9t\xc3\xa9") << QStringList {QString::fromUtf8("été")};
    QTest::newRow("not UTF-8: Windows-1252")
        << QByteArray("\xe9t\xe9 \x80") << QStringList {QString::fromUtf8("été €")};
    // One stray byte no longer makes the UTF-8 around it read as two characters each.
    QTest::newRow("UTF-8 with a stray byte") << QByteArray("caf\xc3\xa9 \xe9t\xe9 \xf0\x9f\x98\x80")
                                             << QStringList {QString::fromUtf8("café été 😀")};
    QTest::newRow("byte-order mark at the start is no text")
        << QByteArray("\xef\xbb\xbf\xc3\xa9\r\n") << QStringList {QString::fromUtf8("é")};
    QTest::newRow("zero-width no-break space after a stray byte kept")
        << QByteArray("\xe9\xef\xbb\xbf!") << QStringList {QString::fromUtf8("é\uFEFF!")};
    QTest::newRow("malformed sequences byte by byte")
        << QByteArray("\xc0\xaf \xed\xa0\x80 \xf4\x90\x80\x80 \xe2\x82 \xc3")
        << QStringList {QString::fromUtf8("À¯ í\u00a0€ ô\u0090€€ â‚ Ã")};
}

void TstTextLines::split()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QCOMPARE(platform::splitTextLines(bytes), lines);
}

void TstTextLines::wholeOrCut_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("cut");
    QTest::addColumn<QStringList>("lines");
    const auto cut = [](platform::TextCut c) { return int(c); };
    QTest::newRow("UTF-8") << QByteArray("R\xc3\xa9union\r\n") << cut(platform::TextCut::None)
                           << QStringList {QString::fromUtf8("Réunion")};
    // An old single-byte file may start with the two letters a wide mark is made of, but not both.
    QTest::newRow("Windows-1252 starting with y-umlaut")
        << QByteArray("\xffte\r\n") << cut(platform::TextCut::None) << QStringList {QString::fromUtf8("ÿte")};
    QTest::newRow("zero byte inside a line")
        << QByteArrayLiteral("copy line one\r\nbefore\0after NUL secret text\r\nlast line\r\n")
        << cut(platform::TextCut::ZeroByte) << QStringList {"copy line one", "before"};
    QTest::newRow("zero byte last") << QByteArrayLiteral("a\r\n\0") << cut(platform::TextCut::ZeroByte)
                                    << QStringList {"a"};
    QTest::newRow("UTF-16LE with its mark")
        << QByteArrayLiteral("\xff\xfeR\0\xe9\0u\0") << cut(platform::TextCut::WideEncoding)
        << QStringList {QString::fromUtf8("ÿþR")};
    QTest::newRow("UTF-16BE with its mark")
        << QByteArrayLiteral("\xfe\xff\0R\0\xe9") << cut(platform::TextCut::WideEncoding)
        << QStringList {QString::fromUtf8("þÿ")};
    QTest::newRow("UTF-32LE with its mark")
        << QByteArrayLiteral("\xff\xfe\0\0R\0\0\0") << cut(platform::TextCut::WideEncoding)
        << QStringList {QString::fromUtf8("ÿþ")};
    QTest::newRow("UTF-32BE with its mark")
        << QByteArrayLiteral("\0\0\xfe\xff\0\0\0R") << cut(platform::TextCut::ZeroByte) << QStringList {};
}

void TstTextLines::wholeOrCut()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, cut);
    QFETCH(QStringList, lines);
    const platform::TextRead read = platform::readText(bytes);
    QCOMPARE(int(read.cut), cut);
    QCOMPARE(read.isWhole(), cut == int(platform::TextCut::None));
    // What is read is what it always was: only the verdict is new.
    QCOMPARE(read.lines, lines);
    QCOMPARE(platform::splitTextLines(bytes), lines);
}

void TstTextLines::fileOverTheBoundIsCutNotRefused()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("big.tav");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(QByteArray(101, 'x')) == 101);
    file.close();
    QVERIFY(platform::readTextFile(path, 101).isWhole());
    const platform::TextRead big = platform::readTextFile(path, 100);
    QCOMPARE(int(big.cut), int(platform::TextCut::TooLarge));
    QVERIFY(big.lines.isEmpty());
    // Anything else that keeps a file from being read is still an error.
    QVERIFY(QFile::link(path, dir.filePath("link.tav")));
    QVERIFY_THROWS_EXCEPTION(platform::FileOpenError, platform::readTextFile(dir.filePath("link.tav")));
    QVERIFY_THROWS_EXCEPTION(platform::FileOpenError, platform::readTextFile(dir.filePath("none.tav")));
}

namespace {

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// The caller tells whether what stood at the path is what it meant to replace (what it last
// read); anything else is kept, under the caller's name or beside the file, never over anything.
void TstTextLines::saveKeepsAFileNotMeant_data()
{
    QTest::addColumn<QByteArray>("before"); // null: no file
    QTest::addColumn<int>("meant"); // what the caller's check says; -1: no check
    QTest::addColumn<bool>("named"); // the caller names the copy
    QTest::addColumn<QString>("kept"); // where what stood there is now; empty: gone
    QTest::newRow("the file meant, unchecked") << QByteArray("old\r\n") << -1 << false << "";
    QTest::newRow("the file meant, checked") << QByteArray("old\r\n") << 1 << true << "";
    QTest::newRow("no file before") << QByteArray() << -1 << false << "";
    QTest::newRow("another file: the caller's name")
        << QByteArray("theirs\r\n") << 0 << true << "day.tav.sync-conflict";
    QTest::newRow("another file: kept beside")
        << QByteArray("theirs\r\n") << 0 << false << "day.tav.recovered";
    QTest::newRow("another, empty file: kept") << QByteArray("") << 0 << false << "day.tav.recovered";
}

void TstTextLines::saveKeepsAFileNotMeant()
{
    QFETCH(QByteArray, before);
    QFETCH(int, meant);
    QFETCH(bool, named);
    QFETCH(QString, kept);
    QTemporaryDir dir;
    const QString path = dir.filePath("day.tav");
    if (!before.isNull())
        writeBytes(path, before);
    QByteArray seen = "<not asked>";
    platform::SaveGuard guard;
    if (meant >= 0) {
        guard.replaces = [&](const QByteArray& found) {
            seen = found;
            return meant == 1;
        };
    }
    // The name is asked for again when taken: the first one is.
    writeBytes(dir.filePath("day.tav.taken"), "someone's");
    QStringList offered {dir.filePath("day.tav.taken"), dir.filePath("day.tav.sync-conflict")};
    if (named)
        guard.keepAs = [&] { return offered.takeFirst(); };

    const QString at = platform::saveBytesAtomically(path, "new\r\n", platform::Links::Refuse, guard);
    QCOMPARE(readBytes(path), QByteArray("new\r\n"));
    QCOMPARE(at, kept.isEmpty() ? QString() : dir.filePath(kept));
    if (!kept.isEmpty())
        QCOMPARE(readBytes(at), before);
    if (meant >= 0)
        QCOMPARE(seen, before.isNull() ? QByteArray("<not asked>") : before);
    QCOMPARE(readBytes(dir.filePath("day.tav.taken")), QByteArray("someone's"));
    QStringList expected {"day.tav", "day.tav.taken"};
    if (!kept.isEmpty())
        expected << kept;
    expected.sort();
    QCOMPARE(entries(dir.path()), expected);
}

// Leftovers of interrupted saves may come from another machine: their time says nothing, their
// text does.
void TstTextLines::leftoversJudgedByText_data()
{
    QTest::addColumn<QByteArray>("leftover");
    QTest::addColumn<QByteArray>("day"); // null: no day file
    QTest::addColumn<bool>("kept");
    QTest::newRow("text the day lacks")
        << QByteArray("ancien\r\nsecret\r\n") << QByteArray("ancien\r\n") << true;
    QTest::newRow("a line the day has once, twice")
        << QByteArray("x\r\nx\r\n") << QByteArray("x\r\ny\r\n") << true;
    QTest::newRow("cut by a zero byte")
        << QByteArrayLiteral("ancien\r\n\0secret") << QByteArray("ancien\r\n") << true;
    QTest::newRow("the day cut by a zero byte")
        << QByteArray("ancien\r\nsecret\r\n") << QByteArrayLiteral("ancien\r\n\0secret\r\n") << true;
    QTest::newRow("no day file") << QByteArray("ancien\r\n") << QByteArray() << true;
    QTest::newRow("the same text") << QByteArray("ancien\r\n") << QByteArray("ancien\r\n") << false;
    QTest::newRow("every line in the day, other line ends")
        << QByteArray("b\n\na\n") << QByteArray("a\r\nb\r\nc\r\n") << false;
    QTest::newRow("empty") << QByteArray("") << QByteArray("ancien\r\n") << false;
}

void TstTextLines::leftoversJudgedByText()
{
    QFETCH(QByteArray, leftover);
    QFETCH(QByteArray, day);
    QFETCH(bool, kept);
    QTemporaryDir dir;
    const QString name = ".tavel-save-060398N.tav~k3x9";
    writeBytes(dir.filePath(name), leftover);
    // Older than its day: the time must not count.
    QFile file(dir.filePath(name));
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addDays(-1), QFileDevice::FileModificationTime));
    file.close();
    if (!day.isNull())
        writeBytes(dir.filePath("060398N.tav"), day);

    QCOMPARE(platform::settleSaveLeftovers(dir.path()), kept ? 0 : 1);
    QVERIFY(!QFile::exists(dir.filePath(name)));
    QCOMPARE(readBytes(dir.filePath("060398N.tav")), day.isNull() ? QByteArray("<missing>") : day);
    QCOMPARE(readBytes(dir.filePath("060398N.tav.recovered")), kept ? leftover : QByteArray("<missing>"));
}

void TstTextLines::joinEndsEveryLineWithCrLf()
{
    QCOMPARE(platform::joinTextLines({}), QByteArray());
    QCOMPARE(platform::joinTextLines({"", QString::fromUtf8("é")}), QByteArray("\r\n\xc3\xa9\r\n"));
    // A first line that starts with a zero-width no-break space keeps it when read back.
    const QStringList marked {QStringLiteral("\uFEFFa"), QStringLiteral("\uFEFFb")};
    QCOMPARE(platform::joinTextLines(marked),
        QByteArray("\xef\xbb\xbf\xef\xbb\xbf"
                   "a\r\n\xef\xbb\xbf"
                   "b\r\n"));
    QCOMPARE(platform::splitTextLines(platform::joinTextLines(marked)), marked);
}

void TstTextLines::windows1252RoundTrip()
{
    // Every byte of an old single-byte file survives being read and written back in the set,
    // the five bytes the set leaves undefined included.
    QByteArray all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    QCOMPARE(platform::encodeWindows1252(platform::decodeWindows1252(all)), all);
    QCOMPARE(platform::encodeWindows1252(QString::fromUtf8("日")), QByteArray("?"));
}

void TstTextLines::startFolderCheck()
{
    // The probe leaves nothing behind where it succeeds, and says why where it cannot.
    QTemporaryDir dir;
    platform::checkWritableDirectory(dir.path() + u'/');
    QVERIFY(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    QFile plain(dir.filePath("plain"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    try {
        platform::checkWritableDirectory(dir.filePath("plain"));
        QFAIL("no error");
    } catch (const platform::FileCreateError& error) {
        QCOMPARE(error.message(),
            "Le dossier de démarrage " + dir.filePath("plain")
                + " n'accepte aucun nouveau fichier : les notes ne pourront pas y être enregistrées.");
    }
}

// The start folder is named so that a file made through the name lands in it, never in a folder
// whose name the text would also fit.
void TstTextLines::startFolderReachedWhateverItsName_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("asText");
    QTest::newRow("ASCII") << QByteArray("start") << true;
    QTest::newRow("UTF-8") << QByteArray("caf\xc3\xa9") << true;
    QTest::newRow("Latin-1") << QByteArray("caf\xe9") << false;
    QTest::newRow("a lone continuation byte") << QByteArray("x\x80y") << false;
}

void TstTextLines::startFolderReachedWhateverItsName()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, asText);
    QTemporaryDir dir;
    const QByteArray parent = QFile::encodeName(dir.path());
    const QByteArray folder = parent + '/' + name;
    // The folder its name would become as text, holding nothing to begin with.
    const QByteArray lookalike = parent + '/' + QFile::encodeName(QFile::decodeName(name));
    QCOMPARE(::mkdir(folder.constData(), 0700), 0);
    if (lookalike != folder)
        QCOMPARE(::mkdir(lookalike.constData(), 0700), 0);
    const QByteArray previous = QFile::encodeName(QDir::currentPath());
    QCOMPARE(::chdir(folder.constData()), 0);
    const QString start = platform::workingDirectory();
    platform::saveBytesAtomically(start + QStringLiteral("/probe"), "x");
    QCOMPARE(::chdir(previous.constData()), 0);

    const bool inStart = ::access((folder + "/probe").constData(), F_OK) == 0;
    const bool inLookalike = lookalike != folder && ::access((lookalike + "/probe").constData(), F_OK) == 0;
    // QTemporaryDir cannot remove what it cannot name.
    for (const QByteArray& path : {folder + "/probe", lookalike + "/probe"})
        ::unlink(path.constData());
    ::rmdir(folder.constData());
    ::rmdir(lookalike.constData());

    QCOMPARE(start == QStringLiteral("."), !asText);
    QVERIFY(inStart);
    QVERIFY(!inLookalike);
}

QTEST_GUILESS_MAIN(TstTextLines)
#include "tst_textlines.moc"
