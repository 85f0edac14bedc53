/*
 * Asks, in French, whether to quit although the day's notes could not be saved, quoting the save's
 * error.
 */
#include "shell/UnsavedDayQuestion.h"

#include "platform/gui/ErrorDisplay.h"
#include "platform/gui/Questions.h"

namespace shell {

// Only "Oui" (Pick::First) returns true; "Non", the second choice, is also what the default and
// Escape answer.
bool quitLosingTypedText(const QString& reason, QWidget* parent)
{
    // Losing what was typed takes a deliberate choice.
    return platform::ask(QMessageBox::Warning, platform::applicationTitle(),
               QStringLiteral("Les notes de ce jour n'ont pas pu être enregistrées :\n%1\n\n"
                              "Quitter quand même et perdre le texte tapé ?")
                   .arg(reason),
               {QStringLiteral("Oui"), QStringLiteral("Oui"), QMessageBox::YesRole},
               {QStringLiteral("Non"), QStringLiteral("Non"), QMessageBox::NoRole}, platform::Pick::Second,
               platform::Pick::Second, parent)
        == platform::Pick::First;
}

} // namespace shell
