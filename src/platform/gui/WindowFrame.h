#pragma once

class QWidget;

// How the desktop frames and places our top-level windows.
namespace platform {

// Centres the window on its screen by its frame, at every show. The frame is not known before
// the window manager has framed the window, so it is centred again when first exposed in it.
void centreOnScreenByFrame(QWidget* window);

// A title bar without any button: no close box, no minimise, no maximise. Qt's window flags
// cannot say that (without a close box Qt leaves every function to the window manager), so under
// X11 the window declares it in its Motif hints at each show. A window manager may still keep
// buttons of its own policy (openbox keeps minimise and close on every dialog); a fixed size
// takes maximise away everywhere.
void useBareTitleBar(QWidget* window);

} // namespace platform
