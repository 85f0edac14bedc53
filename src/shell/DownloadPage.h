#pragma once

#include <QString>

// The maker's download page, opened in the browser only after the user confirms. Used by the
// main window's menu and by the About window.
namespace shell {

// Without a scheme: the platform's shell adds one when it hands the address to the browser.
inline const QString kDownloadAddress = QStringLiteral("www.tavel99.example/telechargement.html");

// Asks "Confirmation" (OK / Annuler, Escape cancels); on OK opens the page, outcome ignored.
void openDownloadPage();

} // namespace shell
