/*
 * An About dialog on a white, fixed-size client area, whose labels, animations and check box are
 * built either in the constructor or at the first show. The only way out is the closing picture,
 * reached by a left click, Return, Enter or Space, a screen reader's press, or Escape, each ending
 * in accept; a window close is ignored. The "do not show again" state lives in m_ticked until the
 * controls exist and in the check box after, and loadSetting and saveSetting move it to and from
 * the program's settings file. One label and one animation open the download page, and another
 * pair starts the catalogue program.
 */
#include "shell/Tapropos.h"

#include "controls/AnimationForm.h"
#include "controls/TBmpAnime.h"
#include "controls/TMagicLabel.h"
#include "controls/TSpecialLabel.h"
#include "platform/core/IniFile.h"
#include "platform/gui/Cursors.h"
#include "platform/gui/ErrorDisplay.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/Pictures.h"
#include "platform/gui/Shell.h"
#include "platform/gui/WindowFrame.h"
#include "shell/DownloadPage.h"
#include "shell/ProgramFacts.h"
#include "shell/StartFiles.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

const QString Tapropos::kSettingsSection = QStringLiteral("Propriétés");
const QString Tapropos::kSettingsKey = QStringLiteral("apropos");
const QString Tapropos::kMakerLine = QStringLiteral("Un logiciel de l'Atelier Tavel");
const QString Tapropos::kContactAddress = QStringLiteral("contact@tavel99.example");
const QString Tapropos::kFreeUseLine
    = QStringLiteral("Ce logiciel est gratuit : vous pouvez l'utiliser et le donner librement.");

namespace {

// A button to screen readers: named by its words, pressed like one.
class ClosingPictureAccessible : public QAccessibleWidget {
public:
    // Reported with the button role, so readers present the picture as something to press.
    explicit ClosingPictureAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Button)
    {
    }

    QStringList actionNames() const override
    {
        // Press is listed first, ahead of whatever QAccessibleWidget offers for the widget.
        return QStringList {pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override
    {
        // Queued: the reader's call returns before the modal loop it ends unwinds.
        if (action == pressAction())
            QMetaObject::invokeMethod(
                static_cast<ClosingPicture*>(widget()), &ClosingPicture::activated, Qt::QueuedConnection);
        else
            QAccessibleWidget::doAction(action);
    }
};

QAccessibleInterface* closingPictureAccessible(const QString& className, QObject* object)
{
    // Only widgets whose class name is ClosingPicture get this interface. Returning nullptr leaves
    // every other object to Qt's other factories.
    if (className == QLatin1String("ClosingPicture") && object && object->isWidgetType())
        return new ClosingPictureAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

ClosingPicture::ClosingPicture(QWidget* parent)
    : QLabel(parent)
{
    // A function-local static: the factory is installed once per process, at the first
    // ClosingPicture built, however many follow.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(closingPictureAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    // StrongFocus lets both Tab and a click give the picture the keyboard, so the keys below reach
    // it.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Cliquez ici"));
    setAccessibleDescription(QStringLiteral("Ferme la fenêtre A propos"));
}

void ClosingPicture::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // A held key activates once: autorepeats are accepted without emitting.
        if (!event->isAutoRepeat())
            emit activated();
        event->accept();
        return;
    default:
        QLabel::keyPressEvent(event);
    }
}

void ClosingPicture::focusInEvent(QFocusEvent* event)
{
    QLabel::focusInEvent(event);
    // The frame is shown only when Tab or Backtab brought the focus; a click or the setFocus at
    // each showing leaves it hidden. Repainting happens only when the state changes.
    const bool byTab = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    if (m_showFocus != byTab) {
        m_showFocus = byTab;
        update();
    }
}

void ClosingPicture::focusOutEvent(QFocusEvent* event)
{
    QLabel::focusOutEvent(event);
    // Losing the focus always hides the frame.
    if (m_showFocus) {
        m_showFocus = false;
        update();
    }
}

void ClosingPicture::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    if (!m_showFocus)
        return;
    QPainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    // Drawn against the window colour, white from the dialog's palette.
    option.backgroundColor = palette().color(QPalette::Window);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

Tapropos::Tapropos(QWidget* parent, Contents contents)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("apropos"));
    setWindowTitle(QStringLiteral("A propos"));
    // The frame around the client area is the window manager's; the classic frame of 322 x 408
    // left this much inside. Fixed, as the controls stand at fixed places: a window manager then
    // offers no maximise button.
    setFixedSize(kClientWidth, kClientHeight);
    // White window, black text, filled automatically so that the transparent labels have a white
    // ground behind them.
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    setPalette(white);
    setAutoFillBackground(true);
    setFont(platform::fontOf(QStringLiteral("MS Sans Serif"), 11));

    // Otherwise the controls wait for build() or the first show. FormCreate runs in both cases.
    if (contents == Contents::Built)
        buildControls();
    FormCreate(this);
}

