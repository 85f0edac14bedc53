/*
 * Exercises the platform GUI layer under a real application object: error reporting through a
 * replaceable sink with message boxes that never nest, sound playback that must neither report
 * errors nor wait on odd files, shell hooks and program start, the help viewer and the shipped
 * help file, cursor tables, pictures, caret rest, start-up warm-up and deferred menu-bar icons.
 * Tests swap the error sink, sound hook and shell hooks for lambdas that record calls, and cleanup
 * restores the defaults after each test. WarningLog gathers one category's warnings, and
 * FifoRescue frees a read stuck on a FIFO, so that a fault fails the test instead of hanging it.
 */
#include "pad/PadKeys.h"
#include "platform/core/Errors.h"
#include "platform/gui/CaretRest.h"
#include "platform/gui/Cursors.h"
#include "platform/gui/DeferredIcons.h"
#include "platform/gui/ErrorDisplay.h"
#include "platform/gui/HelpViewer.h"
#include "platform/gui/Pictures.h"
#include "platform/gui/Shell.h"
#include "platform/gui/Sound.h"
#include "platform/gui/StartupWork.h"

#include "TestFiles.h"

#include <QApplication>
#include <QAudioDevice>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMediaDevices>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <new>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Thrower = std::function<void()>;

// Finds the help viewer among top-level widgets by its object name and returns null unless exactly
// one exists, so a second viewer opened for a later topic fails the test.
QTextBrowser* helpWindow()
{
    QTextBrowser* found = nullptr;
    int count = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("helpViewer")) {
            found = qobject_cast<QTextBrowser*>(w);
            ++count;
        }
    }
    return count == 1 ? found : nullptr;
}

// A 16-bit mono wave of a tenth of a second of silence.
QByteArray silentWave()
{
    // 4410 samples at 44100 Hz is a tenth of a second; at two bytes each that is 8820 zero data
    // bytes.
    const quint32 samples = 4410;
    QByteArray data(static_cast<qsizetype>(samples * 2), '\0');
    QByteArray wave;
    const auto u32 = [&wave](quint32 v) {
        for (int i = 0; i < 4; ++i)
            wave.append(char((v >> (8 * i)) & 0xFF));
    };
    const auto u16 = [&wave](quint16 v) {
        wave.append(char(v & 0xFF));
        wave.append(char(v >> 8));
    };
    wave.append("RIFF");
    // The RIFF size counts everything after this field: 36 header bytes plus the data, 8856 here.
    u32(36 + static_cast<quint32>(data.size()));
    wave.append("WAVEfmt ");
    // A 16-byte fmt chunk: PCM format 1, one channel, 44100 Hz, 88200 bytes per second (44100 ×
    // 2), two bytes per frame, 16 bits per sample.
    u32(16);
    u16(1);
    u16(1);
    u32(44100);
    u32(88200);
    u16(2);
    u16(16);
    wave.append("data");
    u32(static_cast<quint32>(data.size()));
    return wave + data;
}

// The warnings of the "tavel" category while it lives.
class WarningLog {
public:
    // The handler must be a plain function pointer, so the capture-less lambda reaches this log
    // through the static current; only one WarningLog may live at a time.
    WarningLog()
    {
        current = this;
        m_previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
                if (type == QtWarningMsg && qstrcmp(context.category, "tavel") == 0)
                    current->lines << message;
                // Every message, kept or not, goes on to the handler installed before, so normal
                // output and the test framework still see it.
                current->m_previous(type, context, message);
            });
    }
    ~WarningLog()
    {
        // Restores the previous handler before current is cleared, so no later message reaches a
        // destroyed log.
        qInstallMessageHandler(m_previous);
        current = nullptr;
    }
    WarningLog(const WarningLog&) = delete;
    WarningLog& operator=(const WarningLog&) = delete;

    QStringList lines;

private:
    static inline WarningLog* current = nullptr;
    QtMessageHandler m_previous = nullptr;
};

