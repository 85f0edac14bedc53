/*
 * Tests the program's command line, which is reached through shell::wantsCommandLine and
 * shell::runCommandLine. runCommandLine takes the arguments, a notes folder and two output
 * devices, and returns a status. The rows below use 0 for done, 1 for nothing found and 2 for an
 * error. Each case writes day files into a temporary folder, runs with in-memory outputs, and
 * checks the status, the standard output and a part of the error text. The settings file is
 * redirected into the temporary folder and restored afterwards, so the calendar-folder choice per
 * notes folder can be checked without touching the real one.
 */
#include "shell/CommandLine.h"

#include "platform/core/IniFile.h"
#include "shell/CalendarChoice.h"

#include "TestFiles.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <QTest>
#include <unistd.h>

namespace {

// What the folder holds, with each file's bytes: the command line must leave all of it alone.
QMap<QString, QByteArray> snapshot(const QString& dir)
{
    // Keys are bare file names, and only the folder's own entries are listed, since the iterator
    // is not told to descend. A new or removed subfolder still shows as a change through its
    // placeholder value.
    QMap<QString, QByteArray> files;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString path = it.next();
        files[it.fileName()] = QFileInfo(path).isFile() ? readBytes(path) : QByteArray("<not a file>");
    }
    return files;
}

} // namespace

class TstCommandLine : public QObject {
    Q_OBJECT

private slots:
    void toolkitOptionsKeepTheWindow_data();
    void toolkitOptionsKeepTheWindow();
    void statusAndOutput_data();
    void statusAndOutput();
    void exportToFile();
    void calendarFolder_data();
    void calendarFolder();
};

// Toolkit options alone, with their values, leave the start to the window. Any word or option of
// the program's own, or one unknown, selects the command line, even when it follows toolkit
// options.
void TstCommandLine::toolkitOptionsKeepTheWindow_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("commandLine");
    // No arguments at all opens the window.
    QTest::newRow("none") << QStringList {} << false;
    QTest::newRow("platform and its value") << QStringList {"-platform", "xcb"} << false;
    QTest::newRow("platform with =") << QStringList {"--platform=offscreen"} << false;
    QTest::newRow("session restart") << QStringList {"-session", "1234_5", "-reverse"} << false;
    QTest::newRow("ours after the toolkit's") << QStringList {"-platform", "xcb", "--version"} << true;
    QTest::newRow("a stray word") << QStringList {"notes"} << true;
    QTest::newRow("an unknown option") << QStringList {"--bogus"} << true;
}

void TstCommandLine::toolkitOptionsKeepTheWindow()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, commandLine);
    // Only the choice is checked here; nothing is run.
    QCOMPARE(shell::wantsCommandLine(arguments), commandLine);
}

