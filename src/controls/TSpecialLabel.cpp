#include "controls/TSpecialLabel.h"

#include "platform/core/Errors.h"
#include "platform/gui/ErrorDisplay.h"

#include <QEvent>
#include <QLayout>
#include <QPainter>

TSpecialLabel::TSpecialLabel(QWidget* parent)
    : RaisedText(parent)
{
    resize(65, 17);
}

void TSpecialLabel::setAutomaticSize(bool on)
{
    m_automaticSize = on;
    refreshNow();
}

void TSpecialLabel::refreshNow()
{
    // Writes and ticks come from code that cannot handle a failure of their drawing, so it is
    // shown here rather than thrown into the caller (possibly Qt's timer dispatch).
    platform::reportErrors([this] {
        if (!parentWidget()) {
            throw platform::Error(
                QString::fromUtf8("Le contrôle '%1' n'a pas de fenêtre parente").arg(objectName()));
        }
        // Qt paints nothing for an empty area; the caption and size steps must run anyway.
        if (isVisible())
            applyLook();
        repaint();
    });
}

RaisedText::Look TSpecialLabel::applyLook()
{
    const Look look = chooseLook();
    fitToCaption();
    return look;
}

RaisedText::Look TSpecialLabel::chooseLook()
{
    if (!text().isEmpty())
        m_rememberedCaption = text();
    if (inBlinkPhase()) {
        // Off first, so that the emptied caption does not shrink the label.
        m_autoSizeSwitch = false;
        if (BlinkTransparent())
            setText(QString());
        return blinkLook();
    }
    if (!m_rememberedCaption.isEmpty())
        setText(m_rememberedCaption);
    setAutoSizeSwitch(m_automaticSize);
    return normalLook();
}

bool TSpecialLabel::placedByLayout()
{
    // Qt's counterpart of an alignment other than none: the layout owns the geometry.
    const QWidget* parent = parentWidget();
    return parent && parent->layout() && parent->layout()->indexOf(this) >= 0;
}

void TSpecialLabel::setAutoSizeSwitch(bool on)
{
    const bool switchedOn = on && !m_autoSizeSwitch;
    m_autoSizeSwitch = on;
    if (switchedOn)
        fitBounds();
}

// The plain label's own fitting, on every caption or font change: the caption's extent alone.
// Without it a label that once shrank to nothing would never be painted, so never grow again.
void TSpecialLabel::fitBounds()
{
    // An empty caption measures as one space, so the label never fits itself out of sight.
    if (m_autoSizeSwitch && !placedByLayout())
        resize(textExtent(text().isEmpty() ? QStringLiteral(" ") : text()));
}

void TSpecialLabel::captionChanged()
{
    fitBounds();
}

void TSpecialLabel::changeEvent(QEvent* event)
{
    RaisedText::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitBounds();
}

// The final size: the extent plus the offsets of the raised copies.
void TSpecialLabel::fitToCaption()
{
    if (!m_autoSizeSwitch || placedByLayout())
        return;
    const int shift = topOffset() + bottomOffset();
    resize(textExtent(text()) + QSize(shift, shift));
}

void TSpecialLabel::paintEvent(QPaintEvent*)
{
    if (!isVisible())
        return;
    const Look look = applyLook();
    QPainter painter(this);
    paintBackground(painter);
    painter.setFont(font());
    paintCopies(painter, text(), look);
}
