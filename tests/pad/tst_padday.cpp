#include "daynotes/DayDocument.h"
#include "daynotes/DayNoteFiles.h"
#include "pad/PageBar.h"
#include "pad/PageLayout.h"
#include "pad/TCalendarPad.h"
#include "platform/core/RegularFile.h"
#include "platform/gui/ErrorDisplay.h"

#include "ManualPause.h"
#include "PadFixture.h"
#include "TestFiles.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <memory>

namespace {

using daynotes::DayDocument;

// A shown pad on 6 March 1998 in a temporary directory, errors captured, the typing pause ended
// by the test. The document's failures go to the error display, as the main window has them.
struct Fixture : PadFixture {
    ManualPause* pause = nullptr;

    Fixture()
    {
        QObject::connect(pad->document(), &DayDocument::saveFailed,
            [](const QString& message) { platform::showError(message); });
        auto manual = std::make_unique<ManualPause>();
        pause = manual.get();
        pad->document()->setPauseTimer(std::move(manual));
        pad->show();
        pad->setDate(QStringLiteral("06/03/1998"));
    }

    QByteArray notes() const { return readBytes(path("060398N.tav")); }

    // Types into the memo as a user does, one character per key.
    void type(const QString& text) const
    {
        pad->notesMemo()->setFocus();
        QTest::keyClicks(pad->notesMemo(), text);
    }
};

} // namespace

class TstPadDay : public QObject {
    Q_OBJECT

private slots:
    void savesOnceAfterTypingStops();
    void failedSaveShownOnceAndRetried();
    void deactivationSavesEdits_data();
    void deactivationSavesEdits();
    void followsFilesChangedOutside_data();
    void followsFilesChangedOutside();
    void questionNeverTakesTheKeys_data();
    void questionNeverTakesTheKeys();
    void altLettersNeverType_data();
    void altLettersNeverType();
    void otherVersionOnThePage_data();
    void otherVersionOnThePage();
    void tooLargeCopyIsNamed();
    void barLeavesTheDateInSight_data();
    void barLeavesTheDateInSight();
};

void TstPadDay::savesOnceAfterTypingStops()
{
    Fixture f;
    // Each key starts the pause again: nothing is written while they come.
    const QString text = QStringLiteral("rendez-vous");
    f.type(text);
    QCOMPARE(f.pause->starts, int(text.size()));
    QCOMPARE(f.notes(), QByteArray("<missing>"));
    QVERIFY(f.pause->end());
    QCOMPARE(f.notes(), QByteArray("rendez-vous\r\n"));
    QCOMPARE(readBytes(f.path("060398T.tav")).size(), 34);
    QVERIFY(!f.pad->hasUnsavedEdits());
    QVERIFY(!f.pause->isActive());
    QVERIFY(f.errors.isEmpty());
}

void TstPadDay::failedSaveShownOnceAndRetried()
{
    Fixture f;
    // A folder under the notes file's name: the save fails, for root too.
    QVERIFY(QDir(f.dir.path()).mkdir("060398N.tav"));
    f.type(QStringLiteral("a"));
    QVERIFY(f.pause->end());
    QCOMPARE(f.errors.size(), 1);
    QVERIFY(f.errors.first().startsWith(QStringLiteral("Ne peut créer le fichier ")));
    QVERIFY(f.pad->hasUnsavedEdits());

    // A later pause tries again without a new box; a page turn's failure is its own to tell.
    f.type(QStringLiteral("b"));
    QVERIFY(f.pause->end());
    QCOMPARE(f.errors.size(), 1);
    f.pad->act(PadAction::NextDay);
    QCOMPARE(f.errors.size(), 2);
    QCOMPARE(f.pad->Date(), QStringLiteral("06/03/1998"));

    // Once the way is clear the next pause saves.
    QVERIFY(QDir(f.dir.path()).rmdir("060398N.tav"));
    f.type(QStringLiteral("c"));
    QVERIFY(f.pause->end());
    QCOMPARE(f.notes(), QByteArray("abc\r\n"));
    QCOMPARE(f.errors.size(), 2);
}