void Tapropos::build()
{
    // Built at most once.
    if (isBuilt())
        return;
    buildControls();
    // A setTicked or loadSetting before building only stored m_ticked, so the new box takes it
    // over here.
    afficher->setChecked(m_ticked);
}

void Tapropos::setVisible(bool visible)
{
    if (visible) {
        // Building comes before QDialog::setVisible, so even the first show has every control in
        // place.
        build();
        // Each showing starts on the closing picture, whatever had the focus the last time.
        tf2->setFocus(Qt::OtherFocusReason);
    }
    QDialog::setVisible(visible);
}

Tapropos::~Tapropos() = default;

namespace {

using platform::fontOf;
using platform::FontWeight;

const QColor kBlack(0, 0, 0);
const QColor kBlue(0, 0, 0xFF);
const QColor kRed(0xFF, 0, 0);
const QColor kSilver(0xC0, 0xC0, 0xC0);

// What the seven raised labels share: no blinking, no highlight, a silver shadow.
void raise(RaisedText* label, const QRect& bounds, const QString& caption, const QFont& font,
    const QColor& colour, int shadowDistance = 1)
{
    label->setGeometry(bounds);
    label->setFont(font);
    label->setFontColor(colour);
    label->setRaisedTop(false);
    label->setRaisedBottom(true);
    label->setRaisedBottomColor(kSilver);
    label->setRaisedBottomDistance(shadowDistance);
    label->setBlink(false);
    label->setCaption(caption);
}

TMagicLabel* magicLabel(QWidget* parent, const char* name, const QRect& bounds, const QString& caption,
    const QFont& font, const QColor& colour)
{
    // Centred at the top and wrapped inside its bounds, so a long caption breaks into lines
    // instead of widening.
    auto* label = new TMagicLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    raise(label, bounds, caption, font, colour);
    return label;
}

TSpecialLabel* specialLabel(QWidget* parent, const char* name, const QRect& bounds, const QString& caption,
    const QFont& font, const QColor& colour, int shadowDistance)
{
    auto* label = new TSpecialLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTransparent(true);
    // Transparent, with automatic size on; the bounds give its place.
    label->setAutomaticSize(true);
    raise(label, bounds, caption, font, colour, shadowDistance);
    return label;
}

TBmpAnime* animation(QWidget* parent, const QString& frames)
{
    auto* anime = new TBmpAnime(parent);
    // A damaged resource leaves an empty animation; the window still works.
    platform::reportErrors([anime, &frames] { animationform::loadFile(*anime, frames); });
    // The cursor is taken after loading, from the number the animation holds, so a failed load
    // still leaves one set.
    anime->setCursor(platform::cursorFor(anime->cursorNumber()));
    return anime;
}

} // namespace

void Tapropos::buildControls()
{
    // One hand cursor, shared by the two clickable labels and the closing picture.
    const QCursor hand = platform::cursorFor(platform::crTopHand);

    MagicLabel2 = magicLabel(
        this, "MagicLabel2", {30, 92, 254, 48}, kFreeUseLine, fontOf(QStringLiteral("Arial"), 13), kBlack);
    MagicLabel2->setTransparent(true);

    MagicLabel1 = magicLabel(this, "MagicLabel1", {45, 200, 111, 51},
        QStringLiteral("Site web téléchargement"), fontOf(QStringLiteral("Comic Sans MS"), 16), kBlack);
    MagicLabel1->setCursor(hand);
    // This label and the globe animation share one handler: both open the download page.
    connect(MagicLabel1, &RaisedText::clicked, this, [this] { BmpAnime2Click(MagicLabel1); });

    MagicLabel3 = magicLabel(this, "MagicLabel3", {180, 200, 71, 51}, QStringLiteral("Autres logiciels"),
        fontOf(QStringLiteral("Comic Sans MS"), 16), kBlack);
    MagicLabel3->setCursor(hand);
    // Likewise, this label and the floppy animation share the handler that starts the catalogue
    // program.
    connect(MagicLabel3, &RaisedText::clicked, this, [this] { BmpAnime17Click(MagicLabel3); });

    MagicLabel4 = magicLabel(this, "MagicLabel4", {54, 275, 206, 26}, kContactAddress,
        fontOf(QStringLiteral("Arial"), 16, FontWeight::Bold), kBlue);
    MagicLabel5 = magicLabel(this, "MagicLabel5", {54, 260, 206, 21},
        QStringLiteral("Si vous avez des questions"), fontOf(QStringLiteral("Arial"), 13), kBlack);
    MagicLabel5->setTransparent(true);

    auto* closing = new ClosingPicture(this);
    // Keys, a left click and a screen reader's press all arrive as activated and end in tf2Click.
    connect(closing, &ClosingPicture::activated, this, [this] { tf2Click(tf2); });
    tf2 = closing;
    tf2->setObjectName(QStringLiteral("tf2"));
    tf2->setPixmap(platform::pngPicture(QStringLiteral(":/art/CliquezIci.png")));
    tf2->move(69, 310);
    // Sized to the picture in device-independent pixels, so a high-density image keeps its layout
    // size. Without the picture, 176 x 32 keeps an area to click.
    tf2->resize(tf2->pixmap().isNull() ? QSize(176, 32) : tf2->pixmap().deviceIndependentSize().toSize());
    tf2->setCursor(hand);
    // A plain picture has no click of its own.
    tf2->installEventFilter(this);

    SpecialLabel2 = specialLabel(
        this, "SpecialLabel2", {53, 61, 207, 15}, kMakerLine, fontOf(QStringLiteral("Arial"), 11), kBlack, 1);
    SpecialLabel1 = specialLabel(this, "SpecialLabel1", {61, -9, 192, 69}, QStringLiteral("Tavel 99"),
        fontOf(QStringLiteral("Comic Sans MS"), 48, FontWeight::Bold), kRed, 2);

    BmpAnime17 = animation(this, QStringLiteral(":/anim/floppy.frm"));
    BmpAnime17->OnClick = [this](QObject* sender) { BmpAnime17Click(sender); };
    BmpAnime2 = animation(this, QStringLiteral(":/anim/globe.frm"));
    BmpAnime2->OnClick = [this](QObject* sender) { BmpAnime2Click(sender); };

    afficher = new QCheckBox(QStringLiteral("Ne plus afficher cette fenêtre."), this);
    afficher->setObjectName(QStringLiteral("afficher"));
    afficher->setGeometry(6, 360, 165, 17);
    // The substitutes for the classic fonts run wider: never cut the sentence short.
    afficher->resize(qMax(165, afficher->sizeHint().width()), 17);
}

