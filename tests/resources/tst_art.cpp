// Checks the committed pictures and the page sound against what the program relies on:
// sizes and formats, white paper where the page texts and editors go, cursor hot spots
// on the fingertips, and a sound that survives the player cutting off its end.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QPoint>
#include <QSet>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <cstdlib>

namespace {

QString sourcePath(const QString& relative)
{
    return QDir(qEnvironmentVariable("TAVEL_SOURCE_DIR")).filePath(relative);
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Just enough of a PNG reader for 8-bit, non-interlaced RGB and RGBA files, so the
// logic-only test suite needs no image library.
struct Png {
    int width = 0;
    int height = 0;
    int colourType = -1;
    int bytesPerPixel = 0;
    QByteArray pixels; // unfiltered rows, no filter bytes
    QString error;

    bool ok() const { return error.isEmpty(); }
    const uchar* at(int x, int y) const
    {
        return reinterpret_cast<const uchar*>(pixels.constData())
            + (qsizetype(y) * width + x) * bytesPerPixel;
    }
    bool isWhite(int x, int y) const
    {
        const uchar* p = at(x, y);
        return p[0] == 255 && p[1] == 255 && p[2] == 255;
    }
    int alpha(int x, int y) const { return bytesPerPixel == 4 ? at(x, y)[3] : 255; }
};

int paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return a;
    return pb <= pc ? b : c;
}

Png loadPng(const QString& path)
{
    Png png;
    const QByteArray data = readAll(path);
    if (!data.startsWith("\x89PNG\r\n\x1a\n")) {
        png.error = QStringLiteral("not a PNG file");
        return png;
    }
    QByteArray compressed;
    qsizetype pos = 8;
    int bitDepth = 0;
    int interlace = 0;
    while (pos + 12 <= data.size()) {
        const quint32 length = qFromBigEndian<quint32>(data.constData() + pos);
        const QByteArray type = data.mid(pos + 4, 4);
        const QByteArray body = data.mid(pos + 8, length);
        if (type == "IHDR") {
            png.width = int(qFromBigEndian<quint32>(body.constData()));
            png.height = int(qFromBigEndian<quint32>(body.constData() + 4));
            bitDepth = uchar(body.at(8));
            png.colourType = uchar(body.at(9));
            interlace = uchar(body.at(12));
        } else if (type == "IDAT") {
            compressed += body;
        }
        pos += 12 + qsizetype(length);
    }
    if (bitDepth != 8 || interlace != 0 || (png.colourType != 2 && png.colourType != 6)) {
        png.error = QStringLiteral("expected 8-bit non-interlaced RGB or RGBA");
        return png;
    }
    png.bytesPerPixel = png.colourType == 6 ? 4 : 3;
    const qsizetype stride = qsizetype(png.width) * png.bytesPerPixel;
    const qsizetype expected = (stride + 1) * png.height;
    QByteArray sized(4, '\0');
    qToBigEndian<quint32>(quint32(expected), sized.data());
    const QByteArray raw = qUncompress(sized + compressed);
    if (raw.size() != expected) {
        png.error = QStringLiteral("image data does not decode to its stated size");
        return png;
    }
    png.pixels.resize(stride * png.height);
    auto* out = reinterpret_cast<uchar*>(png.pixels.data());
    const auto* in = reinterpret_cast<const uchar*>(raw.constData());
    const int bpp = png.bytesPerPixel;
    for (int y = 0; y < png.height; ++y) {
        const uchar filter = in[y * (stride + 1)];
        const uchar* src = in + y * (stride + 1) + 1;
        uchar* row = out + y * stride;
        const uchar* up = y > 0 ? row - stride : nullptr;
        for (qsizetype i = 0; i < stride; ++i) {
            const int a = i >= bpp ? row[i - bpp] : 0;
            const int b = up ? up[i] : 0;
            const int c = (up && i >= bpp) ? up[i - bpp] : 0;
            int predictor = 0;
            switch (filter) {
            case 0:
                predictor = 0;
                break;
            case 1:
                predictor = a;
                break;
            case 2:
                predictor = b;
                break;
            case 3:
                predictor = (a + b) / 2;
                break;
            case 4:
                predictor = paeth(a, b, c);
                break;
            default:
                png.error = QStringLiteral("unknown row filter %1").arg(filter);
                return png;
            }
            row[i] = uchar(src[i] + predictor);
        }
    }
    return png;
}

QString scaledName(const QString& name, int scale)
{
    return scale == 1 ? name + QStringLiteral(".png") : name + QStringLiteral("@2x.png");
}

} // namespace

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
    QTest::addColumn<int>("colourType");

    struct Picture {
        const char* name;
        int width;
        int height;
        int colourType; // 2 = RGB, the opaque pictures; 6 = RGBA
        bool doubled;
    };
    const Picture pictures[] = {
        {"CalendarPad_", 387, 278, 2, true},
        {"CliquezIci", 176, 32, 2, true},
        {"RightHand", 32, 32, 6, true},
        {"LeftHand", 32, 32, 6, true},
        {"TopHand", 32, 32, 6, true},
        {"tick", 18, 18, 6, true},
        {"tick_disabled", 18, 18, 6, true},
        {"cross", 18, 18, 6, true},
        {"cross_disabled", 18, 18, 6, true},
        {"icon16", 16, 16, 6, false},
        {"icon32", 32, 32, 6, false},
        {"icon48", 48, 48, 6, false},
        {"icon64", 64, 64, 6, false},
        {"icon128", 128, 128, 6, false},
        {"icon256", 256, 256, 6, false},
    };
    for (const Picture& p : pictures) {
        for (int scale : {1, 2}) {
            if (scale == 2 && !p.doubled)
                continue;
            const QString file = scaledName(QLatin1String(p.name), scale);
            QTest::newRow(qPrintable(file)) << file << p.width * scale << p.height * scale << p.colourType;
        }
    }
}

