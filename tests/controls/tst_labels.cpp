/*
 * Qt Test suite for the two raised-text label widgets, TMagicLabel and TSpecialLabel, through
 * their shared base RaisedText. init builds a shown host window with a known background colour and
 * routes platform error messages into m_errors; cleanup deletes the host, and with it every label,
 * and clears the sink. Tests build labels with makeLabel, draw them with a non-antialiased font
 * and grab them into images, so drawing checks can compare exact pixel colours. Blinking is driven
 * by emitting the labels' "blinkTimer" timeout directly instead of waiting, and WidgetProbe counts
 * paints, resizes and changes made during paint.
 */
#include "controls/TMagicLabel.h"
#include "controls/TSpecialLabel.h"
#include "platform/gui/ErrorDisplay.h"

#include "WidgetProbe.h"

#include <QHBoxLayout>
#include <QImage>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Used both as the host's Window colour and as the label colour, so any pixel no copy covers has
// this exact value.
const QColor kBackground(0x20, 0x40, 0x60);
const QColor kWhite(0xFF, 0xFF, 0xFF);
const QColor kGray(0x80, 0x80, 0x80);
const QColor kSilver(0xC0, 0xC0, 0xC0);
const QColor kBlack(0, 0, 0);
const QColor kRed(0xFF, 0, 0);
// No label under test uses this green, so an exact match in the reference image marks a glyph
// pixel and nothing else.
const QColor kProbe(0, 0xFF, 0); // face of the one-copy reference renders

// Without antialiasing every glyph pixel is exactly its copy's colour.
QFont crispFont(int pixels = 18)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    // A pixel size, not a point size, keeps glyph metrics independent of the screen's DPI, so
    // expected sizes and offsets stay in pixels.
    font.setPixelSize(pixels);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

// grab() paints the widget synchronously, so each call is a paint. Converting to RGB32 gives every
// pixel full alpha, so pixel() matches QColor::rgb() and two grabs compare by content.
QImage render(QWidget* widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Exact scan of every pixel; an empty image or a colour off by one step gives false.
bool hasColor(const QImage& image, const QColor& color)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == color.rgb())
                return true;
        }
    }
    return false;
}

// The image of a label that drew no text: every pixel is the background colour.
QImage filled(const QSize& size, const QColor& color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// Performs one blink step at once. The timer is found by its object name and its timeout signal is
// emitted through the meta-object; in the same thread the connected slot runs before this returns,
// whatever the interval.
void tick(RaisedText* label)
{
    auto* timer = label->findChild<QTimer*>(QStringLiteral("blinkTimer"));
    QVERIFY(timer);
    QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
}

} // namespace

// Each private slot is a test; a slot ending in _data supplies the rows its test runs on. init and
// cleanup run around each test, so every test starts with a fresh host and an empty error list.
class TestLabels : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void constructionDefaults_data();
    void constructionDefaults();
    void copiesLieAtTheirOffsets_data();
    void copiesLieAtTheirOffsets();
    void linesBreakAtWidthWithoutWordWrap();
    void onlyFirst255CharactersDrawn();
    void acceleratorMarks_data();
    void acceleratorMarks();
    void writesRedrawAtOnceOrLater_data();
    void writesRedrawAtOnceOrLater();
    void magicBlinkPhasesFollowTicks();
    void magicBlinkReadReturnsToNormal();
    void zeroBlinkSpeedGivesNoTicks();
    void magicKeepsLastCaption();
    void specialSizesItselfToCaption_data();
    void specialSizesItselfToCaption();
    void specialSizeLeftAloneWhenOffOrInLayout();
    void specialBlinkEmptiesAndRestoresCaption();
    void specialBlinkSpeedIsFull32Bit();
    void specialWithoutParentReportsError();
    void paintsChangeNothing_data();
    void paintsChangeNothing();
    void specialFitsWhenItsTextNeedsOtherRoom_data();
    void specialFitsWhenItsTextNeedsOtherRoom();
    void sameCaptionChangesNothing_data();
    void sameCaptionChangesNothing();
    void clicks_data();
    void clicks();

private:
    // Any kind other than "special" gives a TMagicLabel.
    RaisedText* makeLabel(const QString& kind);
    // Owns the host window and, through Qt parenting, every label made on it; resetting it deletes
    // them all.
    std::unique_ptr<QWidget> m_host;
    // Messages the labels send to the platform error sink while the current test runs.
    QStringList m_errors;
};

void TestLabels::init()
{
    m_host = std::make_unique<QWidget>();
    QPalette colors = m_host->palette();
    colors.setColor(QPalette::Window, kBackground);
    m_host->setPalette(colors);
    m_host->resize(500, 400);
    m_host->show();
    // Grabs and paint counts are only meaningful once the window is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    m_errors.clear();
    // The lambda captures this, so cleanup must install an empty sink before the test object can
    // go away.
    platform::setErrorSink([this](const QString& message) { m_errors << message; });
}

