/*
 * A year field built on a spin box that keeps its own range and reads its value from the typed
 * text. It passes on the line edit's textChanged signal, and it clamps to the range only in
 * setValue, in stepping and in enforceRange.
 */
#include "perpcal/TYearSpinEdit.h"

#include <QLineEdit>

#include <algorithm>

TYearSpinEdit::TYearSpinEdit(QWidget* parent)
    : QAbstractSpinBox(parent)
{
    lineEdit()->setMaxLength(kMaxDigits);
    lineEdit()->setText(QString::number(m_minimum));
    connect(lineEdit(), &QLineEdit::textChanged, this, &TYearSpinEdit::textChanged);
}

void TYearSpinEdit::setRange(int minimum, int maximum)
{
    m_minimum = minimum;
    m_maximum = std::max(minimum, maximum);
    update(); // arrow buttons may change state
}

int TYearSpinEdit::value() const
{
    bool ok = false;
    const int number = text().toInt(&ok);
    // Text that is not a number, such as an empty field, counts as the minimum.
    return ok ? number : m_minimum;
}

void TYearSpinEdit::setValue(int value)
{
    lineEdit()->setText(QString::number(std::clamp(value, m_minimum, m_maximum)));
}

void TYearSpinEdit::enforceRange()
{
    const int current = value();
    // An empty field already reads as the minimum, so it is rewritten too. Otherwise it would keep
    // showing nothing.
    if (current < m_minimum || current > m_maximum || text().isEmpty())
        setValue(current);
}

QValidator::State TYearSpinEdit::validate(QString& input, int&) const
{
    // Up to four digits are accepted, and so is empty text, so the field can be cleared while the
    // user types.
    if (input.size() > kMaxDigits)
        return QValidator::Invalid;
    for (const QChar c : input) {
        if (c < u'0' || c > u'9')
            return QValidator::Invalid;
    }
    return QValidator::Acceptable;
}

void TYearSpinEdit::stepBy(int steps)
{
    // Stepping from an out-of-range value lands clamped to the range.
    setValue(value() + steps);
    selectAll();
}

QAbstractSpinBox::StepEnabled TYearSpinEdit::stepEnabled() const
{
    if (isReadOnly())
        return StepNone;
    StepEnabled enabled = StepNone;
    if (value() < m_maximum)
        enabled |= StepUpEnabled;
    if (value() > m_minimum)
        enabled |= StepDownEnabled;
    return enabled;
}

void TYearSpinEdit::focusOutEvent(QFocusEvent* event)
{
    enforceRange();
    QAbstractSpinBox::focusOutEvent(event);
}
