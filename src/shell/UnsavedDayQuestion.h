#pragma once

#include <QString>

class QWidget;

// The questions about the day on the page and what was typed into it.
namespace shell {

// "Oui" quits and loses the typed text; "Non", the default (also Escape), keeps the window.
// reason is the message of the failed save.
bool quitLosingTypedText(const QString& reason, QWidget* parent);

} // namespace shell