void TstCommandLine::statusAndOutput_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("out"); // the whole output, or its start when it ends with "..."
    QTest::addColumn<QByteArray>("err"); // a part of the error output

    // The expected text itself ends in "...", so only "Usage: tavel99 [OPTION]" is compared with
    // the start of the output.
    QTest::newRow("help") << QStringList {"--help"} << 0 << QByteArray("Usage: tavel99 [OPTION]...")
                          << QByteArray();
    // The version macro joins the literals at compile time, and the whole output must match
    // exactly, newline included.
    QTest::newRow("version") << QStringList {"-v"} << 0 << QByteArray("tavel99 " TAVEL_VERSION "\n")
                             << QByteArray();
    // The case of the query is ignored: "DENTISTE" finds "Dentiste" and "dentiste". With the clock
    // at 2 April, 1 April is one day away and 5 April three, so 1 April is listed first. An hour
    // entry prints its time and a notes entry prints none.
    QTest::newRow("found, nearest first")
        << QStringList {"--find", "DENTISTE"} << 0
        << QByteArray("2000-04-01  14:00  Dentiste\n2000-04-05  dentiste encore\n") << QByteArray();
    // Every argument after --find is part of the query, not a stray argument. The matching note is
    // printed with the same bytes it was written with.
    QTest::newRow("words in separate arguments")
        << QStringList {"--find", "ete", "plage"} << 0
        << QByteArray("2000-04-01  \xC3\x89t\xC3\xA9 \xC3\xA0 la plage\n") << QByteArray();
    // No match gives status 1 with both outputs empty, since error output is tied to status 2
    // below.
    QTest::newRow("nothing found") << QStringList {"--find", "introuvable"} << 1 << QByteArray()
                                   << QByteArray();
    // A query of spaces only counts as no text and is a usage error.
    QTest::newRow("nothing to find") << QStringList {"--find", " "} << 2 << QByteArray()
                                     << QByteArray("needs a text");
    QTest::newRow("unknown option") << QStringList {"--bogus"} << 2 << QByteArray() << QByteArray("bogus");
    QTest::newRow("option without its value")
        << QStringList {"--find"} << 2 << QByteArray() << QByteArray("find");
    QTest::newRow("stray argument") << QStringList {"notes"} << 2 << QByteArray() << QByteArray("notes");
    // Finding and exporting are refused together, whatever their order of checks.
    QTest::newRow("find and export") << QStringList {"--find", "x", "--export", "md"} << 2 << QByteArray()
                                     << QByteArray("do not go together");
    // The calendar export uses CRLF line ends; only its start is compared.
    QTest::newRow("export to standard output")
        << QStringList {"--export", "ics", "--from", "2000-04-01", "--to", "2000-04-05"} << 0
        << QByteArray("BEGIN:VCALENDAR\r\nVERSION:2.0\r\n...") << QByteArray();
    QTest::newRow("markdown") << QStringList {"--export", "md", "--from", "2000-04-05", "--to", "2000-04-05"}
                              << 0 << QByteArray("## 2000-04-05, ...") << QByteArray();
    // An export needs both ends of the range; the missing one is named.
    QTest::newRow("export without a range")
        << QStringList {"--export", "ics", "--from", "2000-04-01"} << 2 << QByteArray() << QByteArray("--to");
    QTest::newRow("date in another form") << QStringList {"--export", "ics", "--from", "01/04/2000", "--to",
        "2000-04-05"} << 2 << QByteArray() << QByteArray("YYYY-MM-DD");
    // 2001 is not a leap year, so 29 February is refused and echoed back in the error.
    QTest::newRow("a day the calendar lacks")
        << QStringList {"--export", "ics", "--from", "2001-02-29", "--to", "2001-03-05"} << 2 << QByteArray()
        << QByteArray("2001-02-29");
    QTest::newRow("range backwards") << QStringList {"--export", "md", "--from", "2000-04-05", "--to",
        "2000-04-01"} << 2 << QByteArray()
                                     << QByteArray("after");
    QTest::newRow("unknown format") << QStringList {"--export", "pdf", "--from", "2000-04-01", "--to",
        "2000-04-01"} << 2 << QByteArray()
                                    << QByteArray("pdf");
    // The output name differs in letter case from the existing 050400N.tav and is still refused as
    // a day file. The snapshot check also proves nothing was written.
    QTest::newRow("never over a day file")
        << QStringList {"--export", "md", "--from", "2000-04-01", "--to", "2000-04-01", "-o", "050400n.TAV"}
        << 2 << QByteArray() << QByteArray("day file");
}

void TstCommandLine::statusAndOutput()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    const ScopedRegional regional;
    // The run sees 2 April 2000, 10:00, which gives the order of the "nearest first" row.
    const ScopedClock clock(QDateTime(QDate(2000, 4, 2), QTime(10, 0)));
    QTemporaryDir dir;
    const QDir d(dir.path());
    // Day files are named day, month and two-digit year, then N for notes or T for hours:
    // 010400N.tav holds the notes of 1 April 2000.
    writeBytes(d.filePath("010400N.tav"), "\xC3\x89t\xC3\xA9 \xC3\xA0 la plage\r\n");
    // Seven empty lines put "Dentiste" at hour index 7. With the first hour 7, that is 7 + 7 = 14,
    // printed as 14:00.
    writeBytes(d.filePath("010400T.tav"),
        QByteArray("\r\n").repeated(7) + "Dentiste" + QByteArray("\r\n").repeated(10));
    writeBytes(d.filePath("050400N.tav"), "dentiste encore\r\n");
    const auto before = snapshot(dir.path());

    QBuffer outBuffer, errBuffer;
    outBuffer.open(QIODevice::WriteOnly);
    errBuffer.open(QIODevice::WriteOnly);
    QCOMPARE(shell::runCommandLine(arguments, dir.path(), outBuffer, errBuffer), status);
    // A trailing "..." in the expected output marks a prefix; the three dots are cut off before
    // comparing.
    if (out.endsWith("..."))
        QVERIFY2(outBuffer.data().startsWith(out.chopped(3)), outBuffer.data().constData());
    else
        QCOMPARE(outBuffer.data(), out);
    // An empty expected error matches any error output, since every byte array contains the empty
    // one.
    QVERIFY2(errBuffer.data().contains(err), errBuffer.data().constData());
    // Error output appears exactly when the status is 2; status 1 is silent on both outputs.
    QCOMPARE(status == 2, !errBuffer.data().isEmpty());
    // No run, failing or not, may add, remove or change anything in the notes folder.
    QCOMPARE(snapshot(dir.path()), before);
}

