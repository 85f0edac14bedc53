#pragma once

#include <QString>

// The files the shell names: they lie in the start directory, beside the day-note files.
namespace shell {

inline const QString kHelpFileName = QStringLiteral("DOCFR.HLP");
inline const QString kSoundFileName = QStringLiteral("paper.wav");
inline const QString kCatalogueProgram = QStringLiteral("korvane.exe");

// The pad's day-file extension and first hour, as the main window's description sets them: the
// command line reads the day files without building the window.
inline const QString kDayFileExtension = QStringLiteral("tav");
inline constexpr int kFirstHour = 7;

} // namespace shell
