/*
 * Tests the main window TForm1 and its pad CP, each in a fresh ShellTestEnvironment. The
 * environment is made in init and dropped in cleanup, and its temporary folder is the start
 * directory. Its effects lists gather the error messages, opened pages and started programs that
 * the tests check. The tests take today as 1 April 2000 and cover stored values, menus, window
 * geometry, the start-up purge and date under several locales, and saving when disk faults appear
 * at close. ModalWatch answers message boxes and the about window as they come up. ManualPause
 * decides when the pad's pause saves run. The last test covers the reminders switch and its own
 * file.
 */
#include "ManualPause.h"
#include "QueuedWork.h"
#include "ShellTestSupport.h"
#include "TestFiles.h"
#include "TestSupport.h"

#include "daynotes/DayDocument.h"
#include "daynotes/DayNoteFiles.h"
#include "pad/TCalendarPad.h"
#include "platform/core/DateText.h"
#include "platform/core/Errors.h"
#include "platform/core/IniFile.h"
#include "platform/core/Regional.h"
#include "platform/gui/HelpViewer.h"
#include "platform/gui/Sound.h"
#include "shell/DownloadPage.h"
#include "shell/ProgramFacts.h"
#include "shell/Reminders.h"
#include "shell/StartFiles.h"
#include "shell/TForm1.h"
#include "shell/Tapropos.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include <optional>

#include <sys/stat.h>

using daynotes::DayFile;

// The environment is held in an optional so that each test function gets a new one and drops it
// afterwards.
class tst_MainWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void storedValuesReachThePad_data();
    void storedValuesReachThePad();
    void commandLineReadsTheFilesAsThePad();
    void filesLiveInTheStartDirectory();
    void menuBar();
    void fixedClientAreaAndTitleButtons();
    void showPurgesExpiredNotesThenOpensToday();
    void startStepsRunEachOnTheirOwn_data();
    void startStepsRunEachOnTheirOwn();
    void startsOnTodayUnderEveryLocale_data();
    void startsOnTodayUnderEveryLocale();
    void closeSavesTheDay_data();
    void closeSavesTheDay();
    void failingSaveAtClose_data();
    void failingSaveAtClose();
    void settingsFileAtClose_data();
    void settingsFileAtClose();
    void downloadPageAsksFirst_data();
    void downloadPageAsksFirst();
    void catalogueStartsWithTheFullPath_data();
    void catalogueStartsWithTheFullPath();
    void helpKeyOpensTheFirstTopic();
    void editedPageAsksWhichToKeep_data();
    void editedPageAsksWhichToKeep();
    void failedPauseSaveIsShownOnce();
    void remindersSwitch_data();
    void remindersSwitch();

private:
    // The same temporary folder serves as the start directory, which the window reports with a
    // trailing slash.
    QString startPath() const { return m_env->dir.path(); }
    void writeDay(const QString& dateText, const QStringList& notes);

    std::optional<ShellTestEnvironment> m_env;
};

void tst_MainWindow::init()
{
    m_env.emplace();
    QVERIFY(m_env->dir.isValid());
    platform::setApplicationTitle(QStringLiteral("Tavel 99"));
}

void tst_MainWindow::cleanup()
{
    m_env.reset();
}

// Saves a day's notes in the start directory with every hour entry empty, so only the notes file
// matters to the tests that use it.
void tst_MainWindow::writeDay(const QString& dateText, const QStringList& notes)
{
    QStringList hours;
    // The hour list must have one entry per hour, kHourCount in all, even when all are empty.
    for (int i = 0; i < daynotes::kHourCount; ++i)
        hours << QString();
    daynotes::saveDayPage(startPath(), QStringLiteral("tav"), dateText, {notes, hours});
}

void tst_MainWindow::storedValuesReachThePad_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("expected");

    // Values the pad's constructor would give otherwise: 8, 10, "000", false.
    QTest::newRow("StartTime 7") << QByteArray("StartTime") << QVariant(7);
    QTest::newRow("DestroyDelay 30") << QByteArray("DestroyDelay") << QVariant(30);
    QTest::newRow("ExtensionFile tav") << QByteArray("ExtensionFile") << QVariant(QStringLiteral("tav"));
    QTest::newRow("ShowHint on") << QByteArray("ShowHint") << QVariant(true);
    QTest::newRow("SoundEffect on") << QByteArray("SoundEffect") << QVariant(true);
    QTest::newRow("date box red") << QByteArray("DateBackgroundColor") << QVariant(0x0000FFu);
    QTest::newRow("date white") << QByteArray("DateColor") << QVariant(0xFFFFFFu);
    QTest::newRow("current hour red") << QByteArray("CurrentTimeColor") << QVariant(0x0000FFu);
    QTest::newRow("hour fields black") << QByteArray("TimeFieldColor") << QVariant(0u);
    // Until the window is shown, the pad holds the date of the description.
    QTest::newRow("stored date") << QByteArray("Date") << QVariant(QStringLiteral("06/03/1998"));
}

