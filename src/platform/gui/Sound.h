#pragma once

#include <QString>

#include <functional>

// The page sound: a new sound stops one still playing. A missing or unplayable file, or no audio
// output at all, gives the desktop's beep at most (and a warning in the log), never an error.
namespace platform {

// With SoundAsync the call returns at once; without it, when the sound has ended.
enum SoundFlag : unsigned { SoundAsync = 1 };

void playSound(const QString& fileName, unsigned flags = SoundAsync);

// Tests see every call instead of hearing it. An empty hook restores real playing.
void setSoundHook(std::function<void(const QString& fileName, unsigned flags)> hook);

} // namespace platform
