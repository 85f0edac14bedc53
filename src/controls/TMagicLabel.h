#pragma once

#include "controls/RaisedText.h"

// A label that draws its caption raised and can blink. It draws a copy of its caption (the shown
// text) that follows the caption only in the normal phase: an emptied caption keeps showing its
// last text, and a blink phase with BlinkTransparent shows the background alone.
class TMagicLabel : public RaisedText {
    Q_OBJECT
    Q_PROPERTY(quint16 BlinkSpeed READ BlinkSpeed WRITE setBlinkSpeed)

public:
    explicit TMagicLabel(QWidget* parent = nullptr);

    quint16 BlinkSpeed() const { return quint16(blinkInterval()); }
    void setBlinkSpeed(quint16 ms) { setBlinkInterval(ms); }

    QString shownText() const { return m_shownText; }

protected:
    void captionWritten(const QString& caption) override;
    void phaseChanged() override;
    void refreshNow() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void followCaption();

    QString m_shownText;
};
