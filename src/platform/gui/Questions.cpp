/*
 * Builds a modal message box with two named buttons, runs it, and maps the clicked button back to
 * a Pick.
 */
#include "platform/gui/Questions.h"

#include <QPushButton>

namespace platform {

Pick ask(QMessageBox::Icon icon, const QString& title, const QString& text, const Answer& first,
    const Answer& second, Pick preferred, Pick onEscape, QWidget* parent)
{
    QMessageBox box(icon, title, text, QMessageBox::NoButton, parent);
    const auto add = [&box](const Answer& answer) {
        QPushButton* button = box.addButton(answer.text, answer.role);
        button->setObjectName(answer.name);
        return button;
    };
    QPushButton* const buttons[2] = {add(first), add(second)};
    // Maps a Pick to its button: First to index 0, Second to 1.
    const auto button = [&](Pick pick) { return buttons[pick == Pick::First ? 0 : 1]; };
    box.setDefaultButton(button(preferred));
    box.setEscapeButton(button(onEscape));
    box.exec();
    if (box.clickedButton() == buttons[0])
        return Pick::First;
    if (box.clickedButton() == buttons[1])
        return Pick::Second;
    // No button of ours was clicked, as when the box is closed from its frame, so the escape
    // answer stands.
    return onEscape;
}

} // namespace platform
