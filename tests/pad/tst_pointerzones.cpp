/*
 * Drives a TCalendarPad through synthetic mouse, key, help and accessibility events and checks
 * what each should do to the page: which zone the pointer is in, the tooltip and cursor, page
 * turns, saving the day left behind, the date dialog and the accessible tree. init builds a fresh
 * pad for every test function and data row, in its own temporary folder under a clock fixed at 6
 * March 1998 10:00, with hooks that collect played sounds and error messages into lists; cleanup
 * tears these down in reverse order. Most tests are data driven: the _data function adds rows and
 * the test fetches them.
 */
#include "daynotes/DayDocument.h"
#include "daynotes/DayNoteFiles.h"
#include "pad/PadAccessible.h"
#include "pad/TCalendarPad.h"
#include "perpcal/TPerpetualCalendarDlg.h"
#include "platform/gui/Cursors.h"
#include "platform/gui/ErrorDisplay.h"
#include "platform/gui/Sound.h"

#include "ManualPause.h"
#include "ModalWatch.h"
#include "TestFiles.h"
#include "TestSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <functional>
#include <memory>

namespace {

// The values double as indexes into the cursor table in zones(), so the order matters: NoZone 0
// maps to crDefault, Prior 1 to crLeftHand, Next 2 to crRightHand and DateBox 3 to crTopHand.
enum Zone { NoZone, Prior, Next, DateBox };

// Points well inside each zone as zones_data pins them (prior corner x 1..36, y 249..269; next
// corner x 349..384, y 249..269; date zone x 105..165, y 20..75); kNowhere lies outside all three.
const QPoint kInPrior(20, 260);
const QPoint kInNext(375, 260);
const QPoint kInDateBox(130, 40);
const QPoint kNowhere(200, 150);

// Sends the event straight to the pad with sendEvent, so it is handled before this returns and no
// real pointer moves; the defaults give a plain move with no button.
void mouse(TCalendarPad& pad, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::NoButton,
    Qt::MouseButtons held = Qt::NoButton)
{
    // The global position comes from mapToGlobal so code that reads either coordinate sees the
    // same point.
    QMouseEvent event(type, QPointF(pos), QPointF(pad.mapToGlobal(pos)), button, held, Qt::NoModifier);
    QApplication::sendEvent(&pad, &event);
}

// Moves first, so the zone is set from the move before the press; the press has the left button
// held, the release names the button but holds nothing.
void click(TCalendarPad& pad, QPoint pos)
{
    mouse(pad, QEvent::MouseMove, pos);
    mouse(pad, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
    mouse(pad, QEvent::MouseButtonRelease, pos, Qt::LeftButton);
}

// What a real double click delivers: press, release, double click, release.
void doubleClick(TCalendarPad& pad, QPoint pos)
{
    // The first press and release come from click(), so the move that sets the zone happens once,
    // before the first press.
    click(pad, pos);
    mouse(pad, QEvent::MouseButtonDblClick, pos, Qt::LeftButton, Qt::LeftButton);
    mouse(pad, QEvent::MouseButtonRelease, pos, Qt::LeftButton);
}

// Counts how many of the three zone flags are set; more than one gives Zone(-1), which matches no
// expected zone, so overlapping zones fail the compare. Example: prior and date flags both true
// gives set 2, so the result is -1.
Zone zoneOf(const TCalendarPad& pad)
{
    const int set = int(pad.InPriorCorner()) + int(pad.InNextCorner()) + int(pad.InDateZone());
    if (set > 1)
        return Zone(-1);
    return pad.InPriorCorner() ? Prior : pad.InNextCorner() ? Next : pad.InDateZone() ? DateBox : NoZone;
}

// Builds the expected hour file: kHourCount lines, each ended by CRLF, with text only on the
// 1-based line row. For row 3 and "meeting" it starts "\r\n\r\nmeeting\r\n", and every later line
// is empty.
QByteArray hourFileWith(int row, const QByteArray& text)
{
    QByteArray bytes;
    for (int i = 1; i <= daynotes::kHourCount; ++i)
        bytes += (i == row ? text : QByteArray()) + "\r\n";
    return bytes;
}

// Counts the presses of one key that reach a widget rather than a shortcut.
class KeyCounter : public QObject {
public:
    // Parented to the widget, so it would go with it; m_count is a reference, so the counter must
    // be destroyed before the int it counts into, as editingKeysReachTheEditors does with an
    // explicit delete.
    KeyCounter(Qt::Key key, int& count, QWidget* widget)
        : QObject(widget)
        , m_key(key)
        , m_count(count)
    {
        widget->installEventFilter(this);
    }

protected:
    // Counts only KeyPress events of m_key, whatever the modifiers, and returns false so the
    // editor still gets every event.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == m_key)
            ++m_count;
        return false;
    }

private:
    Qt::Key m_key;
    int& m_count;
};

} // namespace