// Should a reader wait on the FIFO, a writer comes after a few seconds to set it free, so the
// test fails instead of hanging.
class FifoRescue {
public:
    // m_thread is declared after m_path and m_done, so both are set before run() starts on the new
    // thread.
    explicit FifoRescue(const QString& path)
        : m_path(QFile::encodeName(path))
        , m_thread([this] { run(); })
    {
    }
    ~FifoRescue()
    {
        // run() checks m_done every 10 ms, so join returns shortly after.
        m_done = true;
        m_thread.join();
    }
    FifoRescue(const FifoRescue&) = delete;
    FifoRescue& operator=(const FifoRescue&) = delete;

    std::atomic<bool> rescued = false;

private:
    void run()
    {
        using namespace std::chrono_literals;
        // Nothing is tried for five seconds; a call still inside the guarded block by then is
        // taken to be stuck.
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (!m_done) {
            std::this_thread::sleep_for(10ms);
            if (std::chrono::steady_clock::now() < deadline)
                continue;
            // Succeeds only once someone has the FIFO open for reading.
            const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK);
            // The open lets a reader blocked in its own open continue, and rescued records that
            // this was needed.
            if (fd >= 0) {
                rescued = true;
                ::close(fd);
            }
        }
    }

    QByteArray m_path;
    std::atomic<bool> m_done = false;
    std::thread m_thread;
};

} // namespace

// Lets std::function values travel through QTest data columns.
Q_DECLARE_METATYPE(Thrower)

class TstPlatformGui : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void reportErrors_data();
    void reportErrors();
    void reportErrorsPassesSuccess();
    void errorBoxesNeverNest();

    void soundHookSeesCalls();
    void soundNeverFailsOrBlocks_data();
    void soundNeverFailsOrBlocks();
    void unplayableSoundIsLogged();

    void shellHooksSeeCalls();
    void startProgramTakesWholePath();

    void helpOpensAtTopic();
    void helpReportsMissingFile();
    void helpRefusesAPipe();
    void shippedHelpFileIsComplete();

    void cursorTableDefaults();
    void handCursorsFallBack();
    void pngPictures_data();
    void pngPictures();
    void caretRestsWhenLeftAlone();
    void warmUpHandsOverItsPictures();
    void menuBarOverflowIconsDrawAsBefore();

private:
    // One temporary folder for the whole test case, holding the sound, help and picture files it
    // writes.
    QTemporaryDir m_dir;
    // Messages the error sink lambdas have received; cleared after each test.
    QStringList m_errors;
};

void TstPlatformGui::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Message box titles are expected to show this display name.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tavel 99"));
}

void TstPlatformGui::cleanup()
{
    // Runs after every test, so no sink or hook lambda that captured a finished test's locals
    // stays installed.
    platform::setErrorSink({});
    platform::setSoundHook({});
    platform::setShellHooks({});
    m_errors.clear();
}

void TstPlatformGui::reportErrors_data()
{
    QTest::addColumn<Thrower>("thrower");
    QTest::addColumn<QString>("shown");
    QTest::newRow("platform error, its message")
        << Thrower([] { throw platform::ConvertError(QStringLiteral("'x' is not a valid date")); })
        << "'x' is not a valid date";
    QTest::newRow("platform error, accents kept") << Thrower([] {
        throw platform::FileCreateError(QStringLiteral("Impossible de créer « 060398N.tav »"));
    }) << "Impossible de créer « 060398N.tav »";
    QTest::newRow("standard exception, what()")
        << Thrower([] { throw std::runtime_error("disk full"); }) << "disk full";
    // Shown as what() gives it, here the library's text for bad_alloc.
    QTest::newRow("out of memory") << Thrower([] { throw std::bad_alloc(); }) << "std::bad_alloc";
    // Exceptions that are neither platform errors nor std::exception get one fixed text.
    QTest::newRow("an int") << Thrower([] { throw 42; }) << "Erreur inconnue";
    QTest::newRow("a QString") << Thrower([] { throw QStringLiteral("oops"); }) << "Erreur inconnue";
}

void TstPlatformGui::reportErrors()
{
    QFETCH(Thrower, thrower);
    QFETCH(QString, shown);
    platform::setErrorSink([this](const QString& m) { m_errors << m; });
    int steps = 0;
    // steps counts before and after the throw: 1 means the callable stopped at the throw and
    // reportErrors caught it and returned false.
    const bool ok = platform::reportErrors([&] {
        ++steps;
        thrower();
        ++steps;
    });
    QVERIFY(!ok);
    QCOMPARE(steps, 1);
    QCOMPARE(m_errors, QStringList {shown});
}

