#include "shell/TForm1.h"

#include "daynotes/DayDocument.h"
#include "finder/ExportDialog.h"
#include "finder/FindWindow.h"
#include "pad/TCalendarPad.h"
#include "platform/core/Clock.h"
#include "platform/core/DateText.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/core/RegularFile.h"
#include "platform/gui/ErrorDisplay.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/HelpViewer.h"
#include "platform/gui/Shell.h"
#include "platform/gui/WindowFrame.h"
#include "shell/CalendarBridge.h"
#include "shell/CalendarChoice.h"
#include "shell/DownloadPage.h"
#include "shell/ExportIdentity.h"
#include "shell/ProgramFacts.h"
#include "shell/Reminders.h"
#include "shell/StartFiles.h"
#include "shell/Tapropos.h"
#include "shell/UnsavedDayQuestion.h"
#include "ui_TForm1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QSessionManager>
#include <QShortcut>
#include <QShowEvent>
#include <QTimer>

#include <functional>

TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent)
    , m_ui(std::make_unique<Ui::TForm1>())
{
    // The window manager is asked for its frame before anything is built: its answer comes in
    // meanwhile, and the first show centres the window by it without waiting.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    platform::centreOnScreenByFrame(this, platform::FrameQuery::Now);
    m_ui->setupUi(this);
    // FormShow sets today. A box it may show first runs the event loop: the description's date,
    // which need not even be a date in the user's format, must not be loaded or reported there.
    m_ui->CP->setStoredDateAside();
    CP = m_ui->CP;
    MainMenu1 = m_ui->MainMenu1;
    File1 = m_ui->File1;
    Language1 = m_ui->Language1;
    Internet1 = m_ui->Internet1;
    Apropos1 = m_ui->Apropos1;
    Documentation1 = m_ui->Documentation1;
    Autreslogiciels1 = m_ui->Autreslogiciels1;
    Sitewebtlchargement1 = m_ui->Sitewebtlchargement1;

    // The description can only say 8 points; the pad's text is laid out for the 11-pixel
    // character height that 8 points round to at 96 pixels per inch, on any screen.
    CP->setFont(platform::atLayoutPixels(CP->font()));

    // The separator the stored description cannot name.
    for (QAction* action : Language1->actions()) {
        if (action->isSeparator()) {
            N1 = action;
            N1->setObjectName(QStringLiteral("N1"));
        }
    }

    connect(File1, &QAction::triggered, this, [this] { File1Click(File1); });
    connect(Documentation1, &QAction::triggered, this, [this] { Documentation1Click(Documentation1); });
    connect(Apropos1, &QAction::triggered, this, [this] { Apropos1Click(Apropos1); });
    connect(Sitewebtlchargement1, &QAction::triggered, this,
        [this] { Sitewebtlchargement1Click(Sitewebtlchargement1); });
    connect(Autreslogiciels1, &QAction::triggered, this, [this] { Autreslogiciels1Click(Autreslogiciels1); });

    toolsMenu = MainMenu1->addMenu(QStringLiteral("&Outils"));
    toolsMenu->setObjectName(QStringLiteral("toolsMenu"));
    findAction = toolsMenu->addAction(QStringLiteral("&Rechercher..."));
    findAction->setObjectName(QStringLiteral("findAction"));
    findAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    exportAction = toolsMenu->addAction(QStringLiteral("&Exporter..."));
    exportAction->setObjectName(QStringLiteral("exportAction"));
    connect(findAction, &QAction::triggered, this, &TForm1::openFindWindow);
    connect(exportAction, &QAction::triggered, this, &TForm1::openExportDialog);

    // Help anywhere in the window opens the window's own topic; the menu item carries no key.
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] { Documentation1Click(this); });

    connect(qApp, &QGuiApplication::commitDataRequest, this, &TForm1::commitData);

    // The day's document shows nothing itself: its failures come here; the pad's bar asks its
    // question without taking the keys.
    connect(CP->document(), &daynotes::DayDocument::saveFailed, this,
        [](const QString& message) { platform::showError(message); });

    m_reminders = new shell::Reminders(
        CP, [this](const QDate& page) { return hourEntriesOf(page); }, this);
    optionsMenu = MainMenu1->addMenu(QStringLiteral("O&ptions"));
    optionsMenu->setObjectName(QStringLiteral("optionsMenu"));
    optionsMenu->addAction(m_reminders->menuAction());
    connect(m_reminders, &shell::Reminders::activated, this, &TForm1::showToday);
    m_calendar = new shell::CalendarBridge(
        CP, [this] { return m_reminders->isOn(); }, this);
    calendarFolderAction = optionsMenu->addAction(QStringLiteral("&Agenda partagé…"));
    calendarFolderAction->setObjectName(QStringLiteral("calendarFolderAction"));
    forgetCalendarAction = optionsMenu->addAction(QStringLiteral("&Ne plus partager l'agenda"));
    forgetCalendarAction->setObjectName(QStringLiteral("forgetCalendarAction"));
    forgetCalendarAction->setEnabled(false);
    connect(calendarFolderAction, &QAction::triggered, this, &TForm1::chooseCalendarFolder);
    connect(forgetCalendarAction, &QAction::triggered, this, &TForm1::forgetCalendarFolder);

    FormCreate(this);
}