class TestPointerZones : public QObject {
    Q_OBJECT

private slots:
    // Runs once for the whole class; the cursors set here hold for every test.
    void initTestCase()
    {
        // Distinct shapes under the three numbers, so a wrong hand shows.
        platform::installCursor(platform::crLeftHand, QCursor(Qt::SizeHorCursor));
        // Each hand gets a different Qt shape, so zones() can tell them apart by shape alone.
        platform::installCursor(platform::crRightHand, QCursor(Qt::CrossCursor));
        platform::installCursor(platform::crTopHand, QCursor(Qt::PointingHandCursor));
        // As the program does at start.
        installPadAccessible();
    }
    // Runs before every test function and every data row. The regional settings and clock come
    // first so the pad is built under them; the fixed 10:00 on 6 March 1998 is what Alt+Home in
    // keys and the marked hour in accessibleTree depend on.
    void init()
    {
        m_regional = std::make_unique<ScopedRegional>();
        m_clock = std::make_unique<ScopedClock>(QDateTime(QDate(1998, 3, 6), QTime(10, 0)));
        m_dir = std::make_unique<QTemporaryDir>();
        m_sounds.clear();
        m_errors.clear();
        // Both hooks capture this and append to lists that are emptied above, so each row starts
        // with no sounds and no errors.
        platform::setSoundHook([this](const QString& file) { m_sounds << file; });
        platform::setErrorSink([this](const QString& message) { m_errors << message; });

        // Day files are named from the date and the extension set here, as the tests read them:
        // 060398N.tav for the notes and 060398T.tav for the hours.
        m_pad = std::make_unique<TCalendarPad>();
        m_pad->setDirectory(m_dir->path());
        m_pad->setExtensionFile(QStringLiteral("tav"));
        // The sound file is never created; the tests check only the name the sound hook receives.
        m_pad->setSoundFileName(m_dir->filePath(QStringLiteral("paper.wav")));
        m_pad->setLanguage(laEnglish);
        m_pad->setDate(QStringLiteral("06/03/1998"));
        m_pad->show();
        // Waits until the window is exposed, so later mouse, focus and tooltip checks act on a
        // shown widget.
        QVERIFY(QTest::qWaitForWindowExposed(m_pad.get()));
    }
    // The pad is destroyed first, while its folder, hooks, clock and regional settings still
    // exist; the hooks are cleared before the folder is removed.
    void cleanup()
    {
        m_pad.reset();
        platform::setSoundHook({});
        platform::setErrorSink({});
        m_dir.reset();
        m_clock.reset();
        m_regional.reset();
    }

    void zones_data();
    void zones();
    void movesWithoutButtonReachThePad();
    void tooltipOnlyOverThePadWithShowHint_data();
    void tooltipOnlyOverThePadWithShowHint();
    void pageTurn_data();
    void pageTurn();
    void releaseOutsideZonesDoesNothing();
    void failingSave_data();
    void failingSave();
    void oneFailureOneBox();
    void doubleClickOnCornerTurnsTwice();
    void doubleClickOnDateZone_data();
    void doubleClickOnDateZone();
    void keys_data();
    void keys();
    void keyOpensTheDialogOverThePad();
    void editingKeysReachTheEditors_data();
    void editingKeysReachTheEditors();
    void accessibleTree_data();
    void accessibleTree();
    void accessibleActions_data();
    void accessibleActions();

private:
    // Full path of a file in this test's temporary folder.
    QString file(const char* name) const { return m_dir->filePath(QString::fromLatin1(name)); }
    void typeOnPage()
    {
        m_pad->notesMemo()->setPlainText(QStringLiteral("Hello"));
        m_pad->hourField(3)->setText(QStringLiteral("meeting"));
    }

    // Held by unique_ptr so init and cleanup can rebuild each one for every row.
    std::unique_ptr<ScopedRegional> m_regional;
    std::unique_ptr<ScopedClock> m_clock;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TCalendarPad> m_pad;
    QStringList m_sounds, m_errors;
};

// Each zone is checked at its first and last point and one pixel past an edge. The system language
// is "fr" on rows with an explicit language, so the English hints show that the pad's own language
// wins; laDefault with the unknown "nl" is expected to fall back to English.
void TestPointerZones::zones_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("systemLanguage");
    QTest::addColumn<int>("zone");
    QTest::addColumn<QString>("hint");

    const int en = int(laEnglish);
    QTest::newRow("prior corner, last point") << QPoint(36, 269) << en << "fr" << int(Prior) << "prior";
    QTest::newRow("prior corner, first point") << QPoint(1, 249) << en << "fr" << int(Prior) << "prior";
    QTest::newRow("left of the prior corner") << QPoint(0, 249) << en << "fr" << int(NoZone) << "";
    QTest::newRow("right of the prior corner") << QPoint(37, 269) << en << "fr" << int(NoZone) << "";
    QTest::newRow("below the prior corner") << QPoint(1, 270) << en << "fr" << int(NoZone) << "";
    QTest::newRow("next corner, last point") << QPoint(384, 269) << en << "fr" << int(Next) << "next";
    QTest::newRow("next corner, first point") << QPoint(349, 249) << en << "fr" << int(Next) << "next";
    QTest::newRow("right of the next corner") << QPoint(385, 269) << en << "fr" << int(NoZone) << "";
    QTest::newRow("above the next corner") << QPoint(384, 248) << en << "fr" << int(NoZone) << "";
    QTest::newRow("date zone, first point") << QPoint(105, 20) << en << "fr" << int(DateBox) << "go";
    QTest::newRow("date zone, last point") << QPoint(165, 75) << en << "fr" << int(DateBox) << "go";
    QTest::newRow("left of the date zone") << QPoint(104, 20) << en << "fr" << int(NoZone) << "";
    QTest::newRow("right of the date zone") << QPoint(166, 75) << en << "fr" << int(NoZone) << "";
    QTest::newRow("below the date zone") << QPoint(165, 76) << en << "fr" << int(NoZone) << "";
    QTest::newRow("German prior") << kInPrior << int(laGerman) << "fr" << int(Prior) << "Vortag";
    QTest::newRow("German next") << kInNext << int(laGerman) << "fr" << int(Next) << "Folgendtag";
    QTest::newRow("default, unknown system language")
        << kInNext << int(laDefault) << "nl" << int(Next) << "next";
}

