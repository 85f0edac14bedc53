#pragma once

#include <QPixmap>

#include <optional>

// The picture behind the page: the pad's Background, or the built-in picture when Background is
// empty. The built-in picture has a sharper twin for high-density screens, used wherever it is
// shown, however it was set (constructor, stored form).
class PagePicture {
public:
    PagePicture();

    // Background as it was set; a null picture stands for the built-in one.
    QPixmap background() const { return m_background; }
    void setBackground(const QPixmap& picture);

    // What to draw on a device of this pixel ratio.
    QPixmap forRatio(qreal devicePixelRatio) const;

private:
    // Read on first demand: most screens never need it, and it is four times the pixels.
    const QPixmap& sharpBuiltIn() const;

    QPixmap m_builtIn, m_background;
    mutable std::optional<QPixmap> m_sharpBuiltIn;
    bool m_backgroundIsBuiltIn = true;
};
