#pragma once

#include <QCursor>
#include <QString>

// The process-wide cursor table: cursor numbers to shapes. 0 is the default arrow.
namespace platform {

enum CursorNumber : int { crDefault = 0, crTopHand = -1018, crRightHand = -1019, crLeftHand = -1020 };

void installCursor(int number, const QCursor& cursor);
QCursor cursorFor(int number);

// Installs the three hands ("RightHand.png" ... with "@2x" variants) from the program's resources;
// called once before any window exists. Each picture is read when its cursor is first asked
// for. A missing picture gives the desktop's pointing hand.
void installHandCursors(const QString& artDirectory = QStringLiteral(":/art"));

} // namespace platform
