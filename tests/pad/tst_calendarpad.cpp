/*
 * Exercises TCalendarPad as a widget: its starting values and child editors, property setters and
 * which of them repaint, the date change with its OnChange veto, loading deferred while hidden,
 * and what happens when a day file cannot be saved, opened or fully read. Most tests build a
 * Fixture, whose pad works in a scratch folder (f.dir, f.path) and whose reported error messages
 * collect in f.errors. Day files are named from the date plus N for the memo's notes or T for the
 * hour fields, so 6 March 1998 is "060398N.tav" and "060398T.tav". Later tests check how memo
 * wrapping becomes stored lines, and the typing and purge limits.
 */
#include "daynotes/DayNoteFiles.h"
#include "pad/TCalendarPad.h"
#include "platform/core/Errors.h"
#include "platform/core/MinuteTick.h"
#include "platform/core/RegularFile.h"
#include "platform/core/TextLines.h"
#include "platform/gui/ErrorDisplay.h"

#include "PadFixture.h"
#include "QueuedWork.h"
#include "TestFiles.h"
#include "TestSupport.h"
#include "WidgetProbe.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <utility>

namespace {

// Follows the focus chain from a widget to the next one that accepts Tab focus; if the walk comes
// all the way round, the widget itself is returned.
QWidget* nextTabStop(QWidget* from)
{
    QWidget* next = from->nextInFocusChain();
    while (next != from && !(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
    return next;
}

// The shared pad, its paints counted.
struct Fixture : PadFixture {
    // Base parts are built before members, so the pad already exists when the probe is attached to
    // it.
    std::unique_ptr<WidgetProbe> counter {std::make_unique<WidgetProbe>(pad.get())};

    // Paints are zeroed only after the window is exposed, so the first expose paint never counts;
    // otherwise every "repaints" check would pass whatever the action did.
    void show()
    {
        pad->show();
        QVERIFY(QTest::qWaitForWindowExposed(pad.get()));
        counter->paints = 0;
    }
};

} // namespace

namespace {

// Calls back at each event of one type its target receives.
class EventWatch : public QObject {
public:
    // The watch filters its target's events from construction on; a destroyed QObject is removed
    // from the filters it was installed as, so the watch may simply go out of scope.
    EventWatch(QObject* target, QEvent::Type type, std::function<void()> seen)
        : m_type(type)
        , m_seen(std::move(seen))
    {
        target->installEventFilter(this);
    }

protected:
    // Returning false hands every event on to the target: the watch only observes.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == m_type)
            m_seen();
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<void()> m_seen;
};

} // namespace

// Each private slot is a test that QTest runs in declaration order; a slot ending in _data
// supplies the rows of the test of the same name.
class TstCalendarPad : public QObject {
    Q_OBJECT

private slots:
    void constructorValues();
    void childEditors();
    void memoFollowsPadFont_data();
    void memoFollowsPadFont();
    void setterRules_data();
    void setterRules();
    void timeFieldColorRecoloursFieldsWithoutRepaint();
    void refusedDateChangesNothing();
    void sameDateRunsWholeProtocol();
    void hiddenPadLoadsWhenShown();
    void unparsableDateFailsWhereUsed();
    void unsavedEditsSurviveRepaints();
    void paintOnlyReads();
    void focusHooks_data();
    void focusHooks();
    void failingSaveKeepsEditors();
    void failingLoadKeepsEditors();
    void unreadableDayIsNeverSavedOver_data();
    void unreadableDayIsNeverSavedOver();
    void cutShortDayIsShownReadOnly();
    void rewrappedDayBeyondTheBoundIsNotWritten();
    void lineBreakInParagraphSavedAsLine();
    void longStoredHourEntryStaysWhole();
    void storedFileRulesThroughThePad();
    void memoWrapPointsSavedAsLines();
    void overlongLineWrapsAsTheMemoWould_data();
    void overlongLineWrapsAsTheMemoWould();
    void memoRefusesTypingBeyondLimit();
    void purgeReachesWhatSaveWrote();
};

// The clock is fixed at 6 March 1998, 10:30, so the pad's date and page texts are that day's.
void TstCalendarPad::constructorValues()
{
    const ScopedRegional regional;
    const ScopedClock clock(QDateTime(QDate(1998, 3, 6), QTime(10, 30)));
    TCalendarPad pad;
    QCOMPARE(pad.Date(), QStringLiteral("06/03/1998"));
    QCOMPARE(pad.StartTime(), 8);
    QCOMPARE(pad.DestroyDelay(), 10);
    QCOMPARE(pad.ExtensionFile(), QStringLiteral("000"));
    QVERIFY(pad.SoundEffect());
    QVERIFY(!pad.ShowHint());
    QCOMPARE(pad.Language(), laDefault);
    QCOMPARE(pad.Directory(), QDir::currentPath());
    QCOMPARE(pad.SoundFileName(), QDir::currentPath() + "/paper.wav");
    const QList<TColor> colors {pad.YearColor(), pad.MonthColor(), pad.DateColor(), pad.DayColor(),
        pad.DateBackgroundColor(), pad.DayWeekColor(), pad.TimeColor(), pad.TimeFieldColor(),
        pad.CurrentTimeColor()};
    // TColor keeps red in its low byte (the TimeFieldColor test paints 0x0000FF as red), so 0xFF
    // here is red and 0xFFFFFF white.
    QCOMPARE(colors, (QList<TColor> {0, 0, 0xFFFFFF, 0xFFFFFF, 0xFF, 0, 0, 0, 0xFF}));
    // The page texts and words are those of today before anything is painted.
    QCOMPARE((QStringList {pad.YearText(), pad.MonthText(), pad.DayText(), pad.WeekDayText()}),
        (QStringList {"1998", "Mars", "06", "Vendredi"}));
    QCOMPARE(pad.Words().DayWord, QStringLiteral("Jour"));
    QVERIFY(!pad.InPriorCorner() && !pad.InNextCorner() && !pad.InDateZone());
    QVERIFY(!pad.hasUnsavedEdits());
    QCOMPARE(pad.size(), QSize(387, 278));
    QVERIFY(pad.testAttribute(Qt::WA_OpaquePaintEvent));

    // One tick a minute, on the clock's minutes.
    const auto ticks = pad.findChildren<platform::MinuteTick*>(Qt::FindDirectChildrenOnly);
    QCOMPARE(ticks.size(), 1);
    QCOMPARE(ticks.first()->periodMs(), 60000);
    // A deadline divisible by 60000 ms falls on a whole minute of the clock.
    QCOMPARE(ticks.first()->nextDeadline() % 60000, 0);
}

void TstCalendarPad::memoFollowsPadFont_data()
{
    QTest::addColumn<QFont>("padFont");
    QTest::addColumn<int>("memoPixels");
    // A positive pixel size wins over points; bold is applied either way.
    const auto arial = [](double points, int pixels = 0, bool bold = false) {
        QFont font(QStringLiteral("Arial"));
        if (pixels > 0)
            font.setPixelSize(pixels);
        else
            font.setPointSizeF(points);
        font.setBold(bold);
        return font;
    };
    // The stored description's 8 points are the 11 pixels the pad starts with.
    QTest::newRow("8 points: the pixels it starts with") << arial(8) << 11;
    // The expected pixels agree with points × 96/72 rounded: 8 gives 10.67 → 11, 10 gives 13.33 →
    // 13, 7.5 gives 10.
    QTest::newRow("10 points") << arial(10) << 13;
    QTest::newRow("7.5 points") << arial(7.5) << 10;
    QTest::newRow("9 pixels") << arial(0, 9) << 9;
    QTest::newRow("8 points, bold") << arial(8, 0, true) << 11;
}

void TstCalendarPad::memoFollowsPadFont()
{
    QFETCH(QFont, padFont);
    QFETCH(int, memoPixels);
    TCalendarPad pad;
    QPlainTextEdit* memo = pad.notesMemo();
    // The memo is never laid out in a size it does not end with.
    QList<int> laidOutIn;
    // Records the memo's pixel size at every font change it receives, so an intermediate size
    // passing through the memo would show up in the loop below; no change at all leaves the list
    // empty and the loop passes.
    const EventWatch watch(memo, QEvent::FontChange, [&] { laidOutIn << memo->font().pixelSize(); });
    pad.setFont(padFont);
    QCOMPARE(memo->font().pixelSize(), memoPixels);
    QCOMPARE(memo->font().family(), padFont.family());
    QCOMPARE(memo->font().bold(), padFont.bold());
    for (const int pixels : laidOutIn)
        QCOMPARE(pixels, memoPixels);
    // Hour fields keep their own font whatever the pad's.
    QCOMPARE(pad.hourField(1)->font().pixelSize(), 9);
}

void TstCalendarPad::childEditors()
{
    const ScopedRegional regional;
    // Before 8:00, the first hour of the column: no field is marked as the current hour.
    const ScopedClock clock(QDateTime(QDate(1998, 3, 6), QTime(6, 30)));
    TCalendarPad pad;
    QPlainTextEdit* memo = pad.notesMemo();
    QCOMPARE(memo->geometry(), QRect(18, 85, 149, 160));
    QCOMPARE(memo->frameShape(), QFrame::NoFrame);
    QCOMPARE(memo->palette().color(QPalette::Base), QColor(Qt::white));
    QCOMPARE(memo->font(), pad.font()); // follows the pad's font
    QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(pad.font().family(), QStringLiteral("Arial"));
    QCOMPARE(pad.font().pixelSize(), 11);

    QWidget* expectedNext = memo;
    for (int i = 1; i <= daynotes::kHourCount; ++i) {
        QLineEdit* field = pad.hourField(i);
        // Fields are 14 pixels apart from top 20; with the last at 244, 14 × i + 6 = 244 gives i =
        // 17 fields.
        QCOMPARE(field->geometry(), QRect(246, 14 * i + 6, 115, 16));
        QVERIFY(!field->hasFrame());
        QVERIFY(field->text().isEmpty());
        QCOMPARE(field->maxLength(), 255);
        QCOMPARE(field->font().pixelSize(), 9);
        QCOMPARE(field->palette().color(QPalette::Text), QColor(Qt::black));
        // Each field must be the next Tab stop after the previous one, starting from the memo.
        QCOMPARE(nextTabStop(expectedNext), field); // tab order: the memo, then the hours in order
        expectedNext = field;
    }
    // The last hour field sits at top 244 and ends at 260.
    QCOMPARE(pad.hourField(daynotes::kHourCount)->y(), 244);
    QCOMPARE(pad.hourField(daynotes::kHourCount)->geometry().bottom() + 1, 260);
}

void TstCalendarPad::setterRules_data()
{
    // Each row names a property, the value set, the value then read back, and whether a paint
    // followed. Refused values leave the previous one: StartTime takes 0 to 23 (else 8),
    // DestroyDelay 1 to 365 (else 10), ExtensionFile at most three letters, empty included.
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("repaints");

    QTest::newRow("ExtensionFile tav")
        << QByteArray("ExtensionFile") << QVariant("tav") << QVariant("tav") << false;
    QTest::newRow("ExtensionFile empty")
        << QByteArray("ExtensionFile") << QVariant("") << QVariant("") << false;
    QTest::newRow("ExtensionFile 4 letters refused")
        << QByteArray("ExtensionFile") << QVariant("text") << QVariant("000") << false;
    QTest::newRow("StartTime 0") << QByteArray("StartTime") << QVariant(0) << QVariant(0) << true;
    QTest::newRow("StartTime 23") << QByteArray("StartTime") << QVariant(23) << QVariant(23) << true;
    QTest::newRow("StartTime -1 refused, still repaints")
        << QByteArray("StartTime") << QVariant(-1) << QVariant(8) << true;
    QTest::newRow("StartTime 24 refused, still repaints")
        << QByteArray("StartTime") << QVariant(24) << QVariant(8) << true;
    QTest::newRow("DestroyDelay 1") << QByteArray("DestroyDelay") << QVariant(1) << QVariant(1) << true;
    QTest::newRow("DestroyDelay 365") << QByteArray("DestroyDelay") << QVariant(365) << QVariant(365) << true;
    QTest::newRow("DestroyDelay 0 refused")
        << QByteArray("DestroyDelay") << QVariant(0) << QVariant(10) << true;
    QTest::newRow("DestroyDelay 366 refused")
        << QByteArray("DestroyDelay") << QVariant(366) << QVariant(10) << true;
    QTest::newRow("DateBackgroundColor")
        << QByteArray("DateBackgroundColor") << QVariant(0xFF0000u) << QVariant(0xFF0000u) << true;
    QTest::newRow("Language") << QByteArray("Language") << QVariant::fromValue(laGerman)
                              << QVariant::fromValue(laGerman) << true;
    QTest::newRow("TimeFieldColor") << QByteArray("TimeFieldColor") << QVariant(0xFFu) << QVariant(0xFFu)
                                    << false;
    QTest::newRow("Directory, plain store")
        << QByteArray("Directory") << QVariant("/x") << QVariant("/x") << false;
}

void TstCalendarPad::setterRules()
{
    QFETCH(QByteArray, property);
    QFETCH(QVariant, value);
    QFETCH(QVariant, stored);
    QFETCH(bool, repaints);
    Fixture f;
    // A known starting value, so the refused four-letter row reads back "000" rather than whatever
    // the fixture set.
    f.pad->setExtensionFile(QStringLiteral("000"));
    f.show();
    // Set by name through the meta-object, as a stored form would, so each row must name a
    // declared property.
    QVERIFY(f.pad->setProperty(property.constData(), value));
    QCOMPARE(f.pad->property(property.constData()), stored);
    // Counted from the reset in show, so only paints caused by the setter matter.
    QCOMPARE(f.counter->paints > 0, repaints);
    QVERIFY(f.errors.isEmpty());
}

void TstCalendarPad::timeFieldColorRecoloursFieldsWithoutRepaint()
{
    Fixture f;
    f.show();
    // 0x0000FF is red in TColor's byte order; the palettes change, yet nothing is painted.
    f.pad->setTimeFieldColor(0x0000FF);
    for (int i = 1; i <= daynotes::kHourCount; ++i)
        QCOMPARE(f.pad->hourField(i)->palette().color(QPalette::Text), QColor(255, 0, 0));
    QCOMPARE(f.counter->paints, 0);
}

void TstCalendarPad::refusedDateChangesNothing()
{
    Fixture f;
    writeBytes(f.path("070398N.tav"), "jour suivant\r\n");
    f.show();
    f.pad->notesMemo()->setPlainText(QStringLiteral("en cours"));
    QObject* sender = nullptr;
    QString proposed;
    // The handler sees the pad as sender and the proposed date; clearing allow refuses the change.
    f.pad->OnChange = [&](QObject* s, QString newDate, bool& allow) {
        sender = s;
        proposed = newDate;
        allow = false;
    };
    f.pad->setDate(QStringLiteral("07/03/1998"));
    QCOMPARE(sender, f.pad.get());
    QCOMPARE(proposed, QStringLiteral("07/03/1998"));
    // Refused: the date stays, nothing is painted, and the typed memo text is not replaced by the
    // 7th's notes.
    QCOMPARE(f.pad->Date(), QStringLiteral("06/03/1998"));
    QCOMPARE(f.counter->paints, 0);
    QCOMPARE(f.pad->notesMemo()->toPlainText(), QStringLiteral("en cours"));
}

void TstCalendarPad::sameDateRunsWholeProtocol()
{
    Fixture f;
    writeBytes(f.path("060398N.tav"), "enregistré\r\n");
    f.show();
    f.pad->notesMemo()->setPlainText(QStringLiteral("tapé"));
    int calls = 0;
    // Setting the date the pad already has still runs the handler, once.
    f.pad->OnChange = [&](QObject*, QString newDate, bool&) {
        ++calls;
        QCOMPARE(newDate, QStringLiteral("06/03/1998"));
    };
    f.pad->setDate(QStringLiteral("06/03/1998"));
    QCOMPARE(calls, 1);
    QVERIFY(f.counter->paints > 0);
    // The memo ends with the file's text, not the typed one: the same date still reloads the day
    // from disk. Each stored line ends with a line break in the memo.
    QCOMPARE(f.pad->notesMemo()->toPlainText(), QStringLiteral("enregistré\n"));
    QVERIFY(!f.pad->hasUnsavedEdits());
}

void TstCalendarPad::hiddenPadLoadsWhenShown()
{
    // As when a stored form is applied: the date is set before the pad is shown.
    Fixture f;
    writeBytes(f.path("010198N.tav"), "nouvel an\r\n");
    writeBytes(f.path("010198T.tav"), "huit\r\n");
    // Hidden, the pad keeps the date but reads no file yet.
    f.pad->setDate(QStringLiteral("01/01/1998"));
    QVERIFY(f.pad->notesMemo()->toPlainText().isEmpty());
    f.show();
    QCOMPARE(f.pad->notesMemo()->toPlainText(), QStringLiteral("nouvel an\n"));
    // The first line of the T file fills the first hour field.
    QCOMPARE(f.pad->hourField(1)->text(), QStringLiteral("huit"));

    // A date set while the pad is being shown replaces the pending one, which is never loaded.
    Fixture g;
    // An impossible date, left pending; it is replaced before the window is exposed, so once the
    // queued work has run no error may have been reported.
    g.pad->setDate(QStringLiteral("31/02/1998"));
    g.pad->show();
    g.pad->setDate(QStringLiteral("01/01/1998"));
    QVERIFY(QTest::qWaitForWindowExposed(g.pad.get()));
    QVERIFY(runQueuedWork());
    QVERIFY2(g.errors.isEmpty(), qPrintable(g.errors.join(u'\n')));
}

void TstCalendarPad::unparsableDateFailsWhereUsed()
{
    Fixture f;
    const QString message = QStringLiteral("'31/02/1998' is not a valid date");
    f.pad->notesMemo()->setPlainText(QStringLiteral("garde"));

    // Setting it on a hidden pad checks nothing.
    f.pad->setDate(QStringLiteral("31/02/1998"));
    // The unchecked string is kept as the date.
    QCOMPARE(f.pad->Date(), QStringLiteral("31/02/1998"));
    // Both calls are wrapped in std::function so the initializer list holds one type; each must
    // throw ConvertError with the same message.
    for (const auto& use : {std::function<void()>([&] { f.pad->SaveDay(); }),
             std::function<void()>([&] { f.pad->LoadDay(); })}) {
        try {
            use();
            QFAIL("no error");
        } catch (const platform::ConvertError& error) {
            QCOMPARE(error.message(), message);
        }
    }
    // Neither call created a file, and the memo kept its text.
    QVERIFY(QDir(f.dir.path()).isEmpty());
    QCOMPARE(f.pad->notesMemo()->toPlainText(), QStringLiteral("garde"));

    // Shown, the pending load fails once, reported, and the editors stay.
    f.errors.clear();
    f.pad->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.pad.get()));
    QVERIFY(f.errors.contains(message));
    QCOMPARE(f.pad->notesMemo()->toPlainText(), QStringLiteral("garde"));