// The property is read by name through Qt's meta-object system. An invalid result means the pad
// has no such property, so its name is printed.
void tst_MainWindow::storedValuesReachThePad()
{
    QFETCH(QByteArray, property);
    QFETCH(QVariant, expected);

    TForm1 form;
    const QVariant actual = form.CP->property(property.constData());
    QVERIFY2(actual.isValid(), property.constData());
    // Values are compared as text, so an int property matches 7 and an unsigned colour matches its
    // number.
    QCOMPARE(actual.toString(), expected.toString());
}

void tst_MainWindow::commandLineReadsTheFilesAsThePad()
{
    // The command line reads the day files without the window: its facts must be the pad's.
    TForm1 form;
    // The command line relies on these shell constants, so they must equal what the pad holds.
    QCOMPARE(form.CP->ExtensionFile(), shell::kDayFileExtension);
    QCOMPARE(form.CP->StartTime(), shell::kFirstHour);
}

void tst_MainWindow::filesLiveInTheStartDirectory()
{
    TForm1 form;
    // The start directory always carries a trailing slash, and the paths built from it below keep
    // it.
    const QString start = startPath() + QLatin1Char('/');

    QCOMPARE(form.startDirectory(), start);
    QCOMPARE(form.CP->Directory(), start);
    // The sound and help files are looked up in the start directory, not the current one.
    QCOMPARE(form.CP->SoundFileName(), start + QStringLiteral("paper.wav"));
    QCOMPARE(platform::helpFile(), start + QStringLiteral("DOCFR.HLP"));
    QCOMPARE(form.CP->Language(), laDefault);
    QCOMPARE(form.CP->font().family(), QStringLiteral("Arial"));
    QCOMPARE(form.CP->font().pixelSize(), 11);

    // Changing directory later moves nothing.
    QTemporaryDir elsewhere;
    // The start directory is fixed when the window is built; a later change of current directory
    // leaves it alone.
    QDir::setCurrent(elsewhere.path());
    QCOMPARE(form.startDirectory(), start);
}

void tst_MainWindow::menuBar()
{
    TForm1 form;

    QStringList top;
    // Hidden menus are listed too, marked, so their place in the order is checked as well.
    for (const QAction* action : form.MainMenu1->actions())
        top << action->text() + (action->isVisible() ? QString() : QStringLiteral(" (hidden)"));
    // The described menus, then the ones for find and export, and for the reminders.
    QCOMPARE(top, QStringList({"&Quitter", "&Aide", "&Sites Web (hidden)", "&Outils", "O&ptions"}));
    // The Tools menu sits fourth and holds find and export, in that order.
    QCOMPARE(form.MainMenu1->actions().at(3), form.toolsMenu->menuAction());
    QCOMPARE(form.toolsMenu->actions(), (QList<QAction*> {form.findAction, form.exportAction}));
    // Ctrl+F is the only shortcut in the window, as the loop at the end checks.
    QCOMPARE(form.findAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
    QCOMPARE(form.MainMenu1->actions().at(0), form.File1);
    QCOMPARE(form.MainMenu1->actions().at(1), form.Language1->menuAction());
    // Quitter is a plain action on the bar, with no submenu; triggering it closes the window.
    QVERIFY(!form.File1->menu());

    QStringList help;
    for (const QAction* action : form.Language1->actions())
        help << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(help,
        QStringList({"&Documentation", "&A propos", "-", "&Site web (téléchargement)", "A&utres logiciels"}));
    QCOMPARE(form.Language1->actions().at(2)->objectName(), QStringLiteral("N1"));

    // Every action found among the window's children, except find, must have no shortcut.
    for (const QAction* action : form.findChildren<QAction*>()) {
        if (action != form.findAction)
            QVERIFY2(action->shortcuts().isEmpty(), qPrintable(action->text()));
    }
}

void tst_MainWindow::fixedClientAreaAndTitleButtons()
{
    TForm1 form;
    form.show();
    // Sizes and placement are only final once the window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QCOMPARE(form.centralWidget(), form.CP);
    // The client area is fixed at 387 by 278.
    QCOMPARE(form.CP->size(), QSize(387, 278));
    // The menu bar sits above the client area, not over the pad.
    QCOMPARE(form.CP->mapTo(&form, QPoint(0, 0)), QPoint(0, form.MainMenu1->height()));
    // The window's height is the pad's 278 plus the menu bar's height.
    QCOMPARE(form.size(), QSize(387, 278 + form.MainMenu1->height()));
    // Equal minimum and maximum sizes keep the window from being resized.
    QCOMPARE(form.minimumSize(), form.maximumSize());

    const Qt::WindowFlags flags = form.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
    // A fixed window offers close and minimise but no maximise.
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));

    const QPoint screenCentre = form.screen()->availableGeometry().center();
    // Within the frame's margins, which the window manager adds after placing.
    QVERIFY2((form.frameGeometry().center() - screenCentre).manhattanLength() <= 8,
        qPrintable(QStringLiteral("window at %1,%2 %3x%4, screen centre %5,%6")
                       .arg(form.frameGeometry().x())
                       .arg(form.frameGeometry().y())
                       .arg(form.frameGeometry().width())
                       .arg(form.frameGeometry().height())
                       .arg(screenCentre.x())
                       .arg(screenCentre.y())));
}

