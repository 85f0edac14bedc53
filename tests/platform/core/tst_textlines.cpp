#include "platform/core/TextLines.h"

#include "platform/core/Errors.h"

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
