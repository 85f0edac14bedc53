#pragma once

#include <QString>

class QWidget;

// Our help viewer: shows a help file (HTML) at a topic; a missing file is reported by the viewer.
namespace platform {

void setHelpFile(const QString& path);
QString helpFile();
void showHelpTopic(int contextNumber, QWidget* owner);

} // namespace platform