void Tapropos::FormCreate(QObject*)
{
    // Title only: no close box, no system menu. The window stays hidden.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    platform::useBareTitleBar(this);
    platform::centreOnScreenByFrame(this);
}

void Tapropos::showModal()
{
    // exec blocks in a nested event loop. Reject is turned into accept and close events are
    // ignored, so the loop ends through tf2Click.
    exec();
}

bool Tapropos::isTicked() const
{
    // Before building, the stored value; after, the box, which the user may have changed since.
    return isBuilt() ? afficher->isChecked() : m_ticked;
}

void Tapropos::setTicked(bool ticked)
{
    // Kept even once built, so the stored value and the box agree.
    m_ticked = ticked;
    if (isBuilt())
        afficher->setChecked(ticked);
}

void Tapropos::loadSetting()
{
    const platform::IniFile settings(platform::settingsFilePath(shell::kSettingsFileName));
    // When the key is absent the box is unticked, and the main window shows the dialog at exit
    // until the user ticks it.
    setTicked(settings.readBool(kSettingsSection, kSettingsKey, false));
}

void Tapropos::saveSetting() const
{
    // Nothing is caught here: the main window's callers report or log a failed write.
    platform::IniFile(platform::settingsFilePath(shell::kSettingsFileName))
        .writeBool(kSettingsSection, kSettingsKey, isTicked());
}

void Tapropos::tf2Click(QObject*)
{
    // accept hides the dialog and ends the exec loop started by showModal.
    accept();
}

void Tapropos::BmpAnime2Click(QObject*)
{
    platform::reportErrors([] { shell::openDownloadPage(); });
}

void Tapropos::BmpAnime17Click(QObject*)
{
    // The bare name: the system's search for programs decides which file runs.
    platform::reportErrors([] { platform::startProgram(shell::kCatalogueProgram); });
}

void Tapropos::reject()
{
    // Escape: what a click on "Cliquez ici" does.
    if (isVisible())
        tf2Click(tf2);
}

void Tapropos::closeEvent(QCloseEvent* event)
{
    // Any close request, the window manager's included, is refused: only the closing picture ends
    // the dialog.
    event->ignore();
}

bool Tapropos::eventFilter(QObject* watched, QEvent* event)
{
    // Only mouse releases matter here; every other event passes on untouched.
    if (event->type() != QEvent::MouseButtonRelease)
        return QDialog::eventFilter(watched, event);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const auto* widget = qobject_cast<QWidget*>(watched);
    // A left release inside the widget's own rectangle: pressing and then dragging out before
    // releasing does not count as a click.
    if (mouse->button() != Qt::LeftButton || !widget || !widget->rect().contains(mouse->position().toPoint()))
        return QDialog::eventFilter(watched, event);
    if (watched == tf2)
        tf2Click(tf2);
    // The release is still passed to the base filter and its answer returned, so the label also
    // receives the event.
    return QDialog::eventFilter(watched, event);
}