void tst_Art::pictureFormat()
{
    QFETCH(QString, file);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, colourType);
    const Png png = loadPng(sourcePath(QStringLiteral("resources/art/") + file));
    QVERIFY2(png.ok(), qPrintable(png.error));
    QCOMPARE(png.width, width);
    QCOMPARE(png.height, height);
    QCOMPARE(png.colourType, colourType);
}

// The page texts are drawn on white cells and the editors sit on the pages: any
// grain, shade or ring there would show as boxes around the texts.
void tst_Art::padPaperIsPlainWhere_data()
{
    QTest::addColumn<int>("scale");
    QTest::addColumn<QRect>("area");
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
    const Png png = loadPng(
        sourcePath(QStringLiteral("resources/art/") + scaledName(QStringLiteral("CalendarPad_"), scale)));
    QVERIFY2(png.ok(), qPrintable(png.error));
    const QRect pixels(area.topLeft() * scale, area.size() * scale);
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            if (!png.isWhite(x, y))
                QFAIL(qPrintable(QStringLiteral("pixel (%1,%2) is not white").arg(x).arg(y)));
}

void tst_Art::padCornersCurlInsideTurnZones()
{
    const Png png = loadPng(sourcePath(QStringLiteral("resources/art/CalendarPad_.png")));
    QVERIFY2(png.ok(), qPrintable(png.error));
    // The curl marks lie in the page-turn zones; the paper of each page must show them.
    const QRect marks[]
        = {QRect(QPoint(12, 250), QPoint(23, 265)), QRect(QPoint(359, 249), QPoint(372, 265))};
    const QRect zones[] = {QRect(QPoint(1, 249), QPoint(36, 269)), QRect(QPoint(349, 249), QPoint(384, 269))};
    for (int corner = 0; corner < 2; ++corner) {
        QVERIFY(zones[corner].contains(marks[corner]));
        int marked = 0;
        for (int y = marks[corner].top(); y < marks[corner].bottom(); ++y)
            for (int x = marks[corner].left() + 1; x < marks[corner].right(); ++x)
                marked += png.isWhite(x, y) ? 0 : 1;
        QVERIFY2(marked > marks[corner].width() * marks[corner].height() / 4,
            qPrintable(QStringLiteral("corner %1 shows no curl").arg(corner)));
    }
}

