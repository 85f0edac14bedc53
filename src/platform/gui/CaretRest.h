#pragma once

#include <QObject>

class QTimer;

namespace platform {

// Text carets stop blinking once the user has left the program alone for a while, and blink
// again at the next key or pointer action: a calendar left open all day then wakes the program
// for nothing that moves. The caret stays shown meanwhile.
class CaretRest : public QObject {
public:
    static constexpr int kDefaultIdleMs = 10000;

    // Watches the whole application; the application's own flash time is kept for the return.
    explicit CaretRest(int idleMs = kDefaultIdleMs, QObject* parent = nullptr);
    ~CaretRest() override;

    bool resting() const { return m_resting; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rest();
    void wake();

    QTimer* m_idle = nullptr;
    int m_flashTime = 0;
    bool m_resting = false;
};

} // namespace platform