    // On a showing pad the date change itself loads the day, so it fails there.
    QVERIFY_THROWS_EXCEPTION(platform::ConvertError, f.pad->setDate(QStringLiteral("abc")));
    QCOMPARE(f.pad->Date(), QStringLiteral("abc"));
    QCOMPARE(f.pad->notesMemo()->toPlainText(), QStringLiteral("garde"));
}

void TstCalendarPad::unsavedEditsSurviveRepaints()
{
    Fixture f;
    writeBytes(f.path("060398N.tav"), "enregistré\r\n");
    f.show();
    f.pad->LoadDay();
    f.pad->notesMemo()->setFocus();
    // Typed keys and a set field both count as unsaved edits.
    QTest::keyClicks(f.pad->notesMemo(), "ajout ");
    f.pad->hourField(3)->setText(QStringLiteral("dix heures"));
    const QString typed = f.pad->notesMemo()->toPlainText();
    QVERIFY(typed.contains("ajout"));
    QVERIFY(f.pad->hasUnsavedEdits());

    // Setters that repaint, a forced repaint and a hide and show must all keep the editors'
    // unsaved text.
    f.pad->setYearColor(0xFF);
    f.pad->setStartTime(9);
    f.pad->setLanguage(laFrench);
    f.pad->setBackground(QPixmap());
    f.pad->repaint();
    f.pad->hide();
    f.pad->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.pad.get()));
    QVERIFY(f.counter->paints > 0);
    QCOMPARE(f.pad->notesMemo()->toPlainText(), typed);
    QCOMPARE(f.pad->hourField(3)->text(), QStringLiteral("dix heures"));
    QVERIFY(f.pad->hasUnsavedEdits());
}

