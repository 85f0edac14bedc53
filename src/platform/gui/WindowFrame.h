#pragma once

class QWidget;

// How the desktop frames and places our top-level windows.
namespace platform {

// When the window manager is asked for the frame of a window not yet mapped: at its first show,
// or at once (the native window is then created), so that the answer comes in while the rest of
// the window is built. Asking at once needs the window's flags set: new flags make a new window.
enum class FrameQuery { AtShow, Now };

// Centres the window on its screen by its frame, at every show. Before the window has been
// framed, under X11, the frame is the one the window manager announces for it.
void centreOnScreenByFrame(QWidget* window, FrameQuery when = FrameQuery::AtShow);

// A title bar without any button: no close box, no minimise, no maximise. Qt's window flags
// cannot say that (without a close box Qt leaves every function to the window manager), so under
// X11 the window declares it in its Motif hints at each show. A window manager may still keep
// buttons of its own policy (openbox keeps minimise and close on every dialog); a fixed size
// takes maximise away everywhere.
void useBareTitleBar(QWidget* window);

} // namespace platform
