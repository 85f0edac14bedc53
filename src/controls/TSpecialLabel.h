#pragma once

#include "controls/RaisedText.h"

// A raised label that sizes itself to its caption plus the raised offsets (AutomaticSize). Its
// blink phase really empties the caption and the normal phase puts it back, so code reading
// Caption during a blink phase gets "". Property writes and ticks draw the label at once, which
// needs it to be placed on a parent: without one the failure goes to the error display.
class TSpecialLabel : public RaisedText {
    Q_OBJECT
    Q_PROPERTY(int BlinkSpeed READ BlinkSpeed WRITE setBlinkSpeed)
    Q_PROPERTY(bool AutomaticSize READ AutomaticSize WRITE setAutomaticSize)

public:
    explicit TSpecialLabel(QWidget* parent = nullptr);

    int BlinkSpeed() const { return blinkInterval(); }
    void setBlinkSpeed(int ms) { setBlinkInterval(ms); }
    bool AutomaticSize() const { return m_automaticSize; }
    void setAutomaticSize(bool on);

    // Whether the label fits itself now: off in every blink phase, AutomaticSize otherwise.
    bool autoSizeSwitch() const { return m_autoSizeSwitch; }

protected:
    void captionWritten(const QString& caption) override;
    void phaseChanged() override;
    void extentChanged() override;
    void refreshNow() override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool placedByLayout() const;
    void fitToCaption();

    // The last non-empty caption written: what the normal phase shows.
    QString m_rememberedCaption;
    bool m_automaticSize = true;
    bool m_autoSizeSwitch = true;
};
