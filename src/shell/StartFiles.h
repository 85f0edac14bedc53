#pragma once

#include <QString>

// The files the shell names: they lie in the start directory, beside the day-note files.
namespace shell {

inline const QString HelpFileName = QStringLiteral("DOCFR.HLP");
inline const QString SoundFileName = QStringLiteral("paper.wav");
inline const QString CatalogueProgram = QStringLiteral("korvane.exe");

} // namespace shell
