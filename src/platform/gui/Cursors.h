#pragma once

#include <QCursor>
#include <QList>
#include <QPoint>
#include <QString>

// The process-wide cursor table: cursor numbers to shapes. 0 is the default arrow.
namespace platform {

enum CursorNumber : int { crDefault = 0, crTopHand = -1018, crRightHand = -1019, crLeftHand = -1020 };

void installCursor(int number, const QCursor& cursor);
QCursor cursorFor(int number);

// A hand the program draws: "<picture>.png" in its picture folder, with a sharper
// "<picture>@2x.png" for high-density screens, 32 × 32 logical pixels either way.
struct HandCursor {
    int number;
    QString picture;
    QPoint hotSpot; // the fingertip
};

// Installs the hands from the pictures in directory; called once before any window exists. Each
// picture is read when its cursor is first asked for. A missing picture gives the desktop's
// pointing hand.
void installHandCursors(const QList<HandCursor>& hands, const QString& directory);

} // namespace platform