void TstPlatformGui::reportErrorsPassesSuccess()
{
    platform::setErrorSink([this](const QString& m) { m_errors << m; });
    bool ran = false;
    // Without a throw, reportErrors runs the callable and returns true without telling the sink.
    QVERIFY(platform::reportErrors([&] { ran = true; }));
    QVERIFY(ran);
    QVERIFY(m_errors.isEmpty());
}

void TstPlatformGui::errorBoxesNeverNest()
{
    // A failure raised while a box is open (its event loop runs our handlers) waits for it; one
    // already up or waiting is not told twice.
    struct Seen {
        QString title, text;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        bool nestedWhileOpen = false;
    };
    QList<Seen> seen;
    // showError blocks in the box's own event loop, so this timer is what inspects and closes
    // boxes from inside that loop.
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        Seen s {box->windowTitle(), box->text(), box->icon(), box->standardButtons()};
        if (seen.isEmpty()) {
            // Should a box open inside this one, note it and close it, so the fault cannot hang.
            const QPointer<QMessageBox> first(box);
            // first is a QPointer, so the check sees null if the first box is gone by then; if
            // reportErrors below opened a box at once, this zero-delay call runs in that box's
            // loop, flags it and accepts it.
            QTimer::singleShot(0, this, [&seen, first] {
                auto* other = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (first && other && other != first) {
                    seen.first().nestedWhileOpen = true;
                    other->accept();
                }
            });
            seen << s;
            // Raised while the first box is open, this failure must wait, not open a box now.
            platform::reportErrors([] { throw platform::WriteError(QStringLiteral("second")); });
            // The same failure again, as the one up or the one waiting: told once.
            platform::showError(QStringLiteral("first"));
            platform::showError(QStringLiteral("second"));
            // Closing the first box lets the waiting "second" appear; the next poll records and
            // accepts it.
            box->accept();
            return;
        }
        seen << s;
        box->accept();
    });
    poll.start();
    // Blocks until both boxes have been shown and closed.
    platform::showError(QStringLiteral("first"));
    poll.stop();

    // Exactly two boxes: the repeated "first" and "second" were told only once.
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen[0].title, QStringLiteral("Tavel 99"));
    QCOMPARE(seen[0].text, QStringLiteral("first"));
    QCOMPARE(seen[0].icon, QMessageBox::Critical);
    QCOMPARE(seen[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(!seen[0].nestedWhileOpen);
    QCOMPARE(seen[1].text, QStringLiteral("second"));
    QCOMPARE(seen[1].title, QStringLiteral("Tavel 99"));
}

void TstPlatformGui::soundHookSeesCalls()
{
    QStringList calls;
    // With the hook set, playSound hands the path to it, and that single call is all the test
    // sees.
    platform::setSoundHook([&](const QString& f) { calls.append(f); });
    platform::playSound(QStringLiteral("/start/paper.wav"));
    QCOMPARE(calls, QStringList {QStringLiteral("/start/paper.wav")});
}

// Refused files give their reason in the log; playable ones (a link to one too) play silently
// where there is an audio output, and say there is none where there is none.
void TstPlatformGui::soundNeverFailsOrBlocks_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reason");
    const QString dir = m_dir.path();
    // Starts like a RIFF file, but no wave structure follows.
    writeBytes(dir + QStringLiteral("/notes.wav"), "RIFF but not a wave at all");
    writeBytes(dir + QStringLiteral("/empty.wav"), QByteArray());
    writeBytes(dir + QStringLiteral("/paper.wav"), silentWave());
    // A RIFF size of 16 and WAVE, then junk instead of fmt and data chunks.
    writeBytes(dir + QStringLiteral("/broken.wav"), "RIFF\x10\0\0\0WAVEjunkjunk");
    QFile::link(dir + QStringLiteral("/paper.wav"), dir + QStringLiteral("/link.wav"));
    const QString fifo = dir + QStringLiteral("/fifo.wav");
    ::mkfifo(QFile::encodeName(fifo).constData(), 0600);
    // A wave header on a file past the bound (sparse: nothing is written after the header).
    const QString huge = dir + QStringLiteral("/huge.wav");
    writeBytes(huge, silentWave());
    // resize grows the file past kMaxSoundFileBytes without writing its data.
    QFile(huge).resize(platform::kMaxSoundFileBytes + 1);
    // A real wave logs nothing where an audio output exists, and "no audio output" where none
    // does.
    const QString playable
        = QMediaDevices::defaultAudioOutput().isNull() ? QStringLiteral("no audio output") : QString();
    QTest::newRow("no file name") << QString() << "no file name";
    QTest::newRow("missing file") << dir + QStringLiteral("/nothing/paper.wav") << "no wave file";
    QTest::newRow("text, not a wave") << dir + QStringLiteral("/notes.wav") << "no wave file";
    QTest::newRow("empty file") << dir + QStringLiteral("/empty.wav") << "no wave file";
    QTest::newRow("wave header, no data") << dir + QStringLiteral("/broken.wav") << "no wave file";
    // The temporary folder itself.
    QTest::newRow("a directory") << dir << "not a regular file";
    QTest::newRow("a FIFO") << fifo << "not a regular file";
    QTest::newRow("a device") << QStringLiteral("/dev/zero") << "not a regular file";
    QTest::newRow("past the size bound") << huge << "file too large";
    // A 600-character folder name that does not exist.
    QTest::newRow("path far past 80 characters")
        << dir + u'/' + QString(600, u'x') + QStringLiteral("/paper.wav") << "no wave file";
    QTest::newRow("a real wave") << dir + QStringLiteral("/paper.wav") << playable;
    QTest::newRow("a link to a real wave") << dir + QStringLiteral("/link.wav") << playable;
}

