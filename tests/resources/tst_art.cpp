// Checks the committed pictures and the page sound against what the program relies on:
// sizes and formats, white paper where the page texts and editors go, cursor hot spots
// on the fingertips, and a sound that survives the player cutting off its end.
#include "pad/PadZones.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSet>
#include <QTest>
#include <QtEndian>

#include <algorithm>

namespace {

// Resolves a path inside the source tree named by TAVEL_SOURCE_DIR, so every check reads the
// committed files in that tree.
QString sourcePath(const QString& relative)
{
    return QDir(qEnvironmentVariable("TAVEL_SOURCE_DIR")).filePath(relative);
}

// Returns an empty array when the file cannot be opened, so callers fail on a later size or
// content check instead of stopping here.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// A committed picture; a null image when the file is missing or unreadable.
QImage loadArt(const QString& file)
{
    return QImage(sourcePath(QStringLiteral("resources/art/") + file));
}

// Alpha is ignored, so a fully transparent pixel whose colour is white still counts as white.
bool isWhite(QRgb pixel)
{
    return qRed(pixel) == 255 && qGreen(pixel) == 255 && qBlue(pixel) == 255;
}

// Passing the edges as corner points makes Right and Bottom inclusive: a zone with Left 10 and
// Right 19 becomes a QRect ten pixels wide.
QRect rectOf(const ZoneRect& zone)
{
    return QRect(QPoint(zone.Left, zone.Top), QPoint(zone.Right, zone.Bottom));
}

// Any scale other than 1 picks the @2x file, and only 1 and 2 are passed here.
QString scaledName(const QString& name, int scale)
{
    return scale == 1 ? name + QStringLiteral(".png") : name + QStringLiteral("@2x.png");
}

} // namespace

// Each slot with a matching _data slot runs once for every row that slot adds, and reads that
// row's columns through QFETCH.
class tst_Art : public QObject {
    Q_OBJECT

private slots:
    void pictureFormat_data();
    void pictureFormat();
    void padPaperIsPlainWhere_data();
    void padPaperIsPlainWhere();
    void padCornersCurlInsideTurnZones();
    void cursorHotSpotIsFingertip_data();
    void cursorHotSpotIsFingertip();
    void buttonGlyphColours_data();
    void buttonGlyphColours();
    void iconShowsOpenCalendar_data();
    void iconShowsOpenCalendar();
    void smallIconsArePixelArt_data();
    void smallIconsArePixelArt();
    void paperSound();
};

void tst_Art::pictureFormat_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("alpha");

    // Describes one picture at scale 1; when doubled is set, an @2x row is added with both sizes
    // multiplied by two.
    struct Picture {
        const char* name;
        int width;
        int height;
        bool alpha; // the opaque pictures have no alpha channel
        bool doubled;
    };
    const Picture pictures[] = {
        {"CalendarPad_", 387, 278, false, true},
        {"CliquezIci", 176, 32, false, true},
        {"RightHand", 32, 32, true, true},
        {"LeftHand", 32, 32, true, true},
        {"TopHand", 32, 32, true, true},
        {"tick", 18, 18, true, true},
        {"tick_disabled", 18, 18, true, true},
        {"cross", 18, 18, true, true},
        {"cross_disabled", 18, 18, true, true},
        {"icon16", 16, 16, true, false},
        {"icon32", 32, 32, true, false},
        {"icon48", 48, 48, true, false},
        {"icon64", 64, 64, true, false},
        {"icon128", 128, 128, true, false},
        {"icon256", 256, 256, true, false},
    };
    for (const Picture& p : pictures) {
        for (int scale : {1, 2}) {
            if (scale == 2 && !p.doubled)
                continue;
            const QString file = scaledName(QLatin1String(p.name), scale);
            QTest::newRow(qPrintable(file)) << file << p.width * scale << p.height * scale << p.alpha;
        }
    }
}

void tst_Art::pictureFormat()
{
    QFETCH(QString, file);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, alpha);
    const QImage image = loadArt(file);
    QVERIFY2(!image.isNull(), qPrintable(file + QStringLiteral(" does not load")));
    QCOMPARE(image.size(), QSize(width, height));
    // Opaque pictures must be stored without an alpha channel, and cursors, glyphs and icons must
    // have one, so a re-export that adds or drops alpha fails here.
    QCOMPARE(image.hasAlphaChannel(), alpha);
}

