#pragma once

#include <QString>

#include <functional>

// The page sound: a new sound stops one still playing. A missing or unplayable file, or no audio
// output at all, gives the desktop's beep at most (and a warning in the log), never an error.
// The player and the audio libraries behind it are loaded on first need, not at start-up.
namespace platform {

// The one flag callers pass; playing never waits for the sound's end whatever the flags.
enum SoundFlag : unsigned { SoundAsync = 1 };

// Only a regular file (a link to one will do) of at most MaxSoundFileBytes is played; anything
// else, a FIFO say, is refused without being opened for reading.
void playSound(const QString& fileName, unsigned flags = SoundAsync);
inline constexpr qint64 MaxSoundFileBytes = 16 * 1024 * 1024;

// Loads the player and opens the audio output ahead of the first sound, so that it starts at
// once. Cheap when already done; nothing happens under a hook or without a display.
void prepareSound();

// Tests see every call instead of hearing it. An empty hook restores real playing.
void setSoundHook(std::function<void(const QString& fileName, unsigned flags)> hook);

} // namespace platform