void TstPadDay::deactivationSavesEdits_data()
{
    QTest::addColumn<bool>("typed");
    QTest::addColumn<bool>("modalUp");
    QTest::addColumn<QByteArray>("notes");
    QTest::newRow("edits saved") << true << false << QByteArray("parti\r\n");
    QTest::newRow("nothing typed, nothing written") << false << false << QByteArray("<missing>");
    QTest::newRow("a box of ours took the activation") << true << true << QByteArray("<missing>");
}

void TstPadDay::deactivationSavesEdits()
{
    QFETCH(bool, typed);
    QFETCH(bool, modalUp);
    QFETCH(QByteArray, notes);
    Fixture f;
    if (typed)
        f.type(QStringLiteral("parti"));
    QDialog box;
    if (modalUp) {
        box.setModal(true);
        box.show();
        QTRY_VERIFY(QApplication::activeModalWidget() == &box);
    }
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(f.pad.get(), &deactivate);
    QCOMPARE(f.notes(), notes);
    QVERIFY(f.errors.isEmpty());
}

void TstPadDay::followsFilesChangedOutside_data()
{
    QTest::addColumn<QByteArray>("notesFile");
    QTest::addColumn<bool>("replace"); // a new file renamed in, rather than rewritten in place
    QTest::addColumn<QString>("memo");
    // The ways a file changes are the document's to tell apart; the memo follows each alike.
    QTest::newRow("replaced by rename") << QByteArray("sync\r\n") << true << QStringLiteral("sync\n");
}

void TstPadDay::followsFilesChangedOutside()
{
    QFETCH(QByteArray, notesFile);
    QFETCH(bool, replace);
    QFETCH(QString, memo);
    Fixture f;
    writeBytes(f.path("060398N.tav"), "avant\r\n");
    f.pad->LoadDay();
    QCOMPARE(f.pad->notesMemo()->toPlainText(), QStringLiteral("avant\n"));
    // The pad's own saves are not someone else's changes.
    f.pad->SaveDay();
    QTest::qWait(3 * DayDocument::kSettleMs);
    QCOMPARE(f.pad->notesMemo()->toPlainText(), QStringLiteral("avant\n"));

    changeOutside(f.path("060398N.tav"), notesFile, replace);
    if (QTest::currentTestFailed())
        return;
    QTRY_COMPARE(f.pad->notesMemo()->toPlainText(), memo);
    QVERIFY(!f.pad->hasUnsavedEdits());
    // Followed, not written back.
    QCOMPARE(f.notes(), notesFile.isEmpty() ? QByteArray("<missing>") : notesFile);

    // Still followed after a rename replaced the watched file.
    writeBytes(f.path("060398N.tav"), "encore\r\n");
    QTRY_COMPARE(f.pad->notesMemo()->toPlainText(), QStringLiteral("encore\n"));
    QVERIFY(f.errors.isEmpty());
}

void TstPadDay::questionNeverTakesTheKeys_data()
{
    QTest::addColumn<QString>("answer"); // a button's name, or "Alt+F" / "Alt+M"
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QByteArray>("notes");
    QTest::addColumn<int>("copies"); // the files' text kept beside the day
    QTest::newRow("click: my text") << "keepTyped"
                                    << "tapefeffaceravant\n"
                                    << QByteArray("tapefeffaceravant\r\n") << 1;
    QTest::newRow("click: the file") << "takeFile"
                                     << "d'ailleurs\n"
                                     << QByteArray("d'ailleurs\r\n") << 0;
    QTest::newRow("Alt+F: the file") << "Alt+F"
                                     << "d'ailleurs\n"
                                     << QByteArray("d'ailleurs\r\n") << 0;
    QTest::newRow("Alt+M: my text") << "Alt+M"
                                    << "tapefeffaceravant\n"
                                    << QByteArray("tapefeffaceravant\r\n") << 1;
}

