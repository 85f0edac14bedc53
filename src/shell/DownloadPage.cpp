#include "shell/DownloadPage.h"

#include "platform/gui/Questions.h"
#include "platform/gui/Shell.h"

namespace shell {

void openDownloadPage()
{
    // No parent: the box is application modal and centred on the screen.
    const platform::Pick pick = platform::ask(QMessageBox::Question, QStringLiteral("Confirmation"),
        QStringLiteral("Exécution du navigateur pour visiter notre site web."),
        {QStringLiteral("OK"), QStringLiteral("OK"), QMessageBox::AcceptRole},
        {QStringLiteral("Annuler"), QStringLiteral("Annuler"), QMessageBox::RejectRole},
        platform::Pick::First, platform::Pick::Second);
    if (pick != platform::Pick::First)
        return;
    platform::openWebPage(kDownloadAddress);
}

} // namespace shell