void TstPlatformGui::soundNeverFailsOrBlocks()
{
    QFETCH(QString, file);
    QFETCH(QString, reason);
    // Sound failures must never reach the error sink, only the log.
    platform::setErrorSink([this](const QString& m) { m_errors << m; });
    WarningLog log;
    {
        // The rescue is scoped, so its thread is joined before the checks that follow.
        const FifoRescue rescue(file);
        // Twice in a row: the second call must cut the first short, not wait for it.
        platform::playSound(file);
        platform::playSound(file);
        // rescued is set only after five seconds, once something held the FIFO open for reading.
        QVERIFY2(!rescue.rescued, "the sound waited on a FIFO");
    }
    QTest::qWait(50); // the file is read in the background; its failure must stay silent too
    QVERIFY(m_errors.isEmpty());
    // Each reason is plain words with no regular-expression characters, so it is inserted as it
    // is.
    const QRegularExpression expected(QStringLiteral("^Cannot play sound .*: %1$").arg(reason));
    for (const QString& line : std::as_const(log.lines))
        QVERIFY2(expected.match(line).hasMatch(), qPrintable(line));
    // Two calls give two lines when the file is refused, and none when it plays.
    QCOMPARE(log.lines.size(), reason.isEmpty() ? 0 : 2);
}

void TstPlatformGui::unplayableSoundIsLogged()
{
    const QString file = m_dir.path() + QStringLiteral("/nothing/paper.wav");
    // ignoreMessage fails the test if the warning never comes, and keeps it off the output.
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("Cannot play sound .*/nothing/paper.wav")));
    platform::playSound(file);
}

void TstPlatformGui::shellHooksSeeCalls()
{
    QStringList pages, programs;
    // The first hook gets web addresses, the second program paths.
    platform::setShellHooks(
        {[&](const QString& a) { pages << a; }, [&](const QString& c) { programs << c; }});
    // The address is passed on exactly as given, with no scheme added.
    platform::openWebPage(QStringLiteral("www.example.org/download"));
    platform::startProgram(QStringLiteral("/home/me/My Programs/korvane.exe"));
    QCOMPARE(pages, QStringList {QStringLiteral("www.example.org/download")});
    QCOMPARE(programs, QStringList {QStringLiteral("/home/me/My Programs/korvane.exe")});
}

