#pragma once

// The desktop's own style, but for two of its standard icons, which every menu bar asks for as
// it is built although they show only when its menus overflow the bar: those are read when first
// drawn. Reading them at once loads every image-format plugin, the JPEG library with them.
namespace platform {

// Call once, after the application object is made and before any window is.
void deferMenuBarOverflowIcons();

} // namespace platform