void TestLabels::cleanup()
{
    // Deleting the host deletes every label parented to it, including ones a failed test left
    // behind.
    m_host.reset();
    platform::setErrorSink({});
}

RaisedText* TestLabels::makeLabel(const QString& kind)
{
    // The cast gives both branches of the conditional the common type RaisedText*.
    RaisedText* label = kind == u"special" ? static_cast<RaisedText*>(new TSpecialLabel(m_host.get()))
                                           : new TMagicLabel(m_host.get());
    // The font is set before show so the first paint already uses the crisp metrics.
    label->setFont(crispFont());
    label->show();
    return label;
}

void TestLabels::constructionDefaults_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QSize>("size");
    // Default sizes of a freshly constructed label of each kind, before any caption is set.
    QTest::newRow("magic") << QStringLiteral("magic") << QSize(95, 20);
    QTest::newRow("special") << QStringLiteral("special") << QSize(65, 17);
}

// Reads the defaults through the Qt property system by name, so each name must be a declared
// property of both kinds.
void TestLabels::constructionDefaults()
{
    QFETCH(QString, kind);
    QFETCH(QSize, size);
    // Unparented, as a stored form creates them before it places them.
    std::unique_ptr<RaisedText> label(
        kind == u"special" ? static_cast<RaisedText*>(new TSpecialLabel) : new TMagicLabel);
    QCOMPARE(label->size(), size);
    QCOMPARE(label->property("Blink").toBool(), false);
    QCOMPARE(label->property("BlinkSpeed").toInt(), 50);
    QCOMPARE(label->property("BlinkColor").value<QColor>(), kRed);
    QCOMPARE(label->property("BlinkTopColor").value<QColor>(), kWhite);
    QCOMPARE(label->property("BlinkBottomColor").value<QColor>(), kGray);
    QCOMPARE(label->property("BlinkTransparent").toBool(), true);
    QCOMPARE(label->property("RaisedTop").toBool(), true);
    QCOMPARE(label->property("RaisedBottom").toBool(), true);
    QCOMPARE(label->property("RaisedTopColor").value<QColor>(), kWhite);
    QCOMPARE(label->property("RaisedBottomColor").value<QColor>(), kGray);
    QCOMPARE(label->property("RaisedTopDistance").toInt(), 1);
    QCOMPARE(label->property("RaisedBottomDistance").toInt(), 1);
    QCOMPARE(label->property("FontColor").value<QColor>(), kSilver);
    QCOMPARE(label->property("Transparent").toBool(), false);
    QCOMPARE(label->property("ShowAccelChar").toBool(), true);
    QCOMPARE(label->property("Caption").toString(), QString());
    // Only the special label has the AutomaticSize property.
    if (kind == u"special")
        QCOMPARE(label->property("AutomaticSize").toBool(), true);
}

// Each row is checked against a composite built from a one-copy reference render: the glyph
// pixels of the reference, shifted to each copy's offset, painted shadow, highlight, face.
void TestLabels::copiesLieAtTheirOffsets_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("centred");
    QTest::addColumn<bool>("top");
    QTest::addColumn<bool>("bottom");
    QTest::addColumn<int>("topDistance");
    QTest::addColumn<int>("bottomDistance");
    QTest::addColumn<QColor>("face");
    QTest::addColumn<QColor>("bottomColor");
    QTest::addColumn<bool>("enabled");

    const QString m = QStringLiteral("magic");
    const QString s = QStringLiteral("special");
    const QString tavel = QStringLiteral("Tavel 99");
    // Worked defaults: highlight at offset 0, face at td = 1, shadow at td + bd = 2.
    QTest::newRow("defaults: white (0,0), face (1,1), grey (2,2)")
        << m << tavel << false << true << true << 1 << 1 << kSilver << kGray << true;
    // Highlight off gives td = 0, so the face sits at 0 and the silver shadow at 0 + 1 = 1.
    QTest::newRow("About window: centred, silver shadow at (1,1)")
        << m << tavel << true << false << true << 1 << 1 << kBlack << kSilver << true;
    QTest::newRow("no raised copies: face alone in the whole label")
        << m << tavel << false << false << false << 1 << 1 << kSilver << kGray << true;
    // With both distances 0 all three copies land on (0,0) and the face, painted last, hides the
    // others.
    QTest::newRow("zero distances: copies coincide under the face")
        << m << tavel << false << true << true << 0 << 0 << kSilver << kGray << true;
    // td = -1 and bd = -2 put the face at -1 and the shadow at -3; pixels shifted above or left of
    // the label fall outside it and are dropped.
    QTest::newRow("negative distances move the copies the other way")
        << m << tavel << false << true << true << -1 << -2 << kSilver << kGray << true;
    QTest::newRow("a long word is clipped to each copy's rectangle")
        << m << QStringLiteral("WWWWWWWWWWWWWWWW") << false << true << true << 1 << 1 << kSilver << kGray
        << true;
    QTest::newRow("disabled: every copy grey text")
        << m << tavel << false << true << true << 1 << 1 << kSilver << kGray << false;
    // Shadow only, with bottom distance 2: face at 0, shadow at (2,2), and the label grows by 2.
    QTest::newRow("special, About title: shadow at (2,2)")
        << s << tavel << false << false << true << 1 << 2 << kRed << kSilver << true;
    QTest::newRow("special, defaults")
        << s << tavel << false << true << true << 1 << 1 << kSilver << kGray << true;
}