void tst_Art::cursorHotSpotIsFingertip_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("hotSpot");
    QTest::addColumn<QPoint>("pointing");
    QTest::newRow("RightHand") << QStringLiteral("RightHand") << QPoint(29, 11) << QPoint(1, 0);
    QTest::newRow("LeftHand") << QStringLiteral("LeftHand") << QPoint(1, 11) << QPoint(-1, 0);
    QTest::newRow("TopHand") << QStringLiteral("TopHand") << QPoint(11, 3) << QPoint(0, -1);
}

void tst_Art::cursorHotSpotIsFingertip()
{
    QFETCH(QString, name);
    QFETCH(QPoint, hotSpot);
    QFETCH(QPoint, pointing);

    const QString listed
        = QString::fromLatin1(readAll(sourcePath(QStringLiteral("resources/art/cursors.txt"))));
    QVERIFY2(listed.split(QLatin1Char('\n'))
                 .contains(QStringLiteral("%1 %2 %3").arg(name).arg(hotSpot.x()).arg(hotSpot.y())),
        "cursors.txt does not list this hot spot");

    for (int scale : {1, 2}) {
        const Png png = loadPng(sourcePath(QStringLiteral("resources/art/") + scaledName(name, scale)));
        QVERIFY2(png.ok(), qPrintable(png.error));
        const QPoint spot = hotSpot * scale;
        QVERIFY2(png.alpha(spot.x(), spot.y()) >= 200, "the hot spot is not on the hand");
        // Coming from the side the finger points to, the first solid pixel is the tip.
        QPoint p = spot;
        while (p.x() + pointing.x() >= 0 && p.x() + pointing.x() < png.width && p.y() + pointing.y() >= 0
            && p.y() + pointing.y() < png.height)
            p += pointing;
        while (png.alpha(p.x(), p.y()) < 128)
            p -= pointing;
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
    const Png png = loadPng(sourcePath(QStringLiteral("resources/art/") + file));
    QVERIFY2(png.ok(), qPrintable(png.error));
    double sum[3] = {0, 0, 0};
    int solid = 0;
    int saturated = 0;
    for (int y = 0; y < png.height; ++y) {
        for (int x = 0; x < png.width; ++x) {
            if (png.alpha(x, y) < 250)
                continue;
            const uchar* p = png.at(x, y);
            for (int c = 0; c < 3; ++c)
                sum[c] += p[c];
            saturated += std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) > 24 ? 1 : 0;
            ++solid;
        }
    }
    QVERIFY2(solid > png.width * png.height / 10, "the glyph is nearly empty");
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
    const Png png = loadPng(sourcePath(QStringLiteral("resources/art/icon%1.png").arg(size)));
    QVERIFY2(png.ok(), qPrintable(png.error));
    auto count = [&](const QRect& area, auto&& test) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += png.alpha(x, y) >= 200 && test(png.at(x, y)) ? 1 : 0;
        return n;
    };
    auto blue = [](const uchar* p) { return p[2] >= 110 && p[2] > 2 * p[0] && p[2] > 2 * p[1]; };
    auto red = [](const uchar* p) { return p[0] >= 170 && p[1] < 90 && p[2] < 90; };
    auto white = [](const uchar* p) { return p[0] >= 245 && p[1] >= 245 && p[2] >= 245; };

    const int band = std::max(2, size / 8);
    const int half = size / 2;
    const int across = std::max(1, size / 16);
    const QRect sides[] = {
        QRect(half - across, 0, 2 * across, band), // top
        QRect(half - across, size - band, 2 * across, band), // bottom
        QRect(0, half - across, band, 2 * across), // left
        QRect(size - band, half - across, band, 2 * across), // right
    };
    for (const QRect& side : sides)
        QVERIFY2(count(side, blue) >= side.width() * side.height() / 3,
            qPrintable(QStringLiteral("no arrow head at (%1,%2)").arg(side.x()).arg(side.y())));

    const QRect leftPage(band, band, half - band, size - 2 * band);
    const QRect rightPage(half, band, half - band, size - 2 * band);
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
    QTest::newRow("icon16") << 16;
    QTest::newRow("icon32") << 32;
}