void TstPadDay::questionNeverTakesTheKeys()
{
    // The files change under typing: the bar asks, and the keys go on into the memo, "f"
    // included, until the user answers by a click or Alt and a letter.
    QFETCH(QString, answer);
    QFETCH(QString, memo);
    QFETCH(QByteArray, notes);
    QFETCH(int, copies);
    Fixture f;
    writeBytes(f.path("060398N.tav"), "avant\r\n");
    f.pad->LoadDay();
    f.pad->activateWindow();
    QTRY_VERIFY(f.pad->isActiveWindow());
    f.type("tape");
    writeBytes(f.path("060398N.tav"), "d'ailleurs\r\n");
    QTRY_VERIFY(f.pad->pageBar()->isVisible());
    QVERIFY(f.pad->document()->isAsking());
    QVERIFY(f.pad->pageBar()->findChild<QLabel*>()->text().contains(QStringLiteral("sur le disque")));
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QCOMPARE(QApplication::focusWidget(), f.pad->notesMemo());
    QTest::keyClicks(QApplication::focusWidget(), "feffacer");
    QCOMPARE(f.pad->notesMemo()->toPlainText(), QStringLiteral("tapefeffaceravant\n"));
    // While the bar waits, a pause puts the typing on disk beside the other program's file.
    QVERIFY(f.pause->end());
    const QStringList aside = QDir(f.dir.path()).entryList({"*sync-conflict*"}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    QCOMPARE(readBytes(f.dir.filePath(aside.first())), QByteArray("tapefeffaceravant\r\n"));
    QCOMPARE(f.notes(), QByteArray("d'ailleurs\r\n"));
    if (answer.startsWith(u"Alt+"))
        QTest::keyClick(f.pad->notesMemo(), answer == u"Alt+F" ? Qt::Key_F : Qt::Key_M, Qt::AltModifier);
    else
        f.pad->pageBar()->findChild<QPushButton*>(answer)->click();
    QTRY_VERIFY(!f.pad->document()->isAsking());
    QCOMPARE(f.pad->notesMemo()->toPlainText(), memo);
    QCOMPARE(f.notes(), notes);
    QCOMPARE(QDir(f.dir.path()).entryList({"*sync-conflict*"}, QDir::Files).size(), copies);
    QCOMPARE(QApplication::focusWidget(), f.pad->notesMemo());
    QVERIFY(f.errors.isEmpty());
}

void TstPadDay::altLettersNeverType_data()
{
    QTest::addColumn<int>("field"); // 0: the notes, else that hour field
    QTest::addColumn<int>("key");
    QTest::newRow("notes, Alt+M with no question") << 0 << int(Qt::Key_M);
    QTest::newRow("notes, Alt+C with no other version") << 0 << int(Qt::Key_C);
    QTest::newRow("hour field, Alt+F") << 3 << int(Qt::Key_F);
}

void TstPadDay::altLettersNeverType()
{
    // The bar's Alt letters pressed while it shows nothing: no letter lands in the page.
    QFETCH(int, field);
    QFETCH(int, key);
    Fixture f;
    writeBytes(f.path("060398N.tav"), "avant\r\n");
    f.pad->LoadDay();
    QWidget* editor = field == 0 ? static_cast<QWidget*>(f.pad->notesMemo()) : f.pad->hourField(field);
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key(key), Qt::AltModifier);
    QTest::keyClick(editor, Qt::Key(key), Qt::AltModifier | Qt::ShiftModifier);
    QCOMPARE(f.pad->notesMemo()->toPlainText(), QStringLiteral("avant\n"));
    QCOMPARE(f.pad->hourField(3)->text(), QString());
    QVERIFY(!f.pad->document()->hasUnsavedEdits());
    // Plain letters still type.
    QTest::keyClicks(editor, "m");
    QVERIFY(f.pad->document()->hasUnsavedEdits());
}

