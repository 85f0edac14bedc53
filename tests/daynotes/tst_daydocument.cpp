#include "daynotes/DayDocument.h"
#include "platform/core/Errors.h"
#include "platform/core/RegularFile.h"

#include "TestFiles.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using daynotes::DayDocument;
using daynotes::DayPage;

namespace {

constexpr int kShortPauseMs = 300;

DayPage page(const QStringList& notes, const QString& firstHour = QString())
{
    QStringList hours(daynotes::kHourCount);
    hours[0] = firstHour;
    return {notes, hours};
}

// The document of 6 March 1998 in a temporary folder, with a view that is only a page: what the
// document puts there, or what the test "types".
struct Fixture {
    ScopedRegional regional;
    QTemporaryDir dir;
    DayDocument document;
    DayPage screen = page({});
    QStringList failures;
    bool busy = false;

    Fixture()
    {
        document.setDirectory(dir.path());
        document.setExtension(QStringLiteral("tav"));
        document.setDate(QStringLiteral("06/03/1998"));
        document.setWorkingCopy([this] { return screen; });
        document.setBusyCheck([this] { return busy; });
        document.pauseTimer()->setInterval(kShortPauseMs);
        QObject::connect(&document, &DayDocument::pageReplaced, [this](const DayPage& p) { screen = p; });
        QObject::connect(
            &document, &DayDocument::saveFailed, [this](const QString& message) { failures << message; });
    }

    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QByteArray notes() const { return readBytes(path("060398N.tav")); }
    void type(const QStringList& notes)
    {
        screen.notes = notes;
        document.noteTyping();
    }
};

} // namespace

class TstDayDocument : public QObject {
    Q_OBJECT

private slots:
    void pauseConstant();
    void autosave_data();
    void autosave();
    void followsFilesChangedOutside_data();
    void followsFilesChangedOutside();
    void conflict_data();
    void conflict();
    void failedSaveToldOnceAndRetried();
    void failedLoad_data();
    void failedLoad();
    void saveNeverWritesWhatLoadRefuses_data();
    void saveNeverWritesWhatLoadRefuses();
    void separatorsBecomeLines_data();
    void separatorsBecomeLines();
};

void TstDayDocument::pauseConstant()
{
    DayDocument document;
    QCOMPARE(DayDocument::kPauseMs, 2000);
    QCOMPARE(document.pauseTimer()->interval(), 2000);
    QVERIFY(document.pauseTimer()->isSingleShot());
}

void TstDayDocument::autosave_data()
{
    QTest::addColumn<int>("keys"); // changes reported, closer together than the pause
    QTest::addColumn<bool>("busy"); // something of the view's is up while the pause ends
    QTest::newRow("keys stop: one save") << 5 << false;
    QTest::newRow("nothing typed: nothing written") << 0 << false;
    QTest::newRow("a box is up: the save waits for it") << 1 << true;
}

void TstDayDocument::autosave()
{
    QFETCH(int, keys);
    QFETCH(bool, busy);
    Fixture f;
    f.busy = busy;
    QSignalSpy pauses(f.document.pauseTimer(), &QTimer::timeout);
    QString text;
    for (int key = 0; key < keys; ++key) {
        text += QChar(u'a' + key);
        f.type({text});
        QTest::qWait(kShortPauseMs / 8);
        QCOMPARE(f.notes(), QByteArray("<missing>"));
    }
    QVERIFY(f.document.hasUnsavedEdits() == (keys > 0));
    if (keys == 0) {
        QTest::qWait(2 * kShortPauseMs);
        QCOMPARE(f.notes(), QByteArray("<missing>"));
        QCOMPARE(pauses.count(), 0);
        return;
    }
    if (busy) {
        QTRY_VERIFY(pauses.count() >= 2);
        QCOMPARE(f.notes(), QByteArray("<missing>"));
        f.busy = false;
    }
    QTRY_COMPARE(f.notes(), text.toUtf8() + "\r\n");
    QCOMPARE(readBytes(f.path("060398T.tav")).size(), 34);
    QVERIFY(!f.document.hasUnsavedEdits());
    QCOMPARE(f.document.storedCopy(), f.screen);
    QVERIFY(f.document.diskHoldsStoredCopy());
    // Nothing typed since: the files stay as they are.
    const int saves = pauses.count();
    QVERIFY(QFile::remove(f.path("060398N.tav")));
    QTest::qWait(2 * kShortPauseMs);
    QCOMPARE(pauses.count(), saves);
    QVERIFY(!QFile::exists(f.path("060398N.tav")));
    QVERIFY(f.failures.isEmpty());
}

