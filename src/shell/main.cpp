#include "platform/gui/Cursors.h"
#include "platform/gui/ErrorDisplay.h"
#include "shell/TForm1.h"
#include "shell/Tapropos.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);

    platform::installHandCursors();
    // The title of the error boxes. Not Qt's application display name, which would be appended
    // to every other window's title; the task bar shows the main window's own title.
    platform::setApplicationTitle(QStringLiteral("Tavel 99"));
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/art/icon%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);

    TForm1 form;
    Tapropos about;
    form.setAboutWindow(&about);

    form.show();
    return app.exec();
}