// The regional settings are set before the language, so laDefault reads the row's system language.
void TestPointerZones::zones()
{
    QFETCH(QPoint, point);
    QFETCH(int, language);
    QFETCH(QString, systemLanguage);
    QFETCH(int, zone);
    QFETCH(QString, hint);

    platform::setRegionalSettings({systemLanguage, QStringLiteral("dd/MM/yyyy"), QStringLiteral("HH:mm:ss")});
    m_pad->setLanguage(TLanguage(language));
    // Start from another zone, so the move must clear what the last one set.
    mouse(*m_pad, QEvent::MouseMove, point == kInDateBox ? kInPrior : kInDateBox);
    // The final move is the one whose zone, tooltip and cursor are checked.
    mouse(*m_pad, QEvent::MouseMove, point);

    QCOMPARE(int(zoneOf(*m_pad)), zone);
    QCOMPARE(m_pad->toolTip(), hint);
    // Indexed by the expected zone; for example Next (2) picks crRightHand, which initTestCase
    // mapped to CrossCursor.
    const int cursors[]
        = {platform::crDefault, platform::crLeftHand, platform::crRightHand, platform::crTopHand};
    QCOMPARE(m_pad->cursor().shape(), platform::cursorFor(cursors[zone]).shape());
}

// QTest::mouseMove goes through the window system, so the flag may change only after the event
// loop runs; QTRY_VERIFY polls until it does or times out.
void TestPointerZones::movesWithoutButtonReachThePad()
{
    // Through the window system: the zones must follow a pointer with no button held.
    QTest::mouseMove(m_pad.get(), kInNext);
    QTRY_VERIFY(m_pad->InNextCorner());
    QTest::mouseMove(m_pad.get(), kNowhere);
    QTRY_VERIFY(!m_pad->InNextCorner());
}

// zone is where the move sets the zone, helpAt is where help is asked for. The last row sets the
// next corner but asks over the notes memo and expects no tooltip.
void TestPointerZones::tooltipOnlyOverThePadWithShowHint_data()
{
    QTest::addColumn<bool>("showHint");
    QTest::addColumn<int>("language");
    QTest::addColumn<QPoint>("zone");
    QTest::addColumn<QPoint>("helpAt");
    QTest::addColumn<QString>("shown"); // empty: no tooltip

    // The page's word alone: the keys are told where a reader or the help file tells them.
    QTest::newRow("over the next corner") << true << int(laEnglish) << kInNext << kInNext << "next";
    QTest::newRow("German prior corner") << true << int(laGerman) << kInPrior << kInPrior << "Vortag";
    QTest::newRow("French date box") << true << int(laFrench) << kInDateBox << kInDateBox << "Aller à";
    QTest::newRow("ShowHint off") << false << int(laEnglish) << kInNext << kInNext << "";
    QTest::newRow("over the notes memo") << true << int(laEnglish) << kInNext << QPoint(60, 150) << "";
}

// A ToolTip QHelpEvent is sent directly, the way the window system asks for a tooltip after a
// pause.
void TestPointerZones::tooltipOnlyOverThePadWithShowHint()
{
    QFETCH(bool, showHint);
    QFETCH(int, language);
    QFETCH(QPoint, zone);
    QFETCH(QPoint, helpAt);
    QFETCH(QString, shown);

    m_pad->setShowHint(showHint);
    m_pad->setLanguage(TLanguage(language));
    mouse(*m_pad, QEvent::MouseMove, zone);
    QHelpEvent help(QEvent::ToolTip, helpAt, m_pad->mapToGlobal(helpAt));
    QApplication::sendEvent(m_pad.get(), &help);

    QCOMPARE(QToolTip::isVisible(), !shown.isEmpty());
    if (!shown.isEmpty())
        QCOMPARE(QToolTip::text(), shown);
    // Hides the tooltip so the next row starts with none visible.
    QToolTip::hideText();
}

// proposed is the date handed to OnChange, shown is the date afterwards. The sound follows
// soundEffect alone, so a refused turn with the effect on still plays it.
void TestPointerZones::pageTurn_data()
{
    QTest::addColumn<QPoint>("corner");
    QTest::addColumn<bool>("soundEffect");
    QTest::addColumn<bool>("refuse");
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<QString>("shown");

    QTest::newRow("next, with sound") << kInNext << true << false << "07/03/1998"
                                      << "07/03/1998";
    QTest::newRow("prior, silent") << kInPrior << false << false << "05/03/1998"
                                   << "05/03/1998";
    QTest::newRow("next refused still sounds") << kInNext << true << true << "07/03/1998"
                                               << "06/03/1998";
    QTest::newRow("prior refused, silent") << kInPrior << false << true << "05/03/1998"
                                           << "06/03/1998";
}

