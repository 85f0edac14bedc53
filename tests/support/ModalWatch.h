#pragma once

#include <QApplication>
#include <QTimer>

#include <functional>
#include <utility>

// Runs act once on the next modal window of type W as soon as it is up, from inside its nested
// loop. The watch ends with its scope, so a window that never came up cannot be caught by the
// next test; it also gives up after a few seconds so a missing window fails instead of hanging.
template <class W> class ModalWatch {
public:
    explicit ModalWatch(std::function<void(W*)> act)
        : m_act(std::move(act))
    {
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { poll(); });
        m_timer.start(10);
    }
    bool seen() const { return m_seen; }

private:
    void poll()
    {
        auto* window = qobject_cast<W*>(QApplication::activeModalWidget());
        if (window && window->isVisible()) {
            m_timer.stop();
            m_seen = true;
            m_act(window);
            return;
        }
        if (++m_tries > 500)
            m_timer.stop();
    }

    std::function<void(W*)> m_act;
    QTimer m_timer;
    int m_tries = 0;
    bool m_seen = false;
};
