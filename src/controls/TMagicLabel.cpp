#include "controls/TMagicLabel.h"

#include <QPainter>

TMagicLabel::TMagicLabel(QWidget* parent)
    : RaisedText(parent)
{
    resize(95, 20);
}

void TMagicLabel::captionWritten(const QString& caption)
{
    showCaption(caption);
    followCaption();
}

void TMagicLabel::phaseChanged()
{
    if (!inBlinkPhase()) {
        followCaption();
        return;
    }
    if (BlinkTransparent())
        m_shownText.clear();
}

// An empty caption leaves the last text on show.
void TMagicLabel::followCaption()
{
    if (!inBlinkPhase() && !text().isEmpty())
        m_shownText = text();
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
    QPainter painter(this);
    paintBackground(painter);
    painter.setFont(font());
    paintCopies(painter, m_shownText);
}