void TstPlatformGui::startProgramTakesWholePath()
{
    // A folder with spaces, deeper than the old 255-character command line.
    QString folder = m_dir.path();
    for (int i = 0; i < 6; ++i)
        folder += QStringLiteral("/a folder with spaces %1 and some more words").arg(i);
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(folder.size() > 255);
    const QString marker = m_dir.path() + QStringLiteral("/started");
    const QString program = folder + QStringLiteral("/korvane.exe");
    // The script touches the marker, single-quoted so the path stays one argument.
    writeBytes(program, QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(marker).toUtf8());
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    platform::startProgram(program);
    // The program runs on its own, so the test waits up to 10 seconds for the marker.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 10000);

    // A program that is not there passes silently.
    platform::startProgram(folder + QStringLiteral("/missing.exe"));
}

void TstPlatformGui::helpOpensAtTopic()
{
    QByteArray html
        = "<html><head><meta charset=\"utf-8\"></head><body><h1><a name=\"topic-1\"></a>Sommaire</h1>";
    // 200 filler paragraphs put topic-2 far below the top, so its scroll position is clearly above
    // 1000.
    for (int i = 0; i < 200; ++i)
        html += "<p>Ligne de remplissage.</p>";
    html += "<h2><a name=\"topic-2\"></a>Deuxième sujet</h2><p>Fin.</p>";
    for (int i = 0; i < 200; ++i)
        html += "<p>Encore.</p>";
    html += "</body></html>";
    const QString path = m_dir.path() + QStringLiteral("/DOCFR.HLP");
    writeBytes(path, html);
    platform::setHelpFile(path);
    platform::setHelpWindowTitle(QStringLiteral("Aide de Tavel 99"));
    QCOMPARE(platform::helpFile(), path);
    platform::setErrorSink([this](const QString& m) { m_errors << m; });

    QWidget owner;
    // Topic 2 opens at the anchor topic-2 of the file.
    platform::showHelpTopic(2, &owner);
    QTextBrowser* viewer = helpWindow();
    QVERIFY(viewer);
    QCOMPARE(viewer->windowTitle(), QStringLiteral("Aide de Tavel 99"));
    QVERIFY(viewer->isVisible());
    QVERIFY(!viewer->isModal());
    QCOMPARE(viewer->source().fragment(), QStringLiteral("topic-2"));
    QVERIFY(viewer->toPlainText().contains(QString::fromUtf8("Deuxième sujet")));
    // The scroll may land only after layout, hence the retrying check.
    QTRY_VERIFY(viewer->verticalScrollBar()->value() > 1000);

    // The same window comes back for the next topic.
    platform::showHelpTopic(1, &owner);
    QCOMPARE(helpWindow(), viewer);
    QCOMPARE(viewer->source().fragment(), QStringLiteral("topic-1"));
    QTRY_VERIFY(viewer->verticalScrollBar()->value() < 100);
    QVERIFY(m_errors.isEmpty());
}

void TstPlatformGui::helpReportsMissingFile()
{
    platform::setErrorSink([this](const QString& m) { m_errors << m; });
    const QString path = m_dir.path() + QStringLiteral("/nowhere/DOCFR.HLP");
    platform::setHelpFile(path);
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("Cannot open help file .*/nowhere/DOCFR.HLP")));
    platform::showHelpTopic(1, nullptr);
    // A missing file gives a warning in the log and one French message naming the path to the
    // sink.
    QCOMPARE(m_errors, QStringList {QStringLiteral("Impossible d'ouvrir le fichier d'aide %1.").arg(path)});
}

// F1 with a named pipe under the help file's name: refused at once and told, not waited on.
void TstPlatformGui::helpRefusesAPipe()
{
    platform::setErrorSink([this](const QString& m) { m_errors << m; });
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("pipe")));
    const QString path = m_dir.path() + QStringLiteral("/pipe/DOCFR.HLP");
    // A FIFO where the help file should be; opening it for reading would wait for a writer.
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    platform::setHelpFile(path);
    QTest::ignoreMessage(QtWarningMsg,
        QRegularExpression(QStringLiteral("^Cannot open help file .*/pipe/DOCFR.HLP: C'est un tube nommé")));
    {
        // If showHelpTopic waits on the pipe, the rescue frees it after five seconds and the test
        // fails on rescued.
        const FifoRescue rescue(path);
        platform::showHelpTopic(1, nullptr);
        QVERIFY2(!rescue.rescued, "the help viewer waited on a FIFO");
    }
    // The sink message adds the reason on a second line.
    QCOMPARE(m_errors,
        QStringList {QStringLiteral("Impossible d'ouvrir le fichier d'aide %1.\nC'est un tube nommé, pas un "
                                    "fichier ordinaire.")
                         .arg(path)});
}

