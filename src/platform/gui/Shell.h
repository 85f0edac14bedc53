#pragma once

#include <QString>

#include <functional>

// Opening a web page in the desktop's browser and starting a program, outcome ignored.
namespace platform {

void openWebPage(const QString& address); // an address without scheme gets "https://"
void startProgram(const QString& command); // detached; a bare name is looked up on PATH

// Tests record the calls instead of running them.
struct ShellHooks {
    std::function<void(const QString&)> openWebPage;
    std::function<void(const QString&)> startProgram;
};
void setShellHooks(ShellHooks hooks);

} // namespace platform
