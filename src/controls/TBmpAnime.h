#pragma once

#include "controls/ClickTracker.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class FrameList;
class QTimer;
class TImageCtrl;
class TImageListAccess;

// A looping frame animation: an ordered list of TImageCtrl frames, one shown at a time, the
// next one on every tick of a periodic timer. The frames are the FrameList's, which tells the
// control before and after every change; their stored form is AnimationForm's. With AutoSize
// the control takes the size of the shown frame whenever that frame, its bitmap or the list
// changes; the paint only draws.
// The timer runs only while the control is visible: a hidden control's frame index is worked out
// from the time gone by when it is read or shown again, so it reads as if the timer had ticked.
class TBmpAnime : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool Active READ Active WRITE setActive)
    Q_PROPERTY(int AnimationSpeed READ AnimationSpeed WRITE setAnimationSpeed)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE setAutoSize)
    Q_PROPERTY(bool Center READ Center WRITE setCenter)
    Q_PROPERTY(QStringList ImageList READ imageListCaptions WRITE setImageList STORED false)
    Q_PROPERTY(bool Stretch READ Stretch WRITE setStretch)

public:
    explicit TBmpAnime(QWidget* parent = nullptr);
    ~TBmpAnime() override;

    // Reading Active also sends the animation back to frame 0.
    bool Active();
    void setActive(bool active);
    int AnimationSpeed() const { return m_speed; }
    void setAnimationSpeed(int milliseconds); // 0 or less: no ticks
    bool AutoSize() const { return m_autoSize; }
    void setAutoSize(bool autoSize);
    bool Center() const { return m_center; }
    void setCenter(bool center);
    bool Stretch() const { return m_stretch; }
    void setStretch(bool stretch);

    TImageListAccess* ImageList() const { return m_view.get(); }
    // The frames themselves: every edit through it is announced to the control.
    FrameList& frameList() { return *m_frames; }
    // Replaces every frame by one empty frame per caption, then repaints.
    void setImageList(const QStringList& captions);
    QStringList imageListCaptions() const;

    int currentFrameIndex() const { return indexAfter(ticksOwed()); }
    const QList<TImageCtrl*>& frames() const;

    // Pointer shape by its number in the platform's cursor table; the number is stored again.
    int cursorNumber() const { return m_cursorNumber; }
    void setCursorNumber(int number);

    std::function<void(QObject* Sender)> OnClick;
    std::function<void(QObject* Sender)> OnDblClick;

    void step(); // one timer tick: next frame, then a repaint request

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void advance();
    void showFrame(int index);
    void fitToFrame();
    void framesChanged();
    void restartTimer();
    void updateTimer(bool visible);
    void tick();
    bool runs() const { return m_active && m_speed > 0; }
    bool ticksWhileHidden() const;
    qint64 ticksOwed() const;
    int indexAfter(qint64 ticks) const;
    void catchUp();
    QRect destinationFor(const QSize& bitmap) const;

    std::unique_ptr<FrameList> m_frames;
    std::unique_ptr<TImageListAccess> m_view;
    int m_index = 0; // as of m_phaseStart
    qint64 m_phaseStart = 0; // steady time of the last tick, real or owed
    bool m_autoSize = false;
    bool m_center = false;
    bool m_stretch = false;
    bool m_active = true;
    int m_speed = 80;
    int m_cursorNumber = 0;
    ClickTracker m_clicks;
    QTimer* m_timer = nullptr;
};
