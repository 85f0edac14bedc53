#pragma once

#include <QString>

// The interface of the sound player module (tavel_sound), which alone links Qt Multimedia. The
// program resolves these two functions by name once the module is loaded.
namespace platform::soundmodule {

// Told about a file the player could not read, once it has tried (reading is in the background).
using Unplayable = void (*)(const QString& fileName);

// Creates the player and opens the audio output; false when there is none.
using Prepare = bool (*)();
inline constexpr char kPrepareName[] = "tavelSoundPrepare";

// Stops the sound still playing and starts this one; false when there is no audio output.
using Play = bool (*)(const QString& fileName, Unplayable unplayable);
inline constexpr char kPlayName[] = "tavelSoundPlay";

} // namespace platform::soundmodule