void TstCalendarPad::paintOnlyReads()
{
    // Whatever leads to a paint, the paint itself resizes nothing and recolours no editor.
    Fixture f;
    // The probe also watches the memo and every hour field, so changes made to them while the pad
    // paints are counted.
    f.counter->alsoWatch(f.pad->notesMemo());
    for (int i = 1; i <= daynotes::kHourCount; ++i)
        f.counter->alsoWatch(f.pad->hourField(i));
    f.show();

    const auto at = [](int hour) { return QDateTime(QDate(1998, 3, 6), QTime(hour, 0)); };
    const std::pair<const char*, std::function<void()>> triggers[] = {
        {"full repaint an hour later",
            [&] {
                // The fixed clock stays at 11:00 for the triggers that follow.
                platform::setFixedDateTime(at(11));
                f.pad->repaint();
            }},
        {"minute tick", [&] { f.pad->DrawHourColumn(); }},
        {"date change", [&] { f.pad->setDate(QStringLiteral("07/03/1998")); }},
        {"language change", [&] { f.pad->setLanguage(laGerman); }},
    };
    for (const auto& [name, trigger] : triggers) {
        const int paints = f.counter->paints;
        trigger();
        // Waits, since a paint may only be scheduled by the trigger.
        QTRY_VERIFY2(f.counter->paints > paints, name);
        QVERIFY2(f.counter->changesDuringPaint == 0, name);
    }
    // The tick moved the mark from 10:00 to 11:00 (rows 3 and 4, from 8:00), outside the paint.
    QCOMPARE(f.pad->hourField(3)->palette().color(QPalette::Text), QColor(Qt::black));
    QCOMPARE(f.pad->hourField(4)->palette().color(QPalette::Text), QColor(255, 0, 0));
    QVERIFY(f.errors.isEmpty());
}