void TstPlatformGui::shippedHelpFileIsComplete()
{
    // TAVEL_SOURCE_DIR points at the source tree; without it, the parent of this test's source
    // folder is used.
    const QString path = qEnvironmentVariable("TAVEL_SOURCE_DIR", QStringLiteral(QT_TESTCASE_SOURCEDIR "/.."))
        + QStringLiteral("/resources/help/DOCFR.HLP");
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
    const QString html = QString::fromUtf8(file.readAll());
    QVERIFY(html.contains(QLatin1String("name=\"topic-1\"")));
    // Every link inside the file leads to an anchor it has.
    const QRegularExpression link(QStringLiteral("href=\"#([^\"]+)\""));
    int links = 0;
    // links grows in the loop's increment, once per href found.
    for (auto it = link.globalMatch(html); it.hasNext(); ++links) {
        const QString anchor = it.next().captured(1);
        QVERIFY2(html.contains(QStringLiteral("name=\"%1\"").arg(anchor)), qPrintable(anchor));
    }
    QVERIFY(links > 0);
    // It lists the page's keys as the tooltips name them.
    for (const PadAction action :
        {PadAction::PriorDay, PadAction::NextDay, PadAction::GoToDate, PadAction::Today}) {
        // Each key is looked for in the native text form, as QKeySequence formats it on this
        // platform.
        for (const QKeySequence& key : padKeys(action))
            QVERIFY2(html.contains(key.toString(QKeySequence::NativeText)), qPrintable(key.toString()));
    }
}

void TstPlatformGui::cursorTableDefaults()
{
    QCOMPARE(platform::cursorFor(platform::crDefault).shape(), Qt::ArrowCursor);
    // An id with no cursor installed falls back to the arrow.
    QCOMPARE(platform::cursorFor(4711).shape(), Qt::ArrowCursor);
    platform::installCursor(4711, QCursor(Qt::WaitCursor));
    QCOMPARE(platform::cursorFor(4711).shape(), Qt::WaitCursor);
    platform::installCursor(4711, QCursor(Qt::IBeamCursor)); // replaces
    QCOMPARE(platform::cursorFor(4711).shape(), Qt::IBeamCursor);
}

void TstPlatformGui::handCursorsFallBack()
{
    QTemporaryDir art;
    QVERIFY(art.isValid());
    QPixmap doubled(64, 64);
    doubled.fill(Qt::black);
    // Only the double-resolution TopHand picture exists in this folder; the other two hands have
    // none.
    QVERIFY(doubled.save(art.path() + QStringLiteral("/TopHand@2x.png")));

    const QList<platform::HandCursor> hands {
        {platform::crRightHand, QStringLiteral("RightHand"), {29, 11}},
        {platform::crLeftHand, QStringLiteral("LeftHand"), {1, 11}},
        {platform::crTopHand, QStringLiteral("TopHand"), {11, 3}},
    };
    platform::installHandCursors(hands, art.path());
    // A hand with no picture at all falls back to the pointing-hand shape.
    QCOMPARE(platform::cursorFor(platform::crRightHand).shape(), Qt::PointingHandCursor);
    QCOMPARE(platform::cursorFor(platform::crLeftHand).shape(), Qt::PointingHandCursor);
    // Only the sharp picture was drawn: it is used, at 32 logical pixels.
    const QCursor top = platform::cursorFor(platform::crTopHand);
    QCOMPARE(top.shape(), Qt::BitmapCursor);
    // The 64-pixel picture at ratio 2 makes 32 logical pixels, and the hot spot is the one given
    // in the table.
    QCOMPARE(top.pixmap().devicePixelRatio(), 2.0);
    QCOMPARE(top.hotSpot(), QPoint(11, 3));
    // The cursor table is shared by the whole process, so the real cursors are put back.
    platform::installHandCursors(hands, QStringLiteral(":/art")); // the real ones for whoever runs next
}