// Builds the expected image from a one-copy reference render rather than a stored picture, so the
// check holds for any font metrics.
void TestLabels::copiesLieAtTheirOffsets()
{
    QFETCH(QString, kind);
    QFETCH(QString, caption);
    QFETCH(bool, centred);
    QFETCH(bool, top);
    QFETCH(bool, bottom);
    QFETCH(int, topDistance);
    QFETCH(int, bottomDistance);
    QFETCH(QColor, face);
    QFETCH(QColor, bottomColor);
    QFETCH(bool, enabled);

    RaisedText* label = makeLabel(kind);
    label->setGeometry(10, 10, 95, 30);
    label->setAlignment(centred ? Qt::AlignHCenter : Qt::AlignLeft);
    label->setColor(kBackground);
    label->setFontColor(face);
    label->setRaisedTop(top);
    label->setRaisedBottom(bottom);
    label->setRaisedTopDistance(topDistance);
    label->setRaisedBottomDistance(bottomDistance);
    label->setRaisedBottomColor(bottomColor);
    label->setEnabled(enabled);
    label->setCaption(caption);
    render(label); // a self-sizing label takes its size in this first paint
    // This second grab, taken at the size settled by the first, is the one compared.
    const QImage actual = render(label);

    // A copy that is not drawn adds no offset. Defaults: td = 1, bd = 1, so a 95x30 label gives
    // copies of 93x28; with td = -1 and bd = -2 each copy is 3 pixels larger than the label.
    const int td = top ? topDistance : 0;
    const int bd = bottom ? bottomDistance : 0;
    const QSize copySize = label->size() - QSize(td + bd, td + bd);
    // A copy with no area would leave the reference blank and the comparison meaningless.
    QVERIFY(!copySize.isEmpty());

    // One copy only, in the probe colour, at a single copy's size and with the label's alignment;
    // its probe pixels are the glyph shape that every copy draws, already clipped to a copy's
    // rectangle.
    TMagicLabel reference(m_host.get());
    reference.setFont(crispFont());
    reference.setAlignment(label->alignment());
    reference.setColor(kBackground);
    reference.setFontColor(kProbe);
    reference.setRaisedTop(false);
    reference.setRaisedBottom(false);
    reference.resize(copySize);
    reference.setCaption(caption);
    reference.show();
    const QImage glyphs = render(&reference);
    // Guards against a reference that drew nothing, which would let a blank label pass.
    QVERIFY(hasColor(glyphs, kProbe));

    // When disabled, every copy is drawn in the palette's disabled text colour instead of its own.
    const QColor grey = label->palette().color(QPalette::Disabled, QPalette::WindowText);
    struct Copy {
        bool drawn;
        int offset;
        QColor color;
    };
    // Order matters: shadow at td + bd, highlight at 0, face at td, each painted over the earlier
    // ones where they overlap. The highlight uses the default top colour, white.
    const Copy copies[] = {{bottom, td + bd, bottomColor}, {top, 0, kWhite}, {true, td, face}};
    QImage expected = filled(actual.size(), kBackground);
    for (const Copy& copy : copies) {
        if (!copy.drawn)
            continue;
        for (int y = 0; y < glyphs.height(); ++y) {
            for (int x = 0; x < glyphs.width(); ++x) {
                const QPoint to(x + copy.offset, y + copy.offset);
                // Shifted pixels outside the label are dropped, as the label's own drawing is
                // clipped to its rectangle.
                if (glyphs.pixel(x, y) == kProbe.rgb() && expected.rect().contains(to))
                    expected.setPixel(to, (enabled ? copy.color : grey).rgb());
            }
        }
    }
    // An exact comparison, which relies on the non-antialiased font giving glyph pixels with no
    // blended colours.
    QCOMPARE(actual, expected);
}

void TestLabels::linesBreakAtWidthWithoutWordWrap()
{
    RaisedText* label = makeLabel(QStringLiteral("magic"));
    label->setGeometry(0, 0, 95, 80);
    // Word wrap is off, yet the caption is still expected to continue on a second line at this
    // width.
    label->setWordWrap(false);
    label->setRaisedTop(false);
    label->setRaisedBottom(false);
    label->setCaption(QStringLiteral("un deux trois quatre"));
    const QImage image = render(label);
    // Sampling at one and a half line heights hits the middle of the second line; with a height of
    // 20 that is y = 30.
    const int lineHeight = label->fontMetrics().height();
    bool secondLine = false;
    for (int x = 0; x < image.width(); ++x)
        secondLine = secondLine || image.pixel(x, lineHeight + lineHeight / 2) == kSilver.rgb();
    QVERIFY(secondLine);
}

