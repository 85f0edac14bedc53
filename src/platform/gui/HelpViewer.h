#pragma once

#include <QString>

class QWidget;

// Our help viewer: shows a help file (HTML) at a topic; a missing file is reported by the viewer.
// The file is read as every file is, through platform::readRegularFile: a named pipe or a device
// under its name is refused, never waited on.
namespace platform {

void setHelpFile(const QString& path);
QString helpFile();
// The title of the viewer's window, the program's to choose.
void setHelpWindowTitle(const QString& title);
void showHelpTopic(int contextNumber, QWidget* owner);

} // namespace platform
