#pragma once

#include <QString>

class QWidget;

// The questions about the day on the page and what was typed into it.
namespace shell {

// "Oui" quits and loses the typed text; "Non", the default (also Escape), keeps the window.
// reason is the message of the failed save.
bool quitLosingTypedText(const QString& reason, QWidget* parent);

// The day's files changed on disk while the page holds typing: whether to keep the typed page
// ("Mon texte", the default, also Escape) rather than take the file ("Le fichier").
bool keepTypedOverChangedFile(QWidget* parent);

} // namespace shell
