#include "shell/Tapropos.h"

#include "platform/Cursors.h"
#include "platform/ErrorDisplay.h"
#include "platform/IniFile.h"
#include "platform/Shell.h"
#include "shell/DownloadPage.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>

const QString Tapropos::SettingsSection = QStringLiteral("Propriétés");
const QString Tapropos::SettingsKey = QStringLiteral("apropos");
const QString Tapropos::MakerLine = QStringLiteral("Un logiciel de l'Atelier Tavel");
const QString Tapropos::ContactAddress = QStringLiteral("contact@tavel99.example");

Tapropos::Tapropos(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("apropos"));
    setWindowTitle(QStringLiteral("A propos"));
    // The frame around the client area is the window manager's; the classic frame of 322 x 408
    // left this much inside.
    resize(ClientWidth, ClientHeight);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    setPalette(white);
    setAutoFillBackground(true);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    setFont(font);

    buildControls();
    FormCreate(this);
}

Tapropos::~Tapropos() = default;

void Tapropos::buildControls()
{
    tf2 = new QLabel(this);
    tf2->setObjectName(QStringLiteral("tf2"));
    tf2->setPixmap(QPixmap(QStringLiteral(":/art/CliquezIci.png")));
    tf2->move(69, 310);
    tf2->resize(tf2->pixmap().isNull() ? QSize(176, 32) : tf2->pixmap().size());
    tf2->setCursor(platform::cursorFor(platform::crTopHand));
    onClick(tf2, &Tapropos::tf2Click);

    afficher = new QCheckBox(QStringLiteral("Ne plus afficher cette fenêtre."), this);
    afficher->setObjectName(QStringLiteral("afficher"));
    afficher->setGeometry(6, 360, 165, 17);
}

void Tapropos::onClick(QWidget* control, ClickHandler handler)
{
    m_clicks.insert(control, handler);
    control->installEventFilter(this);
}

void Tapropos::FormCreate(QObject*)
{
    // Title only: no close box, no system menu. The window stays hidden.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

void Tapropos::showModal()
{
    exec();
}

bool Tapropos::isTicked() const
{
    return afficher->isChecked();
}

void Tapropos::setTicked(bool ticked)
{
    afficher->setChecked(ticked);
}

void Tapropos::loadSetting()
{
    const platform::IniFile settings(platform::settingsFilePath());
    afficher->setChecked(settings.readBool(SettingsSection, SettingsKey, false));
}

void Tapropos::saveSetting() const
{
    platform::IniFile settings(platform::settingsFilePath());
    settings.writeBool(SettingsSection, SettingsKey, afficher->isChecked());
}

void Tapropos::tf2Click(QObject*)
{
    accept();
}

void Tapropos::BmpAnime2Click(QObject*)
{
    platform::reportErrors([] { shell::openDownloadPage(); });
}

void Tapropos::BmpAnime17Click(QObject*)
{
    // The bare name: the system's search for programs decides which file runs.
    platform::reportErrors([] { platform::startProgram(QStringLiteral("korvane.exe")); });
}

void Tapropos::reject()
{
}

void Tapropos::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

bool Tapropos::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return QDialog::eventFilter(watched, event);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const auto* widget = qobject_cast<QWidget*>(watched);
    if (mouse->button() != Qt::LeftButton || !widget || !widget->rect().contains(mouse->position().toPoint()))
        return QDialog::eventFilter(watched, event);
    if (const auto handler = m_clicks.value(watched))
        (this->*handler)(watched);
    return QDialog::eventFilter(watched, event);
}
