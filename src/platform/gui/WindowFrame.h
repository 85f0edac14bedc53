#pragma once

class QWidget;

// How the desktop frames and places our top-level windows.
namespace platform {

// Centres the window on its screen by its frame, at every show. The frame is not known before
// the window manager has framed the window, so it is centred again when first exposed in it.
void centreOnScreenByFrame(QWidget* window);

// A title bar without any button: no close box, no minimise, no maximise. Qt's window flags
// cannot say that, so the window manager would give such a dialog all of them; under X11 the
// window tells it so itself before each map.
void useBareTitleBar(QWidget* window);

} // namespace platform