TForm1::~TForm1() = default;

void TForm1::FormCreate(QObject*)
{
    platform::reportErrors([this] {
        // The pad covers the whole client area and paints all of it.
        setAttribute(Qt::WA_NoSystemBackground);
        setAutoFillBackground(false);

        layout()->setSizeConstraint(QLayout::SetFixedSize);
        layout()->activate();

        // A deleted start folder gives "./": names then stay inside it instead of landing in "/".
        m_startDirectory = platform::workingDirectory();
        if (!m_startDirectory.endsWith(QLatin1Char('/')))
            m_startDirectory += QLatin1Char('/');
        CP->setDirectory(m_startDirectory);
        platform::setHelpFile(m_startDirectory + shell::kHelpFileName);
        platform::setHelpWindowTitle(shell::kHelpWindowTitle);
        CP->setSoundFileName(m_startDirectory + shell::kSoundFileName);
    });
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // A window restored from the task bar gets a spontaneous show; only our own show is FormShow.
    if (!event->spontaneous())
        FormShow(this);
}

void TForm1::FormShow(QObject*)
{
    // Each step runs on its own: whatever fails is told, and the page is today all the same.
    // The messages wait until the window is on screen, so that they show over it.
    QStringList messages;
    const auto step = [&messages](const std::function<void()>& body) {
        try {
            body();
        } catch (const platform::Error& error) {
            messages.append(error.message());
        } catch (const std::exception& error) {
            messages.append(QString::fromLocal8Bit(error.what()));
        }
    };
    step([this] { platform::checkWritableDirectory(m_startDirectory); });
    step([this] {
        if (m_about)
            m_about->loadSetting();
    });
    step([this] { CP->PurgeOldNotes(); });
    step([this] { CP->setDate(platform::formatDateText(platform::today())); });
    // The first round reads the whole calendar folder: after the first paint.
    QTimer::singleShot(0, m_calendar, [this] {
        try {
            useCalendarFolder(shell::calendarFolderFor(m_startDirectory));
        } catch (const platform::Error& error) {
            qCWarning(platform::lcTavel).noquote() << "No calendar folder:" << error.message();
        }
    });
    if (messages.isEmpty())
        return;
    QTimer::singleShot(0, this, [messages] {
        for (const QString& message : messages)
            platform::showError(message);
    });
}

void TForm1::FormCloseQuery(QObject*, bool& CanClose)
{
    CanClose = runCloseSequence(AboutAtExit::Show);
}

bool TForm1::runCloseSequence(AboutAtExit aboutAtExit, QSessionManager* session)
{
    // A second request while the About window is up at exit must not run the sequence again.
    if (m_closing)
        return false;
    m_closing = true;
    const bool dayDone = saveDayBeforeClosing(session);
    // The setting never keeps the window open: a failed write is reported, and the close goes on.
    if (dayDone && m_about) {
        platform::reportErrors([this, aboutAtExit] {
            // Already up (opened from the menu when the session ends): the user has seen it.
            if (!m_about->isTicked() && !m_about->isVisible() && aboutAtExit == AboutAtExit::Show)
                m_about->showModal();
            m_about->saveSetting();
        });
    }
    m_closing = false;
    return dayDone;
}

bool TForm1::saveDayBeforeClosing(QSessionManager* session)
{
    try {
        CP->document()->closing();
        return true;
    } catch (const platform::Error& error) {
        // Typed text that cannot be saved is only thrown away when the user says so; a session
        // end without leave to ask keeps it, and is cancelled.
        if (session && !session->allowsInteraction()) {
            qCWarning(platform::lcTavel).noquote()
                << "Close refused, the typed text is kept:" << error.message();
            return false;
        }
        return shell::quitLosingTypedText(error.message(), this);
    }
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (m_closeApproved) {
        event->accept();
        return;
    }
    bool canClose = true;
    FormCloseQuery(this, canClose);
    event->setAccepted(canClose);
}

