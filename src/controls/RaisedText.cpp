/*
 * A QLabel that draws its caption up to three times: a bottom copy, a top copy and the face, each
 * offset from the others. Their colours switch between the normal and the blink look according to
 * a phase that m_blinkTimer toggles. Setters store their value, then call extentChanged when the
 * size may change, refreshNow to redraw at once, or phaseChanged when the look may change. Clicks
 * and double clicks are reported through the ClickTracker.
 */
#include "controls/RaisedText.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

RaisedText::RaisedText(QWidget* parent)
    : QLabel(parent)
    , m_blinkTimer(new QTimer(this))
{
    // Captions are plain text with accelerator marks, never markup.
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFontColor(QColor(0xC0, 0xC0, 0xC0));
    m_blinkTimer->setObjectName(QStringLiteral("blinkTimer"));
    m_blinkTimer->setInterval(m_blinkInterval);
    connect(m_blinkTimer, &QTimer::timeout, this, &RaisedText::toggleBlink);
}

bool RaisedText::showCaption(const QString& caption)
{
    // An unchanged caption returns false and leaves the extent as it is.
    if (caption == text())
        return false;
    QLabel::setText(caption);
    extentChanged();
    return true;
}

bool RaisedText::Blink()
{
    // Reading the value also ends a blink phase that is showing, so the label returns to its
    // normal look.
    if (m_blinkPhase)
        setPhase(false);
    return m_blinkEnabled;
}

void RaisedText::setBlink(bool on)
{
    // The timer is started or stopped first, then the phase goes back to normal and the label
    // redraws.
    m_blinkEnabled = on;
    updateTimer();
    setPhase(false);
    refreshNow();
}

void RaisedText::setBlinkTransparent(bool on)
{
    if (on == m_blinkTransparent)
        return;
    m_blinkTransparent = on;
    // The setting is redrawn only while the blink phase is showing.
    if (m_blinkPhase)
        phaseChanged();
}

// These writes redraw at once even for an unchanged value: writing one is how a caller refreshes
// the label.
void RaisedText::setRaisedTop(bool on)
{
    m_raisedTop = on;
    extentChanged();
    refreshNow();
}

void RaisedText::setRaisedBottom(bool on)
{
    m_raisedBottom = on;
    extentChanged();
    refreshNow();
}

void RaisedText::setRaisedTopColor(const QColor& color)
{
    m_raisedTopColor = color;
    refreshNow();
}

void RaisedText::setRaisedBottomColor(const QColor& color)
{
    m_raisedBottomColor = color;
    refreshNow();
}

void RaisedText::setRaisedTopDistance(int pixels)
{
    m_raisedTopDistance = pixels;
    extentChanged();
    refreshNow();
}

void RaisedText::setRaisedBottomDistance(int pixels)
{
    m_raisedBottomDistance = pixels;
    extentChanged();
    refreshNow();
}

QColor RaisedText::Color() const
{
    // The Window role is the colour paintBackground fills with, unless the label is transparent.
    return palette().color(QPalette::Window);
}

void RaisedText::setColor(const QColor& color)
{
    QPalette colors = palette();
    colors.setColor(QPalette::Window, color);
    setPalette(colors);
    update();
}

QColor RaisedText::FontColor() const
{
    return palette().color(QPalette::Active, QPalette::WindowText);
}

void RaisedText::setFontColor(const QColor& color)
{
    // Only the enabled groups: the disabled group keeps the system's grey text.
    QPalette colors = palette();
    colors.setColor(QPalette::Active, QPalette::WindowText, color);
    colors.setColor(QPalette::Inactive, QPalette::WindowText, color);
    setPalette(colors);
    update();
}

void RaisedText::setTransparent(bool on)
{
    if (on == m_transparent)
        return;
    m_transparent = on;
    update();
}

void RaisedText::setShowAccelChar(bool on)
{
    if (on == m_showAccelChar)
        return;
    m_showAccelChar = on;
    extentChanged();
    update();
}

