#include "pad/PadAccessible.h"
#include "platform/core/ExitSignals.h"
#include "platform/core/SingleInstance.h"
#include "platform/gui/CaretRest.h"
#include "platform/gui/Cursors.h"
#include "platform/gui/DeferredIcons.h"
#include "platform/gui/ErrorDisplay.h"
#include "platform/gui/StartupWork.h"
#include "shell/TForm1.h"
#include "shell/Tapropos.h"

#include <QApplication>
#include <QDir>
#include <QIcon>

#include <cstdio>

int main(int argc, char* argv[])
{
    platform::FontConfigWarmUp fontConfig;
    QApplication app(argc, argv);
    // Screen readers find the page's date and zones on every pad made from here on.
    installPadAccessible();

    // Watched before anything can be typed; read by the event loop once the window is up.
    platform::ExitSignals exitSignals;

    // The start directory, as the main window fixes it: one program per folder.
    platform::SingleInstance instance(QDir::currentPath());
    switch (instance.claim()) {
    case platform::SingleInstance::Role::Second:
        if (instance.askFirstToComeForward())
            return 0;
        std::fprintf(stderr, "Tavel 99 already runs in this folder and does not answer.\n");
        return 1;
    case platform::SingleInstance::Role::First:
    case platform::SingleInstance::Role::Unguarded:
        break;
    }

    // The sizes a title bar, task bar or switcher draws; larger ones come from the icon theme.
    // Each size is converted and sent to the window manager at every window's creation.
    QStringList iconFiles;
    for (const int size : {16, 32, 48, 64})
        iconFiles << QStringLiteral(":/art/icon%1.png").arg(size);
    platform::ApplicationWarmUp warmUp(iconFiles);

    platform::deferMenuBarOverflowIcons();
    platform::installHandCursors();
    // The title of the error boxes. Not Qt's application display name, which would be appended
    // to every other window's title; the task bar shows the main window's own title.
    platform::setApplicationTitle(QStringLiteral("Tavel 99"));

    fontConfig.await();
    TForm1 form;
    // Set once the main window exists, which then takes it in one go, and the pictures are in.
    QIcon icon;
    for (const QString& path : iconFiles)
        icon.addPixmap(QPixmap::fromImage(warmUp.picture(path)));
    QApplication::setWindowIcon(icon);
    Tapropos about(nullptr, Tapropos::Contents::OnFirstShow);
    form.setAboutWindow(&about);
    QObject::connect(&instance, &platform::SingleInstance::comeForwardRequested, &form, &TForm1::comeForward);
    QObject::connect(&exitSignals, &platform::ExitSignals::received, &form, &TForm1::endOnSignal);

    const platform::CaretRest caretRest;
    form.show();
    return app.exec();
}