void TestPointerZones::pageTurn()
{
    QFETCH(QPoint, corner);
    QFETCH(bool, soundEffect);
    QFETCH(bool, refuse);
    QFETCH(QString, proposed);
    QFETCH(QString, shown);

    QStringList offered;
    // Records every date offered and grants or refuses it according to the row.
    m_pad->OnChange = [&](QObject*, QString newDate, bool& allow) {
        offered << newDate;
        allow = !refuse;
    };
    m_pad->setSoundEffect(soundEffect);
    typeOnPage();

    click(*m_pad, corner);

    // Exactly one offer per click: 06/03/1998 plus one day is 07/03/1998 for the next corner,
    // minus one is 05/03/1998 for the prior corner.
    QCOMPARE(offered, QStringList {proposed});
    QCOMPARE(m_pad->Date(), shown);
    // The day left behind is saved whether or not the change went through.
    QCOMPARE(readBytes(file("060398N.tav")), QByteArray("Hello\r\n"));
    QCOMPARE(readBytes(file("060398T.tav")), hourFileWith(3, "meeting"));
    // A turned page shows a day with no files, so the memo is empty; a refused turn keeps the
    // typed "Hello".
    QCOMPARE(m_pad->notesMemo()->toPlainText(), refuse ? QStringLiteral("Hello") : QString());
    const QString sound = m_pad->SoundFileName();
    QCOMPARE(m_sounds, soundEffect ? QStringList {sound} : QStringList {});
    QVERIFY(m_errors.isEmpty());
}

// Pressed in the next corner, then a move with the left button held to kNowhere, then the release
// there.
void TestPointerZones::releaseOutsideZonesDoesNothing()
{
    // Pressed in the corner, dragged out: the last move decides.
    mouse(*m_pad, QEvent::MouseMove, kInNext);
    mouse(*m_pad, QEvent::MouseButtonPress, kInNext, Qt::LeftButton, Qt::LeftButton);
    mouse(*m_pad, QEvent::MouseMove, kNowhere, Qt::NoButton, Qt::LeftButton);
    mouse(*m_pad, QEvent::MouseButtonRelease, kNowhere, Qt::LeftButton);

    QCOMPARE(m_pad->Date(), QStringLiteral("06/03/1998"));
    QVERIFY(m_sounds.isEmpty());
    // Since nothing turns, nothing is saved either: the notes file is never written.
    QVERIFY(!QFile::exists(file("060398N.tav")));
}

// 3 faults × typed or not × corner or dialog gives 12 rows.
void TestPointerZones::failingSave_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("typed");
    QTest::addColumn<bool>("viaDialog");

    // Faults that hold for root too: no permission bits involved.
    for (const char* fault : {"folder gone", "day file is a folder", "folder path through a file"}) {
        for (const bool typed : {true, false}) {
            for (const bool viaDialog : {false, true}) {
                QTest::addRow("%s, %s, %s", fault, typed ? "typed" : "nothing typed",
                    viaDialog ? "dialog" : "page turn")
                    << QString::fromLatin1(fault) << typed << viaDialog;
            }
        }
    }
}

// Each branch makes saving fail: a folder that does not exist, a folder where the notes file would
// go, or a folder path that runs through a regular file.
void TestPointerZones::failingSave()
{
    QFETCH(QString, fault);
    QFETCH(bool, typed);
    QFETCH(bool, viaDialog);

    if (fault == QLatin1String("folder gone")) {
        m_pad->setDirectory(m_dir->filePath(QStringLiteral("no such folder")));
    } else if (fault == QLatin1String("day file is a folder")) {
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("060398N.tav")));
    } else {
        writeBytes(file("plain"), "a file, not a folder");
        m_pad->setDirectory(file("plain") + QStringLiteral("/notes"));
    }
    if (typed)
        typeOnPage();

    // Acts only if the dialog is shown: it picks 25/12/1999 and accepts. seen() reports whether
    // the dialog appeared.
    const ModalWatch<TPerpetualCalendarDlg> watch([](TPerpetualCalendarDlg* dialog) {
        dialog->DateText = QStringLiteral("25/12/1999");
        dialog->done(QDialog::Accepted);
    });
    if (viaDialog)
        doubleClick(*m_pad, kInDateBox);
    else
        click(*m_pad, kInNext);

    if (typed) {
        // What was typed stays on its page, and the user is told why.
        QCOMPARE(m_errors.size(), 1);
        QCOMPARE(m_pad->Date(), QStringLiteral("06/03/1998"));
        QCOMPARE(m_pad->notesMemo()->toPlainText(), QStringLiteral("Hello"));
        QVERIFY(!watch.seen());
        QVERIFY(m_sounds.isEmpty());
        return;
    }
    // Nothing to lose: the failure does not keep the user on the page.
    QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(u'\n')));
    QCOMPARE(watch.seen(), viaDialog);
    // Corner turn with nothing typed: 06/03 + 1 = 07/03/1998 and one sound; the dialog path gives
    // its chosen date with no sound.
    QCOMPARE(m_pad->Date(), viaDialog ? QStringLiteral("25/12/1999") : QStringLiteral("07/03/1998"));
    QCOMPARE(m_sounds.size(), viaDialog ? 0 : 1);
}

