#include "controls/TSpecialLabel.h"

#include "platform/ErrorDisplay.h"
#include "platform/Errors.h"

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
        repaint();
    });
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
    m_autoSizeSwitch = m_automaticSize;
    return normalLook();
}

bool TSpecialLabel::placedByLayout()
{
    // Qt's counterpart of an alignment other than none: the layout owns the geometry.
    const QWidget* parent = parentWidget();
    return parent && parent->layout() && parent->layout()->indexOf(this) >= 0;
}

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
    const Look look = chooseLook();
    QPainter painter(this);
    paintBackground(painter);
    painter.setFont(font());
    fitToCaption();
    paintCopies(painter, text(), look);
}
