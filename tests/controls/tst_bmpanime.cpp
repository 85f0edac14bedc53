/*
 * Tests an animation control that shows one frame at a time from a list of TImageCtrl children.
 * The list is edited through a string-list view, TImageListAccess, where captions and frame
 * objects move together. A FrameList announces each edit before and after, so the control can keep
 * its tick count and shown frame consistent. While the control is shown a QTimer advances the
 * frames. While it is hidden the index is computed from a steady clock, which HandClock lets tests
 * move by hand. Tests also cover painting, sizing, clicks and loading and saving the stored form,
 * including how broken forms are rejected.
 */
#include "controls/AnimationForm.h"
#include "controls/FrameList.h"
#include "controls/TBmpAnime.h"
#include "controls/TImageCtrl.h"
#include "controls/TImageListAccess.h"
#include "platform/core/Clock.h"
#include "platform/core/Errors.h"
#include "platform/core/StoredForm.h"

#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QtEndian>

#include "WidgetProbe.h"

namespace {

// Counts repaints, so tests can tell an immediate repaint from none.
class CountingAnime : public TBmpAnime {
public:
    using TBmpAnime::TBmpAnime;
    // Increased on every paintEvent; tests compare it before and after a property write.
    int paints = 0;

protected:
    // Counts the paint and then paints as the base control would.
    void paintEvent(QPaintEvent* event) override
    {
        ++paints;
        TBmpAnime::paintEvent(event);
    }
};

// A one-colour image; its RGB32 format keeps the exact pixel value for frameOrder to read back.
QImage solid(QSize size, QRgb colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Frames "A", "B", "C"; frame i's bitmap is 1 x 1 of colour i + 1, which identifies it.
void fillABC(TBmpAnime& anime)
{
    // Frame i gets colour i + 1, so none of the three is black (0), which keeps them distinct from
    // each other.
    anime.setImageList({"A", "B", "C"});
    for (int i = 0; i < 3; ++i)
        anime.ImageList()->Objects(i)->setBmp(solid({1, 1}, QRgb(i + 1)));
}

// Which original frame stands at each position: 0, 1, 2 for A, B, C; -1 for a new one.
QList<int> frameOrder(const TBmpAnime& anime)
{
    QList<int> order;
    for (const TImageCtrl* frame : anime.frames())
        order.append(frame->Bmp().isNull() ? -1 : int(frame->Bmp().pixel(0, 0) & 0xFFFFFF) - 1);
    return order;
}

// The animations' steady clock, moved by hand.
struct HandClock {
    // Milliseconds; starts above zero and only ever increases in these tests.
    qint64 now = 1000;
    HandClock()
    {
        // The installed function captures this, so the clock must outlive every read, and copies
        // are deleted.
        platform::setSteadyClockForTesting([this] { return now; });
    }
    // An empty function hands timing back to the real steady clock.
    ~HandClock() { platform::setSteadyClockForTesting({}); }
    HandClock(const HandClock&) = delete;
    HandClock& operator=(const HandClock&) = delete;
};

bool ticking(const TBmpAnime& anime)
{
    // Finds the control's child QTimer; a control without one counts as not ticking.
    const auto* timer = anime.findChild<QTimer*>();
    return timer && timer->isActive();
}

QByteArray resource(const QString& path)
{
    QFile file(path);
    // A resource that fails to open gives empty bytes, which then fail any comparison.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

class TestBmpAnime : public QObject {
    Q_OBJECT

private slots:
    void newControlDefaults()
    {
        TBmpAnime anime;
        QCOMPARE(anime.size(), QSize(150, 150));
        QCOMPARE(anime.AnimationSpeed(), 80);
        QVERIFY(anime.Active());
        QVERIFY(!anime.AutoSize() && !anime.Center() && !anime.Stretch());
        QCOMPARE(anime.ImageList()->Count(), 0);
    }

    void listOperations_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("i");
        QTest::addColumn<int>("j");
        QTest::addColumn<QStringList>("captions"); // empty: the operation fails
        QTest::addColumn<QList<int>>("frames");
        const QStringList abc {"A", "B", "C"};
        const QList<int> same {0, 1, 2};
        // Move here exchanges the two frames, so B in the middle stays put and A and C trade
        // places.
        QTest::newRow("Move(0,2) swaps, B stays")
            << "Move" << 0 << 2 << QStringList {"C", "B", "A"} << QList<int> {2, 1, 0};
        QTest::newRow("Move(1,1) does nothing") << "Move" << 1 << 1 << abc << same;
        // Exchange trades captions but not frames, so the frame order stays 0, 1, 2.
        QTest::newRow("Exchange(0,1) swaps captions only")
            << "Exchange" << 0 << 1 << QStringList {"B", "A", "C"} << same;
        QTest::newRow("Insert at Count appends")
            << "Insert" << 3 << 0 << QStringList {"A", "B", "C", "N"} << QList<int> {0, 1, 2, -1};
        QTest::newRow("Insert at 0") << "Insert" << 0 << 0 << QStringList {"N", "A", "B", "C"}
                                     << QList<int> {-1, 0, 1, 2};
        QTest::newRow("Delete(1)") << "Delete" << 1 << 0 << QStringList {"A", "C"} << QList<int> {0, 2};
        // Writing a caption keeps the frame's bitmap at that index.
        QTest::newRow("Strings write keeps the bitmap")
            << "Strings" << 2 << 0 << QStringList {"A", "B", "N"} << same;
        // Putting frame 0 at index 0 through setObjects changes neither captions nor frames.
        QTest::newRow("Objects write has no effect") << "Objects" << 0 << 0 << abc << same;
        // From here on every row is an out-of-range index, which must throw and change nothing.
        QTest::newRow("Move past the end") << "Move" << 0 << 3 << QStringList {} << same;
        QTest::newRow("Move from -1") << "Move" << -1 << 0 << QStringList {} << same;
        QTest::newRow("Exchange past the end") << "Exchange" << 1 << 3 << QStringList {} << same;
        QTest::newRow("Delete at Count") << "Delete" << 3 << 0 << QStringList {} << same;
        QTest::newRow("Insert beyond Count") << "Insert" << 4 << 0 << QStringList {} << same;
        QTest::newRow("Insert at -1") << "Insert" << -1 << 0 << QStringList {} << same;
        QTest::newRow("Strings write past the end") << "Strings" << 3 << 0 << QStringList {} << same;
        QTest::newRow("Objects write at -1") << "Objects" << -1 << 0 << QStringList {} << same;
    }
    void listOperations()
    {
        QFETCH(QString, op);
        QFETCH(int, i);
        QFETCH(int, j);
        QFETCH(QStringList, captions);
        QFETCH(QList<int>, frames);
        TBmpAnime anime;
        fillABC(anime);
        TImageListAccess& list = *anime.ImageList();
        // Runs the chosen operation on the same three-frame list for each row.
        auto run = [&] {
            if (op == "Move")
                list.Move(i, j);
            else if (op == "Exchange")
                list.Exchange(i, j);
            else if (op == "Insert")
                list.Insert(i, "N");
            else if (op == "Delete")
                list.Delete(i);
            else if (op == "Strings")
                list.setStrings(i, "N");
            else if (op == "Objects")
                list.setObjects(i, list.Objects(0));
        };
        // An empty captions column marks a row that must throw; the list is then expected to be
        // unchanged from ABC.
        if (captions.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(platform::ListIndexError, run());
            captions = QStringList {"A", "B", "C"};
        } else {
            run();
        }
        QCOMPARE(anime.imageListCaptions(), captions);
        QCOMPARE(frameOrder(anime), frames);
        // Every frame, old or new, is a child of the control after the operation.
        for (const TImageCtrl* frame : anime.frames())
            QCOMPARE(frame->parent(), &anime);
    }

    // The animation counts the ticks owed over the list as it was, and fits the frame shown
    // after: each edit is announced once before and once after, with the counts of then.
    void frameListAnnouncesEveryEdit_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QList<int>>("counts"); // as seen by aboutToChange, then by changed
        // Each pair records the count announced before the edit, then the count after it; Insert
        // goes from 3 to 4.
        QTest::newRow("Insert") << "Insert" << QList<int> {3, 4};
        QTest::newRow("Delete") << "Delete" << QList<int> {3, 2};
        QTest::newRow("Clear") << "Clear" << QList<int> {3, 0};
        QTest::newRow("Move") << "Move" << QList<int> {3, 3};
        // A new bitmap changes no count, so only the after-announcement comes.
        QTest::newRow("a new bitmap: after only") << "Bmp" << QList<int> {3};
        QTest::newRow("Exchange: captions only, nothing") << "Exchange" << QList<int> {};
        // A Delete that throws must announce neither before nor after.
        QTest::newRow("a failed Delete: nothing") << "Delete past the end" << QList<int> {};
    }
    void frameListAnnouncesEveryEdit()
    {
        QFETCH(QString, edit);
        QFETCH(QList<int>, counts);
        TBmpAnime anime;
        fillABC(anime);
        FrameList& frames = anime.frameList();
        QList<int> seen;
        // Both handlers record frames.count() at the moment of the signal, so the list shows when
        // each signal fired relative to the edit.
        connect(&frames, &FrameList::aboutToChange, this, [&] { seen << frames.count(); });
        connect(&frames, &FrameList::changed, this, [&] { seen << frames.count(); });
        TImageListAccess& list = *anime.ImageList();
        if (edit == "Insert")
            list.Insert(1, "N");
        else if (edit == "Delete")
            list.Delete(0);
        else if (edit == "Clear")
            list.Clear();
        else if (edit == "Move")
            list.Move(0, 2);
        else if (edit == "Bmp")
            list.Objects(1)->setBmp(solid({2, 2}, 0x00FF00));
        else if (edit == "Exchange")
            list.Exchange(0, 1);
        else
            QVERIFY_THROWS_EXCEPTION(platform::ListIndexError, list.Delete(3));
        QCOMPARE(seen, counts);
    }

    void readsAndSearches()
    {
        TBmpAnime anime;
        fillABC(anime);
        TImageListAccess& list = *anime.ImageList();
        list.setStrings(1, "Image2.Bmp");
        // IndexOf ignores case.
        QCOMPARE(list.IndexOf("IMAGE2.BMP"), 1);
        QCOMPARE(list.IndexOf("image2.bmp"), 1);
        QCOMPARE(list.IndexOf("IMAGE9.BMP"), -1);
        QCOMPARE(list.Objects(2), anime.frames().at(2));
        // Text joins the captions with CRLF, including one after the last caption.
        QCOMPARE(list.Text(), QStringLiteral("A\r\nImage2.Bmp\r\nC\r\n"));
        QVERIFY_THROWS_EXCEPTION(platform::ListIndexError, list.Strings(3));
        QVERIFY_THROWS_EXCEPTION(platform::ListIndexError, list.Objects(-1));
        // Add returns the index of the new entry, here 3 after A, B, C.
        QCOMPARE(list.Add("D"), 3);
    }

    void removedFramesAreDestroyed()
    {
        TBmpAnime anime;
        fillABC(anime);
        QPointer<TImageCtrl> b = anime.frames().at(1);
        anime.ImageList()->Delete(1);
        QVERIFY(b.isNull());
        QPointer<TImageCtrl> a = anime.frames().at(0);
        // setText splits on both CRLF and a bare newline and replaces every frame, so the old
        // frame A is destroyed and both new frames have null bitmaps.
        anime.ImageList()->setText("x\r\ny\n");
        QVERIFY(a.isNull());
        QCOMPARE(anime.imageListCaptions(), (QStringList {"x", "y"}));
        QCOMPARE(frameOrder(anime), (QList<int> {-1, -1}));
        // Deleting the control destroys its frames, as its children.
        auto* anime2 = new TBmpAnime;
        fillABC(*anime2);
        QPointer<TImageCtrl> c = anime2->frames().at(2);
        delete anime2;
        QVERIFY(c.isNull());
    }

    void writingImageListReplacesFramesAndRepaints()
    {
        CountingAnime anime;
        fillABC(anime);
        anime.show();
        QVERIFY(QTest::qWaitForWindowExposed(&anime));
        const int before = anime.paints;
        // Replacing the whole list repaints exactly once, not once per frame.
        anime.setImageList({"one", "two", "three"});
        QCOMPARE(anime.paints, before + 1);
        QCOMPARE(anime.imageListCaptions(), (QStringList {"one", "two", "three"}));
        QCOMPARE(frameOrder(anime), (QList<int> {-1, -1, -1}));
    }

    void readingActiveSendsBackToFrameZero()
    {
        TBmpAnime anime;
        fillABC(anime);
        anime.step();
        anime.step();
        QCOMPARE(anime.currentFrameIndex(), 2);
        // Reading Active through the property system rewinds the animation just as the getter
        // does.
        QVERIFY(anime.property("Active").toBool());
        QCOMPARE(anime.currentFrameIndex(), 0);
        anime.step();
        // Setting Active to true while already active also rewinds to frame 0.
        anime.setActive(true);
        QCOMPARE(anime.currentFrameIndex(), 0);
    }

    void stepsWrapAround_data()
    {
        QTest::addColumn<int>("frames");
        QTest::addColumn<QList<int>>("indexes");
        QTest::newRow("empty stays at 0") << 0 << QList<int> {0, 0, 0};
        QTest::newRow("one frame") << 1 << QList<int> {0, 0, 0};
        QTest::newRow("three frames loop") << 3 << QList<int> {1, 2, 0, 1};
    }
    void stepsWrapAround()
    {
        QFETCH(int, frames);
        QFETCH(QList<int>, indexes);
        TBmpAnime anime;
        // Stopped, so only the manual steps below move the index.
        anime.setActive(false);
        for (int i = 0; i < frames; ++i)
            anime.ImageList()->Add(QString::number(i));
        for (int expected : indexes) {
            anime.step();
            QCOMPARE(anime.currentFrameIndex(), expected);
        }
    }

    void timerDrivesTheFrames()
    {
        TBmpAnime anime;
        fillABC(anime);
        // A 5 ms interval, so the timer reaches frame 2 well within the 2-second limit.
        anime.setAnimationSpeed(5);
        QTRY_VERIFY_WITH_TIMEOUT(anime.currentFrameIndex() == 2, 2000);
        // Stopping rewinds to frame 0 and keeps it there.
        anime.setActive(false);
        QTest::qWait(40);
        QCOMPARE(anime.currentFrameIndex(), 0);
        // Active, but an interval of 0 delivers no ticks.
        anime.setAnimationSpeed(0);
        // Active with an interval of 0 ms, which delivers no ticks.
        anime.setActive(true);
        QTest::qWait(40);
        QCOMPARE(anime.currentFrameIndex(), 0);
    }

    // Nobody sees a hidden animation: no timer runs, yet it reads as if the timer had ticked.
    void hiddenIndexFollowsTheClock_data()
    {
        QTest::addColumn<int>("frames");
        QTest::addColumn<qint64>("elapsed");
        QTest::addColumn<int>("index");
        // Speed 50: 49 ms is not yet a tick, 50 ms is one.
        QTest::newRow("just short of a tick") << 3 << qint64(49) << 0;
        QTest::newRow("one tick") << 3 << qint64(50) << 1;
        // 150 ms is three ticks, and 3 mod 3 frames is frame 0.
        QTest::newRow("wraps after the last frame") << 3 << qint64(150) << 0;
        // 86,400,050 ms / 50 = 1,728,001 ticks, and 1,728,001 mod 36 = 1, since 36 × 48,000 =
        // 1,728,000.
        QTest::newRow("a day hidden") << 36 << qint64(86'400'050) << 1;
        QTest::newRow("empty list") << 0 << qint64(500) << 0;
    }
    void hiddenIndexFollowsTheClock()
    {
        QFETCH(int, frames);
        QFETCH(qint64, elapsed);
        QFETCH(int, index);
        HandClock clock;
        // The window is not shown yet, so the child control is hidden and no timer runs.
        QWidget window;
        auto* anime = new TBmpAnime(&window);
        for (int i = 0; i < frames; ++i)
            anime->ImageList()->Add(QString::number(i));
        anime->setAnimationSpeed(50);
        // The control is hidden and not auto-sizing, so no timer runs.
        QVERIFY(!ticking(*anime));
        clock.now += elapsed;
        QCOMPARE(anime->currentFrameIndex(), index);

        // Shown, the timer takes over from that frame; hidden again, the clock does.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(ticking(*anime));
        QCOMPARE(anime->currentFrameIndex(), index);
        window.hide();
        QVERIFY(!ticking(*anime));
        clock.now += 50;
        // One more 50 ms tick moves the index on from where the timer left it; an empty list stays
        // at 0.
        QCOMPARE(anime->currentFrameIndex(), frames ? (index + 1) % frames : 0);
    }

    void hiddenControlKeepsTheTickingRules()
    {
        HandClock clock;
        TBmpAnime anime;
        fillABC(anime);
        anime.setAnimationSpeed(50);
        // 70 ms at speed 50 is one whole tick, so frame 1.
        clock.now += 70;
        QCOMPARE(anime.currentFrameIndex(), 1);
        // Reading Active sends it to frame 0; the next tick still comes at 100.
        QVERIFY(anime.Active());
        QCOMPARE(anime.currentFrameIndex(), 0);
        // Rewinding keeps the tick phase: 70 + 30 = 100 ms is the second tick boundary, so the
        // clock leads to frame 1.
        clock.now += 30;
        QCOMPARE(anime.currentFrameIndex(), 1);
        // A manual step adds one to the ticks owed.
        anime.step();
        QCOMPARE(anime.currentFrameIndex(), 2);
        // Stopped: frame 0, however long it waits; restarted: a fresh interval.
        anime.setActive(false);
        // While stopped, elapsed time counts for nothing.
        clock.now += 500;
        QCOMPARE(anime.currentFrameIndex(), 0);
        anime.setActive(true);
        // Restarting begins a new interval, so 49 ms later is still frame 0 and 50 ms is frame 1.
        clock.now += 49;
        QCOMPARE(anime.currentFrameIndex(), 0);
        clock.now += 1;
        QCOMPARE(anime.currentFrameIndex(), 1);
        // Frames removed while hidden count from where the ticks had led.
        clock.now += 50; // frame 2
        anime.ImageList()->Delete(2);
        // After the delete only frames 0 and 1 remain, yet the index still reads 2; the next tick
        // wraps it to 0.
        QCOMPARE(anime.currentFrameIndex(), 2);
        clock.now += 50; // past the end: back to 0
        QCOMPARE(anime.currentFrameIndex(), 0);
    }

    // With AutoSize, frames of different sizes change the control's size at each tick: that
    // must go on while hidden, so the timer does.
    void autoSizeWithUnevenFramesTicksWhileHidden()
    {
        TBmpAnime anime;
        fillABC(anime);
        anime.setAutoSize(true);
        // All frames are 1 × 1, so auto-sizing changes nothing per frame and the hidden control
        // needs no timer.
        QVERIFY(!ticking(anime));
        // One 4 × 3 frame makes the sizes uneven, which starts the timer although the control is
        // hidden.
        anime.ImageList()->Objects(1)->setBmp(solid({4, 3}, 0x123456));
        QVERIFY(ticking(anime));
        anime.setAutoSize(false);
        QVERIFY(!ticking(anime));
    }

    void emptyAnimationShowsOutlinedWhiteBox()
    {
        TBmpAnime anime;
        anime.setActive(false);
        anime.resize(10, 8);
        const QImage shot = anime.grab().toImage();
        // Edge pixels, including the middles of the top and left edges, form a black outline
        // around the white interior.
        for (QPoint corner :
            {QPoint(0, 0), QPoint(9, 0), QPoint(0, 7), QPoint(9, 7), QPoint(5, 0), QPoint(0, 4)})
            QCOMPARE(QColor(shot.pixel(corner)), QColor(Qt::black));
        QCOMPARE(QColor(shot.pixel(1, 1)), QColor(Qt::white));
        QCOMPARE(QColor(shot.pixel(8, 6)), QColor(Qt::white));
    }

    // A 50 x 40 frame whose column x has red 4x, shown in a 39 x 40 control.
    void frameDestination_data()
    {
        QTest::addColumn<bool>("center");
        QTest::addColumn<bool>("stretch");
        QTest::addColumn<int>("firstColumn"); // the frame column seen at x = 0
        QTest::addColumn<int>("lastColumn"); // and at x = 38
        QTest::newRow("at 0, 0") << false << false << 0 << 38;
        // (39 − 50) / 2 = −5.5, placed at −5, so x = 0 shows column 5 and x = 38 shows column 43.
        QTest::newRow("centred wider frame starts at -5, not -6") << true << false << 5 << 43;
        // Stretched, 50 columns fit into 39 pixels, so the right edge shows about column 49.
        QTest::newRow("stretched over the client area") << false << true << 0 << 49;
        QTest::newRow("stretch wins over centre") << true << true << 0 << 49;
    }
    void frameDestination()
    {
        QFETCH(bool, center);
        QFETCH(bool, stretch);
        QFETCH(int, firstColumn);
        QFETCH(int, lastColumn);
        TBmpAnime anime;
        anime.setActive(false);
        anime.resize(39, 40);
        anime.ImageList()->Add("IMAGE1.BMP");
        QImage frame(50, 40, QImage::Format_RGB32);
        for (int x = 0; x < 50; ++x)
            for (int y = 0; y < 40; ++y)
                frame.setPixel(x, y, qRgb(4 * x, 0, 0));
        anime.ImageList()->Objects(0)->setBmp(frame);
        anime.setCenter(center);
        anime.setStretch(stretch);
        const QImage shot = anime.grab().toImage();
        QCOMPARE(qRed(shot.pixel(0, 20)), 4 * firstColumn);
        // Scaling may land one column off, so the red value may differ by up to 4, which is one
        // column.
        QVERIFY2(qAbs(qRed(shot.pixel(38, 20)) - 4 * lastColumn) <= 4,
            qPrintable(QString::number(qRed(shot.pixel(38, 20)))));
    }

    void whichWritesRepaint_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<bool>("value");
        QTest::addColumn<int>("repaints");
        // Center repaints only when its value changes.
        QTest::newRow("Center unchanged: none") << "Center" << false << 0;
        QTest::newRow("Center changed") << "Center" << true << 1;
        // AutoSize and Stretch repaint even when written with their current value.
        QTest::newRow("AutoSize unchanged still repaints") << "AutoSize" << false << 1;
        QTest::newRow("Stretch unchanged still repaints") << "Stretch" << false << 1;
        // Writing Active never repaints, even when it stops the control.
        QTest::newRow("Active never repaints") << "Active" << false << 0;
    }
    void whichWritesRepaint()
    {
        QFETCH(QString, property);
        QFETCH(bool, value);
        QFETCH(int, repaints);
        CountingAnime anime;
        anime.setActive(false);
        anime.show();
        QVERIFY(QTest::qWaitForWindowExposed(&anime));
        const int before = anime.paints;
        // Writes through the property system by name, with a bool value.
        anime.setProperty(property.toLatin1(), value);
        QCOMPARE(anime.paints - before, repaints);
    }

