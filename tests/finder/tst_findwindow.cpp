/*
 * Tests a find window attached to a day-notes pad. The fixture writes four day files, sets the pad
 * to 6 March 1998 with start time 7, and reaches the window's query box, result list and status
 * label by object name. Each test types through the fixture's type helper, which waits for
 * resultsShown before anything is checked. The tests cover result order and wording in the page's
 * language, turning the page on Enter, a vetoed date change, match marks on the pad's calendar
 * grid, the count of unreadable files, and the export dialog's range and refusals.
 */
#include "finder/ExportDialog.h"
#include "finder/FindWindow.h"

#include "perpcal/TMonthGrid.h"
#include "perpcal/TPerpetualCalendarDlg.h"

#include "ModalWatch.h"
#include "PadFixture.h"
#include "TestFiles.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

// Lets the data-driven test carry TLanguage values in its columns and read them back with QFETCH.
Q_DECLARE_METATYPE(TLanguage)

namespace {

// Builds on PadFixture's pad, folder path, scratch dir and collected errors; the three widget
// pointers stay null if the window names its children differently.
struct FindFixture : PadFixture {
    std::unique_ptr<FindWindow> find;
    QLineEdit* query = nullptr;
    QListWidget* results = nullptr;
    QLabel* status = nullptr;

    FindFixture()
    {
        // Day files are named day, month, year, then N for notes or T for hours. One text is
        // single-byte and 200298N.tav is UTF-8, so "plage" must be found in both encodings.
        // 070398N.tav matches nothing and is the day file the export test guards.
        writeBytes(path("010398N.tav"), "Plage \xE0 S\xE8te\r\n"); // single-byte
        writeBytes(path("100398T.tav"), QByteArray("\r\n\r\nPlage du Prado\r\n"));
        writeBytes(path("200298N.tav"), "\xC3\x89t\xC3\xA9, la plage\r\n");
        writeBytes(path("070398N.tav"), "rien\r\n");
        // With start time 7, the third hour line of 100398T.tav is listed as 09:00 (7 + 2).
        pad->setStartTime(7); // as the main window has it
        // Results are ordered by distance from this day.
        pad->setDate(QStringLiteral("06/03/1998"));
        pad->show();
        // The shown pad loads its day from the event loop: done before anything is typed.
        if (QTest::qWaitForWindowExposed(pad.get()))
            QCoreApplication::processEvents();
        find = std::make_unique<FindWindow>(pad.get());
        query = find->findChild<QLineEdit*>(QStringLiteral("query"));
        results = find->findChild<QListWidget*>(QStringLiteral("results"));
        status = find->findChild<QLabel*>(QStringLiteral("status"));
        find->showForTyping();
    }

    // Types text and waits for the list that answers the whole of it: the keys arrive before
    // any answer, so only the last search's is shown.
    bool type(const QString& text)
    {
        // The spy exists before the first key, so an answer emitted during keyClicks is already
        // counted; otherwise it waits up to ten seconds.
        QSignalSpy shown(find.get(), &FindWindow::resultsShown);
        QTest::keyClicks(query, text);
        return !shown.isEmpty() || shown.wait(10000);
    }

    QStringList shownTexts() const
    {
        QStringList texts;
        for (int i = 0; i < results->count(); ++i)
            texts.append(results->item(i)->text());
        return texts;
    }
};

} // namespace

class TstFindWindow : public QObject {
    Q_OBJECT

private slots:
    void listFollowsTyping();
    void speaksThePagesLanguage_data();
    void speaksThePagesLanguage();
    void enterTurnsThePage();
    void refusedChangeKeepsThePage();
    void gridMarksWhileShown();
    void unreadableFilesAreCountedQuietly();
    void exportWritesTheRange();
};

