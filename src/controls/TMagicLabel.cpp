#include "controls/TMagicLabel.h"

#include <QPainter>

TMagicLabel::TMagicLabel(QWidget* parent)
    : RaisedText(parent)
{
    resize(95, 20);
}

void TMagicLabel::refreshNow()
{
    // repaint() draws at once, and only when the label is visible; a transparent label gets its
    // parent's background drawn again under it.
    repaint();
}

void TMagicLabel::paintEvent(QPaintEvent*)
{
    if (!isVisible())
        return;
    Look look;
    if (inBlinkPhase()) {
        if (BlinkTransparent())
            m_shownText.clear();
        look = blinkLook();
    } else {
        if (!text().isEmpty())
            m_shownText = text();
        look = normalLook();
    }
    QPainter painter(this);
    paintBackground(painter);
    painter.setFont(font());
    paintCopies(painter, m_shownText, look);
}