void TestLabels::onlyFirst255CharactersDrawn()
{
    // Words that wrap, ending in a visible 255th character.
    const QString first255 = QStringLiteral("ab ").repeated(84) + QStringLiteral("abc");
    QCOMPARE(first255.size(), 255);
    RaisedText* label = makeLabel(QStringLiteral("magic"));
    // A small font so all 255 characters, wrapped, fit inside 420x300.
    label->setFont(crispFont(9));
    label->setGeometry(0, 0, 420, 300);

    label->setCaption(first255);
    const QImage all = render(label);
    label->setCaption(first255 + QStringLiteral(" XYZ XYZ"));
    // Text past the 255th character changes nothing that is drawn.
    QCOMPARE(render(label), all);
    label->setCaption(first255.left(254));
    // Dropping the 255th character does change the drawing, so the limit is exactly 255, not
    // lower.
    QVERIFY(render(label) != all);
}

void TestLabels::acceleratorMarks_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("accel");
    QTest::addColumn<QString>("otherCaption");
    QTest::addColumn<bool>("otherAccel");
    QTest::addColumn<bool>("same");

    // With marks on, "&&" draws as one "&", the same as "A&B" drawn with marks off.
    QTest::newRow("&& draws one &") << "A&&B" << true << "A&B" << false << true;
    // The marked letter gets an underline, so the drawing differs from plain "AB".
    QTest::newRow("& underlines, not drawn") << "&AB" << true << "AB" << true << false;
    QTest::newRow("& off: drawn as it is") << "&AB" << false << "AB" << false << false;
    QTest::newRow("& off: && is two &") << "A&&B" << false << "A&B" << false << false;
}

void TestLabels::acceleratorMarks()
{
    QFETCH(QString, caption);
    QFETCH(bool, accel);
    QFETCH(QString, otherCaption);
    QFETCH(bool, otherAccel);
    QFETCH(bool, same);

    RaisedText* label = makeLabel(QStringLiteral("magic"));
    label->setGeometry(0, 0, 95, 30);
    label->setShowAccelChar(accel);
    label->setCaption(caption);
    const QImage image = render(label);
    label->setShowAccelChar(otherAccel);
    label->setCaption(otherCaption);
    const QImage other = render(label);
    // Whether the two drawings match must agree with the row's expectation.
    QCOMPARE(image == other, same);

    // Of the rows, only "& underlines, not drawn" meets this: marks on in the first drawing, a
    // different result, and a plain second caption.
    if (accel && !same && !otherCaption.contains(u'&')) {
        // The mark only adds an underline: above the baseline the two drawings agree.
        const int ascent = label->fontMetrics().ascent();
        QCOMPARE(image.copy(0, 0, image.width(), ascent), other.copy(0, 0, other.width(), ascent));
    }
}

void TestLabels::writesRedrawAtOnceOrLater_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("atOnce");

    for (const QString& kind : {QStringLiteral("magic"), QStringLiteral("special")}) {
        // Row names carry the kind as a prefix, for example "magic: RaisedBottom".
        const QByteArray k = kind.toLatin1() + ": ";
        // Equal to the current value on purpose: the redraw does not depend on a change.
        QTest::newRow(k + "RaisedTop unchanged") << kind << QByteArray("RaisedTop") << QVariant(true) << true;
        // Raised-copy properties and turning Blink off paint during the write itself.
        QTest::newRow(k + "RaisedBottom") << kind << QByteArray("RaisedBottom") << QVariant(false) << true;
        QTest::newRow(k + "RaisedTopColor") << kind << QByteArray("RaisedTopColor") << QVariant(kRed) << true;
        QTest::newRow(k + "RaisedBottomColor")
            << kind << QByteArray("RaisedBottomColor") << QVariant(kRed) << true;
        QTest::newRow(k + "RaisedTopDistance")
            << kind << QByteArray("RaisedTopDistance") << QVariant(3) << true;
        QTest::newRow(k + "RaisedBottomDistance")
            << kind << QByteArray("RaisedBottomDistance") << QVariant(-3) << true;
        QTest::newRow(k + "Blink off") << kind << QByteArray("Blink") << QVariant(false) << true;
        // Blink colour properties paint nothing when written; they take effect at the next
        // blink-phase paint.
        QTest::newRow(k + "BlinkColor") << kind << QByteArray("BlinkColor") << QVariant(kWhite) << false;
        QTest::newRow(k + "BlinkTopColor") << kind << QByteArray("BlinkTopColor") << QVariant(kRed) << false;
        QTest::newRow(k + "BlinkBottomColor")
            << kind << QByteArray("BlinkBottomColor") << QVariant(kRed) << false;
        QTest::newRow(k + "BlinkTransparent")
            << kind << QByteArray("BlinkTransparent") << QVariant(false) << false;
    }
    // Only the special label has AutomaticSize.
    QTest::newRow("special: AutomaticSize")
        << QStringLiteral("special") << QByteArray("AutomaticSize") << QVariant(true) << true;
}