void tst_MainWindow::showPurgesExpiredNotesThenOpensToday()
{
    // Today is 1 April 2000 and the description keeps 30 days.
    writeDay(QStringLiteral("01/03/2000"), {QStringLiteral("31 days back")});
    writeDay(QStringLiteral("02/03/2000"), {QStringLiteral("30 days back")});
    writeDay(QStringLiteral("01/04/2000"), {QStringLiteral("today's note")});
    const auto exists = [this](const QString& date) {
        return QFile::exists(daynotes::dayFilePath(startPath(), date, DayFile::Notes, QStringLiteral("tav")));
    };
    QVERIFY(exists(QStringLiteral("01/03/2000")));

    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    // The purge has run by the time the window is exposed.
    QVERIFY(!exists(QStringLiteral("01/03/2000")));
    QVERIFY(exists(QStringLiteral("02/03/2000")));
    QCOMPARE(form.CP->Date(), QStringLiteral("01/04/2000"));
    // Loading may finish after exposure, so the check retries until it holds.
    QTRY_COMPARE(form.CP->notesMemo()->toPlainText().trimmed(), QStringLiteral("today's note"));
    QVERIFY(m_env->effects.errors.isEmpty());
}

void tst_MainWindow::startStepsRunEachOnTheirOwn_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    // A named pipe where the settings file should be is refused with a message, not read.
    QTest::newRow("settings file is a pipe")
        << "pipe" << QString::fromUtf8("C'est un tube nommé, pas un fichier ordinaire.");
    // A link to a device that never ends is refused the same way.
    QTest::newRow("settings file links to an endless device")
        << "zero" << QString::fromUtf8("C'est un périphérique, pas un fichier ordinaire.");
    // The current directory is deleted before the window is built, so no start folder can be
    // found.
    QTest::newRow("start folder deleted")
        << "deleted" << QString::fromUtf8("Le dossier de démarrage n'existe plus");
}

void tst_MainWindow::startStepsRunEachOnTheirOwn()
{
    // One failing step is told, and never keeps the purge from running or the page on the
    // description's 6 March 1998, whose files the note would go to.
    QFETCH(QString, kind);
    QFETCH(QString, message);
    writeDay(QStringLiteral("01/03/2000"), {QStringLiteral("31 days back")});
    writeDay(QStringLiteral("01/04/2000"), {QStringLiteral("today's note")});
    // The settings file's folder must exist before the pipe or link can be placed in it.
    QVERIFY(QDir().mkpath(QFileInfo(m_env->settingsPath()).path()));
    const QByteArray settings = QFile::encodeName(m_env->settingsPath());
    std::optional<ScopedCurrentDir> gone;
    if (kind == u"pipe") {
        QCOMPARE(::mkfifo(settings.constData(), 0600), 0);
    } else if (kind == u"zero") {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), m_env->settingsPath()));
    } else {
        // The folder is entered and then removed, leaving the process in a current directory that
        // no longer exists.
        QVERIFY(QDir(startPath()).mkdir(QStringLiteral("gone")));
        gone.emplace(m_env->dir.filePath(QStringLiteral("gone")));
        QVERIFY(QDir(startPath()).rmdir(QStringLiteral("gone")));
    }

    TForm1 form;
    Tapropos about;
    form.setAboutWindow(&about);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    // Exactly one error is told, whichever step fails. The retry allows for steps that run after
    // exposure.
    QTRY_COMPARE(m_env->effects.errors.size(), 1);
    QVERIFY2(m_env->effects.errors.first().contains(message), qPrintable(m_env->effects.errors.first()));
    QCOMPARE(form.CP->Date(), QStringLiteral("01/04/2000"));
    if (kind != u"deleted") {
        // The settings fault does not stop the purge: the note 31 days old is gone.
        QVERIFY(!QFile::exists(daynotes::dayFilePath(
            startPath(), QStringLiteral("01/03/2000"), DayFile::Notes, QStringLiteral("tav"))));
        QTRY_COMPARE(form.CP->notesMemo()->toPlainText().trimmed(), QStringLiteral("today's note"));
        return;
    }
    // Nothing lands in "/" (as root it could): a save into the deleted folder fails instead.
    QCOMPARE(form.startDirectory(), QStringLiteral("./"));
    form.CP->notesMemo()->setPlainText(QStringLiteral("perdu ?"));
    // The save into the deleted folder throws, and the note stays in the memo.
    QVERIFY_THROWS_EXCEPTION(platform::FileCreateError, form.CP->SaveDay());
    QVERIFY(!QFile::exists(QStringLiteral("/010400N.tav")));
    QCOMPARE(form.CP->notesMemo()->toPlainText(), QStringLiteral("perdu ?"));
}

