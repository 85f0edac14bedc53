#include "platform/gui/WindowFrame.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <cstdint>
#include <cstdlib>
#include <xcb/xcb.h>

namespace platform {

namespace {

    void centre(QWidget* window)
    {
        const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
        if (!screen)
            return;
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        // A top-level window's position is that of its frame.
        window->move(frame.topLeft());
    }

    class FrameCentring : public QObject {
    public:
        explicit FrameCentring(QWidget* window)
            : QObject(window)
            , m_window(window)
        {
            window->installEventFilter(this);
        }

        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (watched == m_window && event->type() == QEvent::Show && !event->spontaneous()) {
                centre(m_window);
                m_framed = m_window->frameGeometry().size();
                m_handle = m_window->windowHandle();
                if (m_handle)
                    m_handle->installEventFilter(this);
            } else if (watched == m_handle && event->type() == QEvent::Expose && m_handle->isExposed()) {
                m_handle->removeEventFilter(this);
                m_handle = nullptr;
                if (m_window->frameGeometry().size() != m_framed)
                    centre(m_window);
            }
            return false;
        }

    private:
        QWidget* m_window;
        QPointer<QWindow> m_handle; // watched until its first expose after a show
        QSize m_framed; // the frame's size when the window was centred
    };

    // The layout of _MOTIF_WM_HINTS, which window managers read for the buttons and frame.
    enum : uint32_t {
        MwmHintsFunctions = 1,
        MwmHintsDecorations = 2,
        MwmFuncResize = 2,
        MwmFuncMove = 4,
        MwmDecorBorder = 2,
        MwmDecorResizeHandle = 4,
        MwmDecorTitle = 8,
    };

    void setBareTitleBarHints(QWidget* window)
    {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (!x11 || !x11->connection())
            return;
        xcb_connection_t* connection = x11->connection();
        static const char name[] = "_MOTIF_WM_HINTS";
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
        if (!atom)
            return;
        // Moving and resizing only: without the functions the manager would offer every button.
        const uint32_t hints[5] = {MwmHintsFunctions | MwmHintsDecorations, MwmFuncMove | MwmFuncResize,
            MwmDecorBorder | MwmDecorResizeHandle | MwmDecorTitle, 0, 0};
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()),
            atom->atom, atom->atom, 32, 5, hints);
        std::free(atom);
        xcb_flush(connection);
    }

    class BareTitleBar : public QObject {
    public:
        explicit BareTitleBar(QWidget* window)
            : QObject(window)
        {
            window->installEventFilter(this);
        }

        bool eventFilter(QObject* watched, QEvent* event) override
        {
            // The show event comes before the map, and Qt writes its own hints when the native
            // window is made and when its flags change: this write comes after both.
            if (event->type() == QEvent::Show && !event->spontaneous())
                setBareTitleBarHints(static_cast<QWidget*>(watched));
            return false;
        }
    };

} // namespace

void centreOnScreenByFrame(QWidget* window)
{
    new FrameCentring(window);
}

void useBareTitleBar(QWidget* window)
{
    new BareTitleBar(window);
}

} // namespace platform
