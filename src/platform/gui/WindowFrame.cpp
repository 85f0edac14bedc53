#include "platform/gui/WindowFrame.h"

#include <QEvent>
#include <QGuiApplication>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <cstdlib>
#include <xcb/xcb.h>

namespace platform {

namespace {

    xcb_connection_t* x11Connection()
    {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        return x11 ? x11->connection() : nullptr;
    }

    xcb_atom_t atom(xcb_connection_t* connection, const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(qstrlen(name)), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return result;
    }

    // The cardinals of a window's property, as many as asked for, or none.
    QList<uint32_t> cardinals(
        xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, int count)
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(connection,
            xcb_get_property(connection, 0, window, property, XCB_ATOM_ANY, 0, static_cast<uint32_t>(count)),
            nullptr);
        QList<uint32_t> values;
        if (reply && reply->format == 32) {
            const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
            const int length = xcb_get_property_value_length(reply) / 4;
            for (int i = 0; i < length; ++i)
                values << data[i];
        }
        std::free(reply);
        return values;
    }

    bool managerSupports(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t what)
    {
        const xcb_atom_t supported = atom(connection, "_NET_SUPPORTED");
        return cardinals(connection, root, supported, 1024).contains(what);
    }

    // The frame the window manager will put around the window, asked before the window is
    // mapped; none without a manager that answers.
    QMargins frameExtents(QWidget* window)
    {
        xcb_connection_t* connection = x11Connection();
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (!connection || !screen)
            return {};
        const xcb_screen_t* xscreen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        const xcb_atom_t request = atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
        const xcb_atom_t extents = atom(connection, "_NET_FRAME_EXTENTS");
        if (!xscreen || request == XCB_ATOM_NONE || !managerSupports(connection, xscreen->root, request))
            return {};
        const auto id = static_cast<xcb_window_t>(window->winId());
        xcb_client_message_event_t message {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = id;
        message.type = request;
        xcb_send_event(connection, 0, xscreen->root,
            XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
            reinterpret_cast<const char*>(&message));
        xcb_flush(connection);
        // The manager answers at once; a manager that does not is not waited for long.
        for (int i = 0; i < 50; ++i) {
            const QList<uint32_t> v = cardinals(connection, id, extents, 4);
            if (v.size() == 4)
                return QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3])); // left, right, top, bottom
            QThread::msleep(4);
        }
        return {};
    }

    void centre(QWidget* window)
    {
        const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
        if (!screen)
            return;
        // Until the window has been framed Qt knows no frame: the manager is asked for it.
        const bool frameKnown = window->frameGeometry() != window->geometry();
        const QMargins margins
            = window->testAttribute(Qt::WA_WState_Created) && !frameKnown ? frameExtents(window) : QMargins();
        QRect frame = window->frameGeometry().marginsAdded(margins);
        frame.moveCenter(screen->availableGeometry().center());
        // A top-level window's position is that of its frame.
        window->move(frame.topLeft());
    }

    class FrameCentring : public QObject {
    public:
        explicit FrameCentring(QWidget* window)
            : QObject(window)
        {
            window->installEventFilter(this);
        }

        bool eventFilter(QObject* watched, QEvent* event) override
        {
            // The show event comes before the map.
            if (event->type() == QEvent::Show && !event->spontaneous())
                centre(static_cast<QWidget*>(watched));
            return false;
        }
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
        xcb_connection_t* connection = x11Connection();
        if (!connection)
            return;
        const xcb_atom_t hintsAtom = atom(connection, "_MOTIF_WM_HINTS");
        if (hintsAtom == XCB_ATOM_NONE)
            return;
        // Moving and resizing only: without the functions the manager would offer every button.
        const uint32_t hints[5] = {MwmHintsFunctions | MwmHintsDecorations, MwmFuncMove | MwmFuncResize,
            MwmDecorBorder | MwmDecorResizeHandle | MwmDecorTitle, 0, 0};
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()),
            hintsAtom, hintsAtom, 32, 5, hints);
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
            // Qt writes its own hints as it maps the window, after the show event: ours follow
            // from the event loop, and the manager takes them on the mapped window.
            if (event->type() == QEvent::Show && !event->spontaneous()) {
                QPointer<QWidget> window = static_cast<QWidget*>(watched);
                QTimer::singleShot(0, this, [window] {
                    if (window && window->isVisible())
                        setBareTitleBarHints(window);
                });
            }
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