void TstFindWindow::listFollowsTyping()
{
    FindFixture f;
    QVERIFY(f.type(QStringLiteral("plage")));
    // 10 March is 4 days from the 6th, 1 March is 5 days and 20 February is 15 days, which gives
    // the order below.
    QTRY_COMPARE(f.results->count(), 3);
    // Nearest to 6 March first; the date in the page's language, the hour with an hour entry.
    QCOMPARE(f.shownTexts(),
        (QStringList {QStringLiteral("Mardi 10 Mars 1998  09:00 Plage du Prado"),
            QStringLiteral("Dimanche 1 Mars 1998  Plage à Sète"),
            QStringLiteral("Vendredi 20 Février 1998  Été, la plage")}));
    // The rich text marks the match in bold underline and keeps its capital, as the file has it.
    QVERIFY(f.results->item(1)
                ->data(FindWindow::kRichTextRole)
                .toString()
                .contains(QStringLiteral("<b><u>Plage</u></b>")));
    QCOMPARE(f.status->text(), QStringLiteral("3 jours trouvés"));

    // A second word narrows the list; emptying the query empties it.
    QVERIFY(f.type(QStringLiteral(" sete")));
    QTRY_COMPARE(f.results->count(), 1);
    f.query->clear();
    QTRY_COMPARE(f.results->count(), 0);
    // The status clears together with the list.
    QCOMPARE(f.status->text(), QString());
}

void TstFindWindow::speaksThePagesLanguage_data()
{
    QTest::addColumn<TLanguage>("language");
    QTest::addColumn<int>("startTime");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("first"); // the nearest day's line
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("exportTitle");
    // Start time 13 puts the third hour at 15. The English page shows it as 03:00 and the German
    // one as 15:00.
    QTest::newRow("English, the hour folded as its page folds it")
        << laEnglish << 13 << "Find"
        << "Tuesday 10 March 1998  03:00 Plage du Prado"
        << "3 days found"
        << "Export";
    QTest::newRow("German, 24 hours")
        << laGerman << 13 << "Suchen" << QString::fromUtf8("Dienstag 10 März 1998  15:00 Plage du Prado")
        << "3 Tage gefunden"
        << "Exportieren";
    QTest::newRow("Spanish") << laSpanish << 7 << "Buscar"
                             << "Martes 10 Marzo 1998  09:00 Plage du Prado"
                             << QString::fromUtf8("3 días encontrados") << "Exportar";
}

void TstFindWindow::speaksThePagesLanguage()
{
    QFETCH(TLanguage, language);
    QFETCH(int, startTime);
    QFETCH(QString, title);
    QFETCH(QString, first);
    QFETCH(QString, status);
    QFETCH(QString, exportTitle);
    FindFixture f;
    // Hidden while the pad's language and start time change, then shown again, so the title
    // checked next follows them.
    f.find->hide();
    f.pad->setLanguage(language);
    f.pad->setStartTime(startTime);
    f.find->showForTyping();
    QCOMPARE(f.find->windowTitle(), title);
    QCOMPARE(f.query->accessibleName(), title);
    QVERIFY(f.type(QStringLiteral("plage")));
    QTRY_COMPARE(f.results->count(), 3);
    QCOMPARE(f.shownTexts().constFirst(), first);
    QCOMPARE(f.status->text(), status);
    // Built only to check that the export dialog's title follows the pad's language.
    const ExportDialog dialog(f.pad.get(), {QStringLiteral("-//T//T//FR"), QStringLiteral("t")});
    QCOMPARE(dialog.windowTitle(), exportTitle);
}

void TstFindWindow::enterTurnsThePage()
{
    FindFixture f;
    // An unsaved edit to 6 March, the day Enter will leave.
    f.pad->notesMemo()->setPlainText(QStringLiteral("écrit le 6"));
    QVERIFY(f.type(QStringLiteral("prado")));
    QTRY_COMPARE(f.results->count(), 1);
    // Return in the query opens the only result.
    QTest::keyClick(f.query, Qt::Key_Return);
    QCOMPARE(f.pad->Date(), QStringLiteral("10/03/1998"));
    QCOMPARE(f.pad->hourField(3)->text(), QStringLiteral("Plage du Prado"));
    // The day left was saved first, and the window stays for the next result.
    QCOMPARE(readBytes(f.path("060398N.tav")), QByteArray("\xC3\xA9\x63rit le 6\r\n"));
    QVERIFY(f.find->isVisible());
    QVERIFY(f.errors.isEmpty());
}

void TstFindWindow::refusedChangeKeepsThePage()
{
    FindFixture f;
    QStringList asked;
    // Records each requested date and refuses it.
    f.pad->OnChange = [&asked](QObject*, const QString& newDate, bool& allow) {
        asked.append(newDate);
        allow = false;
    };
    QVERIFY(f.type(QStringLiteral("plage")));
    QTRY_COMPARE(f.results->count(), 3);
    // Row 2 is 20 February, the furthest result.
    f.results->setCurrentRow(2);
    emit f.results->itemActivated(f.results->item(2));
    QCOMPARE(asked, QStringList {QStringLiteral("20/02/1998")});
    QCOMPARE(f.pad->Date(), QStringLiteral("06/03/1998"));
}

