#include "daynotes/DayNoteFiles.h"
#include "pad/PagePainter.h"
#include "pad/TCalendarPad.h"
#include "platform/core/Clock.h"
#include "platform/gui/ErrorDisplay.h"
#include "platform/gui/Fonts.h"

#include "QueuedWork.h"
#include "TestSupport.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QMap>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QRegion>
#include <QTemporaryDir>
#include <QTest>

#include <QScopeGuard>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>

namespace {

const QColor kGrey(128, 128, 128);
// The page picture's size, and the pad's.
const QSize kPage(387, 278);

// Friday 6 March 1998.
QDateTime at(int hour, int minute)
{
    return QDateTime(QDate(1998, 3, 6), QTime(hour, minute));
}

// A plain grey picture, so the white text cells and the box stand out from the page.
QPixmap greyPicture()
{
    QPixmap picture(kPage);
    picture.fill(kGrey);
    return picture;
}

QImage render(TCalendarPad& pad)
{
    QImage image(kPage, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    pad.render(&image);
    return image;
}

// Pixels of rect within a small distance of color: the solid cores of antialiased glyphs count.
int countPixels(const QImage& image, const QRect& rect, const QColor& color)
{
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            const int distance = std::abs(pixel.red() - color.red()) + std::abs(pixel.green() - color.green())
                + std::abs(pixel.blue() - color.blue());
            count += distance <= 150 ? 1 : 0;
        }
    }
    return count;
}

// The character cell of a text drawn with its top at y, in the page's family at the pixel height
// its points make at 96 pixels per inch.
QRect cell(int left, int y, int points, bool bold, const QString& text)
{
    static const QMap<int, int> pixels {{8, 11}, {11, 15}, {20, 27}, {28, 37}};
    Q_ASSERT(pixels.contains(points));
    const QFontMetrics metrics(platform::fontOf(QStringLiteral("Arial"), pixels.value(points),
        bold ? platform::FontWeight::Bold : platform::FontWeight::Regular));
    return QRect(left, y, metrics.horizontalAdvance(text), metrics.height());
}

// WCAG's contrast ratio of two colours, 1 to 21.
double contrast(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& c) {
        const auto channel
            = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The pixel of area that stands out most from the white paper: the core of a glyph.
QColor strongestInk(const QImage& image, const QRect& area)
{
    QColor ink = Qt::white;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (contrast(image.pixelColor(x, y), Qt::white) > contrast(ink, Qt::white))
                ink = image.pixelColor(x, y);
        }
    }
    return ink;
}

QPalette desktopPalette(const QColor& window, const QColor& text, const QColor& highlight)
{
    QPalette palette(
        text, window, window.lighter(), window.darker(), window.darker(), text, text, window, window);
    palette.setColor(QPalette::Highlight, highlight);
    palette.setColor(QPalette::HighlightedText, window);
    palette.setColor(QPalette::PlaceholderText, text);
    return palette;
}

// Records the areas the pad is asked to paint.
class PaintRecorder : public QObject {
public:
    QList<QRect> rects;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            rects << static_cast<QPaintEvent*>(event)->rect();
        return false;
    }
};

} // namespace

class TestPageDrawing : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_regional = std::make_unique<ScopedRegional>();
        m_clock = std::make_unique<ScopedClock>(at(14, 35));
        m_pad = std::make_unique<TCalendarPad>();
        m_pad->setDirectory(m_dir.path());
        m_pad->setBackground(greyPicture());
        m_pad->setLanguage(laFrench);
        m_pad->setDate(QStringLiteral("06/03/1998"));
    }
    void cleanup()
    {
        m_pad.reset();
        platform::setErrorSink({});
        m_clock.reset();
        m_regional.reset();
    }

    void pageTexts_data();
    void pageTexts();
    void dateBoxAndCells();
    void textColours_data();
    void textColours();
    void hourColumn_data();
    void hourColumn();
    void minuteTickRedrawsOnlyTheHourColumn();
    void badDateReportedOnceAndNotDrawn();
    void defaultPicture_data();
    void defaultPicture();
    void resizedPadKeepsItsSize();
    void fractionalScalesDrawFromTheSharpPicture_data();
    void fractionalScalesDrawFromTheSharpPicture();
    void paperInEveryTheme_data();
    void paperInEveryTheme();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ScopedRegional> m_regional;
    std::unique_ptr<ScopedClock> m_clock;
    std::unique_ptr<TCalendarPad> m_pad;
};

