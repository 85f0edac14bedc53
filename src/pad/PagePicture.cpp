#include "pad/PagePicture.h"

#include "platform/gui/Pictures.h"

#include <QImage>

PagePicture::PagePicture()
    : m_builtIn(platform::pngPicture(QStringLiteral(":/art/CalendarPad_.png")))
    , m_background(m_builtIn)
{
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
    m_backgroundIsBuiltIn = !picture.isNull() && picture.size() == m_builtIn.size()
        && picture.toImage().convertToFormat(format) == m_builtIn.toImage().convertToFormat(format);
}

QPixmap PagePicture::forRatio(qreal devicePixelRatio) const
{
    const bool sharp = devicePixelRatio >= 1.5 && !sharpBuiltIn().isNull();
    if (m_background.isNull())
        return sharp ? sharpBuiltIn() : m_builtIn;
    if (sharp && m_backgroundIsBuiltIn)
        return sharpBuiltIn();
    return m_background;
}
