/*
 * Tests the About window, Tapropos: how it looks, its controls and animations, how it may be
 * closed, and how the main window TForm1 shows it at exit and stores its check box in the settings
 * file. Each test gets a fresh ShellTestEnvironment from init and loses it in cleanup, and the
 * tests read its settings path and recorded effects. Tests that open a modal window set up a
 * ModalWatch before the call that opens it, act from inside that window's loop, and click tf2 at
 * the end so the call can return.
 */
#include "ShellTestSupport.h"
#include "TestSupport.h"
#include "WidgetProbe.h"

#include "controls/TBmpAnime.h"
#include "controls/TImageCtrl.h"
#include "controls/TImageListAccess.h"
#include "controls/TMagicLabel.h"
#include "controls/TSpecialLabel.h"
#include "pad/TCalendarPad.h"
#include "platform/core/IniFile.h"
#include "platform/gui/Cursors.h"
#include "platform/gui/Sound.h"
#include "shell/DownloadPage.h"
#include "shell/ProgramFacts.h"
#include "shell/TForm1.h"
#include "shell/Tapropos.h"

#include <QAccessible>
#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

// Each private slot is a test case that QTest runs in declaration order; a slot ending in _data
// supplies the rows for the slot of the same name without the suffix.
class tst_About : public QObject {
    Q_OBJECT

private slots:
    // Runs once before every test, so the cursor checks in handCursorsFromTheProgramsPictures and
    // controls find the hand cursors installed.
    void initTestCase() { platform::installHandCursors(shell::kHandCursors, shell::kCursorPictures); }
    void init();
    void cleanup();

    void handCursorsFromTheProgramsPictures();

    void window();
    void controls_data();
    void controls();
    void animations();
    void labelsRestWhileTheAnimationsRun();
    void hiddenWindowRunsNoTimer();
    void deferredContentsAreTheSame();
    void onlyCliquezIciCloses_data();
    void onlyCliquezIciCloses();
    void exitFlow_data();
    void exitFlow();
    void tickedAtExitIsKeptForTheNextRuns();
    void closeRequestDuringTheExitIsRefused();
    void closingPictureIsAButton();
    void linksKeepTheWindowOpen_data();
    void linksKeepTheWindowOpen();

private:
    QString settingsPath() const { return m_env->settingsPath(); }
    QString storedSetting() const
    {
        // The "(missing)" default lets a test tell an absent key from a stored "0".
        return platform::IniFile(settingsPath())
            .readString(Tapropos::kSettingsSection, Tapropos::kSettingsKey, QStringLiteral("(missing)"));
    }
    // Closes the main window; returns whether the About window came up during the close.
    bool closeAnswering(TForm1& form, const std::function<void(Tapropos*)>& inAbout);

    // Optional so that init can build a new environment for each test and cleanup can destroy it,
    // which runs its destructor between tests.
    std::optional<ShellTestEnvironment> m_env;
};

void tst_About::init()
{
    m_env.emplace();
    QVERIFY(m_env->dir.isValid());
}

void tst_About::cleanup()
{
    m_env.reset();
}

// The watch is set up before form.close(), because the About window opens modally during the
// close. The watch runs inAbout and then clicks tf2, which ends the modal window and lets the
// close finish. The result is true only if the close was accepted and the window was seen.
bool tst_About::closeAnswering(TForm1& form, const std::function<void(Tapropos*)>& inAbout)
{
    const ModalWatch<Tapropos> watch([&](Tapropos* about) {
        inAbout(about);
        QTest::mouseClick(about->tf2, Qt::LeftButton);
    });
    return form.close() && watch.seen();
}

void tst_About::handCursorsFromTheProgramsPictures()
{
    // One row per hand cursor, with its expected hot spot. Each cursor must be a bitmap cursor of
    // 32x32 device-independent pixels, so the size holds at any screen scale.
    const struct {
        int number;
        QPoint hotSpot;
    } hands[] = {
        {platform::crRightHand, {29, 11}}, {platform::crLeftHand, {1, 11}}, {platform::crTopHand, {11, 3}}};
    for (const auto& hand : hands) {
        const QCursor cursor = platform::cursorFor(hand.number);
        QCOMPARE(cursor.shape(), Qt::BitmapCursor);
        QCOMPARE(cursor.hotSpot(), hand.hotSpot);
        QCOMPARE(cursor.pixmap().deviceIndependentSize().toSize(), QSize(32, 32));
    }
}