void TestPageDrawing::pageTexts_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("texts"); // year, month, day, week day
    QTest::addColumn<QString>("footer");

    QTest::newRow("French, 6 March 1998")
        << "06/03/1998" << int(laFrench) << QStringList {"1998", "Mars", "06", "Vendredi"}
        << "Jour 65 - Semaine 9";
    QTest::newRow("English, first day of 2000")
        << "01/01/2000" << int(laEnglish) << QStringList {"2000", "January", "01", "Saturday"}
        << "Day 1 - Week 52";
    QTest::newRow("German, leap year's last day")
        << "31/12/2000" << int(laGerman) << QStringList {"2000", "Dezember", "31", "Sonntag"}
        << "Tag 366 - Woche 52";
}

void TestPageDrawing::pageTexts()
{
    QFETCH(QString, date);
    QFETCH(int, language);
    QFETCH(QStringList, texts);
    QFETCH(QString, footer);

    m_pad->setLanguage(TLanguage(language));
    m_pad->setDate(date);
    const QImage image = render(*m_pad);

    QCOMPARE(
        (QStringList {m_pad->YearText(), m_pad->MonthText(), m_pad->DayText(), m_pad->WeekDayText()}), texts);
    // The footer hangs from (165, 250) by its right end: its white cell covers exactly the
    // width of the expected text and ends in column 164. Row 250 holds the lower rule.
    QRect footerCell = cell(165, 250, 8, false, footer);
    footerCell.moveRight(164);
    const int y = footerCell.top() + 1;
    QVERIFY(image.pixelColor(footerCell.right(), footerCell.bottom()) != kGrey);
    QCOMPARE(image.pixelColor(footerCell.right(), footerCell.bottom() + 1), kGrey);
    QVERIFY(image.pixelColor(footerCell.right(), y) != kGrey);
    QVERIFY(image.pixelColor(footerCell.left(), y) != kGrey);
    QCOMPARE(image.pixelColor(footerCell.right() + 1, y), kGrey);
    QCOMPARE(image.pixelColor(footerCell.left() - 1, y), kGrey);
    QVERIFY(countPixels(image, footerCell.adjusted(0, 1, 0, 0), Qt::black) > 20);
}

void TestPageDrawing::dateBoxAndCells()
{
    const QImage image = render(*m_pad);
    const QColor red(255, 0, 0);

    // The box from (100, 18) to (164, 76), right and bottom edges excluded, white border.
    QCOMPARE(image.pixelColor(100, 18), QColor(Qt::white));
    QCOMPARE(image.pixelColor(163, 75), QColor(Qt::white));
    QCOMPARE(image.pixelColor(163, 18), QColor(Qt::white));
    QCOMPARE(image.pixelColor(99, 18), kGrey);
    QCOMPARE(image.pixelColor(164, 75), kGrey);
    QCOMPARE(image.pixelColor(100, 76), kGrey);
    QCOMPARE(image.pixelColor(101, 19), red);
    QCOMPARE(image.pixelColor(162, 74), red);

    // Top rows of the text cells lie above the glyphs: they show the cell fill alone.
    QCOMPARE(image.pixelColor(133, 20), red); // day number, in the box colour
    QCOMPARE(image.pixelColor(60, 20), QColor(Qt::white)); // year
    QCOMPARE(image.pixelColor(60, 55), QColor(Qt::white)); // month name

    // The rules: x 20 to 164 on rows 80 and 250.
    for (const int y : {80, 250}) {
        QCOMPARE(image.pixelColor(20, y), QColor(Qt::black));
        QCOMPARE(image.pixelColor(164, y), QColor(Qt::black));
        QCOMPARE(image.pixelColor(19, y), kGrey);
    }
    QCOMPARE(image.pixelColor(165, 80), kGrey);

    // A new box colour repaints the box and both of its cells; month and year keep white.
    m_pad->setDateBackgroundColor(0xFF0000); // blue
    const QImage blue = render(*m_pad);
    QCOMPARE(blue.pixelColor(101, 19), QColor(Qt::blue));
    QCOMPARE(blue.pixelColor(133, 20), QColor(Qt::blue));
    QCOMPARE(blue.pixelColor(133, 60), QColor(Qt::blue));
    QCOMPARE(blue.pixelColor(60, 20), QColor(Qt::white));
    QCOMPARE(countPixels(blue, QRect(101, 19, 62, 56), red), 0);
}

