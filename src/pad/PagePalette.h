#pragma once

#include <QColor>
#include <QPalette>

class QWidget;

// The page is paper whatever the desktop's theme: its editors write in the page's ink on white,
// with a selection, a caret and a placeholder of their own, in every colour group. A dark desktop
// palette, a high-contrast one or a change of style leaves them as they are.
QPalette pagePalette(const QColor& text);

// Gives editor the page's palette with its text in text, and gives it back whenever the desktop's
// palette or style changes under it.
void keepPagePalette(QWidget* editor, const QColor& text);