    void autoSizeFollowsTheShownFrame()
    {
        QWidget window;
        window.resize(200, 200);
        auto* anime = new TBmpAnime(&window);
        anime->setActive(false);
        anime->move(7, 9);
        // Frame "empty" is created without a bitmap.
        anime->setImageList({"big", "empty"});
        anime->ImageList()->Objects(0)->setBmp(solid({20, 10}, qRgb(0, 0, 255)));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const WidgetProbe probe(anime);
        // The size follows the shown 20 × 10 frame while the position stays at 7, 9.
        anime->setAutoSize(true);
        QCOMPARE(anime->geometry(), QRect(7, 9, 20, 10));
        anime->step(); // frame 1 has an empty bitmap
        // An empty bitmap shrinks the control to 0 × 0.
        QCOMPARE(anime->geometry(), QRect(7, 9, 0, 0));
        // The shown frame changes with the list, with its bitmap and with a rewind to frame 0.
        anime->ImageList()->Move(0, 1);
        // The move exchanges the frames, so the big frame now stands at the shown index 1.
        QCOMPARE(anime->size(), QSize(20, 10));
        anime->ImageList()->Objects(1)->setBmp(solid({30, 5}, qRgb(255, 0, 0)));
        QCOMPARE(anime->size(), QSize(30, 5));
        // Stopping rewinds to frame 0, now the empty one.
        anime->setActive(false);
        QCOMPARE(anime->size(), QSize(0, 0));
        // Deleting frame 0 brings the 30 × 5 frame to the shown index 0.
        anime->ImageList()->Delete(0);
        QCOMPARE(anime->size(), QSize(30, 5));
        const int paints = probe.paints;
        anime->step();
        QTRY_VERIFY(probe.paints > paints);
        // Resizing after the step must not happen while the control is painting:
        // changesDuringPaint stays 0.
        QCOMPARE(probe.changesDuringPaint, 0);
        QCOMPARE(anime->pos(), QPoint(7, 9));
    }