void tst_About::window()
{
    Tapropos about;
    QVERIFY(!about.isVisible());
    QCOMPARE(about.windowTitle(), QStringLiteral("A propos"));
    QCOMPARE(about.size(), QSize(Tapropos::kClientWidth, Tapropos::kClientHeight));
    const Qt::WindowFlags flags = about.windowFlags();
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
    QVERIFY(!flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinMaxButtonsHint));
    QCOMPARE(about.palette().color(QPalette::Window), QColor(Qt::white));
    QCOMPARE(about.afficher->font().pixelSize(), 11);

    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    // Scans x 60..249 and y 0..59 for a strongly red pixel (red > 200, green and blue < 60); the
    // `&& !redHeading` in both loop conditions stops the scan at the first hit.
    const QImage picture = about.grab().toImage();
    // White ground, the red heading at the top, the golden "Cliquez ici" picture near the bottom.
    QCOMPARE(picture.pixelColor(300, 5), QColor(Qt::white));
    bool redHeading = false;
    for (int x = 60; x < 250 && !redHeading; ++x) {
        for (int y = 0; y < 60 && !redHeading; ++y) {
            const QColor c = picture.pixelColor(x, y);
            redHeading = c.red() > 200 && c.green() < 60 && c.blue() < 60;
        }
    }
    QVERIFY(redHeading);
}

void tst_About::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("bounds"); // an empty size: only the position is fixed
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("hand");

    QTest::newRow("globe caption") << "MagicLabel1" << QRect(45, 200, 111, 51) << "Site web téléchargement"
                                   << true;
    QTest::newRow("floppy caption") << "MagicLabel3" << QRect(180, 200, 71, 51) << "Autres logiciels" << true;
    QTest::newRow("contact address") << "MagicLabel4" << QRect(54, 275, 206, 26) << Tapropos::kContactAddress
                                     << false;
    QTest::newRow("questions") << "MagicLabel5" << QRect(54, 260, 206, 21) << "Si vous avez des questions"
                               << false;
    QTest::newRow("Cliquez ici") << "tf2" << QRect(69, 310, 176, 32) << QString() << true;
    QTest::newRow("floppy") << "BmpAnime17" << QRect(191, 160, 50, 40) << QString() << true;
    QTest::newRow("globe") << "BmpAnime2" << QRect(83, 158, 39, 42) << QString() << true;
    QTest::newRow("check box") << "afficher" << QRect(6, 360, 0, 17) << "Ne plus afficher cette fenêtre."
                               << false;
    // The two self-sizing labels keep their place and fit their size to the text.
    QTest::newRow("maker line") << "SpecialLabel2" << QRect(53, 61, 0, 0) << Tapropos::kMakerLine << false;
    QTest::newRow("heading") << "SpecialLabel1" << QRect(61, -9, 0, 0) << "Tavel 99" << false;
}

void tst_About::controls()
{
    QFETCH(QString, name);
    QFETCH(QRect, bounds);
    QFETCH(QString, text);
    QFETCH(bool, hand);

    Tapropos about;
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    auto* control = about.findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(control->parentWidget(), &about);
    // QRect::isEmpty is true when the width or height is 0. For example, the check box row
    // QRect(6, 360, 0, 17) has width 0, so only its position (6,360) is compared, while globe
    // caption's 111x51 compares the full geometry.
    if (bounds.isEmpty())
        QCOMPARE(control->pos(), bounds.topLeft());
    else
        QCOMPARE(control->geometry(), bounds);
    // qobject_cast gives null for other classes, so these checks run only for labels;
    // SpecialLabel1 alone expects a bottom distance of 2.
    if (auto* label = qobject_cast<RaisedText*>(control)) {
        QCOMPARE(label->text(), text);
        QVERIFY(!label->RaisedTop());
        QVERIFY(label->RaisedBottom());
        QCOMPARE(label->RaisedBottomColor(), QColor(0xC0, 0xC0, 0xC0));
        QCOMPARE(label->RaisedBottomDistance(), name == QLatin1String("SpecialLabel1") ? 2 : 1);
        QVERIFY(!label->Blink());
    }
    if (auto* box = qobject_cast<QCheckBox*>(control)) {
        QCOMPARE(box->text(), text);
        // At least its stored width, and room for the whole sentence whatever the font.
        QVERIFY(box->width() >= 165);
        QVERIFY(box->width() >= box->sizeHint().width());
    }
    // The hand column is true when the control's cursor is anything but the arrow.
    QCOMPARE(control->cursor().shape() != Qt::ArrowCursor, hand);
}