void TstPadDay::otherVersionOnThePage_data()
{
    QTest::addColumn<TLanguage>("language");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("undoKey"); // "Ctrl+Z", or the bar's undo button
    QTest::newRow("French, Ctrl+Z") << laFrench << QStringLiteral("Ce jour a une autre version.") << "Ctrl+Z";
    QTest::newRow("German, the bar's button")
        << laGerman << QStringLiteral("Dieser Tag hat eine andere Fassung.") << "undoTakeIn";
    QTest::newRow("Spanish, Ctrl+Z") << laSpanish << QStringLiteral("Este día tiene otra versión.")
                                     << "Ctrl+Z";
}

void TstPadDay::otherVersionOnThePage()
{
    QFETCH(TLanguage, language);
    QFETCH(QString, mark);
    QFETCH(QString, undoKey);
    Fixture f;
    f.pad->setLanguage(language);
    writeBytes(f.path("060398N.tav"), "ici\r\n");
    const QString copy = f.path("060398N.sync-conflict-20261213-101530-ABCDEFG.tav");
    writeBytes(copy, "là-bas\r\n");
    f.pad->LoadDay();
    PageBar* bar = f.pad->pageBar();
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->markText(), mark);
    QCOMPARE(f.pad->notesMemo()->accessibleDescription(), mark);

    // The other text can be looked at without touching the page.
    bar->findChild<QPushButton*>("viewOther")->click();
    auto* view = f.pad->findChild<QPlainTextEdit*>("otherVersionView");
    QVERIFY(view->isVisible());
    QCOMPARE(view->toPlainText(), QStringLiteral("là-bas"));
    QCOMPARE(f.pad->notesMemo()->toPlainText(), QStringLiteral("ici\n"));

    // Taken in as one step, and undone as one.
    bar->findChild<QPushButton*>("takeInOther")->click();
    QVERIFY(!view->isVisible());
    const QString both = QStringLiteral("ici\n") + daynotes::kTakenInSeparator + QStringLiteral("\nlà-bas\n");
    QCOMPARE(f.pad->notesMemo()->toPlainText(), both);
    if (undoKey == u"Ctrl+Z") {
        f.pad->notesMemo()->setFocus();
        QTest::keyClick(f.pad->notesMemo(), Qt::Key_Z, Qt::ControlModifier);
    } else {
        bar->findChild<QPushButton*>(undoKey)->click();
    }
    QCOMPARE(f.pad->notesMemo()->toPlainText(), QStringLiteral("ici\n"));
    QCOMPARE(bar->markText(), mark);

    // Taken in again and saved: the day holds both, and the copy is gone with the mark.
    bar->findChild<QPushButton*>("takeInOther")->click();
    f.pad->SaveDay();
    QCOMPARE(f.notes(), both.toUtf8().replace("\n", "\r\n"));
    QVERIFY(!QFile::exists(copy));
    QVERIFY(!bar->isVisible());
    QVERIFY(f.pad->notesMemo()->accessibleDescription().isEmpty());
    QVERIFY(f.errors.isEmpty());
}

// A copy too large to read is still shown, by its name, and never taken in.
void TstPadDay::tooLargeCopyIsNamed()
{
    Fixture f;
    f.pad->setLanguage(laFrench);
    writeBytes(f.path("060398N.tav"), "ici\r\n");
    const QString name = QStringLiteral("060398N.sync-conflict-20261213-101530-ABCDEFG.tav");
    writeBytes(f.dir.filePath(name), QByteArray(platform::kDayFileMaxBytes + 1, 'x'));
    f.pad->LoadDay();
    PageBar* bar = f.pad->pageBar();
    QVERIFY(bar->isVisible());
    bar->findChild<QPushButton*>("viewOther")->click();
    auto* view = f.pad->findChild<QPlainTextEdit*>("otherVersionView");
    QCOMPARE(view->toPlainText(), name + QStringLiteral(" : trop grand pour être affiché"));
    bar->findChild<QPushButton*>("takeInOther")->click();
    QCOMPARE(f.pad->notesMemo()->toPlainText(), QStringLiteral("ici\n"));
    QVERIFY(QFile::exists(f.dir.filePath(name)));
}