    void clicksReachTheHandlers()
    {
        TBmpAnime anime;
        anime.setActive(false);
        QList<QString> events;
        // The handler receives the control itself as sender; anything else would record "?".
        anime.OnClick = [&](QObject* sender) { events << (sender == &anime ? "click" : "?"); };
        anime.OnDblClick = [&](QObject*) { events << "double"; };
        anime.show();
        QVERIFY(QTest::qWaitForWindowExposed(&anime));
        QTest::mouseClick(&anime, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseDClick(&anime, Qt::LeftButton, {}, QPoint(5, 5));
        // The extra release after the double click must add no second click.
        QTest::mouseRelease(&anime, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(events, (QList<QString> {"click", "double"}));
    }

    void committedAnimations_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("count");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("speed");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("floppy") << ":/anim/floppy.frm"
                                << "BmpAnime17" << 36 << QSize(50, 40) << 50 << QRect(191, 160, 50, 40);
        QTest::newRow("globe") << ":/anim/globe.frm"
                               << "BmpAnime2" << 12 << QSize(39, 42) << 80 << QRect(83, 158, 39, 42);
    }
    void committedAnimations()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QFETCH(int, count);
        QFETCH(QSize, size);
        QFETCH(int, speed);
        QFETCH(QRect, geometry);
        TBmpAnime anime;
        animationform::loadFile(anime, path);
        QCOMPARE(anime.objectName(), name);
        QCOMPARE(anime.ImageList()->Count(), count);
        QCOMPARE(anime.AnimationSpeed(), speed);
        QCOMPARE(anime.geometry(), geometry);
        QCOMPARE(anime.cursorNumber(), -1018); // the pointing hand
        QVERIFY(anime.Active());
        QCOMPARE(anime.ImageList()->Strings(count - 1), QStringLiteral("IMAGE%1.BMP").arg(count));
        for (int i = 0; i < count; ++i) {
            const QImage bmp = anime.frames().at(i)->Bmp();
            QCOMPARE(bmp.size(), size);
            QCOMPARE(bmp.format(), QImage::Format_Indexed8);
            // Each frame differs from every earlier one, so no frame was loaded twice.
            for (int j = 0; j < i; ++j)
                QVERIFY2(bmp != anime.frames().at(j)->Bmp(),
                    qPrintable(QString("frames %1 and %2").arg(j).arg(i)));
        }
        // Storing again reproduces the committed form byte for byte.
        QCOMPARE(animationform::save(anime), resource(path));
    }