void TstDayDocument::followsFilesChangedOutside_data()
{
    QTest::addColumn<QByteArray>("notesFile"); // empty: removed
    QTest::addColumn<bool>("replace"); // a new file renamed in, rather than rewritten in place
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("rewritten in place")
        << QByteArray("d'ailleurs\r\n") << false << QStringList {"d'ailleurs"};
    QTest::newRow("replaced by rename") << QByteArray("sync\r\n") << true << QStringList {"sync"};
    QTest::newRow("removed") << QByteArray() << false << QStringList();
}

void TstDayDocument::followsFilesChangedOutside()
{
    QFETCH(QByteArray, notesFile);
    QFETCH(bool, replace);
    QFETCH(QStringList, shown);
    Fixture f;
    writeBytes(f.path("060398N.tav"), "avant\r\n");
    f.document.load();
    QCOMPARE(f.screen.notes, QStringList {"avant"});
    QSignalSpy replaced(&f.document, &DayDocument::pageReplaced);
    // The document's own saves are not someone else's changes.
    f.document.save();
    QTest::qWait(3 * DayDocument::kSettleMs);
    QCOMPARE(replaced.count(), 0);

    if (notesFile.isEmpty()) {
        QVERIFY(QFile::remove(f.path("060398N.tav")));
    } else if (replace) {
        writeBytes(f.path("incoming"), notesFile);
        QVERIFY(QFile::remove(f.path("060398N.tav")));
        QVERIFY(QFile::rename(f.path("incoming"), f.path("060398N.tav")));
    } else {
        writeBytes(f.path("060398N.tav"), notesFile);
    }
    QTRY_COMPARE(f.screen.notes, shown);
    QVERIFY(!f.document.hasUnsavedEdits());
    QCOMPARE(f.notes(), notesFile.isEmpty() ? QByteArray("<missing>") : notesFile);

    // Still followed after a rename replaced the watched file.
    writeBytes(f.path("060398N.tav"), "encore\r\n");
    QTRY_COMPARE(f.screen.notes, QStringList {"encore"});
    QVERIFY(f.failures.isEmpty());
}

void TstDayDocument::conflict_data()
{
    QTest::addColumn<QString>("answer"); // "keep", "take", "later" (after a save was tried), "nobody"
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QByteArray>("notes");
    QTest::newRow("keep typed") << "keep" << QStringList {"tapé"} << QByteArray("tapé\r\n");
    QTest::newRow("take the file") << "take" << QStringList {"d'ailleurs"} << QByteArray("d'ailleurs\r\n");
    QTest::newRow("answered later: nothing saved meanwhile")
        << "later" << QStringList {"tapé"} << QByteArray("tapé\r\n");
    QTest::newRow("nobody to ask: what is typed stays")
        << "nobody" << QStringList {"tapé"} << QByteArray("tapé\r\n");
}

void TstDayDocument::conflict()
{
    QFETCH(QString, answer);
    QFETCH(QStringList, shown);
    QFETCH(QByteArray, notes);
    Fixture f;
    f.document.pauseTimer()->setInterval(60000);
    writeBytes(f.path("060398N.tav"), "avant\r\n");
    f.document.load();
    int asked = 0;
    if (answer != u"nobody") {
        QObject::connect(&f.document, &DayDocument::diskChangedWhileTyped, [&] {
            ++asked;
            if (answer == u"keep")
                f.document.answer(DayDocument::Choice::KeepTyped);
            else if (answer == u"take")
                f.document.answer(DayDocument::Choice::TakeFile);
        });
    }
    f.type({QStringLiteral("tapé")});
    writeBytes(f.path("060398N.tav"), "d'ailleurs\r\n");
    QVERIFY(!f.document.diskHoldsStoredCopy());
    if (answer == u"nobody")
        QTRY_COMPARE(f.notes(), notes);
    else
        QTRY_COMPARE(asked, 1);
    if (answer == u"later") {
        QVERIFY(f.document.isAsking());
        QVERIFY(f.document.saveEdits() == false);
        QCOMPARE(f.notes(), QByteArray("d'ailleurs\r\n"));
        f.document.answer(DayDocument::Choice::KeepTyped);
    }
    QVERIFY(!f.document.isAsking());
    QCOMPARE(f.screen.notes, shown);
    QCOMPARE(f.notes(), notes);
    QVERIFY(!f.document.hasUnsavedEdits());
    QVERIFY(f.document.diskHoldsStoredCopy());
    QVERIFY(asked <= 1);
    QVERIFY(f.failures.isEmpty());
}

