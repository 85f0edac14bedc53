/*
 * Opens web pages and starts detached programs, unless a test has set hooks, which then receive
 * the text instead.
 */
#include "platform/gui/Shell.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace platform {

namespace {

    // One set of hooks for the process; an empty function lets the real action run.
    ShellHooks& hooks()
    {
        static ShellHooks h;
        return h;
    }

} // namespace

void openWebPage(const QString& address)
{
    if (hooks().openWebPage) {
        hooks().openWebPage(address);
        return;
    }
    const QString trimmed = address.trimmed();
    const QString withScheme
        = trimmed.contains(QLatin1String("://")) ? trimmed : QStringLiteral("https://") + trimmed;
    QDesktopServices::openUrl(QUrl::fromUserInput(withScheme));
}

void startProgram(const QString& command)
{
    if (hooks().startProgram) {
        hooks().startProgram(command);
        return;
    }
    // The whole text is the program's path, spaces included: no argument splitting.
    QProcess::startDetached(command, {});
}

void setShellHooks(ShellHooks h)
{
    hooks() = std::move(h);
}

} // namespace platform