    void storedFramesAreUnnamedEightBitBitmaps()
    {
        TBmpAnime anime;
        animationform::loadFile(anime, ":/anim/floppy.frm");
        anime.ImageList()->Move(0, 1);
        const platform::StoredObject root = platform::readStoredForm(animationform::save(anime));
        // Frames are stored as child objects rather than as an ImageList property.
        QVERIFY(!root.property("ImageList"));
        QCOMPARE(root.children.size(), 36);
        QCOMPARE(root.children[0].property("Caption")->toText(), QStringLiteral("IMAGE2.BMP"));
        for (const platform::StoredObject& frame : root.children) {
            QCOMPARE(frame.className, QByteArray("TImageCtrl"));
            QVERIFY(frame.name.isEmpty());
            // Frames carry no geometry of their own; the control places them.
            for (const char* geometry : {"Left", "Top", "Width", "Height"})
                QCOMPARE(frame.property(geometry)->integer, 0);
            const QByteArray data = frame.property("Bmp.Data")->bytes;
            // 4-byte length prefix plus a 3158-byte BMP file.
            QCOMPARE(data.size(), 3162);
            QCOMPARE(qFromLittleEndian<quint32>(data.constData()), 3158u);
            QVERIFY(data.mid(4).startsWith("BM"));
            QCOMPARE(qFromLittleEndian<quint32>(data.constData() + 6), 3158u); // file size
            // 14-byte file header + 40-byte info header + 256 × 4 palette = 1078. 50 pixels padded
            // to 52 bytes per row × 40 rows = 2080, and 1078 + 2080 = 3158.
            QCOMPARE(qFromLittleEndian<quint32>(data.constData() + 14), 1078u); // pixel bits
            QCOMPARE(qFromLittleEndian<quint16>(data.constData() + 32), quint16(8)); // bits per pixel
        }
    }

