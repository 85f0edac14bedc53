#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

// The program's two-way questions, asked in a modal box with buttons of our own words.
namespace platform {

// One answer: its button's text, the name tests and screen readers find the button by, and its
// role, which places it where the desktop places such buttons.
struct Answer {
    QString text;
    QString name;
    QMessageBox::ButtonRole role;
};

enum class Pick { First, Second };

// The answer chosen. `preferred` is the default button; Escape, and a box closed without a
// button, give `onEscape`.
Pick ask(QMessageBox::Icon icon, const QString& title, const QString& text, const Answer& first,
    const Answer& second, Pick preferred, Pick onEscape, QWidget* parent = nullptr);

} // namespace platform
