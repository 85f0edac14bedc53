/*
 * Starts start-up work on worker threads: fontconfig set-up, then PNG decoding and the session-bus
 * connection; await, picture and the destructors wait for them.
 */
#include "platform/gui/StartupWork.h"

#include "platform/gui/Pictures.h"

#include <QDBusConnection>

#include <fontconfig/fontconfig.h>

namespace platform {

FontConfigWarmUp::FontConfigWarmUp()
    : m_worker([] { FcInit(); })
{
}

FontConfigWarmUp::~FontConfigWarmUp()
{
    await();
}

void FontConfigWarmUp::await()
{
    if (m_worker.joinable())
        m_worker.join();
}

ApplicationWarmUp::ApplicationWarmUp(const QStringList& pictures)
    : m_decoded(m_decoding.get_future().share())
    , m_worker([this, pictures] {
        QHash<QString, QImage> images;
        for (const QString& path : pictures)
            images.insert(path, pngImage(path));
        // Set before the bus connection is made, so picture() waits only for the decoding.
        m_decoding.set_value(std::move(images));
        (void)QDBusConnection::sessionBus();
    })
{
}

ApplicationWarmUp::~ApplicationWarmUp()
{
    m_worker.join();
}

QImage ApplicationWarmUp::picture(const QString& path)
{
    // A path not in the list gives a null image.
    return m_decoded.get().value(path);
}

} // namespace platform
