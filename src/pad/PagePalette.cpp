#include "pad/PagePalette.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace {

const QColor kPaper(Qt::white);
// Both reach 4.5:1 against the paper and against each other's background.
const QColor kFaintInk(0x6D, 0x6D, 0x6D);
const QColor kSelection(0x1F, 0x4E, 0x9E);

// One watcher for every editor of every pad: it only puts the palette back.
class PaletteKeeper : public QObject {
public:
    static PaletteKeeper* instance()
    {
        static auto* keeper = new PaletteKeeper(QCoreApplication::instance());
        return keeper;
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::PaletteChange:
        case QEvent::ApplicationPaletteChange:
        case QEvent::StyleChange: {
            auto* editor = static_cast<QWidget*>(watched);
            // Equal palettes end the round the setPalette below starts.
            const QPalette wanted = pagePalette(editor->palette().color(QPalette::Active, QPalette::Text));
            if (editor->palette() != wanted)
                editor->setPalette(wanted);
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    using QObject::QObject;
};

} // namespace

QPalette pagePalette(const QColor& text)
{
    QPalette palette;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        palette.setColor(group, QPalette::Base, kPaper);
        palette.setColor(group, QPalette::Window, kPaper);
        palette.setColor(group, QPalette::Text, disabled ? kFaintInk : text);
        palette.setColor(group, QPalette::WindowText, disabled ? kFaintInk : text);
        palette.setColor(group, QPalette::PlaceholderText, kFaintInk);
        palette.setColor(group, QPalette::Highlight, disabled ? kFaintInk : kSelection);
        palette.setColor(group, QPalette::HighlightedText, kPaper);
    }
    return palette;
}

void keepPagePalette(QWidget* editor, const QColor& text)
{
    editor->setPalette(pagePalette(text));
    // Installing twice would only move the filter to the front.
    if (!editor->property("tavelPagePalette").toBool()) {
        editor->setProperty("tavelPagePalette", true);
        editor->installEventFilter(PaletteKeeper::instance());
    }
}
