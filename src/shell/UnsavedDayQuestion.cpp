#include "shell/UnsavedDayQuestion.h"

#include "platform/gui/ErrorDisplay.h"

#include <QMessageBox>
#include <QPushButton>

namespace shell {

bool quitLosingTypedText(const QString& reason, QWidget* parent)
{
    QMessageBox box(QMessageBox::Warning, platform::applicationTitle(),
        QStringLiteral("Les notes de ce jour n'ont pas pu être enregistrées :\n%1\n\n"
                       "Quitter quand même et perdre le texte tapé ?")
            .arg(reason),
        QMessageBox::NoButton, parent);
    QPushButton* yes = box.addButton(QStringLiteral("Oui"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("Non"), QMessageBox::NoRole);
    yes->setObjectName(QStringLiteral("Oui"));
    no->setObjectName(QStringLiteral("Non"));
    // Losing what was typed takes a deliberate choice.
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

} // namespace shell
