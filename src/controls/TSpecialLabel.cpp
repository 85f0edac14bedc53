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
    if (!inBlinkPhase())
        m_autoSizeSwitch = on;
    fitToCaption();
    refreshNow();
}

// A caption written in a blink phase that hides the text waits for the normal phase; an empty
// one in the normal phase cannot empty the label, the remembered caption stays on show.
void TSpecialLabel::captionWritten(const QString& caption)
{
    if (!caption.isEmpty())
        m_rememberedCaption = caption;
    if (!inBlinkPhase())
        showCaption(m_rememberedCaption);
    else if (!BlinkTransparent())
        showCaption(caption);
}

void TSpecialLabel::phaseChanged()
{
    if (inBlinkPhase()) {
        // Off first, so that the emptied caption does not shrink the label.
        m_autoSizeSwitch = false;
        if (BlinkTransparent())
            showCaption(QString());
        return;
    }
    if (!m_rememberedCaption.isEmpty())
        showCaption(m_rememberedCaption);
    m_autoSizeSwitch = m_automaticSize;
    fitToCaption();
}

void TSpecialLabel::extentChanged()
{
    fitToCaption();
}

void TSpecialLabel::changeEvent(QEvent* event)
{
    RaisedText::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitToCaption();
}

bool TSpecialLabel::placedByLayout() const
{
    // Qt's counterpart of an alignment other than none: the layout owns the geometry.
    const QWidget* parent = parentWidget();
    return parent && parent->layout() && parent->layout()->indexOf(this) >= 0;
}

// The caption's extent as one line plus the offsets of the raised copies; the position stays.
void TSpecialLabel::fitToCaption()
{
    if (!m_autoSizeSwitch || placedByLayout())
        return;
    const int shift = topOffset() + bottomOffset();
    resize(textExtent(text()) + QSize(shift, shift));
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
        repaint();
    });
}

void TSpecialLabel::paintEvent(QPaintEvent*)
{
    if (!isVisible())
        return;
    QPainter painter(this);
    paintBackground(painter);
    painter.setFont(font());
    paintCopies(painter, text());
}