// The page texts are drawn on white cells and the editors sit on the pages: any
// grain, shade or ring there would show as boxes around the texts.
void tst_Art::padPaperIsPlainWhere_data()
{
    QTest::addColumn<int>("scale");
    QTest::addColumn<QRect>("area");
    // Areas are written in 1x page pixels and the slot scales them, so the same rectangles cover
    // both files.
    for (int scale : {1, 2}) {
        const QByteArray suffix = scale == 1 ? "" : " @2x";
        QTest::newRow("year, month, date box, notes" + suffix)
            << scale << QRect(QPoint(16, 16), QPoint(170, 248));
        QTest::newRow("footer beside the left curl" + suffix)
            << scale << QRect(QPoint(26, 249), QPoint(170, 263));
        QTest::newRow("hour labels and fields" + suffix) << scale << QRect(QPoint(216, 16), QPoint(357, 263));
    }
}

void tst_Art::padPaperIsPlainWhere()
{
    QFETCH(int, scale);
    QFETCH(QRect, area);
    const QString file = scaledName(QStringLiteral("CalendarPad_"), scale);
    const QImage image = loadArt(file);
    QVERIFY2(!image.isNull(), qPrintable(file + QStringLiteral(" does not load")));
    // Scaling the corner and the size, rather than both corners, keeps the far edge inclusive. At
    // @2x, 16..170 by 16..248 becomes 32..341 by 32..497, which covers every device pixel of the
    // 1x area.
    const QRect pixels(area.topLeft() * scale, area.size() * scale);
    // Stops at the first pixel that is not white and reports it in device pixels of the checked
    // file.
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            if (!isWhite(image.pixel(x, y)))
                QFAIL(qPrintable(QStringLiteral("pixel (%1,%2) is not white").arg(x).arg(y)));
}

void tst_Art::padCornersCurlInsideTurnZones()
{
    // Only the 1x page is checked, because the marks and the zones are both in 1x coordinates.
    const QString file = QStringLiteral("CalendarPad_.png");
    const QImage image = loadArt(file);
    QVERIFY2(!image.isNull(), qPrintable(file + QStringLiteral(" does not load")));
    // The curl marks lie in the page-turn zones; the paper of each page must show them.
    const QRect marks[]
        = {QRect(QPoint(12, 250), QPoint(23, 265)), QRect(QPoint(359, 249), QPoint(372, 265))};
    // Index 0 pairs the left mark with kPriorCorner, and index 1 pairs the right mark with
    // kNextCorner.
    const QRect zones[] = {rectOf(kPriorCorner), rectOf(kNextCorner)};
    for (int corner = 0; corner < 2; ++corner) {
        // contains requires the whole mark box to lie inside its zone, not just to overlap it.
        QVERIFY(zones[corner].contains(marks[corner]));
        int marked = 0;
        for (int y = marks[corner].top(); y < marks[corner].bottom(); ++y)
            for (int x = marks[corner].left() + 1; x < marks[corner].right(); ++x)
                marked += isWhite(image.pixel(x, y)) ? 0 : 1;
        // More than a quarter of the box must be ink. The left box is 12 by 16, so more than 48
        // pixels must be non-white.
        QVERIFY2(marked > marks[corner].width() * marks[corner].height() / 4,
            qPrintable(QStringLiteral("corner %1 shows no curl").arg(corner)));
    }
}

void tst_Art::cursorHotSpotIsFingertip_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("hotSpot");
    QTest::addColumn<QPoint>("pointing");
    // The hot spot is in 1x pixels, and pointing is a unit step in the direction the finger
    // points.
    QTest::newRow("RightHand") << QStringLiteral("RightHand") << QPoint(29, 11) << QPoint(1, 0);
    QTest::newRow("LeftHand") << QStringLiteral("LeftHand") << QPoint(1, 11) << QPoint(-1, 0);
    QTest::newRow("TopHand") << QStringLiteral("TopHand") << QPoint(11, 3) << QPoint(0, -1);
}