void TestLabels::writesRedrawAtOnceOrLater()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, property);
    QFETCH(QVariant, value);
    QFETCH(bool, atOnce);

    RaisedText* label = makeLabel(kind);
    // Transparent labels are used so the write under test is the only thing that triggers a paint.
    label->setTransparent(true);
    label->setCaption(QStringLiteral("Tavel"));
    // Flushes the paints that show and the caption queued, so the probe starts from zero.
    QCoreApplication::processEvents();
    WidgetProbe counter(label);
    // setProperty returns true only for a declared property, so a misspelt name fails here instead
    // of creating a dynamic property.
    QVERIFY(label->setProperty(property.constData(), value));
    QCOMPARE(label->property(property.constData()), value);
    // No events are processed after the write, so a paint counted here happened inside the write
    // itself, not later through the event loop.
    QCOMPARE(counter.paints, atOnce ? 1 : 0);
    // These labels have a parent, so no write may report an error.
    QVERIFY(m_errors.isEmpty());
}

void TestLabels::magicBlinkPhasesFollowTicks()
{
    // The cast is sound because makeLabel gives a TMagicLabel for "magic".
    auto* label = static_cast<TMagicLabel*>(makeLabel(QStringLiteral("magic")));
    label->setColor(kBackground);
    label->setCaption(QStringLiteral("Tavel"));
    const QImage normal = render(label);
    const QImage blank = filled(normal.size(), kBackground);
    // Ensures the caption is really drawn, so the blank comparisons below mean something.
    QVERIFY(normal != blank);

    label->setBlink(true);
    QVERIFY(label->findChild<QTimer*>(QStringLiteral("blinkTimer"))->isActive());
    // The first tick enters a blink phase; with BlinkTransparent on by default the text is hidden
    // and only the background is drawn.
    tick(label);
    QCOMPARE(render(label), blank);
    QCOMPARE(label->shownText(), QString());
    // The second tick returns to the normal look, so phases alternate one per tick.
    tick(label);
    QCOMPARE(render(label), normal);

    // With the text kept, the blink look is the same copies in the blink colours; a colour
    // written meanwhile shows at the next blink-phase paint.
    label->setBlinkTransparent(false);
    label->setBlinkColor(kBlack);
    tick(label);
    const QImage blinkLook = render(label);
    QVERIFY(hasColor(blinkLook, kBlack));
    // No silver, the normal face colour, remains: the face is drawn in the new blink colour.
    QVERIFY(!hasColor(blinkLook, kSilver));

    // Writing Blink, either way, returns to the normal look.
    label->setBlink(true);
    // Writing Blink while already blinking leaves the blink phase straight away.
    QVERIFY(!label->inBlinkPhase());
    QCOMPARE(render(label), normal);
}

void TestLabels::magicBlinkReadReturnsToNormal()
{
    RaisedText* label = makeLabel(QStringLiteral("magic"));
    label->setCaption(QStringLiteral("Tavel"));
    label->setBlink(true);
    tick(label);
    QVERIFY(label->inBlinkPhase());
    WidgetProbe counter(label);
    // Reading Blink has a side effect: it leaves the blink phase, and does so without a paint.
    QVERIFY(label->Blink());
    QVERIFY(!label->inBlinkPhase());
    QCOMPARE(counter.paints, 0);
    // The phase was reset, so the next tick enters the blink look again.
    tick(label);
    QVERIFY(label->inBlinkPhase());
}

void TestLabels::zeroBlinkSpeedGivesNoTicks()
{
    // Both kinds run in one test; the labels stay on the host until cleanup deletes them.
    for (const QString& kind : {QStringLiteral("magic"), QStringLiteral("special")}) {
        RaisedText* label = makeLabel(kind);
        label->setCaption(QStringLiteral("Tavel"));
        label->setProperty("BlinkSpeed", 0);
        label->setBlink(true);
        // Long enough for ticks at a nonzero speed; with speed 0 none may come.
        QTest::qWait(30);
        QVERIFY(!label->findChild<QTimer*>(QStringLiteral("blinkTimer"))->isActive());
        QVERIFY(!label->inBlinkPhase());
        // A speed written while blinking restarts the ticks.
        label->setProperty("BlinkSpeed", 5);
        // Polls the event loop until a real timer tick arrives, up to the macro's timeout.
        QTRY_VERIFY(label->inBlinkPhase());
        // Stops this label's timer so it does not keep ticking while the next kind is checked.
        label->setBlink(false);
    }
}