void TstDayDocument::failedSaveToldOnceAndRetried()
{
    Fixture f;
    // A folder under the notes file's name: the save fails, for root too.
    QVERIFY(QDir(f.dir.path()).mkdir("060398N.tav"));
    f.type({"a"});
    QTRY_COMPARE(f.failures.size(), 1);
    QVERIFY(f.failures.first().startsWith(QStringLiteral("Ne peut créer le fichier ")));
    QVERIFY(f.document.hasUnsavedEdits());

    // Each later pause tries again without telling again.
    for (const char* more : {"ab", "abc"}) {
        f.type({QString::fromLatin1(more)});
        QTRY_VERIFY(!f.document.pauseTimer()->isActive());
    }
    QCOMPARE(f.failures.size(), 1);

    // Once the way is clear the next pause saves; a failure after that is news again.
    QVERIFY(QDir(f.dir.path()).rmdir("060398N.tav"));
    f.type({"abcd"});
    QTRY_COMPARE(f.notes(), QByteArray("abcd\r\n"));
    QVERIFY(!f.document.hasUnsavedEdits());
    QVERIFY(QFile::remove(f.path("060398N.tav")));
    QVERIFY(QDir(f.dir.path()).mkdir("060398N.tav"));
    f.type({"abcde"});
    QTRY_COMPARE(f.failures.size(), 2);

    // A caller that told the same failure itself keeps the pauses quiet.
    f.document.failureReported();
    f.type({"abcdef"});
    QTRY_VERIFY(!f.document.pauseTimer()->isActive());
    QCOMPARE(f.failures.size(), 2);
}

void TstDayDocument::failedLoad_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("throws");
    QTest::addColumn<QStringList>("shown"); // over saved text
    QTest::newRow("hour file is a folder") << "folder" << true << QStringList();
    QTest::newRow("notes file larger than the bound") << "huge" << true << QStringList();
    QTest::newRow("zero byte in the notes") << "zero" << false << QStringList {"avant", "mi"};
    QTest::newRow("UTF-16 notes") << "utf16" << false
                                  << QStringList {QString::fromLatin1("\xFF\xFE"
                                                                      "a")};
}

void TstDayDocument::failedLoad()
{
    // What was not loaded whole is shown read-only and never saved over; what could not be
    // loaded at all replaces saved text with nothing, and leaves typed text alone.
    QFETCH(QString, kind);
    QFETCH(bool, throws);
    QFETCH(QStringList, shown);
    Fixture f;
    QByteArray notes = "le 7\r\n";
    if (kind == u"huge")
        notes = QByteArray(platform::kDayFileMaxBytes + 1, 'x');
    else if (kind == u"zero")
        notes = QByteArray("avant\r\nmi") + QByteArray(1, '\0') + "lieu\r\napres\r\n";
    else if (kind == u"utf16")
        notes = QByteArray("\xFF\xFE"
                           "a\0b\0",
            6);
    writeBytes(f.path("070398N.tav"), notes);
    if (kind == u"folder")
        QVERIFY(QDir(f.dir.path()).mkdir("070398T.tav"));

    // Typed and not yet saved: a failing load keeps it.
    f.type({"tapé"});
    f.document.setDate(QStringLiteral("07/03/1998"));
    if (throws) {
        QVERIFY_THROWS_EXCEPTION(platform::FileOpenError, f.document.load());
        QCOMPARE(f.screen.notes, QStringList {"tapé"});
        QVERIFY(f.document.hasUnsavedEdits());
        QVERIFY(!f.document.isReadOnly());
        f.document.setDate(QStringLiteral("06/03/1998"));
        f.document.save();
        f.document.setDate(QStringLiteral("07/03/1998"));
        QVERIFY_THROWS_EXCEPTION(platform::FileOpenError, f.document.load());
    } else {
        f.document.load();
    }
    QCOMPARE(f.screen.notes, shown);
    QVERIFY(f.document.isReadOnly());
    QVERIFY(!f.document.hasUnsavedEdits());

    // Saving writes nothing, and says nothing.
    f.document.save();
    QCOMPARE(readBytes(f.path("070398N.tav")), notes);
    QVERIFY(!QFile::exists(f.path("070398T.tav")) || kind == u"folder");
    QVERIFY(f.failures.isEmpty());

    // Once the files are mended the day is followed back to an ordinary one.
    if (kind == u"folder")
        QVERIFY(QDir(f.dir.path()).rmdir("070398T.tav"));
    writeBytes(f.path("070398N.tav"), "le 7\r\n");
    QTRY_COMPARE(f.screen.notes, QStringList {"le 7"});
    QVERIFY(!f.document.isReadOnly());
}