void tst_MainWindow::startsOnTodayUnderEveryLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("boxFirst");
    // Year first (hu, zh, ko, ja), month first (en_US), the bare C locale and the usual day first.
    for (const char* name : {"fr_FR", "de_DE", "hu_HU", "zh_CN", "ko_KR", "ja_JP", "en_US", "C"})
        QTest::newRow(name) << QString::fromLatin1(name) << false;
    // A box shown before today's date is set runs the event loop while the stored date is there.
    QTest::newRow("hu_HU, a box first") << QStringLiteral("hu_HU") << true;
    QTest::newRow("zh_CN, a box first") << QStringLiteral("zh_CN") << true;
}

void tst_MainWindow::startsOnTodayUnderEveryLocale()
{
    QFETCH(QString, locale);
    QFETCH(bool, boxFirst);
    // Regional settings follow the chosen locale, so dates are written and read in its format.
    platform::setRegionalSettings(platform::regionalSettingsOf(QLocale(locale)));
    // Today's date is formatted as that locale writes it, which is also the text the day files are
    // named from.
    const QString today = platform::formatDateText(QDate(2000, 4, 1));
    const QString start = m_env->dir.filePath(QStringLiteral("start"));
    QVERIFY(QDir().mkpath(start));
    // The start directory is taken from the current directory when the window is built, so this
    // one is used.
    QDir::setCurrent(start);
    daynotes::saveDayPage(start, QStringLiteral("tav"), today,
        {{QStringLiteral("today's note")}, QStringList(daynotes::kHourCount, QString())});

    // The description's date, 06/03/1998, is no date in a year-first format: it must be
    // neither loaded nor reported.
    TForm1 form;
    // The folder is removed only after the window is built, so the window keeps a start directory
    // that is gone when it is shown.
    if (boxFirst) {
        // The start directory is gone: the start says so in a box, whose loop runs at once.
        QDir::setCurrent(startPath());
        QVERIFY(QDir(start).removeRecursively());
        // The sink records the message and drains queued work, as a box's own loop would while the
        // stored date is still set.
        platform::setErrorSink([this](const QString& message) {
            m_env->effects.errors << message;
            // A box runs the event loop while it is up.
            QVERIFY(runQueuedWork());
        });
    }
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Drains the queued work left after exposure before the checks.
    QVERIFY(runQueuedWork());

    for (const QString& error : std::as_const(m_env->effects.errors))
        QVERIFY2(!error.contains(QStringLiteral("1998")), qPrintable(error));
    // Only the box row reports an error, and that one is about the missing folder.
    QCOMPARE(m_env->effects.errors.size(), boxFirst ? 1 : 0);
    QCOMPARE(form.CP->Date(), today);
    QCOMPARE(form.CP->DayText(), QStringLiteral("01"));
    QCOMPARE(form.CP->YearText(), QStringLiteral("2000"));
    QVERIFY(!form.CP->MonthText().isEmpty());
    // In the box row the start folder is gone, so today's note cannot be loaded and is not
    // checked.
    if (!boxFirst)
        QCOMPARE(form.CP->notesMemo()->toPlainText().trimmed(), QStringLiteral("today's note"));
    QCOMPARE(form.CP->hourColumn()[7].marked, true); // 14:00, from the first hour 7
}

void tst_MainWindow::closeSavesTheDay_data()
{
    QTest::addColumn<int>("how");
    // Row 0 triggers the Quitter action and row 1 asks the window to close; both must save.
    QTest::newRow("menu Quitter") << 0;
    QTest::newRow("close request") << 1;
}

void tst_MainWindow::closeSavesTheDay()
{
    QFETCH(int, how);

    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Waits until today's page is loaded, so the typing below goes to 1 April.
    QTRY_COMPARE(form.CP->Date(), QStringLiteral("01/04/2000"));
    form.CP->notesMemo()->setPlainText(QStringLiteral("rendez-vous"));
    // The third hour field is saved at index 2 of the page's hours.
    form.CP->hourField(3)->setText(QStringLiteral("dentiste"));

    if (how == 0)
        form.File1->trigger();
    else
        QVERIFY(form.close());

    QVERIFY(!form.isVisible());
    QVERIFY(m_env->effects.errors.isEmpty());
    const daynotes::DayPage saved
        = daynotes::loadDayPage(startPath(), QStringLiteral("tav"), QStringLiteral("01/04/2000"));
    QCOMPARE(saved.notes, QStringList {QStringLiteral("rendez-vous")});
    QCOMPARE(saved.hours.value(2), QStringLiteral("dentiste"));
}