void tst_Art::cursorHotSpotIsFingertip()
{
    QFETCH(QString, name);
    QFETCH(QPoint, hotSpot);
    QFETCH(QPoint, pointing);

    // Each line of cursors.txt must read exactly "name x y". A line with extra spaces or a
    // trailing carriage return does not match, so the listed hot spot and this row must agree
    // exactly.
    const QString listed
        = QString::fromLatin1(readAll(sourcePath(QStringLiteral("resources/art/cursors.txt"))));
    QVERIFY2(listed.split(QLatin1Char('\n'))
                 .contains(QStringLiteral("%1 %2 %3").arg(name).arg(hotSpot.x()).arg(hotSpot.y())),
        "cursors.txt does not list this hot spot");

    for (int scale : {1, 2}) {
        const QString file = scaledName(name, scale);
        const QImage image = loadArt(file);
        QVERIFY2(!image.isNull(), qPrintable(file + QStringLiteral(" does not load")));
        const QPoint spot = hotSpot * scale;
        // The hot spot has to land on nearly opaque pixels of the hand, not on the transparent
        // surround.
        QVERIFY2(qAlpha(image.pixel(spot)) >= 200, "the hot spot is not on the hand");
        // Coming from the side the finger points to, the first solid pixel is the tip.
        QPoint p = spot;
        // Walks from the hot spot to the image edge in the pointing direction.
        while (image.valid(p + pointing))
            p += pointing;
        // Walks back to the first pixel with alpha of at least 128. The walk cannot pass the hot
        // spot, because that pixel was just required to have alpha of at least 200.
        while (qAlpha(image.pixel(p)) < 128)
            p -= pointing;
        // One pixel of slack per scale. For RightHand @2x the spot is (58,22), so a tip found at
        // (60,22) passes and one at (61,22) fails.
        QVERIFY2((p - spot).manhattanLength() <= scale,
            qPrintable(QStringLiteral("@%1x: the fingertip is at (%2,%3)").arg(scale).arg(p.x()).arg(p.y())));
    }
}

void tst_Art::buttonGlyphColours_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<char>("dominant"); // 'r', 'g' or '-' for grey
    for (const char* suffix : {".png", "@2x.png"}) {
        QTest::newRow(QByteArray("tick") + suffix) << QStringLiteral("tick") + QLatin1String(suffix) << 'g';
        QTest::newRow(QByteArray("cross") + suffix) << QStringLiteral("cross") + QLatin1String(suffix) << 'r';
        QTest::newRow(QByteArray("tick_disabled") + suffix)
            << QStringLiteral("tick_disabled") + QLatin1String(suffix) << '-';
        QTest::newRow(QByteArray("cross_disabled") + suffix)
            << QStringLiteral("cross_disabled") + QLatin1String(suffix) << '-';
    }
}

void tst_Art::buttonGlyphColours()
{
    QFETCH(QString, file);
    QFETCH(char, dominant);
    const QImage image = loadArt(file);
    QVERIFY2(!image.isNull(), qPrintable(file + QStringLiteral(" does not load")));
    double sum[3] = {0, 0, 0};
    int solid = 0;
    int saturated = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Only nearly opaque pixels count, so anti-aliased edges neither add colour nor make
            // up the solid count.
            if (qAlpha(pixel) < 250)
                continue;
            const int rgb[3] = {qRed(pixel), qGreen(pixel), qBlue(pixel)};
            for (int c = 0; c < 3; ++c)
                sum[c] += rgb[c];
            // A pixel counts as coloured when its channels spread by more than 24. For example,
            // (120,140,120) counts as grey and (100,140,100) counts as coloured.
            saturated += std::max({rgb[0], rgb[1], rgb[2]}) - std::min({rgb[0], rgb[1], rgb[2]}) > 24 ? 1 : 0;
            ++solid;
        }
    }
    // More than a tenth of the pixels must be solid. For an 18 by 18 glyph that means more than 32
    // pixels.
    QVERIFY2(solid > image.width() * image.height() / 10, "the glyph is nearly empty");
    // Red must outweigh each other channel by 1.5 times and green by 1.3 times. Disabled glyphs
    // must have no coloured solid pixel at all.
    switch (dominant) {
    case 'r':
        QVERIFY(sum[0] > 1.5 * sum[1] && sum[0] > 1.5 * sum[2]);
        break;
    case 'g':
        QVERIFY(sum[1] > 1.3 * sum[0] && sum[1] > 1.3 * sum[2]);
        break;
    default:
        QCOMPARE(saturated, 0);
        break;
    }
}

