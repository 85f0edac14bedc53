#include "pad/PagePicture.h"

#include "platform/gui/Pictures.h"

#include <QImage>

PagePicture::PagePicture() = default;

QPixmap PagePicture::background() const
{
    return m_background ? *m_background : builtIn();
}

const QPixmap& PagePicture::builtIn() const
{
    if (!m_builtIn)
        m_builtIn.emplace(platform::pngPicture(QStringLiteral(":/art/CalendarPad_.png")));
    return *m_builtIn;
}

const QPixmap& PagePicture::sharpBuiltIn() const
{
    if (!m_sharpBuiltIn) {
        m_sharpBuiltIn.emplace(platform::pngPicture(QStringLiteral(":/art/CalendarPad_@2x.png")));
        m_sharpBuiltIn->setDevicePixelRatio(2.0);
    }
    return *m_sharpBuiltIn;
}

void PagePicture::setBackground(const QPixmap& picture)
{
    m_background = picture;
    // A stored form brings its own copy of the built-in picture: only the pixels tell.
    const auto format = QImage::Format_ARGB32;
    m_backgroundIsBuiltIn = !picture.isNull() && picture.size() == builtIn().size()
        && picture.toImage().convertToFormat(format) == builtIn().toImage().convertToFormat(format);
}

QPixmap PagePicture::forRatio(qreal devicePixelRatio) const
{
    // Any screen denser than the 1x picture gets the 2x one, brought down rather than blown up.
    const bool sharp = devicePixelRatio > 1.0 && !sharpBuiltIn().isNull();
    if (!m_background || m_background->isNull())
        return sharp ? sharpBuiltIn() : builtIn();
    if (sharp && m_backgroundIsBuiltIn)
        return sharpBuiltIn();
    return *m_background;
}
