#include "platform/gui/Windowing.h"

#include <QGuiApplication>

namespace platform {

bool windowsPlaceThemselves()
{
    // False only under a Wayland platform plugin, true under any other.
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace platform