void tst_Art::iconShowsOpenCalendar_data()
{
    QTest::addColumn<int>("size");
    for (int size : {16, 32, 48, 64, 128, 256})
        QTest::newRow(qPrintable(QStringLiteral("icon%1").arg(size))) << size;
}

// A blue arrow head on each side, a red digit on each page, and white paper under them.
void tst_Art::iconShowsOpenCalendar()
{
    QFETCH(int, size);
    const QString file = QStringLiteral("icon%1.png").arg(size);
    const QImage image = loadArt(file);
    QVERIFY2(!image.isNull(), qPrintable(file + QStringLiteral(" does not load")));
    // Counts the pixels in an inclusive area that have alpha of at least 200 and pass the given
    // colour test.
    auto count = [&](const QRect& area, auto&& test) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += qAlpha(image.pixel(x, y)) >= 200 && test(image.pixel(x, y)) ? 1 : 0;
        return n;
    };
    auto blue = [](QRgb p) { return qBlue(p) >= 110 && qBlue(p) > 2 * qRed(p) && qBlue(p) > 2 * qGreen(p); };
    auto red = [](QRgb p) { return qRed(p) >= 170 && qGreen(p) < 90 && qBlue(p) < 90; };
    auto white = [](QRgb p) { return qRed(p) >= 245 && qGreen(p) >= 245 && qBlue(p) >= 245; };

    // At size 16, band is 2, half is 8 and across is 1, so the top box spans x 7..8 and y 0..1. At
    // size 256 the top box spans x 112..143 and y 0..31.
    const int band = std::max(2, size / 8);
    const int half = size / 2;
    const int across = std::max(1, size / 16);
    const QRect sides[] = {
        QRect(half - across, 0, 2 * across, band), // top
        QRect(half - across, size - band, 2 * across, band), // bottom
        QRect(0, half - across, band, 2 * across), // left
        QRect(size - band, half - across, band, 2 * across), // right
    };
    // A third of each edge box must be blue. At size 16 that is one of the box's four pixels.
    for (const QRect& side : sides)
        QVERIFY2(count(side, blue) >= side.width() * side.height() / 3,
            qPrintable(QStringLiteral("no arrow head at (%1,%2)").arg(side.x()).arg(side.y())));

    // The pages leave out the edge bands and split at half, so the arrow heads never count toward
    // the pages.
    const QRect leftPage(band, band, half - band, size - 2 * band);
    const QRect rightPage(half, band, half - band, size - 2 * band);
    // The red and white thresholds grow with the area: 1 pixel at size 16 and 327 pixels at size
    // 256.
    const int digitInk = size * size / 200;
    QVERIFY2(count(leftPage, red) >= digitInk, "no red digit on the left page");
    QVERIFY2(count(rightPage, red) >= digitInk, "no red digit on the right page");
    QVERIFY2(count(leftPage, white) >= digitInk, "the left page is not white");
    QVERIFY2(count(rightPage, white) >= digitInk, "the right page is not white");
    // The "1" is narrower than the "2": mirrored or swapped digits show here.
    QVERIFY(count(leftPage, red) <= count(rightPage, red));
}

void tst_Art::smallIconsArePixelArt_data()
{
    QTest::addColumn<int>("size");
    // Only the two smallest icons are held to these rules.
    QTest::newRow("icon16") << 16;
    QTest::newRow("icon32") << 32;
}

// Title bars show these unscaled: no half-transparent edges, and the 16-colour look.
void tst_Art::smallIconsArePixelArt()
{
    QFETCH(int, size);
    const QString file = QStringLiteral("icon%1.png").arg(size);
    const QImage image = loadArt(file);
    QVERIFY2(!image.isNull(), qPrintable(file + QStringLiteral(" does not load")));
    QSet<QRgb> colours;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Every pixel must be either fully transparent or fully opaque.
            QVERIFY2(qAlpha(pixel) == 0 || qAlpha(pixel) == 255,
                qPrintable(QStringLiteral("pixel (%1,%2) is half transparent").arg(x).arg(y)));
            if (qAlpha(pixel) == 255)
                colours.insert(pixel);
        }
    }
    // Opaque colours are told apart by their full RGB value. Alpha is 255 for all of them, so it
    // does not split any colour in two.
    QVERIFY2(colours.size() <= 16, qPrintable(QStringLiteral("%1 colours").arg(colours.size())));
}