QSize RaisedText::textExtent(const QString& text) const
{
    // With the accelerator shown, "&Fichier" is measured without its '&'; without it, the '&' is
    // measured as a character.
    const int mnemonic = m_showAccelChar ? Qt::TextShowMnemonic : 0;
    return fontMetrics().size(Qt::TextSingleLine | Qt::TextExpandTabs | mnemonic, text);
}

RaisedText::Look RaisedText::currentLook() const
{
    if (m_blinkPhase)
        return {m_blinkColor, m_blinkTopColor, m_blinkBottomColor};
    return {FontColor(), m_raisedTopColor, m_raisedBottomColor};
}

void RaisedText::setBlinkInterval(int ms)
{
    // A running timer restarts with the new interval.
    m_blinkInterval = ms;
    updateTimer();
}

int RaisedText::blinkInterval() const
{
    return m_blinkInterval;
}

void RaisedText::updateTimer()
{
    // A zero interval means no ticks at all, not a tick at every idle moment as QTimer would.
    if (!m_blinkEnabled || m_blinkInterval <= 0) {
        m_blinkTimer->stop();
        return;
    }
    // start() also restarts a running timer, so the next toggle comes a full interval later.
    m_blinkTimer->start(m_blinkInterval);
}

void RaisedText::toggleBlink()
{
    setPhase(!m_blinkPhase);
    refreshNow();
}

void RaisedText::setPhase(bool blink)
{
    m_blinkPhase = blink;
    phaseChanged();
}

void RaisedText::paintBackground(QPainter& painter) const
{
    if (!m_transparent)
        painter.fillRect(rect(), Color());
}

void RaisedText::paintCopies(QPainter& painter, const QString& text) const
{
    const Look look = currentLook();
    const int top = topOffset();
    // Example: top offset 2, bottom offset 1 and a 100x20 label give shift 3 and copies of 97x17
    // at (3,3), (0,0) and (2,2). They are painted in that order, so the face ends up above both
    // copies.
    const int shift = top + bottomOffset();
    // All three rectangles have one size, so the copies break into lines alike and differ
    // only by their offsets.
    const QSize size(width() - shift, height() - shift);
    if (m_raisedBottom)
        paintCopy(painter, QRect(QPoint(shift, shift), size), text, look.bottom);
    if (m_raisedTop)
        paintCopy(painter, QRect(QPoint(0, 0), size), text, look.top);
    paintCopy(painter, QRect(QPoint(top, top), size), text, look.face);
}

void RaisedText::paintCopy(
    QPainter& painter, const QRect& rect, const QString& text, const QColor& color) const
{
    // The rectangle is empty when the offsets are as large as the label.
    if (rect.isEmpty() || text.isEmpty())
        return;
    // A disabled label draws every copy in the disabled text colour, so the copies' colours are
    // lost.
    painter.setPen(isEnabled() ? color : palette().color(QPalette::Disabled, QPalette::WindowText));
    const int horizontal = int(alignment() & Qt::AlignHorizontal_Mask);
    const int mnemonic = m_showAccelChar ? Qt::TextShowMnemonic : 0;
    painter.save();
    // Intersecting with the painter's clip keeps word-wrapped text inside its own rectangle.
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.drawText(rect, horizontal | Qt::AlignTop | Qt::TextWordWrap | Qt::TextExpandTabs | mnemonic,
        text.left(kMaxDrawnChars));
    painter.restore();
}

void RaisedText::mousePressEvent(QMouseEvent* event)
{
    m_clicks.press(*event);
    QLabel::mousePressEvent(event);
}

void RaisedText::mouseReleaseEvent(QMouseEvent* event)
{
    // The release is judged before the base class handles it, and clicked is emitted only after
    // the base class is done.
    const bool click = m_clicks.release(*event, rect());
    QLabel::mouseReleaseEvent(event);
    if (click)
        emit clicked();
}

void RaisedText::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The base passes the double click on as a press; the tracker then disarms it.
    QLabel::mouseDoubleClickEvent(event);
    if (m_clicks.doubleClick(*event))
        emit doubleClicked();
}