void tst_MainWindow::failingSaveAtClose_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("typed");
    QTest::addColumn<QString>("answer"); // to the question; empty: none is expected
    QTest::addColumn<bool>("closes");

    // Faults that hold for root too: no permission bits involved.
    for (const char* fault : {"start directory gone", "day file is a folder", "start path through a file"}) {
        const QString name = QString::fromLatin1(fault);
        QTest::addRow("%s, nothing typed: closes", fault) << name << false << QString() << true;
        QTest::addRow("%s, typed, Non: stays", fault) << name << true << "Non" << false;
        QTest::addRow("%s, typed, Escape: stays", fault) << name << true << "Escape" << false;
        QTest::addRow("%s, typed, Oui: closes", fault) << name << true << "Oui" << true;
    }
}

void tst_MainWindow::failingSaveAtClose()
{
    QFETCH(QString, fault);
    QFETCH(bool, typed);
    QFETCH(QString, answer);
    QFETCH(bool, closes);

    // A start subfolder of its own lets each fault break it without touching the temporary folder.
    const QString start = m_env->dir.filePath(QStringLiteral("start"));
    QVERIFY(QDir().mkpath(start));
    QDir::setCurrent(start);
    TForm1 form;
    Tapropos about;
    // The about window is ticked so that a close has a setting to write. It is ticked again once
    // the window is up and focused.
    about.setTicked(true);
    form.setAboutWindow(&about);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // The memo holds the focus, so the box that comes up later takes the focus from it.
    form.CP->notesMemo()->setFocus();
    QTRY_VERIFY(form.CP->notesMemo()->hasFocus());
    about.setTicked(true);
    if (typed)
        form.CP->notesMemo()->setPlainText(QStringLiteral("à garder"));

    // The current directory leaves the start folder before that folder is broken.
    QDir::setCurrent(startPath());
    if (fault == QLatin1String("start directory gone")) {
        QVERIFY(QDir(start).removeRecursively());
    } else if (fault == QLatin1String("day file is a folder")) {
        QVERIFY(QDir(start).mkdir(QStringLiteral("010400N.tav")));
    } else {
        // The start directory's path now runs through a regular file.
        QVERIFY(QDir(start).removeRecursively());
        // Opening for writing creates an empty regular file where the start folder was.
        QFile plain(start);
        QVERIFY(plain.open(QIODevice::WriteOnly));
    }

    QString title, text, defaultButton;
    // The watch runs when a message box comes up. It records the box, drains queued work, then
    // answers by key or by the button whose object name is the answer.
    const ModalWatch<QMessageBox> watch([&](QMessageBox* box) {
        title = box->windowTitle();
        text = box->text();
        defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        // The box took the focus from the memo: that must not save, and fail, again.
        QVERIFY(runQueuedWork());
        if (answer == QLatin1String("Escape"))
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->findChild<QPushButton*>(answer)->click();
    });
    // close returns whether the window closed.
    QCOMPARE(form.close(), closes);

    QCOMPARE(form.isVisible(), !closes);
    // The failed save is not told as an error; it only leads to the question.
    QVERIFY2(m_env->effects.errors.isEmpty(), qPrintable(m_env->effects.errors.join(u'\n')));
    // A question is asked only when typed text would be lost.
    QCOMPARE(watch.seen(), !answer.isEmpty());
    if (!answer.isEmpty()) {
        QCOMPARE(title, QStringLiteral("Tavel 99"));
        QVERIFY2(
            text.contains(QStringLiteral("Quitter quand même et perdre le texte tapé ?")), qPrintable(text));
        QCOMPARE(defaultButton, QStringLiteral("Non"));
    }
    // The setting is written only once the day is dealt with.
    QCOMPARE(QFile::exists(platform::settingsFilePath(shell::kSettingsFileName)), closes);
    if (closes)
        return;

    // The memo still holds the text, and a close once the folder is back saves it.
    QVERIFY(QFile::remove(start) || QDir(start).removeRecursively());
    QVERIFY(QDir().mkpath(start));
    // With the folder back, the next close saves the memo's text and closes without asking.
    QVERIFY(form.close());
    const daynotes::DayPage saved
        = daynotes::loadDayPage(start, QStringLiteral("tav"), QStringLiteral("01/04/2000"));
    QCOMPARE(saved.notes, QStringList {QStringLiteral("à garder")});
}

void tst_MainWindow::settingsFileAtClose_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<bool>("reported");

    // Each row puts a different obstacle at the settings path. ticked is the about window's value
    // at close, and reported says whether one error is expected.
    QTest::newRow("path through a file, value changed") << "through a file" << true << true;
    QTest::newRow("a folder in its place, value changed") << "folder" << true << true;
    // Written at every close: the default too.
    QTest::newRow("a folder in its place, value as the default") << "folder" << false << true;
    QTest::newRow("a link to the file, value unchanged") << "link" << true << false;
}

