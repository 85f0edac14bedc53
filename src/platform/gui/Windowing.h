#pragma once

// What the window system lets a program do with its own windows.
namespace platform {

// False under Wayland, where the compositor alone places top-level windows: a window that must
// appear somewhere in particular goes there as the transient child of another instead.
bool windowsPlaceThemselves();

} // namespace platform