// With the sink cleared the test expects a real QMessageBox. The memo has the focus so that the
// box taking it is a second chance to save.
void TestPointerZones::oneFailureOneBox()
{
    // The real box this time: it takes the focus from the memo, which must not save again.
    platform::setErrorSink({});
    m_pad->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_pad.get()));
    m_pad->notesMemo()->setFocus();
    QTRY_VERIFY(m_pad->notesMemo()->hasFocus());
    m_pad->setDirectory(m_dir->filePath(QStringLiteral("no such folder")));
    auto manual = std::make_unique<ManualPause>();
    ManualPause* pause = manual.get();
    // The document gets a ManualPause as its pause timer, so the test decides when the pause ends.
    m_pad->document()->setPauseTimer(std::move(manual));
    typeOnPage();

    // QPointer entries become null once a box is deleted, so the list never dangles; contains()
    // keeps any box from being counted twice.
    QList<QPointer<QMessageBox>> boxes;
    QTimer poll;
    // Every 10 ms the poll looks for the active modal widget; it runs inside the box's own event
    // loop, which the click starts.
    connect(&poll, &QTimer::timeout, this, [&boxes, pause] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || boxes.contains(box))
            return;
        boxes << box;
        // The pause ending while the box is up waits for it.
        pause->end();
        // Accepts on the next pass of the event loop, with the box as context so the call is
        // dropped if the box is already gone.
        QTimer::singleShot(0, box, [box] { box->accept(); });
    });
    poll.start(10);

    // The box was up and closed within the click; the save after the pause then tries again
    // without a box of its own.
    click(*m_pad, kInNext);
    // After the click a pause is running again; ending it by hand must then add no second box.
    QVERIFY(pause->isActive());
    QVERIFY(pause->end());
    QVERIFY(!pause->isActive());

    QCOMPARE(boxes.size(), 1);
    // Saving never succeeded, so the edits remain unsaved and the page stays on 6 March.
    QVERIFY(m_pad->hasUnsavedEdits());
    QCOMPARE(m_pad->Date(), QStringLiteral("06/03/1998"));
}

// The watch rejects any dialog, yet the test expects none: both clicks turn the page.
void TestPointerZones::doubleClickOnCornerTurnsTwice()
{
    const ModalWatch<TPerpetualCalendarDlg> watch([](TPerpetualCalendarDlg* dialog) { dialog->reject(); });

    // A dialog would have been shown, and cancelled, within the double click itself.
    doubleClick(*m_pad, kInNext);

    // Two turns: 06/03 + 2 = 08/03/1998, with one sound each.
    QCOMPARE(m_pad->Date(), QStringLiteral("08/03/1998"));
    QCOMPARE(m_sounds.size(), 2);
    QVERIFY(!watch.seen());
}

// offeredDate is what reaches OnChange (the same day after a cancel). A memo of "Hello\n" is the
// page read back from the saved "Hello\r\n"; the accepted row shows an empty memo because
// 25/12/1999 has no files.
void TestPointerZones::doubleClickOnDateZone_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<bool>("refuse"); // OnChange refuses the chosen date
    QTest::addColumn<QString>("offeredDate");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("memo");

    QTest::newRow("cancel shows the same day again") << false << false << "06/03/1998"
                                                     << "06/03/1998"
                                                     << "Hello\n";
    QTest::newRow("a chosen date goes through the protocol") << true << false << "25/12/1999"
                                                             << "25/12/1999"
                                                             << "";
    QTest::newRow("a refused date: the day is loaded again") << true << true << "25/12/1999"
                                                             << "06/03/1998"
                                                             << "Hello\n";
}

// German is set so the dialog is expected to receive the pad's language.
void TestPointerZones::doubleClickOnDateZone()
{
    QFETCH(bool, accept);
    QFETCH(bool, refuse);
    QFETCH(QString, offeredDate);
    QFETCH(QString, shown);
    QFETCH(QString, memo);

    QStringList offered;
    m_pad->OnChange = [&](QObject*, QString newDate, bool& allow) {
        offered << newDate;
        allow = !refuse;
    };
    m_pad->setLanguage(laGerman);
    typeOnPage();

    QString dateIn;
    QPoint placedAt;
    int languageIn = -1;
    bool savedBeforeOpening = false;
    // Records what the dialog is given, where it is placed and whether the day was already saved
    // when it opened, then cancels or picks 25/12/1999.
    const ModalWatch<TPerpetualCalendarDlg> watch([&](TPerpetualCalendarDlg* dialog) {
        dateIn = dialog->DateText;
        placedAt = dialog->pos();
        languageIn = int(dialog->Language);
        savedBeforeOpening = readBytes(file("060398N.tav")) == "Hello\r\n";
        if (!accept) {
            dialog->reject();
            return;
        }
        dialog->DateText = QStringLiteral("25/12/1999");
        dialog->done(QDialog::Accepted);
    });

    // Counts pageReplaced from the document: one load per double click, whatever the row.
    QSignalSpy loads(m_pad->document(), &daynotes::DayDocument::pageReplaced);
    doubleClick(*m_pad, kInDateBox);

    QVERIFY(watch.seen());
    // The day after the dialog is read once, and the page is filled once.
    QCOMPARE(loads.count(), 1);
    QCOMPARE(dateIn, QStringLiteral("06/03/1998"));
    // The dialog is placed at the global position of the double click.
    QCOMPARE(placedAt, m_pad->mapToGlobal(kInDateBox));
    QCOMPARE(languageIn, int(laGerman));
    QVERIFY(savedBeforeOpening);
    QCOMPARE(offered, QStringList {offeredDate});
    QCOMPARE(m_pad->Date(), shown);
    QCOMPARE(m_pad->notesMemo()->toPlainText(), memo);
    // Whatever the outcome, the focus ends in the notes memo.
    QCOMPARE(m_pad->focusWidget(), static_cast<QWidget*>(m_pad->notesMemo()));
    QVERIFY(m_sounds.isEmpty());
    QVERIFY(m_errors.isEmpty());
}