void tst_MainWindow::settingsFileAtClose()
{
    QFETCH(QString, fault);
    QFETCH(bool, ticked);
    QFETCH(bool, reported);

    QString settingsPath = m_env->dir.filePath(QStringLiteral("Tavel.ini"));
    if (fault == QLatin1String("through a file")) {
        // An empty regular file named blocker: no file can exist beneath it.
        QFile blocker(m_env->dir.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        settingsPath = blocker.fileName() + QStringLiteral("/Tavel.ini");
    } else if (fault == QLatin1String("folder")) {
        // A folder takes the place of the settings file.
        QVERIFY(QDir().mkpath(settingsPath));
    } else {
        // A write replaces the file, and so the link: left alone, it stays a link.
        QFile target(m_env->dir.filePath(QStringLiteral("elsewhere.ini")));
        QVERIFY(target.open(QIODevice::WriteOnly));
        // The linked file already holds apropos=1, so leaving the box ticked changes nothing.
        target.write("[Propri\xE9t\xE9s]\r\napropos=1\r\n");
        target.close();
        QVERIFY(QFile::link(target.fileName(), settingsPath));
    }
    // The settings are read and written at the chosen path for the rest of the test.
    platform::setSettingsFilePathForTesting(settingsPath);

    TForm1 form;
    Tapropos about;
    form.setAboutWindow(&about);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    about.setTicked(ticked);
    form.CP->notesMemo()->setPlainText(QStringLiteral("sauvé quand même"));

    // If the about window comes up as a modal during the close, the watch clicks on its tf2.
    const ModalWatch<Tapropos> watch(
        [](Tapropos* window) { QTest::mouseClick(window->tf2, Qt::LeftButton); });
    // The setting never keeps the window open.
    QVERIFY(form.close());
    QVERIFY(!form.isVisible());
    // A settings file that cannot be written is told once and does not stop the close.
    QCOMPARE(m_env->effects.errors.size(), reported ? 1 : 0);
    if (reported) {
        QVERIFY2(m_env->effects.errors.first().startsWith(QStringLiteral("Ne peut écrire dans ")),
            qPrintable(m_env->effects.errors.first()));
        QVERIFY(m_env->effects.errors.first().contains(QStringLiteral("Tavel.ini")));
    }
    // Nothing new to write leaves the link in place, not replaced by a file.
    if (fault == QLatin1String("link"))
        QVERIFY(QFileInfo(settingsPath).isSymLink());

    // The day's notes are saved whatever becomes of the settings file.
    const daynotes::DayPage saved
        = daynotes::loadDayPage(startPath(), QStringLiteral("tav"), QStringLiteral("01/04/2000"));
    QCOMPARE(saved.notes, QStringList {QStringLiteral("sauvé quand même")});
}

void tst_MainWindow::downloadPageAsksFirst_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("opened");
    QTest::newRow("OK") << QStringLiteral("OK") << true;
    // Return takes the default button, which must be OK.
    QTest::newRow("Return takes the default, OK") << QStringLiteral("Return") << true;
    QTest::newRow("Annuler") << QStringLiteral("Annuler") << false;
    QTest::newRow("Escape") << QStringLiteral("Escape") << false;
}

void tst_MainWindow::downloadPageAsksFirst()
{
    QFETCH(QString, answer);
    QFETCH(bool, opened);

    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QString title, text, defaultButton, escapeButton;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    const ModalWatch<QMessageBox> watch([&](QMessageBox* box) {
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        // The escape button is a push button here, so its text can be read.
        escapeButton
            = box->escapeButton() ? qobject_cast<QPushButton*>(box->escapeButton())->text() : QString();
        if (answer == QLatin1String("Return"))
            QTest::keyClick(box, Qt::Key_Return);
        else if (answer == QLatin1String("Escape"))
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->findChild<QPushButton*>(answer)->click();
    });
    // The menu action shows the box; the watch answers before the checks below run.
    form.Sitewebtlchargement1->trigger();

    QCOMPARE(title, QStringLiteral("Confirmation"));
    QCOMPARE(text, QStringLiteral("Exécution du navigateur pour visiter notre site web."));
    QCOMPARE(icon, QMessageBox::Question);
    QCOMPARE(defaultButton, QStringLiteral("OK"));
    QCOMPARE(escapeButton, QStringLiteral("Annuler"));
    // The page is opened only on OK or Return, and it is the download address.
    QCOMPARE(m_env->effects.openedPages, opened ? QStringList {shell::kDownloadAddress} : QStringList {});
    // The stored address carries no scheme.
    QVERIFY(!shell::kDownloadAddress.contains(QStringLiteral("://")));
}

