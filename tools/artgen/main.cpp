// Generates the program's pictures and its page sound into resources/.
// Usage: tavel_artgen <resources-dir>   (run offscreen by tools/regenerate-art.sh)
#include "Art.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    // Exactly one argument after the program name is accepted; any other count prints the usage
    // and exits with status 2, kept apart from the status 1 used when output cannot be made.
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: tavel_artgen <resources-dir>\n");
        return 2;
    }
    const QString dir = QDir(args.at(1)).absolutePath();
    // Both folders are made before any writer runs, because writePaperSound opens sound/paper.wav
    // directly; mkpath also succeeds when a folder already exists.
    if (!QDir().mkpath(dir + QStringLiteral("/art")) || !QDir().mkpath(dir + QStringLiteral("/sound"))) {
        std::fprintf(stderr, "artgen: cannot create the output folders in %s\n", qPrintable(dir));
        return 1;
    }
    // None of these calls returns a status; writePaperSound, for one, ends the process with status
    // 1 itself when its file cannot be written.
    artgen::writePadPictures(dir);
    artgen::writeHandCursors(dir);
    artgen::writeAppIcons(dir);
    artgen::writeButtonGlyphs(dir);
    artgen::writeCliquezIci(dir);
    artgen::writePaperSound(dir);
    return 0;
}
