#include "shell/DownloadPage.h"

#include "platform/gui/Shell.h"

#include <QMessageBox>
#include <QPushButton>

namespace shell {

void openDownloadPage()
{
    // No parent: the box is application modal and centred on the screen.
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirmation"),
        QStringLiteral("Exécution du navigateur pour visiter notre site web."));
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Annuler"), QMessageBox::RejectRole);
    ok->setObjectName(QStringLiteral("OK"));
    cancel->setObjectName(QStringLiteral("Annuler"));
    box.setDefaultButton(ok);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() != ok)
        return;
    platform::openWebPage(DownloadAddress);
}

} // namespace shell