void tst_MainWindow::catalogueStartsWithTheFullPath_data()
{
    QTest::addColumn<int>("depth");
    QTest::newRow("ordinary start directory") << 0;
    // A command line of 256 characters or more did not fit the old fixed buffer.
    QTest::newRow("start directory beyond 255 characters") << 6;
}

void tst_MainWindow::catalogueStartsWithTheFullPath()
{
    QFETCH(int, depth);

    QString start = startPath();
    // Each segment is 40 characters: 6 of them add 240 to the temporary path, and "/korvane.exe"
    // adds 12 more, beyond 255.
    for (int i = 0; i < depth; ++i)
        start += QStringLiteral("/dossier avec un nom assez long numéro %1").arg(i);
    QVERIFY(QDir().mkpath(start));
    // The start directory is the current directory when the window is built.
    QDir::setCurrent(start);
    TForm1 form;

    // The "Autres logiciels" action starts korvane.exe from the start directory, by full path.
    form.Autreslogiciels1->trigger();

    const QString expected = start + QStringLiteral("/korvane.exe");
    QCOMPARE(m_env->effects.startedPrograms, QStringList {expected});
    if (depth > 0)
        QVERIFY(expected.size() > 255);
    QVERIFY(m_env->effects.errors.isEmpty());
}

void tst_MainWindow::helpKeyOpensTheFirstTopic()
{
    // A help file in the start directory whose first topic carries the anchor topic-1.
    QFile help(m_env->dir.filePath(QStringLiteral("DOCFR.HLP")));
    QVERIFY(help.open(QIODevice::WriteOnly));
    help.write("<html><body><h1 id=\"topic-1\">Sommaire</h1><p>Aide.</p></body></html>");
    help.close();

    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.activateWindow();
    QTRY_VERIFY(form.isActiveWindow());
    form.CP->notesMemo()->setFocus();

    // F1 goes to the focused memo and must reach the window's help.
    QTest::keyClick(form.CP->notesMemo(), Qt::Key_F1);

    // The viewer is found by its object name among the window's children.
    auto* viewer = form.findChild<QTextBrowser*>(QStringLiteral("helpViewer"));
    QVERIFY(viewer);
    QVERIFY(viewer->isVisible());
    // The viewer opens the help file at the first topic's anchor.
    QCOMPARE(viewer->source().fragment(), QStringLiteral("topic-1"));
    QCOMPARE(viewer->source().toLocalFile(), help.fileName());
    QVERIFY(m_env->effects.errors.isEmpty());
    // F1 is the window's help key, not typed text.
    QVERIFY(form.CP->notesMemo()->toPlainText().isEmpty());
}

void tst_MainWindow::editedPageAsksWhichToKeep_data()
{
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QByteArray>("notes");
    // keepTyped keeps "tapeavant" and writes it back with CRLF. takeFile loads the file's text and
    // leaves the file as it is.
    QTest::newRow("keep typed") << QByteArray("keepTyped") << QStringLiteral("tapeavant\n")
                                << QByteArray("tapeavant\r\n");
    QTest::newRow("take the file") << QByteArray("takeFile") << QStringLiteral("d'ailleurs\n")
                                   << QByteArray("d'ailleurs\r\n");
}

void tst_MainWindow::editedPageAsksWhichToKeep()
{
    // The day's document asks; the pad's bar puts the question, with no box, and hands the
    // answer back.
    QFETCH(QByteArray, button);
    QFETCH(QString, memo);
    QFETCH(QByteArray, notes);
    const QString notesPath = QDir(startPath()).filePath(QStringLiteral("010400N.tav"));
    // The file has no line end, yet the memo shows a trailing newline.
    writeBytes(notesPath, "avant");
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTRY_COMPARE(form.CP->notesMemo()->toPlainText(), QStringLiteral("avant\n"));
    // With a manual pause, no pause save runs unless the test ends it, so the typed text stays
    // unsaved when the file changes.
    form.CP->document()->setPauseTimer(std::make_unique<ManualPause>());
    form.CP->notesMemo()->setFocus();
    // The cursor goes to the start, so "tape" goes before "avant".
    form.CP->notesMemo()->moveCursor(QTextCursor::Start);
    QTest::keyClicks(form.CP->notesMemo(), "tape");
    // Changes the file on disk while unsaved edits are in the memo.
    writeBytes(notesPath, "d'ailleurs\r\n");
    QTRY_VERIFY(form.CP->document()->isAsking());
    // The question comes in the pad's bar, so no modal widget is active.
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QWidget* bar = form.CP->findChild<QWidget*>(QStringLiteral("pageBar"));
    QVERIFY(bar && bar->isVisible());
    QVERIFY(bar->findChild<QLabel*>()->text().contains(QStringLiteral("sur le disque")));
    // Each answer is a button in the bar, found by its object name.
    bar->findChild<QAbstractButton*>(QString::fromLatin1(button))->click();
    QTRY_COMPARE(form.CP->notesMemo()->toPlainText(), memo);
    QCOMPARE(readBytes(notesPath), notes);
    // Either answer leaves memo and file the same, with no unsaved edits.
    QVERIFY(!form.CP->hasUnsavedEdits());
    QVERIFY(m_env->effects.errors.isEmpty());
}