void TestLabels::magicKeepsLastCaption()
{
    auto* label = static_cast<TMagicLabel*>(makeLabel(QStringLiteral("magic")));
    label->setColor(kBackground);
    // With no caption ever set, only the background is drawn.
    QCOMPARE(render(label), filled(label->size(), kBackground));

    label->setCaption(QStringLiteral("Tavel"));
    const QImage shown = render(label);
    label->setCaption(QString());
    // An empty caption leaves the previous drawing; shownText still holds "Tavel".
    QCOMPARE(render(label), shown);
    QCOMPARE(label->shownText(), QStringLiteral("Tavel"));
}

void TestLabels::specialSizesItselfToCaption_data()
{
    QTest::addColumn<bool>("top");
    QTest::addColumn<bool>("bottom");
    QTest::addColumn<int>("topDistance");
    QTest::addColumn<int>("bottomDistance");
    QTest::addColumn<int>("grow");

    // grow is the sum of the distances of the drawn copies: 1 + 1 = 2.
    QTest::newRow("defaults") << true << true << 1 << 1 << 2;
    // Highlight off, so only the shadow's 2 counts.
    QTest::newRow("About title") << false << true << 1 << 2 << 2;
    // With neither copy drawn the distances of 5 add nothing.
    QTest::newRow("no copies") << false << false << 5 << 5 << 0;
    // 3 + 4 = 7.
    QTest::newRow("large distances") << true << true << 3 << 4 << 7;
}

void TestLabels::specialSizesItselfToCaption()
{
    QFETCH(bool, top);
    QFETCH(bool, bottom);
    QFETCH(int, topDistance);
    QFETCH(int, bottomDistance);
    QFETCH(int, grow);

    auto* label = static_cast<TSpecialLabel*>(makeLabel(QStringLiteral("special")));
    // A fixed position, to check below that fitting resizes without moving.
    label->move(61, 20);
    label->setRaisedTop(top);
    label->setRaisedBottom(bottom);
    label->setRaisedTopDistance(topDistance);
    label->setRaisedBottomDistance(bottomDistance);
    label->setCaption(QStringLiteral("Tavel 99"));
    // The label fits itself to the caption in this paint.
    render(label);
    const QSize text = QFontMetrics(label->font()).size(Qt::TextSingleLine, QStringLiteral("Tavel 99"));
    // Example: a caption measuring 70x21 with defaults gives a 72x23 label.
    QCOMPARE(label->size(), text + QSize(grow, grow));
    // Fitting keeps the top-left corner where it was.
    QCOMPARE(label->pos(), QPoint(61, 20));
    // The whole caption fits on one line: nothing is cut at the right edge.
    const QImage image = render(label);
    QCOMPARE(image.height(), text.height() + grow);
}

void TestLabels::specialSizeLeftAloneWhenOffOrInLayout()
{
    auto* off = static_cast<TSpecialLabel*>(makeLabel(QStringLiteral("special")));
    // With AutomaticSize off the size written by code stays, however wide the caption.
    off->setAutomaticSize(false);
    off->resize(40, 12);
    off->setCaption(QStringLiteral("A caption much wider than forty pixels"));
    render(off);
    QCOMPARE(off->size(), QSize(40, 12));
    // The internal auto-size switch follows the property.
    QVERIFY(!off->autoSizeSwitch());

    // On the stack, so its destruction at the end of the test deletes the layout and the label it
    // holds.
    QWidget box(m_host.get());
    auto* layout = new QHBoxLayout(&box);
    auto* laidOut = new TSpecialLabel(&box);
    laidOut->setFont(crispFont());
    layout->addWidget(laidOut);
    box.setGeometry(0, 0, 300, 100);
    box.show();
    // Lets the layout assign the label its geometry before that size is recorded.
    QCoreApplication::processEvents();
    const QSize given = laidOut->size();
    laidOut->setCaption(QStringLiteral("Tavel"));
    render(laidOut);
    // A label managed by a layout keeps the layout's size even though AutomaticSize is on.
    QCOMPARE(laidOut->size(), given);
}

void TestLabels::specialBlinkEmptiesAndRestoresCaption()
{
    auto* label = static_cast<TSpecialLabel*>(makeLabel(QStringLiteral("special")));
    label->setCaption(QStringLiteral("Tavel 99"));
    render(label);
    const QSize size = label->size();

    label->setBlink(true);
    tick(label);
    // A blink phase empties the caption itself, not only its drawing.
    QCOMPARE(label->text(), QString());
    // Auto-sizing is switched off during the phase, so the empty caption cannot shrink the label.
    QVERIFY(!label->autoSizeSwitch());
    render(label);
    QCOMPARE(label->size(), size); // the empty caption does not shrink it

    tick(label);
    // The next tick puts the caption back and switches auto-sizing on again.
    QCOMPARE(label->text(), QStringLiteral("Tavel 99"));
    QVERIFY(label->autoSizeSwitch());

    // A caption emptied by code comes back at the next normal paint.
    label->setCaption(QString());
    render(label);
    QCOMPARE(label->text(), QStringLiteral("Tavel 99"));

    // A caption set during a blink phase is the one that returns; stopping in a blink phase
    // shows the text again.
    tick(label);
    label->setCaption(QStringLiteral("Nouveau"));
    render(label);
    // During the phase a new caption is held back, and the paint keeps the text empty.
    QCOMPARE(label->text(), QString());
    label->setBlink(false);
    QCOMPARE(label->text(), QStringLiteral("Nouveau"));
}