void TstPadDay::barLeavesTheDateInSight_data()
{
    QTest::addColumn<QString>("mode"); // what the bar shows: "question", "others", "view", "takenIn"
    QTest::addColumn<TLanguage>("language");
    QTest::newRow("question, French") << "question" << laFrench;
    QTest::newRow("question, German") << "question" << laGerman;
    QTest::newRow("other versions, Italian") << "others" << laItalian;
    QTest::newRow("the other text shown, German") << "view" << laGerman;
    QTest::newRow("taken in, Spanish") << "takenIn" << laSpanish;
}

void TstPadDay::barLeavesTheDateInSight()
{
    // Whatever the bar says, in whatever language and at whatever scale the suite runs, the
    // year, the month and the date box stay in sight, the footer too, and so does the line
    // being typed: the memo ends above the bar while it is shown.
    QFETCH(QString, mode);
    QFETCH(TLanguage, language);
    Fixture f;
    f.pad->setLanguage(language);
    writeBytes(f.path("060398N.tav"), "ici\r\n");
    if (mode != u"question")
        writeBytes(f.path("060398N.sync-conflict-20261213-101530-ABCDEFG.tav"), "là-bas\r\n");
    f.pad->LoadDay();
    PageBar* bar = f.pad->pageBar();
    auto* view = f.pad->findChild<QPlainTextEdit*>("otherVersionView");
    QPlainTextEdit* memo = f.pad->notesMemo();
    const bool typing = mode == u"question" || mode == u"others";
    if (mode == u"question") {
        f.pad->activateWindow();
        QTRY_VERIFY(f.pad->isActiveWindow());
        f.type("tape");
        writeBytes(f.path("060398N.tav"), "d'ailleurs\r\n");
        QTRY_VERIFY(f.pad->document()->isAsking());
    } else if (mode == u"view") {
        bar->findChild<QPushButton*>("viewOther")->click();
        QVERIFY(view->isVisible());
    } else if (mode == u"takenIn") {
        bar->findChild<QPushButton*>("takeInOther")->click();
        QVERIFY(f.pad->document()->canUndoTakeIn());
    }
    QVERIFY(bar->isVisible());
    if (typing) {
        // Down past the foot of the memo.
        memo->setFocus();
        memo->moveCursor(QTextCursor::End);
        for (int i = 0; i < 20; ++i) {
            QTest::keyClick(memo, Qt::Key_Return);
            QTest::keyClicks(memo, QStringLiteral("ligne %1").arg(i));
        }
    }

    const QRect barRect = bar->geometry();
    QVERIFY(PageLayout::kBarArea.contains(barRect));
    for (const QRect& text : {PageLayout::kDateArea, PageLayout::kDateBox, PageLayout::kLowerRule})
        QVERIFY2(!barRect.intersects(text),
            qPrintable(QStringLiteral("bar %1,%2 %3x%4")
                           .arg(barRect.x())
                           .arg(barRect.y())
                           .arg(barRect.width())
                           .arg(barRect.height())));
    QVERIFY(!memo->geometry().intersects(barRect));
    if (view->isVisible()) {
        QVERIFY(!view->geometry().intersects(PageLayout::kDateArea));
        QVERIFY(!view->geometry().intersects(barRect));
    }
    if (typing) {
        QCOMPARE(memo->textCursor().block().text(), QStringLiteral("ligne 19"));
        const QRect caret(
            memo->viewport()->mapTo(f.pad.get(), memo->cursorRect().topLeft()), memo->cursorRect().size());
        QVERIFY(memo->geometry().contains(caret));
        QVERIFY(caret.bottom() < barRect.top());
    }

    // Once answered, the memo has its whole place back.
    if (mode == u"question")
        bar->findChild<QPushButton*>("takeFile")->click();
    else if (mode == u"takenIn")
        f.pad->SaveDay();
    else
        bar->findChild<QPushButton*>("discardOther")->click();
    QTRY_VERIFY(!bar->isVisible());
    QVERIFY(!view->isVisible());
    QCOMPARE(memo->geometry(), PageLayout::kMemo);
    QVERIFY(f.errors.isEmpty());
}

QTEST_MAIN(TstPadDay)
#include "tst_padday.moc"
