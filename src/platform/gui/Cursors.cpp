#include "platform/gui/Cursors.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QPixmap>

namespace platform {

namespace {

    QHash<int, QCursor>& table()
    {
        static QHash<int, QCursor> t;
        return t;
    }

    // The sharper picture on a high-density screen, when one was drawn; 32 × 32 logical pixels
    // either way, so the hot spot stays in the same place.
    QPixmap handPicture(const QString& directory, const QString& name)
    {
        const QString plain = QStringLiteral("%1/%2.png").arg(directory, name);
        const QString doubled = QStringLiteral("%1/%2@2x.png").arg(directory, name);
        const bool dense = qGuiApp && qGuiApp->devicePixelRatio() > 1.0;
        const bool hasPlain = QFile::exists(plain);
        if (QFile::exists(doubled) && (dense || !hasPlain)) {
            QPixmap picture(doubled);
            picture.setDevicePixelRatio(2.0);
            if (!picture.isNull())
                return picture;
        }
        return hasPlain ? QPixmap(plain) : QPixmap();
    }

} // namespace

void installCursor(int number, const QCursor& cursor)
{
    table().insert(number, cursor);
}

QCursor cursorFor(int number)
{
    return table().value(number, QCursor(Qt::ArrowCursor));
}

void installHandCursors(const QString& artDirectory)
{
    struct Hand {
        int number;
        const char* name;
        QPoint hotSpot; // the fingertip
    };
    const Hand hands[] = {
        {crRightHand, "RightHand", {29, 11}},
        {crLeftHand, "LeftHand", {1, 11}},
        {crTopHand, "TopHand", {11, 3}},
    };
    for (const Hand& hand : hands) {
        const QPixmap picture = handPicture(artDirectory, QString::fromLatin1(hand.name));
        installCursor(hand.number,
            picture.isNull() ? QCursor(Qt::PointingHandCursor)
                             : QCursor(picture, hand.hotSpot.x(), hand.hotSpot.y()));
    }
}

} // namespace platform
