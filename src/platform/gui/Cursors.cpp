#include "platform/gui/Cursors.h"

#include "platform/core/RegularFile.h"
#include "platform/gui/Pictures.h"

#include <QGuiApplication>
#include <QHash>
#include <QPixmap>

#include <functional>

namespace platform {

namespace {

    QHash<int, QCursor>& table()
    {
        static QHash<int, QCursor> t;
        return t;
    }

    // Cursors installed but not made yet: their pictures are read when first asked for, so the
    // start-up reads none of them.
    QHash<int, std::function<QCursor()>>& pending()
    {
        static QHash<int, std::function<QCursor()>> p;
        return p;
    }

    bool isRegularFile(const QString& path)
    {
        return entryKind(path, Links::Follow) == EntryKind::Regular;
    }

    // The sharper picture on a high-density screen, when one was drawn; 32 × 32 logical pixels
    // either way, so the hot spot stays in the same place.
    QPixmap handPicture(const QString& directory, const QString& name)
    {
        const QString plain = QStringLiteral("%1/%2.png").arg(directory, name);
        const QString doubled = QStringLiteral("%1/%2@2x.png").arg(directory, name);
        const bool dense = qGuiApp && qGuiApp->devicePixelRatio() > 1.0;
        const bool hasPlain = isRegularFile(plain);
        if (isRegularFile(doubled) && (dense || !hasPlain)) {
            QPixmap picture = pngPicture(doubled);
            picture.setDevicePixelRatio(2.0);
            if (!picture.isNull())
                return picture;
        }
        return hasPlain ? pngPicture(plain) : QPixmap();
    }

} // namespace

void installCursor(int number, const QCursor& cursor)
{
    pending().remove(number);
    table().insert(number, cursor);
}

QCursor cursorFor(int number)
{
    if (const auto make = pending().find(number); make != pending().end()) {
        const std::function<QCursor()> recipe = make.value();
        pending().erase(make);
        table().insert(number, recipe());
    }
    return table().value(number, QCursor(Qt::ArrowCursor));
}

void installHandCursors(const QList<HandCursor>& hands, const QString& directory)
{
    for (const HandCursor& hand : hands) {
        table().remove(hand.number);
        pending().insert(hand.number, [directory, hand] {
            const QPixmap picture = handPicture(directory, hand.picture);
            return picture.isNull() ? QCursor(Qt::PointingHandCursor)
                                    : QCursor(picture, hand.hotSpot.x(), hand.hotSpot.y());
        });
    }
}

} // namespace platform
