#pragma once

#include <QString>

#include <functional>

// The page sound: a new sound stops one still playing. A missing or unplayable file, or no audio
// output at all, gives the desktop's beep at most (and a warning in the log), never an error.
// The player and the audio libraries behind it are loaded on first need, not at start-up.
namespace platform {

// Playing never waits for the sound's end. Only a regular file (a link to one will do) of at most
// kMaxSoundFileBytes is played; anything else, a FIFO say, is refused without being opened for
// reading (platform::readRegularFile).
void playSound(const QString& fileName);
inline constexpr qint64 kMaxSoundFileBytes = 16 * 1024 * 1024;

// Loads the player and opens the audio output ahead of the first sound, so that it starts at
// once. Cheap when already done; nothing happens under a hook or without a display.
void prepareSound();

// Tests see every call instead of hearing it. An empty hook restores real playing.
void setSoundHook(std::function<void(const QString& fileName)> hook);

} // namespace platform