void TstCalendarPad::focusHooks_data()
{
    // saveFails points the pad at an absent folder while the user leaves; changedOnDisk rewrites
    // the notes file before the return; memoAfterReturn is the memo's text once focus is back.
    QTest::addColumn<bool>("saveFails");
    QTest::addColumn<bool>("changedOnDisk");
    QTest::addColumn<QString>("memoAfterReturn");
    // Leaving saves; coming back reloads what is on disk unless the editors hold what could
    // not be saved.
    QTest::newRow("saved on leave, reloaded on return") << false << true << "changé ailleurs\n";
    QTest::newRow("save failed: the typing stays") << true << true << "tapé";
    QTest::newRow("unchanged on disk: editors and cursor stay") << false << false << "tapé";
}

void TstCalendarPad::focusHooks()
{
    QFETCH(bool, saveFails);
    QFETCH(bool, changedOnDisk);
    QFETCH(QString, memoAfterReturn);
    Fixture f;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* outside = new QLineEdit(&window);
    layout->addWidget(outside);
    // The fixture's pointer is emptied; the window deletes the pad, found again below by type.
    f.pad.release()->setParent(&window); // the window owns it from here
    TCalendarPad* pad = window.findChild<TCalendarPad*>();
    layout->addWidget(pad);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    pad->notesMemo()->setFocus();
    QTRY_VERIFY(pad->notesMemo()->hasFocus());
    if (saveFails)
        pad->setDirectory(f.dir.filePath("absent"));
    pad->notesMemo()->setPlainText(QStringLiteral("tapé"));
    QTextCursor cursor = pad->notesMemo()->textCursor();
    // Cursor at 2, to check it is kept when nothing is reloaded on return.
    cursor.setPosition(2);
    pad->notesMemo()->setTextCursor(cursor);

    // Moving between the pad's own editors is neither leaving nor entering.
    pad->hourField(1)->setFocus();
    QTRY_VERIFY(pad->hourField(1)->hasFocus());
    // Moving focus to an hour field has written no file yet.
    QVERIFY(!QFile::exists(f.path("060398N.tav")));

    // Focus leaving the pad saves: either the file holds the typing with CR LF, or one creation
    // error is reported and the edits stay unsaved.
    outside->setFocus();
    QTRY_VERIFY(outside->hasFocus());
    if (saveFails) {
        QCOMPARE(f.errors.size(), 1);
        QVERIFY(f.errors.first().startsWith("Ne peut créer le fichier "));
        QVERIFY(pad->hasUnsavedEdits());
    } else {
        QCOMPARE(readBytes(f.path("060398N.tav")), QByteArray("tapé\r\n"));
        QVERIFY(!pad->hasUnsavedEdits());
    }

    if (changedOnDisk)
        writeBytes(f.path("060398N.tav"), "changé ailleurs\r\n");
    // The real folder is restored before returning, so the reload reads the rewritten file.
    pad->setDirectory(f.dir.path());
    pad->notesMemo()->setFocus();
    QTRY_VERIFY(pad->notesMemo()->hasFocus());
    QCOMPARE(pad->notesMemo()->toPlainText(), memoAfterReturn);
    if (!changedOnDisk)
        QCOMPARE(pad->notesMemo()->textCursor().position(), 2);
}

