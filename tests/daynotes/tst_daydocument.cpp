#include "daynotes/DayDocument.h"
#include "platform/core/Errors.h"
#include "platform/core/RegularFile.h"

#include "ManualPause.h"
#include "TestFiles.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using daynotes::DayDocument;
using daynotes::DayPage;

namespace {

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
    ManualPause* pause = nullptr;

    Fixture()
    {
        auto manual = std::make_unique<ManualPause>();
        pause = manual.get();
        document.setPauseTimer(std::move(manual));
        document.setDirectory(dir.path());
        document.setExtension(QStringLiteral("tav"));
        document.setDate(QStringLiteral("06/03/1998"));
        document.setWorkingCopy([this] { return screen; });
        document.setBusyCheck([this] { return busy; });
        QObject::connect(&document, &DayDocument::pageReplaced, [this](const DayPage& p) { screen = p; });
        QObject::connect(
            &document, &DayDocument::saveFailed, [this](const QString& message) { failures << message; });
    }

    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // The conflict copies in the folder, by name, with their bytes.
    QMap<QString, QByteArray> copies() const
    {
        QMap<QString, QByteArray> found;
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden)) {
            if (name.contains(QStringLiteral("sync-conflict")))
                found.insert(name, readBytes(dir.filePath(name)));
        }
        return found;
    }
    QByteArray notes() const { return readBytes(path("060398N.tav")); }
    void type(const QStringList& notes)
    {
        screen.notes = notes;
        document.noteTyping();
    }
};

// A rewrite, atomic or in place, changes the inode or the modification time.
QString identity(const QString& path)
{
    struct stat info { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("<missing>");
    return QStringLiteral("%1 %2.%3").arg(info.st_ino).arg(info.st_mtim.tv_sec).arg(info.st_mtim.tv_nsec);
}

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
    void typingReachesTheDiskWhileAsked_data();
    void typingReachesTheDiskWhileAsked();
    void oneRuleForEveryOccasion_data();
    void oneRuleForEveryOccasion();
    void hourEntriesForReminders();
    void failedSaveToldOnceAndRetried();
    void failedLoad_data();
    void failedLoad();
    void saveNeverWritesWhatLoadRefuses_data();
    void saveNeverWritesWhatLoadRefuses();
    void separatorsBecomeLines_data();
    void separatorsBecomeLines();
    void unchangedFilesAreNotRewritten_data();
    void unchangedFilesAreNotRewritten();
    void neverWritesOverChangedFiles_data();
    void neverWritesOverChangedFiles();
    void synchroniserWritesAreFollowedOnce_data();
    void synchroniserWritesAreFollowedOnce();
    void copyOfTheDayMovedAsideStays();
    void takeIn_data();
    void takeIn();
    void otherVersions_data();
    void otherVersions();
};

void TstDayDocument::pauseConstant()
{
    QCOMPARE(DayDocument::kPauseMs, 2000);
    // The document's own pause: one end per start, on the event loop's clock.
    daynotes::EventLoopPause pause(1);
    int ends = 0;
    pause.ended = [&] { ++ends; };
    QVERIFY(!pause.isActive());
    pause.start();
    QVERIFY(pause.isActive());
    QTRY_COMPARE(ends, 1);
    QVERIFY(!pause.isActive());
    QCOMPARE(daynotes::EventLoopPause(DayDocument::kPauseMs).interval(), 2000);
}