void TstFindWindow::gridMarksWhileShown()
{
    FindFixture f;
    QVERIFY(f.type(QStringLiteral("plage")));
    QTRY_COMPARE(f.results->count(), 3);
    QVERIFY(f.pad->DaysWithMatches);
    // One bit per day of the month: March matches on the 1st and the 10th, February on the 20th,
    // and April on none.
    QCOMPARE(f.pad->DaysWithMatches(1998, 3), (1u << 1) | (1u << 10));
    QCOMPARE(f.pad->DaysWithMatches(1998, 2), 1u << 20);
    QCOMPARE(f.pad->DaysWithMatches(1998, 4), 0u);

    // The go-to-date dialog the pad opens frames them.
    uint32_t framed = 0;
    // Reads the grid's marks for days 1 to 31 into the same bit layout, then rejects the dialog so
    // act returns.
    const ModalWatch<TPerpetualCalendarDlg> watch([&framed](TPerpetualCalendarDlg* dialog) {
        auto* grid = dialog->findChild<TMonthGrid*>(QStringLiteral("Calendar"));
        for (int day = 1; day <= 31; ++day)
            framed |= grid->isMatchMarked(day) ? 1u << day : 0;
        dialog->reject();
    });
    f.pad->act(PadAction::GoToDate);
    QVERIFY(watch.seen());
    QCOMPARE(framed, (1u << 1) | (1u << 10));

    f.find->hide();
    // Hiding the window removes the callback.
    QVERIFY(!f.pad->DaysWithMatches);
}

void TstFindWindow::unreadableFilesAreCountedQuietly()
{
    FindFixture f;
    // A folder and a symlink, each named like a day file, are both counted as unreadable. The link
    // adds no fourth day, and nothing reaches errors.
    QVERIFY(QDir(f.dir.path()).mkdir(QStringLiteral("110398N.tav")));
    QVERIFY(QFile::link(f.path("010398N.tav"), f.path("120398N.tav")));
    QVERIFY(f.type(QStringLiteral("plage")));
    QTRY_COMPARE(f.status->text(), QStringLiteral("3 jours trouvés · 2 fichiers illisibles ignorés"));
    QVERIFY(f.errors.isEmpty());
}

void TstFindWindow::exportWritesTheRange()
{
    FindFixture f;
    ExportDialog dialog(f.pad.get(), {QStringLiteral("-//T//T//FR"), QStringLiteral("t")});
    // March holds the 1st (notes only), the 7th and the 10th, hence "3 jours exportés". 20
    // February falls outside.
    dialog.setRange(QDate(1998, 3, 1), QDate(1998, 3, 31));
    dialog.setFormat(ExportDialog::Format::ICalendar);
    const QString target = f.path("mars.ics");
    QVERIFY(dialog.exportTo(target));
    const QByteArray ics = readBytes(target);
    // A notes-only day becomes an all-day date; the 09:00 hour entry becomes a timed start.
    QVERIFY(ics.contains("DTSTART;VALUE=DATE:19980301\r\n"));
    QVERIFY(ics.contains("DTSTART:19980310T090000\r\n"));
    QVERIFY(!ics.contains("19980220"));
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("status"))->text(), QStringLiteral("3 jours exportés"));

    // Never over a day file: refused with a message, the file unchanged.
    const QByteArray before = readBytes(f.path("070398N.tav"));
    // A lower-case n still names a day file and is refused, with one error reported.
    QVERIFY(!dialog.exportTo(f.path("070398n.tav")));
    QCOMPARE(readBytes(f.path("070398N.tav")), before);
    QCOMPARE(f.errors.size(), 1);

    // Nor through a link onto one.
    QVERIFY(QFile::link(f.path("070398N.tav"), f.path("link.md")));
    // A link whose own name is not a day file's is refused too, because it points at one.
    QVERIFY(!dialog.exportTo(f.path("link.md")));
    QCOMPARE(readBytes(f.path("070398N.tav")), before);
    QCOMPARE(f.errors.size(), 2);
}

QTEST_MAIN(TstFindWindow)
#include "tst_findwindow.moc"