void TestLabels::specialBlinkSpeedIsFull32Bit()
{
    TSpecialLabel special(m_host.get());
    // 100000 is beyond 16 bits; the getter and the property must both return it unchanged.
    special.setBlinkSpeed(100000);
    QCOMPARE(special.BlinkSpeed(), 100000);
    QCOMPARE(special.property("BlinkSpeed").toInt(), 100000);
}

void TestLabels::specialWithoutParentReportsError()
{
    // Unparented, so each property write reports an error through the platform sink.
    TSpecialLabel orphan;
    orphan.setObjectName(QStringLiteral("SpecialLabel1"));
    orphan.setRaisedTop(false);
    // One write gives one message, and the message names the object.
    QCOMPARE(m_errors.size(), 1);
    QVERIFY(m_errors.first().contains(QStringLiteral("SpecialLabel1")));
    QVERIFY(!orphan.RaisedTop()); // the value is kept all the same

    // A tick is a write the caller never sees: it reports the same way.
    orphan.setBlink(true);
    tick(&orphan);
    // One message each for the RaisedTop write, the Blink write and the write made by the tick: 1
    // + 1 + 1 = 3.
    QCOMPARE(m_errors.size(), 3);
}

void TestLabels::paintsChangeNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("blinkTransparent");
    // Each kind is tried with the text hidden and with the text drawn in the blink colours.
    QTest::newRow("magic, text hidden") << QStringLiteral("magic") << true;
    QTest::newRow("magic, blink colours") << QStringLiteral("magic") << false;
    QTest::newRow("special, text hidden") << QStringLiteral("special") << true;
    QTest::newRow("special, blink colours") << QStringLiteral("special") << false;
}

// Caption, size and palette change in the ticks; the paints between them only draw, and once
// drawn the label asks for no further paint.
void TestLabels::paintsChangeNothing()
{
    QFETCH(QString, kind);
    QFETCH(bool, blinkTransparent);

    RaisedText* label = makeLabel(kind);
    label->setTransparent(true);
    label->setCaption(QStringLiteral("Tavel 99"));
    label->setBlinkTransparent(blinkTransparent);
    label->setBlink(true);
    // Flushes setup paints so the probe only sees the ticks' work.
    QCoreApplication::processEvents();
    const QSize size = label->size();
    WidgetProbe probe(label);
    // Four ticks cover two blink phases and two returns to normal.
    for (int i = 0; i < 4; ++i) {
        tick(label);
        // Lets a paint that the tick requested run before the grab.
        QCoreApplication::processEvents();
        render(label);
        // Size stays fixed even for the special label whose caption empties in a blink phase.
        QCOMPARE(label->size(), size);
    }
    QCOMPARE(probe.changesDuringPaint, 0);
    // At least the four grabs were painted.
    QVERIFY(probe.paints >= 4);
    const int settled = probe.paints;
    QCoreApplication::processEvents();
    // A further pass of the event loop brings no paint, so no paint queued another.
    QCOMPARE(probe.paints, settled);
    QVERIFY(m_errors.isEmpty());
}

void TestLabels::specialFitsWhenItsTextNeedsOtherRoom_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("value");

    // Each row is a write that changes how much room the text needs.
    QTest::newRow("caption") << QByteArray("Caption") << QVariant(QStringLiteral("Tavel 99, la suite"));
    QTest::newRow("font") << QByteArray("font") << QVariant(crispFont(30));
    QTest::newRow("no highlight") << QByteArray("RaisedTop") << QVariant(false);
    QTest::newRow("no shadow") << QByteArray("RaisedBottom") << QVariant(false);
    QTest::newRow("highlight distance") << QByteArray("RaisedTopDistance") << QVariant(4);
    QTest::newRow("shadow distance") << QByteArray("RaisedBottomDistance") << QVariant(-3);
    QTest::newRow("accelerator drawn as it is") << QByteArray("ShowAccelChar") << QVariant(false);
    QTest::newRow("AutomaticSize back on") << QByteArray("AutomaticSize") << QVariant(true);
}

