#pragma once

#include "controls/ClickTracker.h"

#include <QColor>
#include <QLabel>
#include <QString>

class QPainter;
class QTimer;

// The raised drawing and blink timer that TMagicLabel and TSpecialLabel share: up to three copies
// of the text, a highlight towards the upper left, a shadow towards the lower right and the face
// in between and on top; a timer that flips between the normal look and the blink look.
//
// The two labels differ in what a caption write and a phase change do to the drawn text and the
// size, and in what "redraw now" means, so those stay in the subclasses. Paints only read: every
// change of text, phase or size happens in the write or tick that causes it.
class RaisedText : public QLabel {
    Q_OBJECT
    Q_PROPERTY(bool Blink READ Blink WRITE setBlink)
    Q_PROPERTY(QColor BlinkColor READ BlinkColor WRITE setBlinkColor)
    Q_PROPERTY(QColor BlinkTopColor READ BlinkTopColor WRITE setBlinkTopColor)
    Q_PROPERTY(QColor BlinkBottomColor READ BlinkBottomColor WRITE setBlinkBottomColor)
    Q_PROPERTY(bool BlinkTransparent READ BlinkTransparent WRITE setBlinkTransparent)
    Q_PROPERTY(bool RaisedTop READ RaisedTop WRITE setRaisedTop)
    Q_PROPERTY(bool RaisedBottom READ RaisedBottom WRITE setRaisedBottom)
    Q_PROPERTY(QColor RaisedTopColor READ RaisedTopColor WRITE setRaisedTopColor)
    Q_PROPERTY(QColor RaisedBottomColor READ RaisedBottomColor WRITE setRaisedBottomColor)
    Q_PROPERTY(int RaisedTopDistance READ RaisedTopDistance WRITE setRaisedTopDistance)
    Q_PROPERTY(int RaisedBottomDistance READ RaisedBottomDistance WRITE setRaisedBottomDistance)
    // What the labels keep from the plain text label.
    Q_PROPERTY(QString Caption READ text WRITE setCaption)
    Q_PROPERTY(QColor Color READ Color WRITE setColor)
    Q_PROPERTY(QColor FontColor READ FontColor WRITE setFontColor)
    Q_PROPERTY(bool Transparent READ Transparent WRITE setTransparent)
    Q_PROPERTY(bool ShowAccelChar READ ShowAccelChar WRITE setShowAccelChar)

public:
    static constexpr int kMaxDrawnChars = 255;

    // The caption: each label decides what a written caption shows, so it is never written
    // through QLabel::setText, which shows the text as it is.
    void setCaption(const QString& caption) { captionWritten(caption); }

    // Reading Blink also drops the label back to its normal phase, without redrawing: the next
    // tick then shows the blink look again.
    bool Blink();
    void setBlink(bool on);

    QColor BlinkColor() const { return m_blinkColor; }
    void setBlinkColor(const QColor& color) { m_blinkColor = color; }
    QColor BlinkTopColor() const { return m_blinkTopColor; }
    void setBlinkTopColor(const QColor& color) { m_blinkTopColor = color; }
    QColor BlinkBottomColor() const { return m_blinkBottomColor; }
    void setBlinkBottomColor(const QColor& color) { m_blinkBottomColor = color; }
    bool BlinkTransparent() const { return m_blinkTransparent; }
    void setBlinkTransparent(bool on);

    bool RaisedTop() const { return m_raisedTop; }
    void setRaisedTop(bool on);
    bool RaisedBottom() const { return m_raisedBottom; }
    void setRaisedBottom(bool on);
    QColor RaisedTopColor() const { return m_raisedTopColor; }
    void setRaisedTopColor(const QColor& color);
    QColor RaisedBottomColor() const { return m_raisedBottomColor; }
    void setRaisedBottomColor(const QColor& color);
    int RaisedTopDistance() const { return m_raisedTopDistance; }
    void setRaisedTopDistance(int pixels);
    int RaisedBottomDistance() const { return m_raisedBottomDistance; }
    void setRaisedBottomDistance(int pixels);

    // Background (used when not Transparent) and face colour, kept in the palette so that an
    // unset background follows the parent's.
    QColor Color() const;
    void setColor(const QColor& color);
    QColor FontColor() const;
    void setFontColor(const QColor& color);
    bool Transparent() const { return m_transparent; }
    void setTransparent(bool on);
    bool ShowAccelChar() const { return m_showAccelChar; }
    void setShowAccelChar(bool on);

    // The blink phase: false is the normal look.
    bool inBlinkPhase() const { return m_blinkPhase; }

signals:
    void clicked();
    void doubleClicked();

protected:
    explicit RaisedText(QWidget* parent);

    void setBlinkInterval(int ms);
    int blinkInterval() const;

    // The offsets of the highlight and shadow copies that are drawn: D = TD + BD.
    int topOffset() const { return m_raisedTop ? m_raisedTopDistance : 0; }
    int bottomOffset() const { return m_raisedBottom ? m_raisedBottomDistance : 0; }

    // The extent of text as one line in the label's font.
    QSize textExtent(const QString& text) const;

    // Sets the label's own text; false, and nothing happens, when it has that text already.
    bool showCaption(const QString& caption);

    // A caption was written through setCaption.
    virtual void captionWritten(const QString& caption) = 0;
    // The phase, or how the blink phase shows (BlinkTransparent), changed.
    virtual void phaseChanged() = 0;
    // The room the text needs may have changed: caption, accelerator marks or offsets.
    virtual void extentChanged() { }
    // Redraw at once after a property write or a tick.
    virtual void refreshNow() = 0;

    void paintBackground(QPainter& painter) const;
    void paintCopies(QPainter& painter, const QString& text) const;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    struct Look {
        QColor face;
        QColor top;
        QColor bottom;
    };
    // The colours of the current phase.
    Look currentLook() const;

    void toggleBlink();
    void setPhase(bool blink);
    void updateTimer();
    void paintCopy(QPainter& painter, const QRect& rect, const QString& text, const QColor& color) const;

    QTimer* m_blinkTimer = nullptr;
    bool m_blinkEnabled = false;
    int m_blinkInterval = 50;
    bool m_blinkPhase = false;
    bool m_blinkTransparent = true;
    QColor m_blinkColor {0xFF, 0x00, 0x00};
    QColor m_blinkTopColor {0xFF, 0xFF, 0xFF};
    QColor m_blinkBottomColor {0x80, 0x80, 0x80};
    bool m_raisedTop = true;
    bool m_raisedBottom = true;
    QColor m_raisedTopColor {0xFF, 0xFF, 0xFF};
    QColor m_raisedBottomColor {0x80, 0x80, 0x80};
    int m_raisedTopDistance = 1;
    int m_raisedBottomDistance = 1;
    bool m_transparent = false;
    bool m_showAccelChar = true;
    ClickTracker m_clicks;
};
