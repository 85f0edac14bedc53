#include "pad/PadAccessible.h"
#include "pad/TCalendarPad.h"
#include "platform/core/ExitSignals.h"
#include "platform/core/SingleInstance.h"
#include "platform/gui/CaretRest.h"
#include "platform/gui/Cursors.h"
#include "platform/gui/DeferredIcons.h"
#include "platform/gui/ErrorDisplay.h"
#include "platform/gui/StartupWork.h"
#include "shell/CommandLine.h"
#include "shell/NotesFolderChoice.h"
#include "shell/ProgramFacts.h"
#include "shell/TForm1.h"
#include "shell/Tapropos.h"
#include "shell/ToolkitWords.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>

int main(int argc, char* argv[])
{
    // The menu launcher asks for the notes folder: one window, no calendar.
    if (shell::wantsNotesFolderChoice(argc, argv))
        return shell::chooseNotesFolder(argc, argv);
    // Finding and exporting from a terminal: no window, no lock, no purge (CommandLine.h).
    if (shell::wantsCommandLine(argc, argv))
        return shell::runCommandLine(argc, argv);

    platform::FontConfigWarmUp fontConfig;
    QApplication app(argc, argv);
    // Screen readers find the page's date and zones on every pad made from here on.
    installPadAccessible();

    // Watched before anything can be typed; read by the event loop once the window is up.
    platform::ExitSignals exitSignals;

    // The title of the error boxes. Not Qt's application display name, which would be appended
    // to every other window's title; the task bar shows the main window's own title.
    platform::setApplicationTitle(QStringLiteral("Tavel 99"));

    // The start directory, as the main window fixes it: one program per folder. "." names it
    // whatever the bytes of its path.
    platform::SingleInstance instance(QStringLiteral("."));
    auto role = instance.claim();
    if (role == platform::SingleInstance::Role::Second) {
        if (instance.askFirstToComeForward())
            return 0;
        // The first may have ended meanwhile, leaving the folder free.
        role = instance.claim();
    }
    if (role == platform::SingleInstance::Role::Second) {
        std::fprintf(stderr, "Tavel 99 already runs in this folder and does not answer.\n");
        platform::showError(QStringLiteral("Tavel 99 est déjà ouvert dans ce dossier, mais ne répond pas."));
        return 1;
    }

    // The sizes a title bar, task bar or switcher draws; larger ones come from the icon theme.
    // Each size is converted and sent to the window manager at every window's creation.
    QStringList iconFiles;
    for (const int size : {16, 32, 48, 64})
        iconFiles << QStringLiteral(":/art/icon%1.png").arg(size);
    platform::ApplicationWarmUp warmUp(iconFiles);

    platform::deferMenuBarOverflowIcons();
    platform::installHandCursors(shell::kHandCursors, shell::kCursorPictures);

    fontConfig.await();
    TForm1 form;
    // Qt's file windows, standard buttons and context menus speak the page's language.
    shell::installToolkitWords(form.CP->Language());
    // Set once the main window exists, which then takes it in one go, and the pictures are in.
    QIcon icon;
    for (const QString& path : iconFiles)
        icon.addPixmap(QPixmap::fromImage(warmUp.picture(path)));
    QApplication::setWindowIcon(icon);
    Tapropos about(nullptr, Tapropos::Contents::OnFirstShow);
    form.setAboutWindow(&about);
    QObject::connect(&instance, &platform::SingleInstance::comeForwardRequested, &form, &TForm1::comeForward);
    QObject::connect(&exitSignals, &platform::ExitSignals::received, &form, &TForm1::endOnSignal);
    // Qt ends the program with exit() when the display goes away: the typed text is saved then too.
    const platform::ExitHook displayEnd([&form] { form.saveOnAbruptEnd(); });

    const platform::CaretRest caretRest;
    form.show();
    return app.exec();
}