void TstCommandLine::exportToFile()
{
    const ScopedRegional regional;
    QTemporaryDir dir;
    const QDir d(dir.path());
    writeBytes(d.filePath("010400N.tav"), "plage\r\n");
    // Day files are named after dates, so this folder stands for 2 April 2000 inside the exported
    // range.
    QVERIFY(d.mkdir("020400N.tav")); // a folder under a day file's name: read as no file, told
    QBuffer out, err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    const QString target = d.filePath("sortie.md");
    const QStringList arguments {
        "--export", "md", "--from", "2000-04-01", "--to", "2000-04-02", "-o", target};
    // A file that could not be read makes the status an error, though the rest is written.
    QCOMPARE(shell::runCommandLine(arguments, dir.path(), out, err), 2);
    // With -o, standard output stays empty.
    QVERIFY(out.data().isEmpty());
    // The error counts the unreadable day files: here one, the folder under 2 April's name.
    QVERIFY2(err.data().contains("1 day file"), err.data().constData());
    QVERIFY(readBytes(target).startsWith("## 2000-04-01, "));
    // The export file still holds 1 April's note, ended by a bare line feed.
    QVERIFY(readBytes(target).contains("plage\n"));

    // A notes folder that does not exist is an error before any search.
    QCOMPARE(shell::runCommandLine({"--find", "plage"}, d.filePath("absent"), out, err), 2);
}

void TstCommandLine::calendarFolder_data()
{
    // These names are resolved against the temporary folder. The folders and the file are made in
    // calendarFolder itself.
    QTest::addColumn<QString>("folder"); // under the temporary folder
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("err");
    QTest::newRow("a folder") << "agenda" << 0 << QByteArray();
    QTest::newRow("a path beyond ASCII") << "agenda été" << 0 << QByteArray();
    QTest::newRow("missing") << "absent" << 2 << QByteArray("is no folder");
    QTest::newRow("a file") << "fichier" << 2 << QByteArray("is no folder");
    // The path continues beneath "fichier", which is a regular file.
    QTest::newRow("through a file") << "fichier/agenda" << 2 << QByteArray("through a file");
    QTest::newRow("read-only") << "lecture" << 2 << QByteArray("cannot be written");
}

// The choice is kept for the folder it is made in, forgotten with "", and a folder that cannot
// serve is refused without touching an earlier choice.
void TstCommandLine::calendarFolder()
{
    QFETCH(QString, folder);
    QFETCH(int, status);
    QFETCH(QByteArray, err);
    QTemporaryDir dir;
    const QDir d(dir.path());
    // The config subfolder is not made here. The scope guard resets the path even when a check
    // returns early.
    platform::setSettingsFilePathForTesting(d.filePath("config/Tavel.ini"));
    const auto restore = qScopeGuard([] { platform::setSettingsFilePathForTesting({}); });
    QVERIFY(d.mkpath("notes") && d.mkpath("autres notes") && d.mkpath("agenda") && d.mkpath("agenda été")
        && d.mkpath("lecture") && d.mkpath("ancien"));
    writeBytes(d.filePath("fichier"), "x");
    QVERIFY(QFile::setPermissions(d.filePath("lecture"), QFile::ReadOwner | QFile::ExeOwner));
    // Permission bits do not stop root from writing, so the read-only row cannot fail for root and
    // is skipped.
    if (folder == u"lecture" && ::geteuid() == 0)
        QSKIP("permissions do not bind root");
    const QString notes = d.filePath("notes");
    // An earlier choice is set first, so that a refusal can be seen to keep it.
    shell::setCalendarFolderFor(notes, d.filePath("ancien"));

    QBuffer out, errBuffer;
    out.open(QIODevice::WriteOnly);
    errBuffer.open(QIODevice::WriteOnly);
    QCOMPARE(shell::runCommandLine({"--calendar-folder", d.filePath(folder)}, notes, out, errBuffer), status);
    QVERIFY(out.data().isEmpty());
    QVERIFY2(errBuffer.data().contains(err), errBuffer.data().constData());
    // On success the new folder is stored; on any refusal "ancien" stays.
    QCOMPARE(shell::calendarFolderFor(notes), d.filePath(status == 0 ? folder : "ancien"));
    // The choice belongs to one notes folder only; another folder still has none.
    QCOMPARE(shell::calendarFolderFor(d.filePath("autres notes")), QString());
    if (status != 0)
        return;
    // An empty value forgets the choice and succeeds silently.
    QCOMPARE(shell::runCommandLine({"--calendar-folder", ""}, notes, out, errBuffer), 0);
    QCOMPARE(shell::calendarFolderFor(notes), QString());
    QVERIFY(errBuffer.data().isEmpty());
}

QTEST_GUILESS_MAIN(TstCommandLine)
#include "tst_commandline.moc"