void TstPlatformGui::pngPictures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size"); // empty: a null picture
    writeBytes(m_dir.path() + QStringLiteral("/text.png"), "not a picture");
    QTest::newRow("resource") << QStringLiteral(":/art/CalendarPad_.png") << QSize(387, 278);
    QTest::newRow("missing") << QStringLiteral(":/art/nothing.png") << QSize();
    QTest::newRow("not a PNG") << m_dir.path() + QStringLiteral("/text.png") << QSize();
}

void TstPlatformGui::pngPictures()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    const QPixmap picture = platform::pngPicture(path);
    // A default QSize is empty, so those rows expect a null picture.
    QCOMPARE(picture.isNull(), size.isEmpty());
    if (!size.isEmpty())
        QCOMPARE(picture.size(), size);
}

void TstPlatformGui::caretRestsWhenLeftAlone()
{
    // Kept to check that the blink returns to its exact former value.
    const int flashTime = QApplication::cursorFlashTime();
    QWidget window;
    auto* edit = new QLineEdit(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    {
        // The rest starts on its own with 50 as its argument; QTRY_VERIFY retries until it has
        // started.
        const platform::CaretRest rest(50);
        QTRY_VERIFY(rest.resting());
        // Resting stops the blink by setting the application-wide flash time to 0.
        QCOMPARE(QApplication::cursorFlashTime(), 0);
        // The next key blinks the caret again, and still reaches the field.
        QTest::keyClick(edit, Qt::Key_A);
        QVERIFY(!rest.resting());
        QCOMPARE(QApplication::cursorFlashTime(), flashTime);
        QCOMPARE(edit->text(), QStringLiteral("a"));
        QTRY_VERIFY(rest.resting());
    }
    // Gone while resting: the blink comes back.
    QCOMPARE(QApplication::cursorFlashTime(), flashTime);
}

void TstPlatformGui::warmUpHandsOverItsPictures()
{
    const QString icon = QStringLiteral(":/art/icon32.png");
    const QString missing = m_dir.filePath(QStringLiteral("absent.png"));
    platform::FontConfigWarmUp fonts;
    fonts.await();
    // A second await must also return.
    fonts.await();
    // The paths to decode ahead of time; one of them does not exist.
    platform::ApplicationWarmUp warmUp({icon, missing});
    const QImage decoded = warmUp.picture(icon);
    QVERIFY(!decoded.isNull());
    // The warm-up's picture must equal decoding the same file directly.
    QCOMPARE(decoded, platform::pngImage(icon));
    // Asked again, from another path or for one never given: no waiting, no picture.
    QCOMPARE(warmUp.picture(icon), decoded);
    QVERIFY(warmUp.picture(missing).isNull());
    QVERIFY(warmUp.picture(QStringLiteral(":/art/icon16.png")).isNull());
}

void TstPlatformGui::menuBarOverflowIconsDrawAsBefore()
{
    // A fresh instance of the same style, untouched by the deferral, serves as the reference.
    const std::unique_ptr<QStyle> plain(QStyleFactory::create(QApplication::style()->name()));
    QVERIFY(plain);
    platform::deferMenuBarOverflowIcons();
    for (const auto which :
        {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
        const QIcon deferred = QApplication::style()->standardIcon(which);
        QVERIFY(!deferred.isNull());
        const QImage expected = plain->standardIcon(which).pixmap(QSize(16, 16)).toImage();
        QVERIFY(!expected.isNull());
        // Compared as images at 16×16, the deferred icons must draw exactly like the style's own.
        QCOMPARE(deferred.pixmap(QSize(16, 16)).toImage(), expected);
    }
    // Every other icon and a menu bar built under the style are the style's own.
    QCOMPARE(QApplication::style()->standardIcon(QStyle::SP_DialogOkButton).pixmap(QSize(16, 16)).toImage(),
        plain->standardIcon(QStyle::SP_DialogOkButton).pixmap(QSize(16, 16)).toImage());
    QMenuBar bar;
    bar.addMenu(QStringLiteral("&Aide"));
    // A menu bar still lays out under the changed style.
    QVERIFY(bar.sizeHint().isValid());
}

// QTEST_MAIN creates a QApplication, which the widgets, cursors and message boxes need.
QTEST_MAIN(TstPlatformGui)
#include "tst_platformgui.moc"