void TstDayDocument::autosave_data()
{
    QTest::addColumn<int>("keys"); // changes reported before the pause ends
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
    QString text;
    for (int key = 0; key < keys; ++key) {
        text += QChar(u'a' + key);
        f.type({text});
        // Each key starts the pause again; nothing is written while they come.
        QVERIFY(f.pause->isActive());
        QCOMPARE(f.pause->starts, key + 1);
        QCOMPARE(f.notes(), QByteArray("<missing>"));
    }
    QVERIFY(f.document.hasUnsavedEdits() == (keys > 0));
    if (keys == 0) {
        QVERIFY(!f.pause->end());
        QCOMPARE(f.notes(), QByteArray("<missing>"));
        return;
    }
    if (busy) {
        // The pause ends while the box is up: it starts again, and nothing is written.
        QVERIFY(f.pause->end());
        QVERIFY(f.pause->isActive());
        QCOMPARE(f.notes(), QByteArray("<missing>"));
        f.busy = false;
    }
    QVERIFY(f.pause->end());
    QCOMPARE(f.notes(), text.toUtf8() + "\r\n");
    QCOMPARE(readBytes(f.path("060398T.tav")).size(), 34);
    QVERIFY(!f.document.hasUnsavedEdits());
    QCOMPARE(f.document.storedCopy(), f.screen);
    QVERIFY(f.document.diskHoldsStoredCopy());
    // Nothing typed since: no pause runs, and the files stay as they are.
    QVERIFY(QFile::remove(f.path("060398N.tav")));
    QVERIFY(!f.pause->end());
    QVERIFY(f.document.windowDeactivated());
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

    changeOutside(f.path("060398N.tav"), notesFile, replace);
    if (QTest::currentTestFailed())
        return;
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
    writeBytes(f.path("060398N.tav"), "avant\r\n");
    f.document.load();
    int asked = 0;
    if (answer != u"nobody") {
        f.document.setConflictPolicy(DayDocument::ConflictPolicy::Ask);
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
        QVERIFY(f.document.typingPaused() == false);
        QCOMPARE(f.notes(), QByteArray("d'ailleurs\r\n"));
        f.document.answer(DayDocument::Choice::KeepTyped);
    }
    QVERIFY(!f.document.isAsking());
    QCOMPARE(f.screen.notes, shown);
    QCOMPARE(f.notes(), notes);
    QVERIFY(!f.document.hasUnsavedEdits());
    QVERIFY(f.document.diskHoldsStoredCopy());
    QVERIFY(asked <= 1);
    // Keeping the typed text keeps the files' text too, as another version of the day.
    const auto copies = f.copies();
    if (answer == u"take") {
        QVERIFY(copies.isEmpty());
    } else {
        QCOMPARE(copies.values(), QList<QByteArray> {"d'ailleurs\r\n"});
        QTRY_COMPARE(f.document.otherVersions().size(), 1);
    }
    QVERIFY(f.failures.isEmpty());
}

void TstDayDocument::typingReachesTheDiskWhileAsked_data()
{
    QTest::addColumn<QString>("end"); // "keep", "take", "leave" the page, or "killed" before any
    QTest::addColumn<QByteArray>("notes");
    QTest::addColumn<QList<QByteArray>>("copies");
    const QByteArray other = "d'ailleurs\r\n";
    const QByteArray typed = "tapé encore\r\n";
    QTest::newRow("killed while asked: the typing is in one copy")
        << "killed" << other << QList<QByteArray> {typed};
    QTest::newRow("my text: the day, the files' text beside it")
        << "keep" << typed << QList<QByteArray> {other};
    QTest::newRow("the file: the typing goes") << "take" << other << QList<QByteArray>();
    QTest::newRow("page left: the same copy") << "leave" << other << QList<QByteArray> {typed};
}

void TstDayDocument::typingReachesTheDiskWhileAsked()
{
    // Nothing typed may live only in memory for as long as a question waits.
    QFETCH(QString, end);
    QFETCH(QByteArray, notes);
    QFETCH(QList<QByteArray>, copies);
    Fixture f;
    f.document.setConflictPolicy(DayDocument::ConflictPolicy::Ask);
    writeBytes(f.path("060398N.tav"), "avant\r\n");
    f.document.load();
    f.type({QStringLiteral("tapé")});
    writeBytes(f.path("060398N.tav"), "d'ailleurs\r\n");
    QVERIFY(f.pause->end());
    QVERIFY(f.document.isAsking());
    QCOMPARE(f.copies().values(), QList<QByteArray> {"tapé\r\n"});
    // Later pauses update that copy; the other program's file is never written.
    f.type({QStringLiteral("tapé encore")});
    QVERIFY(f.pause->end());
    QCOMPARE(f.copies().values(), QList<QByteArray> {"tapé encore\r\n"});
    QCOMPARE(f.notes(), QByteArray("d'ailleurs\r\n"));
    if (end == u"keep")
        f.document.answer(DayDocument::Choice::KeepTyped);
    else if (end == u"take")
        f.document.answer(DayDocument::Choice::TakeFile);
    else if (end == u"leave")
        f.document.leavingPage();
    QCOMPARE(f.notes(), notes);
    QCOMPARE(f.copies().values(), copies);
    QVERIFY(f.failures.isEmpty());
}