void TstDayDocument::saveNeverWritesWhatLoadRefuses_data()
{
    QTest::addColumn<qint64>("overBound"); // bytes the save would write beyond the read bound
    QTest::newRow("one byte over: refused") << qint64(1);
    QTest::newRow("wrapping adds many line ends: refused") << qint64(70000);
    QTest::newRow("exactly the bound: written") << qint64(0);
}

void TstDayDocument::saveNeverWritesWhatLoadRefuses()
{
    QFETCH(qint64, overBound);
    Fixture f;
    // Just under the bound on disk, in lines wider than any memo.
    const QByteArray stored = QByteArray(400, 'w').append("\r\n").repeated(2600);
    QVERIFY(stored.size() < platform::kDayFileMaxBytes);
    writeBytes(f.path("060398N.tav"), stored);
    f.document.load();
    QCOMPARE(f.screen.notes.size(), 2600);

    // The view hands back its lines as wrapped, which makes them longer on disk.
    const qint64 target = platform::kDayFileMaxBytes + overBound;
    QStringList wrapped;
    qint64 size = 0;
    while (size + 102 <= target) {
        wrapped << QString(100, u'w');
        size += 102;
    }
    wrapped << QString(target - size - 2, u'w');
    f.type(wrapped);
    if (overBound == 0) {
        f.document.save();
        QCOMPARE(readBytes(f.path("060398N.tav")).size(), platform::kDayFileMaxBytes);
        f.document.load();
        QCOMPARE(f.screen.notes, wrapped);
        return;
    }
    try {
        f.document.save();
        QFAIL("no error");
    } catch (const platform::FileCreateError& error) {
        QVERIFY(error.message().startsWith("Ne peut créer le fichier " + f.path("060398N.tav") + "\n"));
        QVERIFY(error.message().contains(QStringLiteral("Le mémo est plein")));
    }
    QCOMPARE(f.notes(), stored);
    QVERIFY(f.document.hasUnsavedEdits());
    QVERIFY(!QFile::exists(f.path("060398T.tav")));
}

void TstDayDocument::separatorsBecomeLines_data()
{
    QTest::addColumn<QStringList>("notes");
    QTest::addColumn<QString>("hour");
    QTest::addColumn<QByteArray>("notesBytes");
    QTest::addColumn<QByteArray>("hourLine");
    QTest::newRow("line separator in the notes") << QStringList {QStringLiteral("ab\u2028cd")} << QString()
                                                 << QByteArray("ab\r\ncd\r\n") << QByteArray("\r\n");
    QTest::newRow("paragraph separator, and one at the end")
        << QStringList {QStringLiteral("ab\u2029cd\u2028"), "ef"} << QString()
        << QByteArray("ab\r\ncd\r\n\r\nef\r\n") << QByteArray("\r\n");
    QTest::newRow("in an hour entry: a space") << QStringList() << QStringLiteral("neuf\u2028heures")
                                               << QByteArray() << QByteArray("neuf heures\r\n");
}

void TstDayDocument::separatorsBecomeLines()
{
    QFETCH(QStringList, notes);
    QFETCH(QString, hour);
    QFETCH(QByteArray, notesBytes);
    QFETCH(QByteArray, hourLine);
    Fixture f;
    f.screen = page(notes, hour);
    f.document.noteTyping();
    f.document.save();
    QCOMPARE(f.notes(), notesBytes);
    QVERIFY(readBytes(f.path("060398T.tav")).startsWith(hourLine));
    // What the document keeps as stored is what is on disk: no change seen where there is none.
    QVERIFY(f.document.diskHoldsStoredCopy());
}

QTEST_GUILESS_MAIN(TstDayDocument)
#include "tst_daydocument.moc"