// fromHourField picks which editor has the focus; the save-fails rows expect no offer and the page
// left on 10 March.
void TestPointerZones::keys_data()
{
    QTest::addColumn<QKeyCombination>("key");
    QTest::addColumn<bool>("fromHourField");
    QTest::addColumn<bool>("refuse");
    QTest::addColumn<bool>("saveFails");
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<QString>("shown");

    // The page starts on 10 March 1998; today is 6 March.
    const auto row = [](const char* name, QKeyCombination key, bool hourField, bool refuse, bool saveFails,
                         const char* proposed, const char* shown) {
        QTest::newRow(name) << key << hourField << refuse << saveFails << QString::fromLatin1(proposed)
                            << QString::fromLatin1(shown);
    };
    row("Alt+Left", Qt::ALT | Qt::Key_Left, false, false, false, "09/03/1998", "09/03/1998");
    row("Ctrl+PgUp", Qt::CTRL | Qt::Key_PageUp, true, false, false, "09/03/1998", "09/03/1998");
    row("Alt+Right", Qt::ALT | Qt::Key_Right, true, false, false, "11/03/1998", "11/03/1998");
    row("Ctrl+PgDn", Qt::CTRL | Qt::Key_PageDown, false, false, false, "11/03/1998", "11/03/1998");
    row("Alt+Home", Qt::ALT | Qt::Key_Home, false, false, false, "06/03/1998", "06/03/1998");
    row("Alt+Right refused", Qt::ALT | Qt::Key_Right, false, true, false, "11/03/1998", "10/03/1998");
    row("Alt+Home refused", Qt::ALT | Qt::Key_Home, true, true, false, "06/03/1998", "10/03/1998");
    row("Alt+Left, save fails", Qt::ALT | Qt::Key_Left, false, false, true, "", "10/03/1998");
    row("Alt+Home, save fails", Qt::ALT | Qt::Key_Home, true, false, true, "", "10/03/1998");
}

void TestPointerZones::keys()
{
    QFETCH(QKeyCombination, key);
    QFETCH(bool, fromHourField);
    QFETCH(bool, refuse);
    QFETCH(bool, saveFails);
    QFETCH(QString, proposed);
    QFETCH(QString, shown);

    // 10 March is not today, so Alt+Home has a day to move back to.
    m_pad->setDate(QStringLiteral("10/03/1998"));
    QStringList offered;
    m_pad->OnChange = [&](QObject*, QString newDate, bool& allow) {
        offered << newDate;
        allow = !refuse;
    };
    if (saveFails)
        m_pad->setDirectory(m_dir->filePath(QStringLiteral("no such folder")));
    typeOnPage();
    // The two editors are of different types, so the cast gives the conditional operator one
    // pointer type.
    QWidget* editor = fromHourField ? static_cast<QWidget*>(m_pad->hourField(5)) : m_pad->notesMemo();
    m_pad->activateWindow();
    editor->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(m_pad.get()));
    // activateWindow and setFocus act through the window system, so the focus is polled until it
    // lands on the editor.
    QTRY_COMPARE(QApplication::focusWidget(), editor);

    // The key goes to the focused editor; the pad's shortcut is expected to take it from there.
    QTest::keyClick(editor, key.key(), key.keyboardModifiers());

    QCOMPARE(offered, proposed.isEmpty() ? QStringList {} : QStringList {proposed});
    QCOMPARE(m_pad->Date(), shown);
    QCOMPARE(m_errors.size(), saveFails ? 1 : 0);
    // Saved first, and the page sound as for a corner, refused or not.
    if (!saveFails)
        QCOMPARE(readBytes(file("100398N.tav")), QByteArray("Hello\r\n"));
    const QString sound = m_pad->SoundFileName();
    QCOMPARE(m_sounds, saveFails ? QStringList {} : QStringList {sound});
}