void tst_About::animations()
{
    Tapropos about;
    QCOMPARE(about.BmpAnime17->ImageList()->Count(), 36);
    QCOMPARE(about.BmpAnime17->AnimationSpeed(), 50);
    QCOMPARE(about.BmpAnime17->frames().first()->Bmp().size(), QSize(50, 40));
    QCOMPARE(about.BmpAnime2->ImageList()->Count(), 12);
    QCOMPARE(about.BmpAnime2->AnimationSpeed(), 80);
    QCOMPARE(about.BmpAnime2->frames().first()->Bmp().size(), QSize(39, 42));
    // They run hidden too, from creation on.
    QTRY_VERIFY(about.BmpAnime17->currentFrameIndex() > 0);
    QVERIFY(m_env->effects.errors.isEmpty());
}

// The labels are still: twenty frames of the animations draw none of them again.
void tst_About::labelsRestWhileTheAnimationsRun()
{
    Tapropos about;
    const QList<RaisedText*> labels = about.findChildren<RaisedText*>();
    // Pins the label count, so an added label cannot go unprobed.
    QCOMPARE(labels.size(), 7);
    // Probes are attached before show, so the first showing's paints and resizes are counted too.
    std::vector<std::unique_ptr<WidgetProbe>> probes;
    for (RaisedText* label : labels)
        probes.push_back(std::make_unique<WidgetProbe>(label));
    const WidgetProbe globe(about.BmpAnime2);

    about.show();
    QVERIFY(QTest::qWaitForWindowActive(&about));
    // The first showing is over once the globe has drawn a frame after it.
    QTRY_VERIFY(globe.paints >= 2);
    std::vector<std::pair<int, int>> firstShowing;
    for (const auto& probe : probes) {
        QVERIFY(probe->paints > 0);
        firstShowing.emplace_back(probe->paints, probe->resizes);
    }

    const int start = globe.paints;
    // Twenty more globe frames, with a 10-second ceiling.
    QTRY_VERIFY_WITH_TIMEOUT(globe.paints >= start + 20, 10000);
    // Each label must end with the paint and resize counts taken after the first showing, and none
    // may change during a paint.
    for (size_t i = 0; i < probes.size(); ++i) {
        const QByteArray name = labels[int(i)]->objectName().toLatin1();
        QVERIFY2(probes[i]->paints == firstShowing[i].first, name);
        QVERIFY2(probes[i]->resizes == firstShowing[i].second, name);
        QVERIFY2(probes[i]->changesDuringPaint == 0, name);
    }
}

namespace {

// Names the parent of each active timer under the window. findChildren searches recursively, so a
// timer owned by an animation reports that animation's objectName.
QStringList runningTimers(const QWidget& window)
{
    QStringList running;
    for (const QTimer* timer : window.findChildren<QTimer*>()) {
        if (timer->isActive())
            running << timer->parent()->objectName();
    }
    return running;
}

// What a window holds: each control's class, name, place and text, in creation order.
QStringList contentsOf(const QWidget& window)
{
    QStringList contents;
    for (const QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const auto* label = qobject_cast<const RaisedText*>(child);
        const auto* box = qobject_cast<const QCheckBox*>(child);
        // The two-string arg fills %1 and %2 together, and each later arg fills the lowest marker
        // left, giving lines such as "<class> MagicLabel1 45,200 111x51 Site web téléchargement".
        contents << QStringLiteral("%1 %2 %3,%4 %5x%6 %7")
                        .arg(QString::fromLatin1(child->metaObject()->className()), child->objectName())
                        .arg(child->x())
                        .arg(child->y())
                        .arg(child->width())
                        .arg(child->height())
                        .arg(label    ? label->text()
                                : box ? box->text()
                                      : QString());
    }
    return contents;
}

} // namespace

// Nobody sees a hidden About window: its animations wait, and wake the program only while shown.
void tst_About::hiddenWindowRunsNoTimer()
{
    Tapropos about;
    // No timer before show, both animations' timers while shown, none after hide.
    QCOMPARE(runningTimers(about), QStringList());
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QStringList shown = runningTimers(about);
    // Sorted, because the test does not rely on findChildren's order.
    shown.sort();
    QCOMPARE(shown, (QStringList {"BmpAnime17", "BmpAnime2"}));
    about.hide();
    QCOMPARE(runningTimers(about), QStringList());
}

