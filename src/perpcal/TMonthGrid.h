#pragma once

#include "dates/DateArith.h"

#include <QRect>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>

// One month as seven columns, Monday first, under a heading of the short day names it is given
// (the system's until then). The chosen day is marked; a click or the arrow keys choose another
// day of the same month.
// Values the calendar does not have are refused and leave the grid as it was.
class TMonthGrid : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Year READ year WRITE setYear)
    Q_PROPERTY(int Month READ month WRITE setMonth)
    Q_PROPERTY(int Day READ day WRITE setDay)

public:
    static constexpr int kColumns = 7;
    static constexpr int kWeekRows = 6;

    explicit TMonthGrid(QWidget* parent = nullptr);

    int year() const { return m_year; }
    int month() const { return m_month; }
    int day() const { return m_day; }

    // Each returns false and changes nothing when the resulting date does not exist.
    bool setDate(int year, int month, int day);
    bool setYear(int year);
    bool setMonth(int month);
    bool setDay(int day);

    // Which days of a month are drawn in bold (bit d for day d); asked once per month shown.
    using DayMarks = std::function<uint32_t(int year, int month)>;
    void setDayMarks(DayMarks marks);
    bool isMarked(int day) const { return day >= 1 && day <= 31 && (m_marked >> day & 1u) != 0; }
    // Which days are framed besides (bit d for day d): the days a search found.
    void setMatchMarks(DayMarks marks);
    bool isMatchMarked(int day) const { return day >= 1 && day <= 31 && (m_matched >> day & 1u) != 0; }

    // Days of the month in the grid's calendar (the real one, so February 1900 has 28).
    static int monthLength(int year, int month);

    // Short day names, Sunday first as the name tables count them.
    using DayNames = std::array<QString, kColumns>;
    void setDayNames(const DayNames& shortNames);
    // Short day name heading a column, column 0 being Monday.
    QString columnHeading(int column) const;
    // Where a day of the shown month is drawn; empty for a day the month lacks.
    QRect dayRect(int day) const;
    // The day drawn at a point, or 0 over the heading or an empty cell.
    int dayAt(const QPoint& point) const;

signals:
    void dateChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QRect cellRect(int row, int column) const;
    int firstColumn() const;
    void paintHeading(QPainter& painter) const;
    void paintDays(QPainter& painter) const;

    DayNames m_dayNames;
    int m_year = kFirstYear;
    int m_month = 1;
    int m_day = 1;
    DayMarks m_marks;
    uint32_t m_marked = 0;
    DayMarks m_matchMarks;
    uint32_t m_matched = 0;
};