void TstCalendarPad::failingSaveKeepsEditors()
{
    Fixture f;
    f.pad->setDirectory(f.dir.filePath("absent"));
    f.pad->notesMemo()->setPlainText(QStringLiteral("précieux"));
    // The creation error reaches the caller, and the text is still there and still unsaved.
    QVERIFY_THROWS_EXCEPTION(platform::FileCreateError, f.pad->SaveDay());
    QCOMPARE(f.pad->notesMemo()->toPlainText(), QStringLiteral("précieux"));
    QVERIFY(f.pad->hasUnsavedEdits());
}

void TstCalendarPad::failingLoadKeepsEditors()
{
    // The notes file reads fine but the hour file cannot be opened: nothing is replaced.
    Fixture f;
    writeBytes(f.path("060398N.tav"), "autre\r\n");
    // A folder with the hour file's name: the notes file reads, the hour file cannot be opened.
    QVERIFY(QDir(f.dir.path()).mkdir("060398T.tav"));
    f.pad->notesMemo()->setPlainText(QStringLiteral("précieux"));
    f.pad->hourField(2)->setText(QStringLiteral("neuf"));
    try {
        f.pad->LoadDay();
        QFAIL("no error");
    } catch (const platform::FileOpenError& error) {
        QCOMPARE(error.message(),
            "Ne peut ouvrir le fichier " + f.path("060398T.tav")
                + "\nC'est un dossier, pas un fichier ordinaire.");
    }
    // The load replaces neither editor although the notes file alone would have read.
    QCOMPARE(f.pad->notesMemo()->toPlainText(), QStringLiteral("précieux"));
    QCOMPARE(f.pad->hourField(2)->text(), QStringLiteral("neuf"));
}