// Ctrl+G from an hour field opens the dialog; since no pointer position applies, the dialog is
// expected near the pad's centre.
void TestPointerZones::keyOpensTheDialogOverThePad()
{
    typeOnPage();
    m_pad->activateWindow();
    m_pad->hourField(2)->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(m_pad.get()));

    QString dateIn;
    QPoint centre;
    bool savedBeforeOpening = false;
    const ModalWatch<TPerpetualCalendarDlg> watch([&](TPerpetualCalendarDlg* dialog) {
        dateIn = dialog->DateText;
        centre = dialog->geometry().center();
        savedBeforeOpening = readBytes(file("060398N.tav")) == "Hello\r\n";
        dialog->DateText = QStringLiteral("25/12/1999");
        dialog->done(QDialog::Accepted);
    });

    QTest::keyClick(m_pad->hourField(2), Qt::Key_G, Qt::ControlModifier);

    QVERIFY(watch.seen());
    QCOMPARE(dateIn, QStringLiteral("06/03/1998"));
    QVERIFY(savedBeforeOpening);
    // No pointer to go by: over the middle of the pad (the dialog settles its size as it shows).
    const QPoint padCentre = m_pad->mapToGlobal(m_pad->rect().center());
    // A 16-pixel Manhattan tolerance allows for the dialog settling its size as it shows.
    QVERIFY2((centre - padCentre).manhattanLength() <= 16,
        qPrintable(QStringLiteral("dialog centred at %1,%2").arg(centre.x()).arg(centre.y())));
    QCOMPARE(m_pad->Date(), QStringLiteral("25/12/1999"));
    // As after the double click, the focus returns to the memo.
    QCOMPARE(m_pad->focusWidget(), static_cast<QWidget*>(m_pad->notesMemo()));
    QVERIFY(m_sounds.isEmpty());
}

// 8 keys × 3 modifiers, less the two page-turning combinations, gives 22 rows, each named by its
// key sequence text.
void TestPointerZones::editingKeysReachTheEditors_data()
{
    QTest::addColumn<QKeyCombination>("key");

    for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Home,
             Qt::Key_End, Qt::Key_PageUp, Qt::Key_PageDown}) {
        for (const Qt::KeyboardModifier modifier : {Qt::NoModifier, Qt::ControlModifier, Qt::ShiftModifier}) {
            // Ctrl+PgUp and Ctrl+PgDn turn the page.
            if (modifier == Qt::ControlModifier && (key == Qt::Key_PageUp || key == Qt::Key_PageDown))
                continue;
            const QKeyCombination combination(modifier, key);
            QTest::newRow(qPrintable(QKeySequence(combination).toString())) << combination;
        }
    }
}

// Every key the editors move or select with is theirs: the page stays where it is.
void TestPointerZones::editingKeysReachTheEditors()
{
    // Each editor has text to move or select within, so every key has something to act on.
    QFETCH(QKeyCombination, key);

    m_pad->notesMemo()->setPlainText(QStringLiteral("one\ntwo\nthree"));
    m_pad->hourField(4)->setText(QStringLiteral("meeting"));
    m_pad->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_pad.get()));
    // Both editors are tried in turn, each given the focus before its key is sent.
    for (QWidget* editor :
        {static_cast<QWidget*>(m_pad->notesMemo()), static_cast<QWidget*>(m_pad->hourField(4))}) {
        editor->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), editor);
        int pressesSeen = 0;
        auto* counter = new KeyCounter(key.key(), pressesSeen, editor);
        QTest::keyClick(editor, key.key(), key.keyboardModifiers());
        // Deleted before pressesSeen goes out of scope at the end of the loop body, since the
        // counter holds a reference to it.
        delete counter;
        // The class name tells which editor failed to receive the key.
        QVERIFY2(pressesSeen == 1, editor->metaObject()->className());
    }
    QCOMPARE(m_pad->Date(), QStringLiteral("06/03/1998"));
    QVERIFY(m_sounds.isEmpty());
}

// Names come in child order: the date, the prior, next and go zones, then the memo. Day 65 is 31
// (January) + 28 (February 1998) + 6.
void TestPointerZones::accessibleTree_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("names"); // the date, the three zones, the memo
    QTest::addColumn<QString>("currentHour");

    QTest::newRow("English") << int(
        laEnglish) << QStringList {"Friday 6 March 1998, Day 65 - Week 9", "prior", "next", "go", "Notes"}
                             << "current hour";
    QTest::newRow("French") << int(laFrench)
                            << QStringList {"Vendredi 6 Mars 1998, Jour 65 - Semaine 9", "Jour précédent",
                                   "Jour suivant", "Aller à", "Notes"}
                            << "heure en cours";
    QTest::newRow("German") << int(laGerman)
                            << QStringList {"Freitag 6 März 1998, Tag 65 - Woche 9", "Vortag", "Folgendtag",
                                   "Gehen", "Notizen"}
                            << "aktuelle Stunde";
}