    void loadingReplacesExistingFrames()
    {
        TBmpAnime anime;
        fillABC(anime);
        // Leaves the index at 1, so the load must reset it.
        anime.step();
        QPointer<TImageCtrl> old = anime.frames().at(0);
        animationform::loadFile(anime, ":/anim/globe.frm");
        QVERIFY(old.isNull());
        QCOMPARE(anime.ImageList()->Count(), 12);
        // Loading restarts at frame 0.
        QCOMPARE(anime.currentFrameIndex(), 0);
        for (const TImageCtrl* frame : anime.frames())
            QCOMPARE(frame->parent(), &anime);
    }

    void brokenFormsLeaveTheAnimationAlone_data()
    {
        const QByteArray valid = resource(":/anim/globe.frm");
        QTest::addColumn<QByteArray>("form");
        QTest::addColumn<QString>("message");
        // Cutting 100 bytes off the end must give an error whose message contains the expected
        // word.
        QTest::newRow("truncated") << valid.left(valid.size() - 100) << "tronqué";
        platform::StoredObject root = platform::readStoredForm(valid);
        // A child class other than TImageCtrl is rejected by name.
        root.children[3].className = "TButton";
        QTest::newRow("unknown child class") << platform::writeStoredForm(root) << "TButton";
        root = platform::readStoredForm(valid);
        // Drops one byte, so the bitmap data no longer matches its declared size.
        root.children[5].properties.last().value.bytes.chop(1);
        QTest::newRow("bitmap size mismatch") << platform::writeStoredForm(root) << "Taille";
        root = platform::readStoredForm(valid);
        // Replaces the bitmap property with bytes that are not a bitmap.
        root.children[5].properties.last().value.bytes = QByteArray::fromHex("0600000042") + "Mxxxx";
        QTest::newRow("not a bitmap") << platform::writeStoredForm(root) << "bitmap";
        root = platform::readStoredForm(valid);
        // A property the control does not have must be rejected by its name.
        root.properties.append({"Colour", platform::StoredValue::fromInteger(1)});
        QTest::newRow("unknown property") << platform::writeStoredForm(root) << "Colour";
        root = platform::readStoredForm(valid);
        root.properties.append({"Active", platform::StoredValue::fromInteger(1)});
        QTest::newRow("Active not a Boolean") << platform::writeStoredForm(root) << "Active";
    }
    void brokenFormsLeaveTheAnimationAlone()
    {
        QFETCH(QByteArray, form);
        QFETCH(QString, message);
        TBmpAnime anime;
        fillABC(anime);
        anime.setAnimationSpeed(33);
        // The load must throw StreamReadError; returning normally fails the row.
        try {
            animationform::load(anime, form);
            QFAIL("no error");
        } catch (const platform::StreamReadError& e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
        // After any failed load the frames, captions and speed are exactly as before, so the load
        // does not apply part of a broken form.
        QCOMPARE(anime.imageListCaptions(), (QStringList {"A", "B", "C"}));
        QCOMPARE(frameOrder(anime), (QList<int> {0, 1, 2}));
        QCOMPARE(anime.AnimationSpeed(), 33);
    }
};

QTEST_MAIN(TestBmpAnime)
#include "tst_bmpanime.moc"