void TstDayDocument::oneRuleForEveryOccasion_data()
{
    // What happened; whether something was typed; what another program left in the notes file
    // meanwhile ("" for nothing); whether the document may ask; whether a question was already
    // asked by the pause.
    QTest::addColumn<QString>("occasion");
    QTest::addColumn<bool>("typed");
    QTest::addColumn<QByteArray>("outside");
    QTest::addColumn<bool>("ask");
    QTest::addColumn<bool>("askedBefore");
    // What follows: the notes file, the page, the conflict copies, a question waiting (the typing
    // is kept in a copy meanwhile).
    QTest::addColumn<QByteArray>("notes");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QList<QByteArray>>("copies");
    QTest::addColumn<bool>("asking");
    const QByteArray other = "d'ailleurs\r\n";
    const QByteArray typed = "tapé\r\n";
    const QStringList theirs {"d'ailleurs"};
    const QStringList mine {"tapé"};
    const QList<QByteArray> none;
    // The page stays: the owner's policy decides.
    for (const char* occasion : {"pause", "deactivated"}) {
        QTest::addRow("%s, files changed, may ask: asks", occasion)
            << occasion << true << other << true << false << other << mine << QList<QByteArray> {typed}
            << true;
        QTest::addRow("%s, files changed, nobody asks: both kept, mine on the page", occasion)
            << occasion << true << other << false << false << typed << mine << QList<QByteArray> {other}
            << false;
    }
    QTest::newRow("focus left, files changed: asks")
        << "focus" << true << other << true << false << other << mine << QList<QByteArray> {typed} << true;
    QTest::newRow("focus left, question waiting: it keeps waiting")
        << "focus" << true << other << true << true << other << mine << QList<QByteArray> {typed} << true;
    // The page goes: the files' text stays the day, the typing goes beside it.
    for (const char* occasion : {"leave", "close", "signal", "display"}) {
        QTest::addRow("%s, files changed: both kept, theirs on the page", occasion)
            << occasion << true << other << true << false << other << theirs << QList<QByteArray> {typed}
            << false;
        QTest::addRow("%s, question waiting: both kept, theirs on the page", occasion)
            << occasion << true << other << true << true << other << theirs << QList<QByteArray> {typed}
            << false;
        QTest::addRow("%s, files unchanged: saved", occasion)
            << occasion << true << QByteArray() << true << false << typed << mine << none << false;
    }
    // Nothing typed: only leaving makes a first visit's files; a signal writes nothing.
    QTest::newRow("leave, nothing typed: the day's files made")
        << "leave" << false << QByteArray() << true << false << QByteArray("") << QStringList() << none
        << false;
    QTest::newRow("signal, nothing typed: nothing written")
        << "signal" << false << QByteArray() << true << false << QByteArray("<missing>") << QStringList()
        << none << false;
    QTest::newRow("pause, nothing typed, files changed: nothing written")
        << "pause" << false << other << true << false << other << QStringList() << none << false;
}

void TstDayDocument::oneRuleForEveryOccasion()
{
    QFETCH(QString, occasion);
    QFETCH(bool, typed);
    QFETCH(QByteArray, outside);
    QFETCH(bool, ask);
    QFETCH(bool, askedBefore);
    QFETCH(QByteArray, notes);
    QFETCH(QStringList, shown);
    QFETCH(QList<QByteArray>, copies);
    QFETCH(bool, asking);
    Fixture f;
    f.document.setConflictPolicy(
        ask ? DayDocument::ConflictPolicy::Ask : DayDocument::ConflictPolicy::KeepBoth);
    int asked = 0;
    QObject::connect(&f.document, &DayDocument::diskChangedWhileTyped, [&] { ++asked; });
    f.document.load();
    if (typed)
        f.type({QStringLiteral("tapé")});
    if (!outside.isEmpty())
        writeBytes(f.path("060398N.tav"), outside);
    if (askedBefore) {
        QVERIFY(!f.document.typingPaused());
        QVERIFY(f.document.isAsking());
    }
    if (occasion == u"pause")
        f.pause->end();
    else if (occasion == u"deactivated")
        f.document.windowDeactivated();
    else if (occasion == u"focus")
        f.document.focusLeft();
    else if (occasion == u"leave")
        f.document.leavingPage();
    else if (occasion == u"close")
        f.document.closing();
    else if (occasion == u"signal")
        QVERIFY(f.document.signalReceived());
    else if (occasion == u"display")
        QVERIFY(f.document.displayGone());
    QCOMPARE(f.notes(), notes);
    QCOMPARE(f.screen.notes, shown);
    QCOMPARE(f.copies().values(), copies);
    QCOMPARE(f.document.isAsking(), asking);
    QCOMPARE(asked, int(asking || askedBefore));
    QCOMPARE(f.document.hasUnsavedEdits(), asking);
    QVERIFY(f.failures.isEmpty());
}

