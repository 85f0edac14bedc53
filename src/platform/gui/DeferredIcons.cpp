/*
 * A proxy style replaces the application style and answers the two toolbar-extension standard
 * icons with an icon whose engine holds only the base style and the pixmap id. The engine asks the
 * base style for the real icon on its first paint, size or pixmap query, caches it in m_icon, and
 * sends every later query to that cached icon. Every other standard icon is passed straight to the
 * base style.
 */
#include "platform/gui/DeferredIcons.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>

#include <optional>

namespace platform {

namespace {

    // Stands for a style's standard icon, read from the style at the first real use.
    class DeferredIconEngine : public QIconEngine {
    public:
        DeferredIconEngine(QStyle* style, QStyle::StandardPixmap which)
            : m_style(style)
            , m_which(which)
        {
        }

        void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
        {
            icon().paint(painter, rect, Qt::AlignCenter, mode, state);
        }
        QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
        {
            return icon().actualSize(size, mode, state);
        }
        QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
        {
            return icon().pixmap(size, mode, state);
        }
        QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
        {
            return icon().pixmap(size, scale, mode, state);
        }
        QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
        {
            return icon().availableSizes(mode, state);
        }
        // Asked as a button takes its icon: an icon of a standard pixmap is there.
        bool isNull() override { return false; }
        // A clone starts with no cached icon and resolves its own on first use.
        QIconEngine* clone() const override { return new DeferredIconEngine(m_style, m_which); }

    private:
        const QIcon& icon()
        {
            // The style is held through QPointer, so once it has been destroyed the engine settles
            // on an empty icon instead of calling into it.
            if (!m_icon)
                m_icon = m_style ? m_style->standardIcon(m_which) : QIcon();
            return *m_icon;
        }

        QPointer<QStyle> m_style;
        QStyle::StandardPixmap m_which;
        std::optional<QIcon> m_icon;
    };

    class DeferringStyle : public QProxyStyle {
    public:
        QIcon standardIcon(
            StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override
        {
            if (which == SP_ToolBarHorizontalExtensionButton || which == SP_ToolBarVerticalExtensionButton)
                return QIcon(new DeferredIconEngine(baseStyle(), which));
            return QProxyStyle::standardIcon(which, option, widget);
        }
    };

} // namespace

void deferMenuBarOverflowIcons()
{
    // QApplication takes ownership of the style, whose base is the platform's native style by
    // default.
    QApplication::setStyle(new DeferringStyle);
}

} // namespace platform