// What a screen reader finds on the page: one date, three buttons, the memo, the hours, the bar.
void TestPointerZones::accessibleTree()
{
    QFETCH(int, language);
    QFETCH(QStringList, names);
    QFETCH(QString, currentHour);

    m_pad->setLanguage(TLanguage(language));
    // The pad's interface is the one installPadAccessible registered in initTestCase.
    QAccessibleInterface* pad = QAccessible::queryAccessibleInterface(m_pad.get());
    QVERIFY(pad != nullptr);
    // Then the bar about the day's other versions and their view, hidden until needed.
    QCOMPARE(pad->childCount(), 5 + daynotes::kHourCount + 2);
    QCOMPARE(pad->child(5 + daynotes::kHourCount)->object()->objectName(), QStringLiteral("pageBar"));
    QVERIFY(pad->child(5 + daynotes::kHourCount)->state().invisible);

    QStringList found;
    for (int i = 0; i < 5; ++i)
        found << pad->child(i)->text(QAccessible::Name);
    QCOMPARE(found, names);
    QCOMPARE(pad->child(0)->role(), QAccessible::StaticText);
    // Indexes 1 to 3 are the zones: buttons with only a press action that map back to their own
    // index and parent.
    for (int i = 1; i <= 3; ++i) {
        QAccessibleInterface* zone = pad->child(i);
        QCOMPARE(zone->role(), QAccessible::Button);
        QCOMPARE(
            zone->actionInterface()->actionNames(), QStringList {QAccessibleActionInterface::pressAction()});
        QCOMPARE(pad->indexOfChild(zone), i);
        QCOMPARE(zone->parent(), pad);
        // Found where the pointer would find the zone.
        QCOMPARE(pad->childAt(zone->rect().center().x(), zone->rect().center().y()), zone);
    }
    // The next zone's accelerator is its first key.
    QCOMPARE(pad->child(2)->text(QAccessible::Accelerator), QStringLiteral("Alt+Right"));
    // The keys of each zone, which its tooltip does not name.
    QStringList keys;
    for (int i = 0; i <= 3; ++i)
        keys << pad->child(i)->text(QAccessible::Description);
    // The date text (index 0) has no keys, so its description is empty.
    QCOMPARE(keys, (QStringList {"", "Alt+Left, Ctrl+PgUp", "Alt+Right, Ctrl+PgDown", "Ctrl+G"}));
    QCOMPARE(pad->child(4)->object(), static_cast<QObject*>(m_pad->notesMemo()));

    // 10:00 with the column from 8:00: the third field is the current hour (and in English the
    // afternoon's "10:00" row too, as the page marks it).
    QVERIFY(m_pad->hourColumn()[2].marked);
    // Hour field i is child 4 + i; its name is its row's label, and its description names the
    // current hour only on marked rows.
    for (int i = 1; i <= daynotes::kHourCount; ++i) {
        const HourRow& row = m_pad->hourColumn()[size_t(i - 1)];
        QAccessibleInterface* field = pad->child(4 + i);
        QCOMPARE(field->object(), static_cast<QObject*>(m_pad->hourField(i)));
        QCOMPARE(field->text(QAccessible::Name), row.label);
        QCOMPARE(field->text(QAccessible::Description), row.marked ? currentHour : QString());
    }
    // Child 5, the first hour field, is the 08:00 row.
    QCOMPARE(pad->child(5)->text(QAccessible::Name), QStringLiteral("08:00"));

    // A new day is read at once, and the pad tells readers that keep names to ask again.
    const QSignalSpy pageChanged(m_pad.get(), &TCalendarPad::pageChanged);
    m_pad->setDate(QStringLiteral("01/01/2000"));
    // A single setDate emits pageChanged exactly once, and the date text already reads the new
    // year.
    QCOMPARE(pageChanged.count(), 1);
    QVERIFY(pad->child(0)->text(QAccessible::Name).contains(QStringLiteral("2000")));
}

// zone is the child index (1 prior, 2 next, 3 go); sounds is how many are expected.
void TestPointerZones::accessibleActions_data()
{
    QTest::addColumn<int>("zone");
    QTest::addColumn<bool>("refuse");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("sounds");

    QTest::newRow("prior") << 1 << false << "05/03/1998" << 1;
    QTest::newRow("next") << 2 << false << "07/03/1998" << 1;
    QTest::newRow("next refused still sounds") << 2 << true << "06/03/1998" << 1;
    QTest::newRow("go, dialog cancelled") << 3 << false << "06/03/1998" << 0;
}

// Pressing a zone through its action is the same as clicking it: save, OnChange, sound.
void TestPointerZones::accessibleActions()
{
    QFETCH(int, zone);
    QFETCH(bool, refuse);
    QFETCH(QString, shown);
    QFETCH(int, sounds);

    // Grants or refuses without recording; the watch cancels the dialog the go zone opens.
    m_pad->OnChange = [&](QObject*, QString, bool& allow) { allow = !refuse; };
    typeOnPage();
    const ModalWatch<TPerpetualCalendarDlg> watch([](TPerpetualCalendarDlg* dialog) { dialog->reject(); });

    // Child zone of the pad's accessible interface, as accessibleTree lays them out.
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(m_pad.get())->child(zone);
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());

    // Waits until the action has either played a sound or shown the dialog, since the test does
    // not assume doAction finishes before it returns.
    QTRY_COMPARE(m_sounds.size() + int(watch.seen()), 1);
    QCOMPARE(m_pad->Date(), shown);
    QCOMPARE(m_sounds.size(), sounds);
    // In every row the day left behind is saved before anything else happens.
    QCOMPARE(readBytes(file("060398N.tav")), QByteArray("Hello\r\n"));
    QVERIFY(m_errors.isEmpty());
}

// QTEST_MAIN supplies main(), creating the application and running every private slot; the moc
// include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestPointerZones)
#include "tst_pointerzones.moc"