void TstCalendarPad::unreadableDayIsNeverSavedOver_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("hour file is a folder") << "folder";
    QTest::newRow("notes file larger than the bound") << "huge";
}

void TstCalendarPad::unreadableDayIsNeverSavedOver()
{
    // The page moves on, but the editors do not carry 6 March's text into 7 March, where the
    // next save would have put it over that day's own notes.
    QFETCH(QString, kind);
    Fixture f;
    f.show();
    writeBytes(f.path("060398N.tav"), "le 6\r\n");
    // "huge" is one byte over the read bound; the other kind keeps a readable notes file and turns
    // the hour file into a folder.
    const QByteArray seventh = kind == u"huge" ? QByteArray(platform::kDayFileMaxBytes + 1, 'x') : "le 7\r\n";
    writeBytes(f.path("070398N.tav"), seventh);
    if (kind == u"folder")
        QVERIFY(QDir(f.dir.path()).mkdir("070398T.tav"));
    f.pad->setDate("06/03/1998");
    QCOMPARE(f.pad->notesMemo()->toPlainText(), QStringLiteral("le 6\n"));

    // The 6th saves, then moving to the 7th fails; the errors of the block are reported, exactly
    // one.
    platform::reportErrors([&] {
        f.pad->SaveDay();
        f.pad->setDate("07/03/1998");
    });
    QCOMPARE(f.errors.size(), 1);
    // The prefix stops before N or T, so it fits whichever file of the 7th failed.
    QVERIFY(f.errors.first().startsWith("Ne peut ouvrir le fichier " + f.dir.path() + "/070398"));
    QCOMPARE(f.pad->Date(), QStringLiteral("07/03/1998"));
    QVERIFY(f.pad->notesMemo()->toPlainText().isEmpty());
    // The date has moved, but the editors are empty, read-only and show a placeholder saying so.
    QVERIFY(f.pad->notesMemo()->isReadOnly() && f.pad->hourField(1)->isReadOnly());
    QVERIFY(!f.pad->notesMemo()->placeholderText().isEmpty());

    // Leaving the day, or closing, writes nothing and says nothing more.
    f.pad->SaveDay();
    QCOMPARE(f.errors.size(), 1);
    QCOMPARE(readBytes(f.path("070398N.tav")), seventh);
    QCOMPARE(readBytes(f.path("060398N.tav")), QByteArray("le 6\r\n"));
    f.pad->setDate("06/03/1998");
    QCOMPARE(f.pad->notesMemo()->toPlainText(), QStringLiteral("le 6\n"));
    QVERIFY(!f.pad->notesMemo()->isReadOnly() && !f.pad->hourField(1)->isReadOnly());

    // Once the files are mended the day opens as any other.
    QVERIFY(QDir(f.dir.path()).rmdir("070398T.tav") || kind != u"folder");
    writeBytes(f.path("070398N.tav"), "le 7\r\n");
    f.pad->setDate("07/03/1998");
    QCOMPARE(f.pad->notesMemo()->toPlainText(), QStringLiteral("le 7\n"));
    QVERIFY(!f.pad->notesMemo()->isReadOnly());
    // Opening the mended day adds no error to the one from before.
    QCOMPARE(f.errors.size(), 1);
}

void TstCalendarPad::cutShortDayIsShownReadOnly()
{
    // A zero byte ends the text: what follows it is neither shown nor ever written over.
    Fixture f;
    f.pad->setSoundEffect(false);
    f.show();
    // Seven bytes of "avant" and CR LF, a zero byte, then more text the pad must never show.
    const QByteArray notes = QByteArray("avant\r\n", 7) + QByteArray(1, '\0') + "après\r\n";
    writeBytes(f.path("070398N.tav"), notes);
    f.pad->setDate("07/03/1998");
    QCOMPARE(f.pad->notesMemo()->toPlainText(), QStringLiteral("avant\n"));
    QVERIFY(f.pad->notesMemo()->isReadOnly() && f.pad->hourField(1)->isReadOnly());
    QCOMPARE(f.pad->notesMemo()->placeholderText(),
        QStringLiteral("Les notes de ce jour n'ont pas pu être lues : rien n'y sera enregistré."));
    // The save and the page turn succeed silently: the notes file is unchanged, no hour file is
    // created, and the next day is editable.
    f.pad->SaveDay();
    f.pad->act(PadAction::NextDay);
    QCOMPARE(f.pad->Date(), QStringLiteral("08/03/1998"));
    QCOMPARE(readBytes(f.path("070398N.tav")), notes);
    QVERIFY(!QFile::exists(f.path("070398T.tav")));
    QVERIFY(!f.pad->notesMemo()->isReadOnly());
    QVERIFY(f.errors.isEmpty());
}