void TForm1::commitData(QSessionManager& manager)
{
    if (m_closeApproved)
        return;
    // Without leave to interact the About window is skipped. The logout is cancelled only for
    // typed text that could not be saved, never for the settings file.
    const bool mayShow = !m_about || m_about->isTicked() || manager.allowsInteraction();
    if (!runCloseSequence(mayShow ? AboutAtExit::Show : AboutAtExit::Skip, &manager)) {
        manager.cancel();
        return;
    }
    m_closeApproved = true;
    close();
}

void TForm1::comeForward()
{
    // A dialog or box of ours that is up keeps the input: it is the one to bring forward.
    QWidget* target = QApplication::activeModalWidget();
    if (target == nullptr)
        target = this;
    if (isMinimized())
        showNormal();
    target->show();
    target->raise();
    target->activateWindow();
}

void TForm1::endOnSignal(int signalNumber)
{
    if (m_endingOnSignal)
        return;
    m_endingOnSignal = true;
    // Nobody is there to answer a box: failures go to the log, and the exit status tells.
    const bool daySaved = CP->document()->signalReceived();
    saveSettingWithoutAsking(QStringLiteral("Signal %1").arg(signalNumber));
    const int status = daySaved ? 0 : 1;
    m_closeApproved = true;
    // Ends every loop, a box's or dialog's included; no close sequence runs, so no About window.
    // A box up before the main loop started (a failed load at show) is such a loop: the main
    // loop then starts afresh, and the queued exit ends it.
    QCoreApplication::exit(status);
    QTimer::singleShot(0, qApp, [status] { QCoreApplication::exit(status); });
}

void TForm1::saveOnAbruptEnd()
{
    if (m_endingOnSignal)
        return;
    m_endingOnSignal = true;
    CP->document()->displayGone();
    saveSettingWithoutAsking(QStringLiteral("The display is gone"));
}

void TForm1::saveSettingWithoutAsking(const QString& occasion)
{
    try {
        if (m_about)
            m_about->saveSetting();
    } catch (const platform::Error& error) {
        qCWarning(platform::lcTavel).noquote().nospace()
            << occasion << ": the setting is not saved: " << error.message();
    }
}

void TForm1::File1Click(QObject*)
{
    close();
}

void TForm1::Documentation1Click(QObject*)
{
    platform::reportErrors([this] { platform::showHelpTopic(kHelpContext, this); });
}

void TForm1::Apropos1Click(QObject*)
{
    platform::reportErrors([this] {
        if (m_about)
            m_about->showModal();
    });
}

void TForm1::Sitewebtlchargement1Click(QObject*)
{
    platform::reportErrors([] { shell::openDownloadPage(); });
}

void TForm1::Autreslogiciels1Click(QObject*)
{
    platform::reportErrors([this] { platform::startProgram(m_startDirectory + shell::kCatalogueProgram); });
}

void TForm1::chooseCalendarFolder()
{
    const QString current = m_calendar->folder();
    const QString chosen = QFileDialog::getExistingDirectory(this, QStringLiteral("Agenda partagé"),
        current.isEmpty() ? QDir::homePath() : current, QFileDialog::ShowDirsOnly);
    if (chosen.isEmpty())
        return;
    const QString refusal = shell::calendarFolderRefusal(chosen);
    if (!refusal.isEmpty()) {
        platform::showError(refusal);
        return;
    }
    platform::reportErrors([this, &chosen] {
        shell::setCalendarFolderFor(m_startDirectory, chosen);
        useCalendarFolder(shell::calendarFolderFor(m_startDirectory));
    });
}

void TForm1::forgetCalendarFolder()
{
    platform::reportErrors([this] {
        shell::setCalendarFolderFor(m_startDirectory, QString());
        useCalendarFolder(QString());
    });
}

void TForm1::useCalendarFolder(const QString& folder)
{
    forgetCalendarAction->setEnabled(!folder.isEmpty());
    calendarFolderAction->setToolTip(folder);
    m_calendar->setFolder(folder);
}

QStringList TForm1::hourEntriesOf(const QDate& page) const
{
    try {
        return CP->document()->hourEntriesOf(page);
    } catch (const platform::Error& error) {
        qCWarning(platform::lcTavel).noquote() << "No reminder from an unreadable day:" << error.message();
        return {};
    }
}

void TForm1::showToday()
{
    comeForward();
    // A dialog or box of ours that is up keeps the page as it is.
    if (QApplication::activeModalWidget() == nullptr
        && CP->Date() != TodayText(TodayMode::DateText, laDefault))
        CP->act(PadAction::Today);
}

void TForm1::openFindWindow()
{
    platform::reportErrors([this] {
        if (m_find == nullptr)
            m_find = new FindWindow(CP, this);
        m_find->showForTyping();
    });
}

void TForm1::openExportDialog()
{
    platform::reportErrors([this] {
        ExportDialog dialog(CP, shell::calendarIdentity(), this);
        dialog.exec();
    });
}