// The program builds the window's controls when it is first shown; the setting waits meanwhile.
void tst_About::deferredContentsAreTheSame()
{
    // Written before construction, so loadSetting has a ticked value to read.
    platform::IniFile(settingsPath()).writeBool(Tapropos::kSettingsSection, Tapropos::kSettingsKey, true);
    // With OnFirstShow the window has no child widgets until shown, yet the setting can be loaded,
    // changed and saved; the ticked state set at 369 must reach afficher when it is built (checked
    // at 377).
    Tapropos deferred(nullptr, Tapropos::Contents::OnFirstShow);
    QVERIFY(deferred.findChildren<QWidget*>().isEmpty());
    deferred.loadSetting();
    QVERIFY(deferred.isTicked());
    deferred.setTicked(false);
    deferred.saveSetting();
    QCOMPARE(storedSetting(), QStringLiteral("0"));
    deferred.setTicked(true);
    QVERIFY(!deferred.isBuilt());

    Tapropos built;
    built.show();
    deferred.show();
    QVERIFY(QTest::qWaitForWindowExposed(&deferred));
    QVERIFY(QTest::qWaitForWindowExposed(&built));
    QVERIFY(deferred.afficher->isChecked());
    // Equal lists mean the same classes, names, places, sizes and texts in the same order.
    QCOMPARE(contentsOf(deferred), contentsOf(built));
    QCOMPARE(deferred.windowFlags(), built.windowFlags());
    QCOMPARE(deferred.size(), built.size());
    QVERIFY(m_env->effects.errors.isEmpty());
}

// The picture is the one way out, for the keyboard and screen readers too.
void tst_About::onlyCliquezIciCloses_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("closes");

    // The closes column says whether the action alone hides the window. The Tab rows move focus
    // from tf2 to afficher, where Space ticks the box and Return closes nothing.
    QTest::newRow("click") << "click" << true;
    QTest::newRow("Return") << "Return" << true;
    QTest::newRow("keypad Enter") << "Enter" << true;
    QTest::newRow("Space") << "Space" << true;
    QTest::newRow("Escape") << "Escape" << true;
    QTest::newRow("screen reader's press") << "press" << true;
    QTest::newRow("window manager's close") << "close" << false;
    QTest::newRow("Ctrl+W") << "Ctrl+W" << false;
    QTest::newRow("Tab to the box, Space ticks it") << "Tab Space" << false;
    QTest::newRow("Tab to the box, Return") << "Tab Return" << false;
}

void tst_About::onlyCliquezIciCloses()
{
    QFETCH(QString, action);
    QFETCH(bool, closes);

    Tapropos about;
    // Filled inside the modal loop and read after showModal returns.
    QWidget* focusAtShow = nullptr;
    bool closedByAction = false;
    bool tickedByAction = false;
    const ModalWatch<Tapropos> watch([&](Tapropos* shown) {
        focusAtShow = shown->focusWidget();
        if (action == u"click") {
            QTest::mouseClick(shown->tf2, Qt::LeftButton);
        } else if (action == u"press") {
            QAccessibleInterface* button = QAccessible::queryAccessibleInterface(shown->tf2);
            // Presses tf2 through its accessibility interface, the way a screen reader would.
            button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        } else if (action == u"close") {
            shown->close();
        } else if (action == u"Ctrl+W") {
            QTest::keyClick(shown->focusWidget(), Qt::Key_W, Qt::ControlModifier);
        } else {
            for (const QString& key : action.split(u' ')) {
                // Any name not listed, "Return" included, maps to Key_Return.
                const int code = key == u"Tab" ? Qt::Key_Tab
                    : key == u"Space"          ? Qt::Key_Space
                    : key == u"Escape"         ? Qt::Key_Escape
                    : key == u"Enter"          ? Qt::Key_Enter
                                               : Qt::Key_Return;
                QTest::keyClick(shown->focusWidget(), Qt::Key(code));
            }
        }
        // The screen reader's press is queued; keys, clicks and close requests act at once.
        closedByAction = action == u"press" ? QTest::qWaitFor([shown] { return !shown->isVisible(); }, 5000)
                                            : !shown->isVisible();
        tickedByAction = shown->afficher->isChecked();
        // When the action left the window open, a click on tf2 ends it so showModal returns
        // instead of blocking the test.
        if (!closedByAction)
            QTest::mouseClick(shown->tf2, Qt::LeftButton);
    });
    // Blocks in the window's own event loop; the watch acts inside that loop.
    about.showModal();

    QVERIFY(watch.seen());
    // tf2 must hold the focus when the window comes up.
    QCOMPARE(focusAtShow, about.tf2);
    QCOMPARE(closedByAction, closes);
    // Only the "Tab Space" row ticks the box.
    QCOMPARE(tickedByAction, action == u"Tab Space");
    QVERIFY(!about.isVisible());
}