void TstCalendarPad::rewrappedDayBeyondTheBoundIsNotWritten()
{
    // Just under the read bound on disk, in lines wider than the memo: wrapped by a save, it
    // would no longer load. The page still turns (nothing was typed), and the day stays whole.
    Fixture f;
    f.pad->setSoundEffect(false);
    f.show();
    // 2600 lines of 400 letters plus CR LF: 402 × 2600 = 1 045 200 bytes.
    const QByteArray stored = QByteArray(400, 'w').append("\r\n").repeated(2600);
    writeBytes(f.path("060398N.tav"), stored);
    f.pad->LoadDay();
    QVERIFY(f.pad->notesMemo()->toPlainText().size() > 1000000);
    // Wrapped to the memo's width, each line would gain line breaks, so the save refuses with a
    // creation error rather than write a file too large to load.
    QVERIFY_THROWS_EXCEPTION(platform::FileCreateError, f.pad->SaveDay());
    // Nothing was typed, so the page still turns, and no error is reported.
    f.pad->act(PadAction::NextDay);
    QCOMPARE(f.pad->Date(), QStringLiteral("07/03/1998"));
    QVERIFY(f.errors.isEmpty());
    QCOMPARE(readBytes(f.path("060398N.tav")), stored);
    f.pad->act(PadAction::PriorDay);
    // 2600 lines and the empty block after the last break.
    QCOMPARE(f.pad->notesMemo()->document()->blockCount(), 2601);
    QVERIFY(!f.pad->notesMemo()->isReadOnly());
}

void TstCalendarPad::lineBreakInParagraphSavedAsLine()
{
    // Shift+Return breaks the line inside a paragraph; on disk every line ends with CR LF.
    Fixture f;
    f.show();
    QPlainTextEdit* memo = f.pad->notesMemo();
    memo->setFocus();
    QTest::keyClicks(memo, "ab");
    QTest::keyClick(memo, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(memo, "cd");
    // Shift+Return puts U+2028 inside the block rather than starting a new one.
    QCOMPARE(memo->document()->firstBlock().text(), QStringLiteral("ab\u2028cd"));
    f.pad->SaveDay();
    QCOMPARE(readBytes(f.path("060398N.tav")), QByteArray("ab\r\ncd\r\n"));
    f.pad->LoadDay();
    // Saved as a CR LF break, it comes back as separate blocks: "ab", "cd" and the empty one after
    // the last break.
    QCOMPARE(memo->document()->firstBlock().text(), QStringLiteral("ab"));
    QCOMPARE(memo->document()->blockCount(), 3);
}

void TstCalendarPad::longStoredHourEntryStaysWhole()
{
    // Written by another program: kept whole and saved whole; typing may shorten it only.
    Fixture f;
    // Longer than the fields' 255-character limit.
    const QString entry = QString(300, u'h');
    writeBytes(f.path("060398T.tav"), entry.toLatin1() + "\r\n");
    f.show();
    f.pad->LoadDay();
    QLineEdit* field = f.pad->hourField(1);
    QCOMPARE(field->text(), entry);
    field->setFocus();
    field->end(false);
    QTest::keyClicks(field, "x");
    // At 300 characters the field takes nothing more, yet the loaded text is not cut.
    QCOMPARE(field->text(), entry);
    f.pad->SaveDay();
    QVERIFY(readBytes(f.path("060398T.tav")).startsWith(entry.toLatin1() + "\r\n"));
    // 50 backspaces leave 250; "xyz" brings it to 253, and of the next "xyz" only two fit, for
    // 255.
    for (int i = 0; i < 50; ++i)
        QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, "xyz");
    QCOMPARE(field->text(), QString(250, u'h') + "xyz");
    QTest::keyClicks(field, "xyz");
    QCOMPARE(field->text().size(), 255);
}

void TstCalendarPad::storedFileRulesThroughThePad()
{
    // 20 hour lines and LF-only notes load; the next save writes one CR LF line per field back.
    Fixture f;
    QByteArray hours;
    // 20 hour lines ending in LF only, more than there are fields.
    for (int i = 1; i <= 20; ++i)
        hours += "h" + QByteArray::number(i) + "\n";
    writeBytes(f.path("060398T.tav"), hours);
    writeBytes(f.path("060398N.tav"), "un\ndeux\n");
    f.pad->LoadDay();
    const QString last = QStringLiteral("h%1").arg(daynotes::kHourCount);
    QCOMPARE(f.pad->hourField(daynotes::kHourCount)->text(), last);
    f.pad->SaveDay();
    QCOMPARE(readBytes(f.path("060398N.tav")), QByteArray("un\r\ndeux\r\n"));
    // The save writes exactly one CR LF line per field, the last field's text last: the extra
    // stored lines are dropped.
    QCOMPARE(readBytes(f.path("060398T.tav")).count("\r\n"), daynotes::kHourCount);
    QVERIFY(readBytes(f.path("060398T.tav")).endsWith(last.toLatin1() + "\r\n"));

    // A day without files empties everything, and an empty page saves no notes and empty lines.
    f.pad->setDate(QStringLiteral("07/03/1998"));
    f.pad->LoadDay();
    QVERIFY(f.pad->notesMemo()->toPlainText().isEmpty());
    QVERIFY(f.pad->hourField(1)->text().isEmpty());
    f.pad->SaveDay();
    // No notes give an empty file; empty fields still give one empty CR LF line each.
    QCOMPARE(readBytes(f.path("070398N.tav")).size(), 0);
    QCOMPARE(readBytes(f.path("070398T.tav")), QByteArray("\r\n").repeated(daynotes::kHourCount));
}

