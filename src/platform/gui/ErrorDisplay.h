#pragma once

#include <QString>

#include <exception>
#include <functional>

// The default error display: a failure's message in a message box titled with the
// application's title. Exceptions never cross Qt's frames: every handler of ours runs its body
// through reportErrors(), which catches at that boundary and hands the message here.
namespace platform {

void showError(const QString& message);

// The application's title, the caption of the error boxes (by default Qt's application display
// name). Kept here because Qt appends its display name to the title of every other window.
void setApplicationTitle(const QString& title);
QString applicationTitle();

// Runs body; returns false when it failed (the failure has been shown).
bool reportErrors(const std::function<void()>& body);

// Tests capture messages instead of showing a modal box. An empty sink restores the box.
using ErrorSink = std::function<void(const QString&)>;
void setErrorSink(ErrorSink sink);

} // namespace platform