// The player stops a sound about 150 ms before its end, so the noise must be over
// well before the file ends; the rest is held as digital silence.
void tst_Art::paperSound()
{
    const QByteArray wav = readAll(sourcePath(QStringLiteral("resources/sound/paper.wav")));
    // The file must be longer than the 44-byte size of a minimal RIFF, fmt and data header, so
    // these reads of fixed offsets stay inside it.
    QVERIFY(wav.size() > 44);
    QVERIFY2(wav.size() < 40 * 1024, "the page sound should stay small");
    QVERIFY(wav.startsWith("RIFF") && wav.mid(8, 4) == "WAVE");
    // The RIFF size field at offset 4 counts every byte after the first eight.
    QCOMPARE(qFromLittleEndian<quint32>(wav.constData() + 4), quint32(wav.size() - 8));

    QByteArray format;
    QByteArray samples;
    // Chunk walk: starting after the RIFF tag, size and WAVE tag, each chunk is a 4-byte id
    // followed by a little-endian 32-bit length.
    for (qsizetype pos = 12; pos + 8 <= wav.size();) {
        const QByteArray id = wav.mid(pos, 4);
        const quint32 length = qFromLittleEndian<quint32>(wav.constData() + pos + 4);
        // Checked before mid, so a truncated or corrupt length fails here instead of yielding a
        // short chunk.
        QVERIFY2(pos + 8 + qsizetype(length) <= wav.size(), "a chunk runs past the end of the file");
        // When an id repeats, the later chunk replaces the earlier one.
        if (id == "fmt ")
            format = wav.mid(pos + 8, length);
        else if (id == "data")
            samples = wav.mid(pos + 8, length);
        // Odd-length chunks carry a pad byte. A 5-byte chunk at offset 12 moves pos to 12 + 8 + 5
        // + 1 = 26.
        pos += 8 + qsizetype(length) + (length & 1);
    }
    QVERIFY(format.size() >= 16);
    // The fmt fields checked here are, in order: format tag, channels, sample rate, bytes per
    // second, block align and bits per sample. Together they require 16-bit mono PCM at 22050 Hz.
    QCOMPARE(qFromLittleEndian<quint16>(format.constData()), quint16(1)); // PCM
    QCOMPARE(qFromLittleEndian<quint16>(format.constData() + 2), quint16(1)); // mono
    const quint32 rate = qFromLittleEndian<quint32>(format.constData() + 4);
    QCOMPARE(rate, quint32(22050));
    QCOMPARE(qFromLittleEndian<quint32>(format.constData() + 8), rate * 2); // bytes per second
    QCOMPARE(qFromLittleEndian<quint16>(format.constData() + 12), quint16(2)); // block align
    QCOMPARE(qFromLittleEndian<quint16>(format.constData() + 14), quint16(16));
    // With 16-bit mono, every sample is one 2-byte pair.
    QVERIFY(samples.size() % 2 == 0);

    const qsizetype count = samples.size() / 2;
    auto sample = [&](qsizetype i) { return qFromLittleEndian<qint16>(samples.constData() + 2 * i); };
    // first is the first non-zero sample and last is the final one. In an all-zero file they end
    // at count and -1.
    qsizetype first = 0;
    while (first < count && sample(first) == 0)
        ++first;
    qsizetype last = count - 1;
    while (last >= 0 && sample(last) == 0)
        --last;
    // Requiring last > first also rejects a sound with only one non-zero sample.
    QVERIFY2(last > first, "the sound is silent");
    // Example: 8820 samples from first to last are 0.4 s of sound. The zero tail must then hold at
    // least 5513 samples to reach 0.25 s.
    const double soundSeconds = double(last - first + 1) / rate;
    const double silenceSeconds = double(count - 1 - last) / rate;
    QVERIFY2(soundSeconds >= 0.3 && soundSeconds <= 0.55, qPrintable(QString::number(soundSeconds)));
    QVERIFY2(silenceSeconds >= 0.25, qPrintable(QString::number(silenceSeconds)));
    // Fewer than 441 leading zero samples are allowed, which keeps the start under 0.02 s.
    QVERIFY2(double(first) / rate < 0.02, "the sound starts late");
}

QTEST_GUILESS_MAIN(tst_Art)
#include "tst_art.moc"