// The label takes its new size in the write itself, before any paint.
void TestLabels::specialFitsWhenItsTextNeedsOtherRoom()
{
    QFETCH(QByteArray, property);
    QFETCH(QVariant, value);

    auto* label = static_cast<TSpecialLabel*>(makeLabel(QStringLiteral("special")));
    label->move(61, 20);
    // The "&" makes the ShowAccelChar row change the measured width.
    label->setCaption(QStringLiteral("&Tavel 99"));
    label->setAutomaticSize(property != "AutomaticSize"); // that row turns it back on
    label->resize(7, 5); // a size that only a new fit undoes
    WidgetProbe probe(label);
    QVERIFY(label->setProperty(property.constData(), value));

    // When marks are shown the "&" is measured as a mnemonic and adds no width; otherwise it
    // counts as a character.
    const int mnemonic = label->ShowAccelChar() ? Qt::TextShowMnemonic : 0;
    const QSize text = QFontMetrics(label->font()).size(Qt::TextSingleLine | mnemonic, label->text());
    // Same rule as specialSizesItselfToCaption: only drawn copies add their distance.
    const int grow = (label->RaisedTop() ? label->RaisedTopDistance() : 0)
        + (label->RaisedBottom() ? label->RaisedBottomDistance() : 0);
    // Checked straight after the write, with no paint and no events processed.
    QCOMPARE(label->size(), text + QSize(grow, grow));
    QCOMPARE(label->pos(), QPoint(61, 20));
    QCOMPARE(probe.changesDuringPaint, 0);
}

void TestLabels::sameCaptionChangesNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("blinking");
    QTest::newRow("magic") << QStringLiteral("magic") << false;
    QTest::newRow("special") << QStringLiteral("special") << false;
    // In a blink phase the special label's text is empty, and writing the same caption must keep
    // it so.
    QTest::newRow("special in a blink phase") << QStringLiteral("special") << true;
}

void TestLabels::sameCaptionChangesNothing()
{
    QFETCH(QString, kind);
    QFETCH(bool, blinking);

    RaisedText* label = makeLabel(kind);
    label->setCaption(QStringLiteral("Tavel 99"));
    if (blinking) {
        label->setBlink(true);
        tick(label);
    }
    // Flushes pending paints so the probe starts from zero.
    QCoreApplication::processEvents();
    // The text as it stands now, empty in the blink-phase row.
    const QString caption = label->text();
    WidgetProbe probe(label);
    label->setCaption(QStringLiteral("Tavel 99"));
    QCoreApplication::processEvents();
    QCOMPARE(label->text(), caption);
    // Writing the caption it already has neither paints nor resizes.
    QCOMPARE(probe.paints, 0);
    QCOMPARE(probe.resizes, 0);
}

void TestLabels::clicks_data()
{
    // P press, R release, O release outside, D double click, Q and S right press and release.
    QTest::addColumn<QString>("gestures");
    QTest::addColumn<int>("clicked");
    QTest::addColumn<int>("doubleClicked");
    // A left press and release inside gives one click.
    QTest::newRow("click") << "PR" << 1 << 0;
    // A release outside the label after a press gives no click.
    QTest::newRow("released outside") << "PO" << 0 << 0;
    QTest::newRow("right button") << "QS" << 0 << 0;
    QTest::newRow("release without a press") << "R" << 0 << 0;
    // Press and release give one click; the double-click and its release give one double click and
    // no second click.
    QTest::newRow("double click: one click, then the double") << "PRDR" << 1 << 1;
}

void TestLabels::clicks()
{
    QFETCH(QString, gestures);
    QFETCH(int, clicked);
    QFETCH(int, doubleClicked);

    RaisedText* label = makeLabel(QStringLiteral("magic"));
    label->setCaption(QStringLiteral("Tavel"));
    // Spies record each emission, so their counts are the number of signals.
    const QSignalSpy clicks(label, &RaisedText::clicked);
    const QSignalSpy doubles(label, &RaisedText::doubleClicked);
    // The centre is inside the label whatever size it took.
    const QPoint inside = label->rect().center();
    for (const QChar gesture : gestures) {
        switch (gesture.unicode()) {
        case 'P':
            QTest::mousePress(label, Qt::LeftButton, {}, inside);
            break;
        case 'R':
            QTest::mouseRelease(label, Qt::LeftButton, {}, inside);
            break;
        case 'O':
            // (-3,-3) lies above and left of the label's rectangle, so this release is outside it.
            QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(-3, -3));
            break;
        case 'D':
            QTest::mouseDClick(label, Qt::LeftButton, {}, inside);
            break;
        case 'Q':
            QTest::mousePress(label, Qt::RightButton, {}, inside);
            break;
        case 'S':
            QTest::mouseRelease(label, Qt::RightButton, {}, inside);
            break;
        }
    }
    // Both counts must match exactly; extra emissions fail as well as missing ones.
    QCOMPARE(clicks.count(), clicked);
    QCOMPARE(doubles.count(), doubleClicked);
}

// Creates the application object and runs every test of TestLabels; the moc include below is
// needed because this class with Q_OBJECT is defined in this .cpp file.
QTEST_MAIN(TestLabels)
#include "tst_labels.moc"
