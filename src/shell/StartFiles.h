#pragma once

#include <QString>

// The files the shell names: they lie in the start directory, beside the day-note files.
namespace shell {

inline const QString kHelpFileName = QStringLiteral("DOCFR.HLP");
inline const QString kSoundFileName = QStringLiteral("paper.wav");
inline const QString kCatalogueProgram = QStringLiteral("korvane.exe");

} // namespace shell
