#include "platform/gui/WindowFrame.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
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

    // Asks the window manager for the frame it will put around a window not yet mapped, and
    // reads its answer. The question is sent as early as the caller can: the manager answers
    // while the program goes on. Asking waits for nothing but the names, looked up while the
    // native window is made; whether the manager answers such questions at all is read with
    // the answer.
    class FrameQuestion {
    public:
        FrameQuestion() = default;
        FrameQuestion(const FrameQuestion&) = delete;
        FrameQuestion& operator=(const FrameQuestion&) = delete;
        ~FrameQuestion() { discardSupported(); }

        // Sends the question; false without X11.
        bool ask(QWidget* window)
        {
            discardSupported();
            m_asked = false;
            m_connection = x11Connection();
            if (!m_connection)
                return false;
            const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
            if (!screen)
                return false;
            const char* names[] = {"_NET_REQUEST_FRAME_EXTENTS", "_NET_FRAME_EXTENTS", "_NET_SUPPORTED"};
            xcb_intern_atom_cookie_t cookies[3];
            for (int i = 0; i < 3; ++i)
                cookies[i]
                    = xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(qstrlen(names[i])), names[i]);
            m_window = static_cast<xcb_window_t>(window->winId());
            xcb_atom_t atoms[3];
            for (int i = 0; i < 3; ++i) {
                xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(m_connection, cookies[i], nullptr);
                atoms[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
                std::free(reply);
            }
            m_request = atoms[0];
            m_extents = atoms[1];
            if (m_request == XCB_ATOM_NONE || m_extents == XCB_ATOM_NONE || atoms[2] == XCB_ATOM_NONE)
                return false;
            // A manager that does not know the question ignores it.
            xcb_client_message_event_t message {};
            message.response_type = XCB_CLIENT_MESSAGE;
            message.format = 32;
            message.window = m_window;
            message.type = m_request;
            xcb_send_event(m_connection, 0, screen->root,
                XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                reinterpret_cast<const char*>(&message));
            m_supported = xcb_get_property(m_connection, 0, screen->root, atoms[2], XCB_ATOM_ATOM, 0, 1024);
            m_supportedPending = true;
            xcb_flush(m_connection);
            m_asked = true;
            return true;
        }

        bool askedFor(const QWidget* window) const
        {
            return m_asked && m_window == static_cast<xcb_window_t>(window->winId());
        }

        // The answer: left, top, right and bottom. A manager that has not answered within a
        // fifth of a second is taken to have no frame to tell.
        QMargins answer()
        {
            if (!m_asked || !managerAnswers())
                return {};
            QElapsedTimer waited;
            waited.start();
            do {
                const QList<uint32_t> v = cardinals(m_connection, m_window, m_extents, 4);
                if (v.size() == 4)
                    return QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3])); // left, right, top, bottom
                QThread::usleep(500);
            } while (waited.elapsed() < 200);
            return {};
        }

    private:
        // Whether the manager lists the question among those it answers; read once.
        bool managerAnswers()
        {
            if (m_supportedPending) {
                m_supportedPending = false;
                xcb_get_property_reply_t* reply = xcb_get_property_reply(m_connection, m_supported, nullptr);
                m_answers = false;
                if (reply && reply->format == 32) {
                    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
                    const int count = xcb_get_property_value_length(reply) / 4;
                    m_answers = std::find(atoms, atoms + count, m_request) != atoms + count;
                }
                std::free(reply);
            }
            return m_answers;
        }

        void discardSupported()
        {
            if (m_supportedPending && m_connection)
                xcb_discard_reply(m_connection, m_supported.sequence);
            m_supportedPending = false;
        }

        xcb_connection_t* m_connection = nullptr;
        xcb_window_t m_window = 0;
        xcb_atom_t m_request = XCB_ATOM_NONE;
        xcb_atom_t m_extents = XCB_ATOM_NONE;
        xcb_get_property_cookie_t m_supported {};
        bool m_supportedPending = false;
        bool m_answers = false;
        bool m_asked = false;
    };

    class FrameCentring : public QObject {
    public:
        FrameCentring(QWidget* window, FrameQuery when)
            : QObject(window)
        {
            window->installEventFilter(this);
            if (when == FrameQuery::Now && x11Connection())
                m_question.ask(window);
        }

        bool eventFilter(QObject* watched, QEvent* event) override
        {
            // The show event comes before the map.
            if (event->type() == QEvent::Show && !event->spontaneous())
                centre(static_cast<QWidget*>(watched));
            return false;
        }

    private:
        void centre(QWidget* window)
        {
            const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
            if (!screen)
                return;
            // Until the window has been framed Qt knows no frame: the manager is asked for it.
            QMargins margins;
            if (window->frameGeometry() == window->geometry()) {
                if (!m_question.askedFor(window))
                    m_question.ask(window);
                margins = m_question.answer();
            }
            QRect frame = window->frameGeometry().marginsAdded(margins);
            frame.moveCenter(screen->availableGeometry().center());
            // A top-level window's position is that of its frame.
            window->move(frame.topLeft());
        }

        FrameQuestion m_question;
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

void centreOnScreenByFrame(QWidget* window, FrameQuery when)
{
    new FrameCentring(window, when);
}

void useBareTitleBar(QWidget* window)
{
    new BareTitleBar(window);
}

} // namespace platform
