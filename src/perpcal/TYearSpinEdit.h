#pragma once

#include "dates/DateArith.h"

#include <QAbstractSpinBox>

// A year field with arrow buttons whose value follows every keystroke, even outside its range:
// the text's number, or the minimum while the text holds none. The range is enforced only when
// the field loses the focus (or enforceRange() is called), which rewrites the text.
class TYearSpinEdit : public QAbstractSpinBox {
    Q_OBJECT

public:
    static constexpr int kMaxDigits = 4;

    explicit TYearSpinEdit(QWidget* parent = nullptr);

    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    void setRange(int minimum, int maximum);

    int value() const;
    // Writes the value clamped to the range; emits textChanged when the text differs.
    void setValue(int value);
    void enforceRange();

    QValidator::State validate(QString& input, int& pos) const override;
    void stepBy(int steps) override;

signals:
    void textChanged(const QString& text);

protected:
    StepEnabled stepEnabled() const override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int m_minimum = kFirstYear;
    int m_maximum = kLastYear;
};
