#pragma once

#include <QString>

// Every generator writes its files into the given resources directory
// (the repository's resources/), in the sub-folder it owns.
namespace artgen {

void writePadPictures(const QString& resourcesDir);
void writeHandCursors(const QString& resourcesDir);
void writeAppIcons(const QString& resourcesDir);
void writeButtonGlyphs(const QString& resourcesDir);
void writeCliquezIci(const QString& resourcesDir);
void writePaperSound(const QString& resourcesDir);

} // namespace artgen
