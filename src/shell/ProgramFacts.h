#pragma once

#include "platform/gui/Cursors.h"

#include <QList>
#include <QString>

// What the program names outside its start directory: its settings file, the title of its help
// window and the pictures of its hand cursors. The platform layer is handed these.
namespace shell {

inline const QString kSettingsFileName = QStringLiteral("Tavel.ini");
inline const QString kHelpWindowTitle = QStringLiteral("Aide de Tavel 99");

inline const QString kCursorPictures = QStringLiteral(":/art");
inline const QList<platform::HandCursor> kHandCursors {
    {platform::crRightHand, QStringLiteral("RightHand"), {29, 11}},
    {platform::crLeftHand, QStringLiteral("LeftHand"), {1, 11}},
    {platform::crTopHand, QStringLiteral("TopHand"), {11, 3}},
};

} // namespace shell
