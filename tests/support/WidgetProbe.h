#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

// Watches one widget: how often it is painted, resized or given a new palette, and how many
// resizes and palette changes happen while one of its paints is running (a paint must only read).
class WidgetProbe : public QObject {
public:
    explicit WidgetProbe(QWidget* widget)
        : m_main(widget)
    {
        widget->installEventFilter(this);
    }
    // Also counts the resizes and palette changes of these widgets (the pad's editors, say)
    // that happen during the watched widget's paints.
    void alsoWatch(QWidget* widget) { widget->installEventFilter(this); }

    int paints = 0;
    int resizes = 0;
    int paletteChanges = 0;
    int changesDuringPaint = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QObject* m_main = nullptr;
    bool m_painting = false;
};

inline bool WidgetProbe::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Paint:
        if (watched == m_main) {
            ++paints;
            // Runs the paint now, inside the probe, to see what it changes.
            m_painting = true;
            static_cast<QObject*>(watched)->event(event);
            m_painting = false;
            return true;
        }
        break;
    case QEvent::Resize:
        if (watched == m_main)
            ++resizes;
        changesDuringPaint += m_painting;
        break;
    case QEvent::PaletteChange:
        if (watched == m_main)
            ++paletteChanges;
        changesDuringPaint += m_painting;
        break;
    default:
        break;
    }
    return false;
}