void TestPageDrawing::textColours_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QRect>("area");

    // Areas inside the cells of the French page of 6 March 1998.
    QTest::newRow("year") << QByteArray("YearColor") << cell(40, 20, 20, true, "1998");
    QTest::newRow("month") << QByteArray("MonthColor") << cell(45, 55, 11, true, "Mars");
    QTest::newRow("day number") << QByteArray("DateColor") << cell(115, 20, 28, true, "06");
    QTest::newRow("week day") << QByteArray("DayColor") << cell(110, 60, 8, false, "Vendredi");
    QTest::newRow("footer") << QByteArray("DayWeekColor") << QRect(60, 251, 105, 12);
    QTest::newRow("hour labels") << QByteArray("TimeColor") << QRect(218, 19, 28, 80);
}

void TestPageDrawing::textColours()
{
    QFETCH(QByteArray, property);
    QFETCH(QRect, area);

    const QColor green(0, 200, 0);
    QCOMPARE(countPixels(render(*m_pad), area, green), 0);
    m_pad->setProperty(property.constData(), uint(0x00C800)); // 0x00BBGGRR
    QVERIFY2(countPixels(render(*m_pad), area, green) > 10, property.constData());
}

void TestPageDrawing::hourColumn_data()
{
    QTest::addColumn<int>("startTime");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("systemLanguage");
    QTest::addColumn<QString>("timeFormat");
    QTest::addColumn<QTime>("now");
    QTest::addColumn<QString>("hours"); // each label's hour
    QTest::addColumn<QList<int>>("marked"); // rows from 1

    const QString h24 = QStringLiteral("HH:mm:ss");
    const QString de20 = "20 21 22 23 00 01 02 03 04 05 06 07 08 09 10 11 12";
    const QString de8 = "08 09 10 11 12 13 14 15 16 17 18 19 20 21 22 23 00";
    const QString en8 = "08 09 10 11 12 01 02 03 04 05 06 07 08 09 10 11 12";
    const QString en0 = "00 01 02 03 04 05 06 07 08 09 10 11 12 01 02 03 04";

    const QString h12 = QStringLiteral("h:mm:ss AP");
    const QString de0 = "00 01 02 03 04 05 06 07 08 09 10 11 12 13 14 15 16";
    const QString en20 = "08 09 10 11 12 01 02 03 04 05 06 07 08 09 10 11 12";

    // The row stands for an hour of the day, read from the clock: the time format plays no part.
    QTest::newRow("German from 20 wraps to 00")
        << 20 << int(laGerman) << "fr" << h24 << QTime(14, 35) << de20 << QList<int> {};
    QTest::newRow("German from 8 at 14:35")
        << 8 << int(laGerman) << "fr" << h24 << QTime(14, 35) << de8 << QList<int> {7};
    QTest::newRow("German at 00:10 marks the 00:00 row")
        << 8 << int(laGerman) << "fr" << h24 << QTime(0, 10) << de8 << QList<int> {17};
    QTest::newRow("German from 0 at 00:59")
        << 0 << int(laGerman) << "fr" << h24 << QTime(0, 59) << de0 << QList<int> {1};
    QTest::newRow("English from 0 at 03:10 marks the morning row only")
        << 0 << int(laEnglish) << "fr" << h24 << QTime(3, 10) << en0 << QList<int> {4};
    QTest::newRow("English from 0 at 15:10 marks the afternoon row")
        << 0 << int(laEnglish) << "fr" << h24 << QTime(15, 10) << en0 << QList<int> {16};
    QTest::newRow("English at 13:20 marks 01:00")
        << 8 << int(laEnglish) << "fr" << h24 << QTime(13, 20) << en8 << QList<int> {6};
    QTest::newRow("English at 14:20 marks 02:00")
        << 8 << int(laEnglish) << "fr" << h24 << QTime(14, 20) << en8 << QList<int> {7};
    QTest::newRow("English at 02:20 marks none")
        << 8 << int(laEnglish) << "fr" << h24 << QTime(2, 20) << en8 << QList<int> {};
    QTest::newRow("English from 20 at 00:30 marks the midnight 12:00")
        << 20 << int(laEnglish) << "fr" << h24 << QTime(0, 30) << en20 << QList<int> {5};
    QTest::newRow("default on an English system stays 24-hour")
        << 8 << int(laDefault) << "en" << h24 << QTime(14, 35) << de8 << QList<int> {7};
    QTest::newRow("12-hour format at 22:30 marks 22:00, not 10:00")
        << 8 << int(laDefault) << "en" << h12 << QTime(22, 30) << de8 << QList<int> {15};
    QTest::newRow("12-hour format at 15:05")
        << 8 << int(laGerman) << "en" << h12 << QTime(15, 5) << de8 << QList<int> {8};
    QTest::newRow("hour without leading zero at 09:05") << 8 << int(laGerman) << "fr"
                                                        << "H:mm:ss" << QTime(9, 5) << de8 << QList<int> {2};
    QTest::newRow("hour-first text format at 08:00") << 8 << int(laGerman) << "ko"
                                                     << "AP h:mm:ss" << QTime(8, 0) << de8 << QList<int> {1};
}