void TstDayDocument::hourEntriesForReminders()
{
    // The reminders read the page's typing for the day on it, the files for any other day.
    Fixture f;
    writeBytes(f.path("060398T.tav"), "huit\r\n");
    writeBytes(f.path("070398t.tav"), "demain\r\n");
    f.document.load();
    QCOMPARE(f.document.hourEntriesOf(QStringLiteral("06/03/1998")).value(0), QStringLiteral("huit"));
    f.screen = page({}, QStringLiteral("neuf"));
    f.document.noteTyping();
    QCOMPARE(f.document.hourEntriesOf(QStringLiteral("06/03/1998")).value(0), QStringLiteral("neuf"));
    // Another letter case is the same file.
    QCOMPARE(f.document.hourEntriesOf(QStringLiteral("07/03/1998")).value(0), QStringLiteral("demain"));
    QCOMPARE(f.document.hourEntriesOf(QStringLiteral("08/03/1998")), QStringList(daynotes::kHourCount));
    QVERIFY_THROWS_EXCEPTION(platform::Error, f.document.hourEntriesOf(QStringLiteral("31/02/1998")));
}

void TstDayDocument::failedSaveToldOnceAndRetried()
{
    Fixture f;
    // A folder under the notes file's name: the save fails, for root too.
    QVERIFY(QDir(f.dir.path()).mkdir("060398N.tav"));
    f.type({"a"});
    QVERIFY(f.pause->end());
    QCOMPARE(f.failures.size(), 1);
    QVERIFY(f.failures.first().startsWith(QStringLiteral("Ne peut créer le fichier ")));
    QVERIFY(f.document.hasUnsavedEdits());

    // Each later pause tries again without telling again.
    for (const char* more : {"ab", "abc"}) {
        f.type({QString::fromLatin1(more)});
        QVERIFY(f.pause->end());
    }
    QCOMPARE(f.failures.size(), 1);

    // Once the way is clear the next pause saves; a failure after that is news again.
    QVERIFY(QDir(f.dir.path()).rmdir("060398N.tav"));
    f.type({"abcd"});
    QVERIFY(f.pause->end());
    QCOMPARE(f.notes(), QByteArray("abcd\r\n"));
    QVERIFY(!f.document.hasUnsavedEdits());
    QVERIFY(QFile::remove(f.path("060398N.tav")));
    QVERIFY(QDir(f.dir.path()).mkdir("060398N.tav"));
    f.type({"abcde"});
    QVERIFY(f.pause->end());
    QCOMPARE(f.failures.size(), 2);

    // Leaving the page throws the failure to its caller, who tells it: the pauses stay quiet.
    QVERIFY(QDir(f.dir.path()).rmdir("060398N.tav"));
    QVERIFY(f.document.typingPaused());
    QVERIFY(QFile::remove(f.path("060398N.tav")));
    QVERIFY(QDir(f.dir.path()).mkdir("060398N.tav"));
    f.type({"abcdef"});
    QVERIFY_THROWS_EXCEPTION(platform::FileCreateError, f.document.leavingPage());
    QVERIFY(f.pause->end());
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

void TstDayDocument::unchangedFilesAreNotRewritten_data()
{
    QTest::addColumn<QByteArray>("notesBefore"); // "<missing>": a day never visited
    QTest::addColumn<QStringList>("typed"); // empty: nothing typed
    QTest::addColumn<bool>("notesWritten");
    QTest::addColumn<bool>("hoursWritten");
    QTest::newRow("first visit: both files made") << QByteArray("<missing>") << QStringList() << true << true;
    QTest::newRow("visited again, unchanged: nothing written")
        << QByteArray("avant\r\n") << QStringList() << false << false;
    QTest::newRow("notes typed: the notes file only")
        << QByteArray("avant\r\n") << QStringList {"après"} << true << false;
    QTest::newRow("typed back to what it was: nothing written")
        << QByteArray("avant\r\n") << QStringList {"avant"} << false << false;
    // Another program's file is not rewritten merely because the day was visited.
    QTest::newRow("lone line feeds: left as they are")
        << QByteArray("avant\n") << QStringList() << false << false;
    QTest::newRow("no final line break: left as it is")
        << QByteArray("avant") << QStringList() << false << false;
}

void TstDayDocument::unchangedFilesAreNotRewritten()
{
    // Two machines showing the same day must not keep sending each other the same files.
    QFETCH(QByteArray, notesBefore);
    QFETCH(QStringList, typed);
    QFETCH(bool, notesWritten);
    QFETCH(bool, hoursWritten);
    Fixture f;
    if (notesBefore != "<missing>") {
        writeBytes(f.path("060398N.tav"), notesBefore);
        writeBytes(f.path("060398T.tav"), QByteArray("\r\n").repeated(daynotes::kHourCount));
    }
    f.document.load();
    const QString notesId = identity(f.path("060398N.tav"));
    const QString hoursId = identity(f.path("060398T.tav"));
    if (!typed.isEmpty())
        f.type(typed);
    f.document.leavingPage();
    QCOMPARE(f.document.fileWrites(), int(notesWritten) + int(hoursWritten));
    QCOMPARE(identity(f.path("060398N.tav")) != notesId, notesWritten);
    QCOMPARE(identity(f.path("060398T.tav")) != hoursId, hoursWritten);
    QCOMPARE(readBytes(f.path("060398T.tav")).size(), 34);
    // Every later save of the unchanged page, as page turns and closes make them, writes nothing.
    const QString settled = identity(f.path("060398N.tav"));
    for (int i = 0; i < 3; ++i)
        f.document.leavingPage();
    QCOMPARE(f.document.fileWrites(), int(notesWritten) + int(hoursWritten));
    QCOMPARE(identity(f.path("060398N.tav")), settled);
}

void TstDayDocument::neverWritesOverChangedFiles_data()
{
    QTest::addColumn<QByteArray>("outside"); // what another program leaves in the notes file
    QTest::addColumn<bool>("typed");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<bool>("readOnly");
    const QByteArray huge(platform::kDayFileMaxBytes + 1, 'x');
    QTest::newRow("newer file just before a page turn")
        << QByteArray("nouveau\r\n") << false << QStringList {"nouveau"} << false;
    QTest::newRow("file over the read bound") << huge << false << QStringList() << true;
    QTest::newRow("typed, newer file: both kept")
        << QByteArray("nouveau\r\n") << true << QStringList {"nouveau"} << false;
    QTest::newRow("typed, file over the read bound: both kept") << huge << true << QStringList() << true;
}

void TstDayDocument::neverWritesOverChangedFiles()
{
    // The unconditional saves (page turn, close, signal) come at once, before any watch tells.
    QFETCH(QByteArray, outside);
    QFETCH(bool, typed);
    QFETCH(QStringList, shown);
    QFETCH(bool, readOnly);
    Fixture f;
    writeBytes(f.path("060398N.tav"), "avant\r\n");
    f.document.load();
    if (typed)
        f.type({"tapé"});
    writeBytes(f.path("060398N.tav"), outside);
    f.document.save();
    QCOMPARE(f.notes(), outside);
    QCOMPARE(f.screen.notes, shown);
    QCOMPARE(f.document.isReadOnly(), readOnly);
    QVERIFY(!f.document.hasUnsavedEdits());
    QVERIFY(!f.document.isAsking());
    const auto copies = f.copies();
    if (typed) {
        QCOMPARE(copies.size(), 1);
        QVERIFY(copies.firstKey().startsWith(QStringLiteral("060398N.sync-conflict-")));
        QVERIFY(copies.firstKey().endsWith(u'-' + daynotes::ownConflictTag() + QStringLiteral(".tav")));
        QCOMPARE(copies.first(), QByteArray("tapé\r\n"));
    } else {
        QVERIFY(copies.isEmpty());
    }
    // The hour file was not typed into: no copy of it, and it stays as it was.
    QVERIFY(!QFile::exists(f.path("060398T.tav")));
    QVERIFY(f.failures.isEmpty());
    // Nothing waits to be asked on the next day.
    QSignalSpy asked(&f.document, &DayDocument::diskChangedWhileTyped);
    f.document.setDate(QStringLiteral("07/03/1998"));
    f.document.load();
    QTest::qWait(3 * DayDocument::kSettleMs);
    QCOMPARE(asked.count(), 0);
}

void TstDayDocument::synchroniserWritesAreFollowedOnce_data()
{
    QTest::addColumn<bool>("gap"); // the day file is missing for a moment before the new one comes
    QTest::addColumn<bool>("ownFilesOnly"); // only the synchroniser's own files change
    QTest::newRow("temporary renamed over the file") << false << false;
    QTest::newRow("removed, then renamed in") << true << false;
    QTest::newRow("its own files only") << false << true;
}

void TstDayDocument::synchroniserWritesAreFollowedOnce()
{
    QFETCH(bool, gap);
    QFETCH(bool, ownFilesOnly);
    Fixture f;
    writeBytes(f.path("060398N.tav"), "avant\r\n");
    f.document.load();
    QSignalSpy replaced(&f.document, &DayDocument::pageReplaced);
    QVERIFY(QDir(f.dir.path()).mkpath(".stversions"));
    writeBytes(f.path(".stfolder"), "");
    // A burst, as a synchroniser writes: temporaries come and go, the last one is renamed over.
    for (int i = 0; i < 8; ++i) {
        const QString temporary = f.path(".syncthing.060398N.tav.tmp");
        writeBytes(temporary, QByteArray("version ") + QByteArray::number(i) + "\r\n");
        if (ownFilesOnly || i < 7) {
            QVERIFY(QFile::remove(temporary));
        } else {
            if (gap) {
                QVERIFY(QFile::remove(f.path("060398N.tav")));
                QTest::qWait(2 * DayDocument::kSettleMs);
            }
            QVERIFY(::rename(QFile::encodeName(temporary).constData(),
                        QFile::encodeName(f.path("060398N.tav")).constData())
                == 0);
        }
        QTest::qWait(DayDocument::kSettleMs / 5);
    }
    QTest::qWait(DayDocument::kMissingGraceMs + 3 * DayDocument::kSettleMs);
    if (ownFilesOnly) {
        QCOMPARE(replaced.count(), 0);
        QCOMPARE(f.screen.notes, QStringList {"avant"});
    } else {
        // One look once the burst is over; never the empty page of the gap.
        QCOMPARE(replaced.count(), 1);
        QCOMPARE(f.screen.notes, QStringList {"version 7"});
    }
    QVERIFY(f.document.otherVersions().isEmpty());
    QCOMPARE(f.document.fileWrites(), 0);
}

void TstDayDocument::copyOfTheDayMovedAsideStays()
{
    // A synchroniser keeps the day's old text as a copy, then brings the other machine's day
    // in: for a moment the copy holds the page's stored text, and it is the only place it is.
    Fixture f;
    writeBytes(f.path("060398N.tav"), "ici\r\n");
    f.document.load();
    const QString copy = f.path("060398N.sync-conflict-20261213-101530-ABCDEFG.tav");
    QVERIFY(QFile::rename(f.path("060398N.tav"), copy));
    f.document.followDisk();
    QVERIFY(QFile::exists(copy));
    writeBytes(f.path("060398N.tav"), "là-bas\r\n");
    f.document.followDisk();
    QCOMPARE(f.screen.notes, QStringList {"là-bas"});
    QCOMPARE(readBytes(copy), QByteArray("ici\r\n"));
    QCOMPARE(f.document.otherVersions().size(), 1);
}

void TstDayDocument::takeIn_data()
{
    QTest::addColumn<QStringList>("notes");
    QTest::addColumn<QStringList>("otherNotes"); // empty: no notes version
    QTest::addColumn<QStringList>("hours"); // first three hour fields
    QTest::addColumn<QStringList>("otherHours"); // empty: no hours version
    QTest::addColumn<QStringList>("mergedNotes");
    QTest::addColumn<QStringList>("mergedHours");
    const QString sep = daynotes::kTakenInSeparator;
    QTest::newRow("notes below a separator line")
        << QStringList {"mine"} << QStringList {"theirs", "two"} << QStringList {"", "", ""} << QStringList()
        << QStringList {"mine", sep, "theirs", "two"} << QStringList {"", "", ""};
    QTest::newRow("already taken in: nothing added")
        << QStringList {"mine", sep, "theirs"} << QStringList {"theirs"} << QStringList {"", "", ""}
        << QStringList() << QStringList {"mine", sep, "theirs"} << QStringList {"", "", ""};
    QTest::newRow("shared first lines are not repeated")
        << QStringList {"commun", "mine"} << QStringList {"commun", "theirs"} << QStringList {"", "", ""}
        << QStringList() << QStringList {"commun", "mine", sep, "theirs"} << QStringList {"", "", ""};
    QTest::newRow("theirs is the start of mine: nothing added")
        << QStringList {"commun", "mine"} << QStringList {"commun"} << QStringList {"", "", ""}
        << QStringList() << QStringList {"commun", "mine"} << QStringList {"", "", ""};
    QTest::newRow("hours field by field")
        << QStringList {"n"} << QStringList() << QStringList {"réunion", "", "même"}
        << QStringList {"dentiste", "courses", "même"} << QStringList {"n"}
        << QStringList {"réunion / dentiste", "courses", "même"};
    QTest::newRow("an empty field of theirs leaves mine")
        << QStringList() << QStringList() << QStringList {"a", "b", ""} << QStringList {"", "b", ""}
        << QStringList() << QStringList {"a", "b", ""};
}

void TstDayDocument::takeIn()
{
    QFETCH(QStringList, notes);
    QFETCH(QStringList, otherNotes);
    QFETCH(QStringList, hours);
    QFETCH(QStringList, otherHours);
    QFETCH(QStringList, mergedNotes);
    QFETCH(QStringList, mergedHours);
    QList<daynotes::OtherVersion> others;
    if (!otherNotes.isEmpty())
        others.append({{}, QStringLiteral("n"), daynotes::DayFile::Notes, otherNotes});
    if (!otherHours.isEmpty())
        others.append({{}, QStringLiteral("t"), daynotes::DayFile::Hours, otherHours});
    const DayPage merged = daynotes::takeIn({notes, hours}, others);
    QCOMPARE(merged.notes, mergedNotes);
    QCOMPARE(merged.hours.mid(0, 3), mergedHours);
    QCOMPARE(merged.hours.size(), daynotes::kHourCount);
    // Taking in twice adds nothing more.
    QCOMPARE(daynotes::takeIn(merged, others), merged);
}

void TstDayDocument::otherVersions_data()
{
    QTest::addColumn<QString>("copyName");
    QTest::addColumn<QByteArray>("copyBytes");
    QTest::addColumn<QString>("action"); // "take", "undo", "key then undo", "discard", "none"
    QTest::addColumn<QByteArray>("notesAfter");
    QTest::addColumn<bool>("copyStays");
    QTest::addColumn<int>("marked");
    const QByteArray both = "ici\r\n" + daynotes::kTakenInSeparator.toUtf8() + "\r\nlà-bas\r\n";
    QTest::newRow("Syncthing: taken in and saved")
        << "060398N.sync-conflict-20261213-101530-ABCDEFG.tav" << QByteArray("là-bas\r\n") << "take" << both
        << false << 1;
    QTest::newRow("Nextcloud: taken in, undone")
        << "060398N (conflicted copy 2026-12-13 101530).tav" << QByteArray("là-bas\r\n") << "undo"
        << QByteArray("ici\r\n") << true << 1;
    QTest::newRow("Dropbox: discarded")
        << "060398N (Laptop's conflicted copy 2026-12-13).tav" << QByteArray("là-bas\r\n") << "discard"
        << QByteArray("ici\r\n") << false << 1;
    QTest::newRow("a key after the take-in: saved with it")
        << "060398N.sync-conflict-20261213-101530-ABCDEFG.tav" << QByteArray("là-bas\r\n") << "key then save"
        << QByteArray("ici\r\n") + daynotes::kTakenInSeparator.toUtf8() + "\r\nlà-bas!\r\n"
        << false << 1;
    QTest::newRow("same text as the day: nothing to offer, removed")
        << "060398N.sync-conflict-20261213-101530-ABCDEFG.tav" << QByteArray("ici\r\n") << "none"
        << QByteArray("ici\r\n") << false << 0;
    // What cannot be read whole is shown, never taken in part, and goes only when discarded.
    const QByteArray zero = QByteArray("là-bas\r\navant\0après secret\r\n", 29);
    QTest::newRow("a zero byte in the copy: not taken in")
        << "060398N.sync-conflict-20261213-101530-ABCDEFG.tav" << zero << "take refused"
        << QByteArray("ici\r\n") << true << 1;
    QTest::newRow("a UTF-16 copy: not taken in")
        << "060398N (conflicted copy 2026-12-13 101530).tav" << QByteArray("\xFF\xFER\0\xE9\0", 6)
        << "take refused" << QByteArray("ici\r\n") << true << 1;
    QTest::newRow("a copy over the bound: named, not taken in")
        << "060398N.sync-conflict-20261213-101530-ABCDEFG.tav"
        << QByteArray(platform::kDayFileMaxBytes + 1, 'x') << "take refused" << QByteArray("ici\r\n") << true
        << 1;
    QTest::newRow("a zero byte in the copy: discarded by the user")
        << "060398N.sync-conflict-20261213-101530-ABCDEFG.tav" << zero << "discard" << QByteArray("ici\r\n")
        << false << 1;
    QTest::newRow("a look-alike name: no copy")
        << "060398N.sync-conflict-2026-ABCDEFG.tav" << QByteArray("là-bas\r\n") << "none"
        << QByteArray("ici\r\n") << true << 0;
}

void TstDayDocument::otherVersions()
{
    QFETCH(QString, copyName);
    QFETCH(QByteArray, copyBytes);
    QFETCH(QString, action);
    QFETCH(QByteArray, notesAfter);
    QFETCH(bool, copyStays);
    QFETCH(int, marked);
    Fixture f;
    writeBytes(f.path("060398N.tav"), "ici\r\n");
    const QByteArray copyBefore = copyBytes;
    writeBytes(f.dir.filePath(copyName), copyBytes);
    f.document.load();
    QCOMPARE(f.document.otherVersions().size(), marked);
    if (action == u"take" || action == u"undo" || action == u"key then save") {
        f.document.takeInOtherVersions();
        QCOMPARE(f.screen.notes, (QStringList {"ici", daynotes::kTakenInSeparator, "là-bas"}));
        QVERIFY(f.document.hasUnsavedEdits());
        QVERIFY(f.document.canUndoTakeIn());
        // Not saved by itself: no pause runs, and it can be undone until the next save.
        QVERIFY(!f.pause->end());
        QCOMPARE(f.notes(), QByteArray("ici\r\n"));
        if (action == u"undo") {
            f.document.undoTakeIn();
            QCOMPARE(f.screen.notes, QStringList {"ici"});
            QVERIFY(!f.document.hasUnsavedEdits());
        }
        if (action == u"key then save") {
            f.type({"ici", daynotes::kTakenInSeparator, "là-bas!"});
            QVERIFY(!f.document.canUndoTakeIn());
            QVERIFY(f.document.hasTakenIn());
        }
        f.document.save();
    } else if (action == u"take refused") {
        QVERIFY(f.document.otherVersions().first().partial);
        QCOMPARE(f.document.otherVersions().first().tooLarge, copyBytes.size() > platform::kDayFileMaxBytes);
        f.document.takeInOtherVersions();
        QCOMPARE(f.screen.notes, QStringList {"ici"});
        QVERIFY(!f.document.hasUnsavedEdits());
        f.type({"ici", "encore"});
        f.document.save();
        notesAfter = "ici\r\nencore\r\n";
    } else if (action == u"discard") {
        f.document.discardOtherVersions();
    }
    QCOMPARE(f.notes(), notesAfter);
    QCOMPARE(QFile::exists(f.dir.filePath(copyName)), copyStays);
    if (copyStays)
        QCOMPARE(readBytes(f.dir.filePath(copyName)), copyBefore);
    QCOMPARE(f.document.otherVersions().size(), copyStays ? marked : 0);
    QVERIFY(!f.document.canUndoTakeIn());
    QVERIFY(f.failures.isEmpty());
}

QTEST_GUILESS_MAIN(TstDayDocument)
#include "tst_daydocument.moc"
