#pragma once

#include <QString>

class QWidget;

// Asked when a close finds text typed into the page that could not be saved.
namespace shell {

// "Oui" quits and loses the typed text; "Non", the default (also Escape), keeps the window.
// reason is the message of the failed save.
bool quitLosingTypedText(const QString& reason, QWidget* parent);

} // namespace shell
