#pragma once

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <memory>

class QAction;
class QDate;
class QMenu;
class QMenuBar;
class QSessionManager;
class TCalendarPad;
class Tapropos;
namespace shell {
class CalendarBridge;
class Reminders;
}
class FindWindow;

namespace Ui {
class TForm1;
}

// The main window: one calendar pad filling the client area, and the menu bar. The pad and the
// menu come from the stored description (TForm1.ui); the fields keep their stored names.
class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    static constexpr int kHelpContext = 1;

    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The About window takes part in the show and close sequences; without one they skip it.
    void setAboutWindow(Tapropos* about) { m_about = about; }

    // The working directory at creation followed by a separator; every file the shell names
    // lives there.
    QString startDirectory() const { return m_startDirectory; }

    // Built from the description, in its order.
    TCalendarPad* CP = nullptr;
    QMenuBar* MainMenu1 = nullptr;
    QAction* File1 = nullptr;
    QMenu* Language1 = nullptr;
    QAction* Internet1 = nullptr;
    QAction* Apropos1 = nullptr;
    QAction* Documentation1 = nullptr;
    QAction* Autreslogiciels1 = nullptr;
    QAction* N1 = nullptr;
    QAction* Sitewebtlchargement1 = nullptr;
    // Beside the described menus: find (Ctrl+F) and export.
    QMenu* toolsMenu = nullptr;
    QAction* findAction = nullptr;
    QAction* exportAction = nullptr;

    // Beside the described menus: "O&ptions" and its "Rappels à l'heure".
    QMenu* optionsMenu = nullptr;
    shell::Reminders* reminders() const { return m_reminders; }
    // "Agenda partagé…" chooses the calendar folder kept in step with this notes folder; the
    // next item forgets it. The rounds are idle until started after the first paint.
    QAction* calendarFolderAction = nullptr;
    QAction* forgetCalendarAction = nullptr;
    shell::CalendarBridge* calendarBridge() const { return m_calendar; }
    void chooseCalendarFolder();
    void forgetCalendarFolder();

    // Another start in the same folder asked for this program: its window comes to the front.
    void comeForward();
    // A termination signal: the day and the setting are saved, then the program ends without
    // the About window, with 0, or with 1 when the day could not be saved.
    void endOnSignal(int signalNumber);
    // The process ends without the event loop (the display's connection broke): the day and the
    // setting are saved as on a termination signal. Nothing here needs the display.
    void saveOnAbruptEnd();

    void FormCreate(QObject* Sender);
    void FormShow(QObject* Sender);
    void FormCloseQuery(QObject* Sender, bool& CanClose);
    void File1Click(QObject* Sender);
    void Documentation1Click(QObject* Sender);
    void Apropos1Click(QObject* Sender);
    void Sitewebtlchargement1Click(QObject* Sender);
    void Autreslogiciels1Click(QObject* Sender);
    void openFindWindow();
    void openExportDialog();
    // Made at its first use; it then stays, with what was typed.
    FindWindow* findWindow() const { return m_find; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    enum class AboutAtExit { Show, Skip };
    // Without a session the user is asked before typed text is lost; at a session end only
    // with its leave.
    bool runCloseSequence(AboutAtExit aboutAtExit, QSessionManager* session = nullptr);
    bool saveDayBeforeClosing(QSessionManager* session);
    void commitData(QSessionManager& manager);
    // Saves the About window's setting without asking anyone; failures go to the log.
    void saveSettingWithoutAsking(const QString& occasion);
    // What the reminders read: the page's working copy while it holds typing, else the files.
    QStringList hourEntriesOf(const QDate& page) const;
    // A reminder was clicked.
    void showToday();
    // Follows folder, empty for none.
    void useCalendarFolder(const QString& folder);

    std::unique_ptr<Ui::TForm1> m_ui;
    QString m_startDirectory;
    Tapropos* m_about = nullptr;
    shell::Reminders* m_reminders = nullptr;
    shell::CalendarBridge* m_calendar = nullptr;
    FindWindow* m_find = nullptr;
    bool m_closing = false; // a close sequence is running
    bool m_closeApproved = false; // the session end already ran the close sequence
    bool m_endingOnSignal = false;
};