// Title bars show these unscaled: no half-transparent edges, and the 16-colour look.
void tst_Art::smallIconsArePixelArt()
{
    QFETCH(int, size);
    const Png png = loadPng(sourcePath(QStringLiteral("resources/art/icon%1.png").arg(size)));
    QVERIFY2(png.ok(), qPrintable(png.error));
    QSet<quint32> colours;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const int a = png.alpha(x, y);
            QVERIFY2(a == 0 || a == 255,
                qPrintable(QStringLiteral("pixel (%1,%2) is half transparent").arg(x).arg(y)));
            if (a == 255) {
                const uchar* p = png.at(x, y);
                colours.insert(quint32(p[0]) << 16 | quint32(p[1]) << 8 | p[2]);
            }
        }
    }
    QVERIFY2(colours.size() <= 16, qPrintable(QStringLiteral("%1 colours").arg(colours.size())));
}

// The player stops a sound about 150 ms before its end, so the noise must be over
// well before the file ends; the rest is held as digital silence.
void tst_Art::paperSound()
{
    const QByteArray wav = readAll(sourcePath(QStringLiteral("resources/sound/paper.wav")));
    QVERIFY(wav.size() > 44);
    QVERIFY2(wav.size() < 40 * 1024, "the page sound should stay small");
    QVERIFY(wav.startsWith("RIFF") && wav.mid(8, 4) == "WAVE");
    QCOMPARE(qFromLittleEndian<quint32>(wav.constData() + 4), quint32(wav.size() - 8));

    QByteArray format;
    QByteArray samples;
    for (qsizetype pos = 12; pos + 8 <= wav.size();) {
        const QByteArray id = wav.mid(pos, 4);
        const quint32 length = qFromLittleEndian<quint32>(wav.constData() + pos + 4);
        QVERIFY2(pos + 8 + qsizetype(length) <= wav.size(), "a chunk runs past the end of the file");
        if (id == "fmt ")
            format = wav.mid(pos + 8, length);
        else if (id == "data")
            samples = wav.mid(pos + 8, length);
        pos += 8 + qsizetype(length) + (length & 1);
    }
    QVERIFY(format.size() >= 16);
    QCOMPARE(qFromLittleEndian<quint16>(format.constData()), quint16(1)); // PCM
    QCOMPARE(qFromLittleEndian<quint16>(format.constData() + 2), quint16(1)); // mono
    const quint32 rate = qFromLittleEndian<quint32>(format.constData() + 4);
    QCOMPARE(rate, quint32(22050));
    QCOMPARE(qFromLittleEndian<quint32>(format.constData() + 8), rate * 2); // bytes per second
    QCOMPARE(qFromLittleEndian<quint16>(format.constData() + 12), quint16(2)); // block align
    QCOMPARE(qFromLittleEndian<quint16>(format.constData() + 14), quint16(16));
    QVERIFY(samples.size() % 2 == 0);

    const qsizetype count = samples.size() / 2;
    auto sample = [&](qsizetype i) { return qFromLittleEndian<qint16>(samples.constData() + 2 * i); };
    qsizetype first = 0;
    while (first < count && sample(first) == 0)
        ++first;
    qsizetype last = count - 1;
    while (last >= 0 && sample(last) == 0)
        --last;
    QVERIFY2(last > first, "the sound is silent");
    const double soundSeconds = double(last - first + 1) / rate;
    const double silenceSeconds = double(count - 1 - last) / rate;
    QVERIFY2(soundSeconds >= 0.3 && soundSeconds <= 0.55, qPrintable(QString::number(soundSeconds)));
    QVERIFY2(silenceSeconds >= 0.25, qPrintable(QString::number(silenceSeconds)));
    QVERIFY2(double(first) / rate < 0.02, "the sound starts late");
}

QTEST_GUILESS_MAIN(tst_Art)
#include "tst_art.moc"