void TestPageDrawing::hourColumn()
{
    QFETCH(int, startTime);
    QFETCH(int, language);
    QFETCH(QString, systemLanguage);
    QFETCH(QString, timeFormat);
    QFETCH(QTime, now);
    QFETCH(QString, hours);
    QFETCH(QList<int>, marked);

    platform::setRegionalSettings({systemLanguage, QStringLiteral("dd/MM/yyyy"), timeFormat});
    platform::setFixedDateTime(QDateTime(QDate(1998, 3, 6), now));
    m_pad->setTimeFieldColor(0x808080);
    m_pad->setStartTime(startTime);
    m_pad->setLanguage(TLanguage(language));
    const QImage image = render(*m_pad);

    QStringList labels;
    for (const QString& hour : hours.split(u' '))
        labels << hour + QStringLiteral(":00");
    const HourRows& column = m_pad->hourColumn();
    QStringList drawnLabels;
    for (const HourRow& row : column)
        drawnLabels << row.label;
    QCOMPARE(drawnLabels, labels);

    const QColor red(255, 0, 0);
    for (int row = 1; row <= daynotes::kHourCount; ++row) {
        const bool current = marked.contains(row);
        QCOMPARE(column[size_t(row - 1)].marked, current);
        QCOMPARE(m_pad->hourField(row)->palette().color(QPalette::Text), current ? red : QColor(kGrey));
        const QRect label = cell(218, 14 * row + 5, 8, false, labels[row - 1]);
        QCOMPARE(countPixels(image, label, red) > 10, current);
        QCOMPARE(countPixels(image, label, Qt::black) > 10, !current);
    }
}

void TestPageDrawing::minuteTickRedrawsOnlyTheHourColumn()
{
    // The system's language, French here, until the tick.
    m_pad->setLanguage(laDefault);
    m_pad->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pad.get()));
    QCOMPARE(m_pad->hourColumn()[6].marked, true); // 14:00

    m_pad->notesMemo()->setPlainText(QStringLiteral("typed, not saved"));
    QVERIFY(runQueuedWork()); // the memo's own repaint passes first
    PaintRecorder recorder;
    m_pad->installEventFilter(&recorder);
    platform::setRegionalSettings(
        {QStringLiteral("de"), QStringLiteral("dd/MM/yyyy"), QStringLiteral("HH:mm:ss")});
    platform::setFixedDateTime(at(15, 1));

    // Drawn as the tick comes, not at some later paint.
    m_pad->DrawHourColumn();
    QVERIFY(!recorder.rects.isEmpty());
    QVERIFY(runQueuedWork()); // and whatever else it asked for

    // The column itself, and the two recoloured fields beside it: nothing of the left page.
    QRegion repainted;
    for (const QRect& rect : recorder.rects)
        repainted += rect;
    for (const auto& [row, label] : {std::pair(1, "08:00"), std::pair(17, "00:00")}) {
        const QRect labelCell = cell(218, 14 * row + 5, 8, false, QString::fromLatin1(label));
        QVERIFY2(repainted.intersected(labelCell) == QRegion(labelCell), label);
    }
    for (const QRect& rect : recorder.rects)
        QVERIFY2(rect.left() >= 200, "the tick repainted the left page");
    // The page texts are not worked out again: the month keeps the language it was set in.
    QCOMPARE(m_pad->MonthText(), QStringLiteral("Mars"));
    QCOMPARE(m_pad->notesMemo()->toPlainText(), QStringLiteral("typed, not saved"));
    QCOMPARE(m_pad->hourColumn()[6].marked, false);
    QCOMPARE(m_pad->hourColumn()[7].marked, true); // 15:00
    QCOMPARE(m_pad->hourField(8)->palette().color(QPalette::Text), QColor(255, 0, 0));
    QCOMPARE(m_pad->hourField(7)->palette().color(QPalette::Text), QColor(Qt::black));
    // The labels' pixels stay clear of the hour fields.
    QVERIFY(hourColumnRect().right() < 246);
}