// Read by a screen reader: a button named by its words, which takes the focus at every showing.
void tst_About::closingPictureIsAButton()
{
    Tapropos about;
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(about.tf2);
    QVERIFY(button);
    QCOMPARE(button->role(), QAccessible::Button);
    QCOMPARE(button->text(QAccessible::Name), QStringLiteral("Cliquez ici"));
    QVERIFY(button->actionInterface());
    QVERIFY(button->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));

    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    // Moving the focus away and showing the window again checks that tf2 takes the focus at each
    // showing, not just the first.
    about.afficher->setFocus();
    about.hide();
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QCOMPARE(about.focusWidget(), about.tf2);
}

void tst_About::exitFlow_data()
{
    QTest::addColumn<QByteArray>("settings"); // file content before the run; empty: no file
    QTest::addColumn<bool>("shownAtExit");
    QTest::addColumn<bool>("tickInWindow");
    QTest::addColumn<QString>("written");

    // The file is written at every close, "1" or "0" as the box stands.
    QTest::newRow("no file, left alone") << QByteArray() << true << false << "0";
    QTest::newRow("no file, ticked at exit") << QByteArray() << true << true << "1";
    // Values 1, 0x1 and 7 all read as ticked, so the exit shows no window, while "yes" and an
    // empty value read as unticked.
    QTest::newRow("apropos=1") << QByteArray("[Propri\xE9t\xE9s]\r\napropos=1\r\n") << false << false << "1";
    QTest::newRow("apropos=0x1") << QByteArray("[Propri\xE9t\xE9s]\r\napropos=0x1\r\n") << false << false
                                 << "1";
    QTest::newRow("apropos=7") << QByteArray("[Propri\xE9t\xE9s]\r\napropos=7\r\n") << false << false << "1";
    QTest::newRow("apropos=yes") << QByteArray("[Propri\xE9t\xE9s]\r\napropos=yes\r\n") << true << false
                                 << "0";
    QTest::newRow("apropos empty") << QByteArray("[Propri\xE9t\xE9s]\r\napropos=\r\n") << true << false
                                   << "0";
    QTest::newRow("saved in UTF-8 with a byte-order mark")
        << QByteArray("\xEF\xBB\xBF[Propri\xC3\xA9t\xC3\xA9s]\r\napropos=1\r\n") << false << false << "1";
    QTest::newRow("apropos=0, ticked at exit")
        << QByteArray("[Propri\xE9t\xE9s]\r\napropos=0\r\n") << true << true << "1";
}

