#pragma once

#include <QStringList>

class QIODevice;

// The program's command line: find and export from a terminal. It opens no window, takes no
// lock, purges nothing and writes no day file, so it runs beside a window on the same folder.
namespace shell {

// Whether the arguments ask for the command line: any argument but the toolkit's own
// ("-platform xcb", "-session id" from a session manager), which stay the window's.
bool wantsCommandLine(const QStringList& arguments);
bool wantsCommandLine(int argc, char* argv[]);

// arguments without the program name. Exit statuses as grep has them: 0 something found or
// written, 1 nothing found, 2 an error (a wrong argument, a folder or file that cannot be read).
int runCommandLine(
    const QStringList& arguments, const QString& startDirectory, QIODevice& out, QIODevice& err);

// From main, before any application object: a core application, the start folder, the
// standard streams.
int runCommandLine(int argc, char* argv[]);

} // namespace shell