void TestPageDrawing::badDateReportedOnceAndNotDrawn()
{
    QStringList errors;
    platform::setErrorSink([&](const QString& message) { errors << message; });
    m_pad->setDate(QStringLiteral("not a date"));

    QImage image;
    for (int paint = 0; paint < 3; ++paint)
        image = render(*m_pad);
    QVERIFY(runQueuedWork());

    QCOMPARE(errors, QStringList {QStringLiteral("'not a date' is not a valid date")});
    // No box, no texts, but the hour column is still there.
    // (The memo below y = 85 is white of its own.)
    QCOMPARE(countPixels(image, QRect(0, 0, 200, 80), QColor(255, 0, 0)), 0);
    QCOMPARE(countPixels(image, QRect(0, 0, 200, 80), QColor(Qt::white)), 0);
    QCOMPARE(image.pixelColor(218, 19), QColor(Qt::white));

    // A valid date draws again; a later bad text is reported in its turn.
    m_pad->setDate(QStringLiteral("06/03/1998"));
    QCOMPARE(render(*m_pad).pixelColor(101, 19), QColor(255, 0, 0));
    m_pad->setDate(QStringLiteral("31/02/1998"));
    render(*m_pad);
    QTRY_COMPARE(errors.size(), 2);

    // A text replaced before the event loop comes round, as a stored form's date is at start,
    // is never reported.
    m_pad->setDate(QStringLiteral("1999-01-01"));
    m_pad->setDate(QStringLiteral("06/03/1998"));
    QVERIFY(runQueuedWork());
    QCOMPARE(errors.size(), 2);

    // A box already telling the same failure (the day's files fail to load alike) is enough.
    QMessageBox box(QMessageBox::Critical, QString(), QStringLiteral("'1998' is not a valid date"));
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    QTRY_COMPARE(QApplication::activeModalWidget(), &box);
    m_pad->setDate(QStringLiteral("1998"));
    render(*m_pad);
    QVERIFY(runQueuedWork());
    QCOMPARE(errors.size(), 2);
}

void TestPageDrawing::defaultPicture_data()
{
    QTest::addColumn<bool>("emptied");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QString>("expected");

    const QString normal = QStringLiteral(":/art/CalendarPad_.png");
    const QString sharp = QStringLiteral(":/art/CalendarPad_@2x.png");
    QTest::newRow("emptied Background") << true << 1.0 << normal;
    QTest::newRow("emptied Background, high density") << true << 2.0 << sharp;
    QTest::newRow("default picture set again, high density") << false << 2.0 << sharp;
}

void TestPageDrawing::defaultPicture()
{
    QFETCH(bool, emptied);
    QFETCH(qreal, ratio);
    QFETCH(QString, expected);

    const QImage picture(expected);
    QVERIFY2(!picture.isNull(), qPrintable(expected + QStringLiteral(" is not built in")));
    m_pad->setBackground(emptied ? QPixmap() : QPixmap(QStringLiteral(":/art/CalendarPad_.png")));

    QImage image(kPage * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    m_pad->render(&image);
    const QImage reference = picture.convertToFormat(QImage::Format_RGB32);
    QCOMPARE(image.size(), reference.size());
    // Points away from the texts, the hour column and the editors.
    for (const QPoint point : {QPoint(2, 2), QPoint(384, 275), QPoint(370, 10), QPoint(190, 140)})
        QCOMPARE(image.pixelColor(point * ratio), reference.pixelColor(point * ratio));

    // A picture of the user's own stays as it is at any density.
    m_pad->setBackground(greyPicture());
    m_pad->render(&image);
    QCOMPARE(image.pixelColor(QPoint(190, 140) * ratio), kGrey);
}

void TestPageDrawing::resizedPadKeepsItsSize()
{
    m_pad->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pad.get()));
    m_pad->resize(500, 400);
    QTRY_COMPARE(m_pad->size(), kPage);
}

void TestPageDrawing::fractionalScalesDrawFromTheSharpPicture_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("1.25") << 1.25;
    QTest::newRow("1.5") << 1.5;
}