void tst_About::exitFlow()
{
    QFETCH(QByteArray, settings);
    QFETCH(bool, shownAtExit);
    QFETCH(bool, tickInWindow);
    QFETCH(QString, written);

    // An empty row means no settings file; mkpath creates the folder first.
    if (!settings.isEmpty()) {
        QVERIFY(QDir().mkpath(QFileInfo(settingsPath()).path()));
        QFile file(settingsPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(settings);
    }

    TForm1 form;
    Tapropos about;
    form.setAboutWindow(&about);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    // Set up before form.close(); when the window shows at exit it optionally ticks afficher and
    // then clicks tf2.
    const ModalWatch<Tapropos> watch([&](Tapropos* window) {
        if (tickInWindow)
            QTest::mouseClick(window->afficher, Qt::LeftButton);
        QTest::mouseClick(window->tf2, Qt::LeftButton);
    });
    QVERIFY(form.close());

    // For example, with apropos=7 the window is not shown at exit, and the file is still rewritten
    // as apropos=1.
    QCOMPARE(watch.seen(), shownAtExit);
    QFile file(settingsPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Byte-exact, including CRLF line ends and the single-byte section name.
    QCOMPARE(file.readAll(), "[Propri\xE9t\xE9s]\r\napropos=" + written.toLatin1() + "\r\n");
    QVERIFY(m_env->effects.errors.isEmpty());
}

void tst_About::tickedAtExitIsKeptForTheNextRuns()
{
    {
        // Scoped so that form and about are destroyed, ending the first run, before the file is
        // read.
        TForm1 form;
        Tapropos about;
        form.setAboutWindow(&about);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(closeAnswering(form, [](Tapropos* window) { window->afficher->setChecked(true); }));
    }
    QCOMPARE(storedSetting(), QStringLiteral("1"));
    // Yields an empty array if the file cannot be opened, so the comparison fails instead of
    // reading garbage.
    const QByteArray bytes = [this] {
        QFile file(settingsPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    QCOMPARE(bytes, QByteArray("[Propri\xE9t\xE9s]\r\napropos=1\r\n"));

    // The next run: "A propos" still shows the window, the exit does not.
    TForm1 form;
    Tapropos about;
    form.setAboutWindow(&about);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(about.isTicked());

    {
        // Scoped so that this watch is gone before the exit's watch is set up; the menu item shows
        // the window even when the box is ticked.
        const ModalWatch<Tapropos> fromMenu(
            [](Tapropos* window) { QTest::mouseClick(window->tf2, Qt::LeftButton); });
        form.Apropos1->trigger();
        QVERIFY(fromMenu.seen());
    }
    const ModalWatch<Tapropos> atExit(
        [](Tapropos* window) { QTest::mouseClick(window->tf2, Qt::LeftButton); });
    QVERIFY(form.close());
    // A ticked box keeps the window from showing at exit, and the stored "1" stays.
    QVERIFY(!atExit.seen());
    QCOMPARE(storedSetting(), QStringLiteral("1"));
}

void tst_About::closeRequestDuringTheExitIsRefused()
{
    TForm1 form;
    Tapropos about;
    form.setAboutWindow(&about);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    // The second request neither closes anything under the About window nor runs the sequence
    // again; the first one ends normally.
    bool bothStillUp = false;
    // A second close request from inside the About window's loop must leave both windows up.
    QVERIFY(closeAnswering(form, [&](Tapropos* window) {
        form.close();
        bothStillUp = form.isVisible() && window->isVisible();
    }));
    QVERIFY(bothStillUp);
    QVERIFY(!form.isVisible());
    // Written once, as the box stood.
    QCOMPARE(storedSetting(), QStringLiteral("0"));
    QVERIFY(m_env->effects.errors.isEmpty());
}

void tst_About::linksKeepTheWindowOpen_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("answer"); // of the confirmation box; empty: no box expected
    QTest::addColumn<QStringList>("pages");
    QTest::addColumn<QStringList>("programs");

    // Rows with no box expected or nothing launched use this empty list.
    const QStringList none;
    QTest::newRow("globe, OK") << "BmpAnime2"
                               << "OK" << QStringList {shell::kDownloadAddress} << none;
    QTest::newRow("globe caption, Annuler") << "MagicLabel1"
                                            << "Annuler" << none << none;
    // The bare name: found through the system's search for programs, not in the start directory.
    QTest::newRow("floppy") << "BmpAnime17" << QString() << none << QStringList {"korvane.exe"};
    QTest::newRow("floppy caption") << "MagicLabel3" << QString() << none << QStringList {"korvane.exe"};
    // The contact address opens nothing and asks nothing.
    QTest::newRow("contact address") << "MagicLabel4" << QString() << none << none;
}

void tst_About::linksKeepTheWindowOpen()
{
    QFETCH(QString, control);
    QFETCH(QString, answer);
    QFETCH(QStringList, pages);
    QFETCH(QStringList, programs);

    Tapropos about;
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));

    QString askedTitle;
    // With an empty answer the callback still clicks Annuler, so an unexpected box cannot block
    // the test and the seen check at 624 fails instead.
    const ModalWatch<QMessageBox> watch([&](QMessageBox* box) {
        askedTitle = box->windowTitle();
        // Looks the button up by its object name, "OK" or "Annuler".
        box->findChild<QPushButton*>(answer.isEmpty() ? QStringLiteral("Annuler") : answer)->click();
    });
    auto* target = about.findChild<QWidget*>(control);
    QVERIFY(target);
    // Clicks the centre of the control, where its picture or text lies.
    QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());

    QCOMPARE(watch.seen(), !answer.isEmpty());
    if (watch.seen())
        QCOMPARE(askedTitle, QStringLiteral("Confirmation"));
    // Pages and programs are recorded by the environment's effects instead of being opened or
    // started.
    QCOMPARE(m_env->effects.openedPages, pages);
    QCOMPARE(m_env->effects.startedPrograms, programs);
    // No link closes the About window.
    QVERIFY(about.isVisible());
}

// Creates the application object and runs tst_About; the moc include is needed because Q_OBJECT is
// declared in this .cpp file.
QTEST_MAIN(tst_About)
#include "tst_about.moc"
