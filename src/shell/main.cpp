#include "platform/gui/CaretRest.h"
#include "platform/gui/Cursors.h"
#include "platform/gui/Pictures.h"
#include "shell/TForm1.h"
#include "shell/Tapropos.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);

    platform::installHandCursors();
    // Shown on the task bar and as the title of the error boxes.
    QApplication::setApplicationDisplayName(QStringLiteral("Tavel 99"));
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128, 256})
        icon.addPixmap(platform::pngPicture(QStringLiteral(":/art/icon%1.png").arg(size)));
    QApplication::setWindowIcon(icon);

    TForm1 form;
    Tapropos about(nullptr, Tapropos::Contents::OnFirstShow);
    form.setAboutWindow(&about);

    const platform::CaretRest caretRest;
    form.show();
    return app.exec();
}