void TestPageDrawing::fractionalScalesDrawFromTheSharpPicture()
{
    QFETCH(qreal, ratio);

    m_pad->setBackground(QPixmap());
    const QSize size = (QSizeF(kPage) * ratio).toSize();
    QImage image(size, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    m_pad->render(&image);
    const auto scaled = [&](const QString& name, Qt::TransformationMode mode) {
        return QImage(name).convertToFormat(QImage::Format_RGB32).scaled(size, Qt::IgnoreAspectRatio, mode);
    };
    const QImage fromSharp = scaled(QStringLiteral(":/art/CalendarPad_@2x.png"), Qt::SmoothTransformation);
    const QImage blownUp = scaled(QStringLiteral(":/art/CalendarPad_.png"), Qt::FastTransformation);
    // A ring and the wood around it, between the pages: no text, every edge of the art.
    const QRect ring = QRectF(QPointF(176, 20) * ratio, QSizeF(36, 40) * ratio).toRect();
    const auto difference = [&](const QImage& reference) {
        qint64 sum = 0;
        for (int y = ring.top(); y <= ring.bottom(); ++y) {
            for (int x = ring.left(); x <= ring.right(); ++x) {
                const QColor a = image.pixelColor(x, y), b = reference.pixelColor(x, y);
                sum += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green())
                    + std::abs(a.blue() - b.blue());
            }
        }
        return double(sum) / (ring.width() * ring.height());
    };
    const double sharp = difference(fromSharp), blurred = difference(blownUp);
    QVERIFY2(sharp * 2 < blurred, qPrintable(QStringLiteral("%1 against %2").arg(sharp).arg(blurred)));
}

void TestPageDrawing::paperInEveryTheme_data()
{
    QTest::addColumn<QPalette>("desktop");
    QTest::addColumn<bool>("beforeThePad");

    const QPalette dark = desktopPalette(QColor(0x24, 0x24, 0x24), Qt::white, QColor(0x35, 0x84, 0xE4));
    QTest::newRow("dark desktop, set before the pad") << dark << true;
    QTest::newRow("dark desktop, set while the pad shows") << dark << false;
    QTest::newRow("high contrast inverse") << desktopPalette(Qt::black, Qt::yellow, Qt::white) << false;
    QTest::newRow("high contrast") << desktopPalette(Qt::white, Qt::black, Qt::black) << false;
}

void TestPageDrawing::paperInEveryTheme()
{
    QFETCH(QPalette, desktop);
    QFETCH(bool, beforeThePad);

    const QPalette original = QApplication::palette();
    const auto restore = qScopeGuard([&] { QApplication::setPalette(original); });
    if (beforeThePad) {
        QApplication::setPalette(desktop);
        cleanup();
        init();
    }
    m_pad->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pad.get()));
    if (!beforeThePad)
        QApplication::setPalette(desktop);
    m_pad->notesMemo()->setPlainText(QStringLiteral("Mardi Mardi"));
    m_pad->hourField(1)->setText(QStringLiteral("Mardi Mardi"));
    m_pad->hourField(7)->setText(QStringLiteral("Mardi Mardi")); // 14:00, the current hour
    runQueuedWork();

    const QImage image = render(*m_pad);
    const QRect memoLine(18, 85, 80, 16), field1(246, 20, 80, 16), field7(246, 104, 80, 16);
    for (const QRect& area : {memoLine, field1, field7})
        QCOMPARE(image.pixelColor(area.bottomRight()), QColor(Qt::white));
    // Black ink reads at 21:1 on the paper; the current hour's red at 4:1.
    QVERIFY(contrast(strongestInk(image, memoLine), Qt::white) > 15);
    QVERIFY(contrast(strongestInk(image, field1), Qt::white) > 15);
    const QColor red = strongestInk(image, field7);
    QVERIFY2(red.red() > 200 && red.green() < 80 && red.blue() < 80, qPrintable(red.name()));

    // The caret is drawn in the text's colour; the selection and the placeholder stand out too.
    for (QWidget* editor :
        {static_cast<QWidget*>(m_pad->notesMemo()), static_cast<QWidget*>(m_pad->hourField(1))}) {
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            const QPalette palette = editor->palette();
            const QColor base = palette.color(group, QPalette::Base);
            QCOMPARE(base, QColor(Qt::white));
            QVERIFY(contrast(palette.color(group, QPalette::Text), base) >= 4.5);
            QVERIFY(contrast(palette.color(group, QPalette::PlaceholderText), base) >= 4.5);
            QVERIFY(contrast(palette.color(group, QPalette::HighlightedText),
                        palette.color(group, QPalette::Highlight))
                >= 4.5);
        }
    }
}

QTEST_MAIN(TestPageDrawing)
#include "tst_pagedrawing.moc"
