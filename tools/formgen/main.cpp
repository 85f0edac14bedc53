// Draws the About window's two frame animations and stores each as the stored form of a
// TBmpAnime: resources/anim/floppy.frm and resources/anim/globe.frm.
// Usage: tavel_formgen <output-dir> [--sheet <contact-sheet.png>]

#include "FrameArt.h"
#include "Palette.h"

#include "controls/AnimationForm.h"
#include "controls/TBmpAnime.h"
#include "controls/TImageCtrl.h"
#include "controls/TImageListAccess.h"
#include "platform/core/Errors.h"
#include "platform/gui/Cursors.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>

#include <cstdio>
#include <functional>

namespace {

// One animation: its output file, the object name and geometry stored in the form, the frame
// count, the value given to setAnimationSpeed, and a draw function taking (index, count).
struct AnimationPlan {
    QString fileName;
    QString objectName;
    QRect geometry;
    int frameCount;
    int speed;
    std::function<QImage(int, int)> draw;
};

// Every frame is drawn before any is reduced, since the single palette must see all of them.
QList<QImage> drawFrames(const AnimationPlan& plan)
{
    QList<QImage> frames;
    for (int i = 0; i < plan.frameCount; ++i)
        frames.append(plan.draw(i, plan.frameCount));
    const QList<QRgb> palette = medianCutPalette(frames);
    for (QImage& frame : frames)
        frame = toIndexed8(frame, palette);
    // Frames are compared after reduction to 8 bits, because distinct 32-bit frames can become
    // identical once quantized; any such pair aborts with platform::Error.
    for (int i = 0; i < frames.size(); ++i) {
        for (int j = 0; j < i; ++j) {
            if (frames[i] == frames[j])
                throw platform::Error(
                    QStringLiteral("%1: frames %2 and %3 are the same").arg(plan.fileName).arg(j).arg(i));
        }
    }
    return frames;
}

QByteArray storedForm(const AnimationPlan& plan, const QList<QImage>& frames)
{
    TBmpAnime anime;
    anime.setObjectName(plan.objectName);
    anime.setGeometry(plan.geometry);
    anime.setCursorNumber(platform::crTopHand);
    anime.setAnimationSpeed(plan.speed);
    anime.setActive(true);
    // Each name is added before Objects(i) is reached, so the i-th name and bitmap pair up; names
    // count from 1.
    for (int i = 0; i < frames.size(); ++i) {
        anime.ImageList()->Add(QStringLiteral("IMAGE%1.BMP").arg(i + 1));
        anime.ImageList()->Objects(i)->setBmp(frames[i]);
    }
    return animationform::save(anime);
}

// Reads the written form back, as the program will.
void verify(const AnimationPlan& plan, const QByteArray& form)
{
    // Reads with the same animationform module used to save, and checks only the frame count and
    // the object name.
    TBmpAnime anime;
    animationform::load(anime, form);
    if (anime.ImageList()->Count() != plan.frameCount || anime.objectName() != plan.objectName)
        throw platform::Error(QStringLiteral("%1 does not read back").arg(plan.fileName));
}

void writeSheet(const QString& path, const QList<QList<QImage>>& animations)
{
    // Every column is 50 pixels wide before scaling, the wider of the two frame sizes, so both
    // animations share one grid.
    constexpr int scale = 3, perRow = 12, gap = 6;
    int height = gap;
    for (const auto& frames : animations)
        height += ((frames.size() + perRow - 1) / perRow) * (frames[0].height() * scale + gap);
    QImage sheet(perRow * (50 * scale + gap) + gap, height, QImage::Format_RGB32);
    sheet.fill(QColor(220, 220, 220));
    QPainter painter(&sheet);
    int top = gap;
    for (const auto& frames : animations) {
        const QSize cell = frames[0].size() * scale;
        for (int i = 0; i < frames.size(); ++i) {
            const QPoint at(
                gap + (i % perRow) * (50 * scale + gap), top + (i / perRow) * (cell.height() + gap));
            painter.drawImage(QRect(at, cell), frames[i]);
        }
        top += ((frames.size() + perRow - 1) / perRow) * (cell.height() + gap);
    }
    painter.end();
    sheet.save(path);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Dropping the program name leaves the output folder at args[0].
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: tavel_formgen <output-dir> [--sheet <file.png>]\n");
        return 2;
    }
    const QDir out(args[0]);
    const int sheetAt = args.indexOf(QStringLiteral("--sheet"));
    // A --sheet with no following path is ignored.
    const QString sheetPath = sheetAt >= 0 && sheetAt + 1 < args.size() ? args[sheetAt + 1] : QString();

    // 36 and 12 frames give turns of 10° and 30° per frame.
    const QList<AnimationPlan> specs {
        {"floppy.frm", "BmpAnime17", QRect(191, 160, 50, 40), 36, 50, floppyFrame},
        {"globe.frm", "BmpAnime2", QRect(83, 158, 39, 42), 12, 80, globeFrame},
    };
    try {
        QList<QList<QImage>> all;
        for (const AnimationPlan& plan : specs) {
            const QList<QImage> frames = drawFrames(plan);
            const QByteArray form = storedForm(plan, frames);
            verify(plan, form);
            // The file is written only after the form has been read back; WriteOnly on a QFile
            // truncates an older file.
            QFile file(out.filePath(plan.fileName));
            if (!file.open(QIODevice::WriteOnly) || file.write(form) != form.size())
                throw platform::Error(QStringLiteral("cannot write %1").arg(file.fileName()));
            std::printf("%s: %d frames, %lld bytes\n", qPrintable(file.fileName()), int(frames.size()),
                static_cast<long long>(form.size()));
            all.append(frames);
        }
        // The contact sheet is drawn only after both forms have been written.
        if (!sheetPath.isEmpty())
            writeSheet(sheetPath, all);
    } catch (const platform::Error& e) {
        std::fprintf(stderr, "tavel_formgen: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