void tst_MainWindow::failedPauseSaveIsShownOnce()
{
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTRY_COMPARE(form.CP->Date(), QStringLiteral("01/04/2000"));
    // A folder under the notes file's name: the save fails, for root too.
    QVERIFY(QDir(startPath()).mkdir(QStringLiteral("010400N.tav")));
    // A raw pointer is kept so that pauses can still be ended after ownership passes to the
    // document.
    auto manual = std::make_unique<ManualPause>();
    ManualPause* pause = manual.get();
    form.CP->document()->setPauseTimer(std::move(manual));
    form.CP->notesMemo()->setFocus();
    QTest::keyClicks(form.CP->notesMemo(), "a");
    // Ending the pause runs the save, which fails on the folder.
    QVERIFY(pause->end());
    // The failure is told once, as a file that cannot be created.
    QCOMPARE(m_env->effects.errors.size(), 1);
    QVERIFY(m_env->effects.errors.first().startsWith(QStringLiteral("Ne peut créer le fichier ")));
    // A second failing save of the same kind is not told again.
    QTest::keyClicks(form.CP->notesMemo(), "b");
    QVERIFY(pause->end());
    QCOMPARE(m_env->effects.errors.size(), 1);
    // The failed saves leave the edits marked unsaved.
    QVERIFY(form.CP->hasUnsavedEdits());
}

// QTEST_MAIN builds a full application, which the window tests need; the definitions below it are
// ordinary members.
QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"

void tst_MainWindow::remindersSwitch_data()
{
    QTest::addColumn<QByteArray>("stored"); // tavel99.ini before the start; "folder": a folder there
    QTest::addColumn<bool>("onAtStart");
    QTest::addColumn<bool>("writeFails");

    // With no file, reminders start on.
    QTest::newRow("first start: on") << QByteArray() << true << false;
    QTest::newRow("switched off before") << QByteArray("[Rappels]\r\nactifs=0\r\n") << false << false;
    // A leading comment line in the file is kept through a later write.
    QTest::newRow("switched on before, a comment kept")
        << QByteArray("; les miens\r\n[Rappels]\r\nactifs=1\r\n") << true << false;
    // A folder at the file's path reads as no file, so reminders start on, and switching them
    // fails to write.
    QTest::newRow("a folder in its place: on, and the switch told it cannot be kept")
        << QByteArray("folder") << true << true;
}

// The choice lives in a file of its own beside the settings file, which it never touches.
void tst_MainWindow::remindersSwitch()
{
    QFETCH(QByteArray, stored);
    QFETCH(bool, onAtStart);
    QFETCH(bool, writeFails);

    // The reminders file sits in the same folder as the settings file.
    const QString path = shell::remindersSettingsPath();
    QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(m_env->settingsPath()).absolutePath());
    // The shared folder is made first so the stored file or folder can be placed in it.
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    if (stored == "folder") {
        QVERIFY(QDir().mkpath(path));
    } else if (!stored.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(stored);
    }
    {
        // The scope destroys the window before the files are checked.
        TForm1 form;
        QAction* item = form.reminders()->menuAction();
        // The Options menu holds the reminders item, then the two calendar-folder actions.
        QCOMPARE(form.optionsMenu->actions(),
            (QList<QAction*> {item, form.calendarFolderAction, form.forgetCalendarAction}));
        QCOMPARE(item->text(), QStringLiteral("&Rappels à l'heure"));
        QVERIFY(item->isCheckable());
        // The item's check mark shows the stored value at start.
        QCOMPARE(item->isChecked(), onAtStart);
        // Triggering the item flips the switch and writes it at once, so a write failure is told
        // before the window goes.
        item->trigger();
        QCOMPARE(form.reminders()->isOn(), !onAtStart);
        QCOMPARE(m_env->effects.errors.size(), writeFails ? 1 : 0);
    }
    // The switch never creates the settings file.
    QVERIFY(!QFile::exists(m_env->settingsPath()));
    if (writeFails)
        return;
    // A new window reads the value written by the first.
    TForm1 again;
    QCOMPARE(again.reminders()->isOn(), !onAtStart);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // "; les miens" plus CRLF is 13 bytes, so the kept comment starts the file. Otherwise the file
    // starts with the section header.
    QVERIFY(file.readAll().startsWith(stored.startsWith(';') ? stored.left(13) : QByteArray("[Rappels]")));
}