void TstCalendarPad::memoWrapPointsSavedAsLines()
{
    Fixture f;
    f.show();
    QPlainTextEdit* memo = f.pad->notesMemo();
    const QString paragraph
        = QStringLiteral("Un paragraphe bien plus long que la largeur du memo, tapé d'une seule traite sans "
                         "retour à la ligne, que le memo coupe à sa largeur.");
    memo->setPlainText(paragraph);
    // Lets the memo lay out the paragraph before its lines are read.
    QCoreApplication::processEvents();
    const QTextBlock block = memo->document()->firstBlock();
    const int shownLines = block.layout()->lineCount();
    QVERIFY(shownLines > 1);

    f.pad->SaveDay();
    const QStringList saved = platform::splitTextLines(readBytes(f.path("060398N.tav")));
    // The save writes each line the memo shows as a line of its own, cut exactly where the layout
    // breaks it.
    QCOMPARE(saved.size(), shownLines);
    for (int i = 0; i < shownLines; ++i) {
        const QTextLine line = block.layout()->lineAt(i);
        QCOMPARE(saved.at(i), paragraph.mid(line.textStart(), line.textLength()));
    }

    f.pad->LoadDay();
    // Reloaded, the stored lines become separate blocks, each followed by a line break.
    QCOMPARE(memo->toPlainText(), saved.join('\n') + '\n');
}

void TstCalendarPad::overlongLineWrapsAsTheMemoWould_data()
{
    QTest::addColumn<QString>("paragraph");
    QString words;
    // Words of 1 to 23 letters, (i × 7) mod 23 + 1, letters cycling through the alphabet, every
    // fifth ending in "é, ", until the text reaches 40 000 characters.
    for (int i = 0; words.size() < 40000; ++i)
        words += QString(1 + (i * 7) % 23, QChar(u'a' + i % 26)) + (i % 5 == 0 ? "é, " : " ");
    QTest::newRow("words of every length") << words;
    // A 3000-letter run wider than the memo, which the layout must break inside the word.
    QTest::newRow("a long run without a break among words")
        << words.left(15000) + QString(3000, u'x') + words.mid(15000);
}

void TstCalendarPad::overlongLineWrapsAsTheMemoWould()
{
    // A stored line longer than anything typed is broken at load where the memo would wrap it,
    // piece by piece; the lines must be exactly those of a layout of the whole paragraph.
    QFETCH(QString, paragraph);
    Fixture f;
    f.show();
    QPlainTextEdit* memo = f.pad->notesMemo();
    const QTextDocument* document = memo->document();
    // The memo's own wrap mode, font and usable width (viewport less the document margin on both
    // sides) give the reference layout of the whole paragraph.
    QTextOption option = document->defaultTextOption();
    option.setWrapMode(memo->wordWrapMode());
    QTextLayout whole(paragraph, document->defaultFont());
    whole.setTextOption(option);
    whole.beginLayout();
    QStringList expected;
    for (QTextLine line = whole.createLine(); line.isValid(); line = whole.createLine()) {
        line.setLineWidth(memo->viewport()->width() - 2 * document->documentMargin());
        expected.append(paragraph.mid(line.textStart(), line.textLength()));
    }
    whole.endLayout();
    // More than 100 lines, so loading has to cut the line in many pieces.
    QVERIFY(expected.size() > 100);

    writeBytes(f.path("060398N.tav"), paragraph.toUtf8() + "\r\n");
    f.pad->LoadDay();
    // The last piece is followed by a line break, hence the empty string after the expected lines.
    QCOMPARE(memo->toPlainText().split(u'\n'), expected + QStringList {QString()});
    f.pad->SaveDay();
    QCOMPARE(platform::splitTextLines(readBytes(f.path("060398N.tav"))), expected);
}

void TstCalendarPad::memoRefusesTypingBeyondLimit()
{
    Fixture f;
    writeBytes(f.path("060398N.tav"), QByteArray(31998, 'a'));
    f.show();
    // The load adds a line break after the letters, giving 31 999 characters.
    f.pad->LoadDay(); // 31 998 letters and the line break
    QPlainTextEdit* memo = f.pad->notesMemo();
    memo->setFocus();
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, "bcdef");
    // Of "bcdef" only "b" fits, reaching the 32 000-character limit.
    QCOMPARE(memo->toPlainText().size(), 32000);
    QVERIFY(memo->toPlainText().endsWith("\nb"));
    // Keys that do nothing must not look like a hung window.
    QVERIFY(QToolTip::text().contains(QStringLiteral("32 000")));
}

void TstCalendarPad::purgeReachesWhatSaveWrote()
{
    Fixture f;
    const ScopedClock clock(QDateTime(QDate(2000, 4, 1), QTime(9, 0)));
    // Notes older than 30 days, counted from the clock's 1 April 2000, may be purged.
    f.pad->setDestroyDelay(30);
    for (const char* day : {"02/04/1999", "02/03/2000"}) {
        f.pad->setDate(QString::fromLatin1(day));
        // Each save writes both files of its day, hence four files.
        f.pad->SaveDay();
    }
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files).size(), 4);
    f.pad->PurgeOldNotes();
    // The 1999 day goes; 2 March 2000, exactly 30 days before 1 April in a March of 31 days,
    // stays.
    QCOMPARE(
        QDir(f.dir.path()).entryList(QDir::Files, QDir::Name), (QStringList {"020300N.tav", "020300T.tav"}));
}

// Creates the application object the widgets need and runs every test slot.
QTEST_MAIN(TstCalendarPad)
#include "tst_calendarpad.moc"
