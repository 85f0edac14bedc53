#pragma once

#include <QPixmap>

#include <optional>

// The picture behind the page: the pad's Background, or the built-in picture when Background is
// empty. The built-in picture has a sharper twin for high-density screens, used wherever it is
// shown, however it was set (constructor, stored form).
class PagePicture {
public:
    PagePicture();

    // Background as it was set, the built-in picture until it is; a null picture stands for the
    // built-in one.
    QPixmap background() const;
    void setBackground(const QPixmap& picture);

    // What to draw on a device of this pixel ratio.
    QPixmap forRatio(qreal devicePixelRatio) const;

private:
    // Read on first demand: the page's first paint needs the one, most screens never need the
    // sharper one (four times the pixels). Decoding at the paint lets the window manager map the
    // window meanwhile.
    const QPixmap& builtIn() const;
    const QPixmap& sharpBuiltIn() const;

    mutable std::optional<QPixmap> m_builtIn, m_sharpBuiltIn;
    std::optional<QPixmap> m_background; // unset: the built-in picture
    bool m_backgroundIsBuiltIn = true;
};
