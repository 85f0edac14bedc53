/*
 * Shows one month as a heading row over six week rows, Monday first, and keeps the chosen year,
 * month and day. Every change, whether from a setter, a click or an arrow key, goes through
 * setDate. setDate checks the date, stores it, asks the two mark callbacks again only when the
 * month or year changes, repaints and emits dateChanged. Painting draws the heading and then the
 * days, and both place their cells through cellRect, so drawing and hit-testing always agree.
 */
#include "perpcal/TMonthGrid.h"

#include "platform/core/DateText.h"
#include "platform/gui/Fonts.h"

#include <QDate>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>

TMonthGrid::TMonthGrid(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    const QLocale system = QLocale::system();
    for (int d = 1; d <= kColumns; ++d)
        m_dayNames[static_cast<size_t>(d - 1)] = system.dayName(d == 1 ? 7 : d - 1, QLocale::ShortFormat);
    QFont f = platform::fontOf(QStringLiteral("Arial"), 11);
    f.setHintingPreference(QFont::PreferFullHinting);
    setFont(f);
}

int TMonthGrid::monthLength(int year, int month)
{
    return QDate(year, month, 1).daysInMonth();
}

bool TMonthGrid::setDate(int year, int month, int day)
{
    if (!platform::isEncodableDate(year, month, day))
        return false;
    // Setting the date already shown returns true but neither repaints nor emits dateChanged.
    if (year == m_year && month == m_month && day == m_day)
        return true;
    const bool otherMonth = year != m_year || month != m_month;
    m_year = year;
    m_month = month;
    m_day = day;
    // The mark bits are kept while only the day changes; they are asked for again only when
    // another month is shown.
    if (otherMonth) {
        m_marked = m_marks ? m_marks(m_year, m_month) : 0;
        m_matched = m_matchMarks ? m_matchMarks(m_year, m_month) : 0;
    }
    update();
    emit dateChanged();
    return true;
}

bool TMonthGrid::setYear(int year)
{
    return setDate(year, m_month, m_day);
}

bool TMonthGrid::setMonth(int month)
{
    return setDate(m_year, month, m_day);
}

bool TMonthGrid::setDay(int day)
{
    return setDate(m_year, m_month, day);
}

void TMonthGrid::setDayMarks(DayMarks marks)
{
    m_marks = std::move(marks);
    m_marked = m_marks ? m_marks(m_year, m_month) : 0;
    update();
}

void TMonthGrid::setMatchMarks(DayMarks marks)
{
    m_matchMarks = std::move(marks);
    m_matched = m_matchMarks ? m_matchMarks(m_year, m_month) : 0;
    update();
}

void TMonthGrid::setDayNames(const DayNames& shortNames)
{
    if (shortNames == m_dayNames)
        return;
    m_dayNames = shortNames;
    update();
}

QString TMonthGrid::columnHeading(int column) const
{
    // The names count from Sunday; the grid starts on Monday.
    return m_dayNames[static_cast<size_t>((column + 1) % kColumns)];
}

int TMonthGrid::firstColumn() const
{
    // Monday gives column 0 and Sunday gives column 6.
    return QDate(m_year, m_month, 1).dayOfWeek() - 1; // Qt counts 1 = Monday
}

QRect TMonthGrid::cellRect(int row, int column) const
{
    // Spread the remainder pixels over the cells so the grid fills the widget exactly.
    const int rows = kWeekRows + 1;
    // Each edge is computed from the full width, so rounding never adds up. For a width of 200,
    // column 0 spans 0 to 28 and column 1 spans 28 to 57.
    const int left = column * width() / kColumns;
    const int right = (column + 1) * width() / kColumns;
    const int top = row * height() / rows;
    const int bottom = (row + 1) * height() / rows;
    return QRect(left, top, right - left, bottom - top);
}

QRect TMonthGrid::dayRect(int day) const
{
    // Returns an empty rectangle for a day the shown month lacks.
    if (day < 1 || day > monthLength(m_year, m_month))
        return {};
    // Day 1 sits at firstColumn in row 1, below the heading. For a month starting on Wednesday
    // (column 2), day 10 has index 11 and lands in row 2, column 4 (Friday).
    const int index = firstColumn() + day - 1;
    return cellRect(1 + index / kColumns, index % kColumns);
}

int TMonthGrid::dayAt(const QPoint& point) const
{
    // The cells do not overlap, so the first hit is the only one. A point over the heading or a
    // blank cell matches no day and gives 0.
    for (int day = 1; day <= monthLength(m_year, m_month); ++day) {
        if (dayRect(day).contains(point))
            return day;
    }
    return 0;
}

void TMonthGrid::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    paintHeading(painter);
    paintDays(painter);
}

void TMonthGrid::paintHeading(QPainter& painter) const
{
    for (int column = 0; column < kColumns; ++column) {
        const QRect cell = cellRect(0, column);
        painter.fillRect(cell, palette().color(QPalette::Button));
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawLine(cell.bottomLeft(), cell.bottomRight());
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(cell, Qt::AlignCenter, columnHeading(column));
    }
}

void TMonthGrid::paintDays(QPainter& painter) const
{
    const QFont plain = font();
    QFont bold = plain;
    bold.setBold(true);
    for (int day = 1; day <= monthLength(m_year, m_month); ++day) {
        const QRect cell = dayRect(day);
        // The desktop's ink on the desktop's base: black would vanish on a dark one.
        QColor ink = palette().color(QPalette::Text);
        if (day == m_day) {
            painter.fillRect(cell, palette().color(QPalette::Highlight));
            ink = palette().color(QPalette::HighlightedText);
            // The dotted frame shows only while the grid has focus, which is why focusInEvent and
            // focusOutEvent both repaint.
            if (hasFocus()) {
                painter.setPen(QPen(ink, 1, Qt::DotLine));
                painter.drawRect(cell.adjusted(0, 0, -1, -1));
            }
        }
        // The match frame is inset one pixel inside the focus frame. On the chosen day it takes
        // the highlighted ink so it stays visible on the highlight.
        if (isMatchMarked(day)) {
            painter.setPen(QPen(day == m_day ? ink : palette().color(QPalette::Link), 1));
            painter.drawRect(cell.adjusted(1, 1, -2, -2));
        }
        painter.setPen(ink);
        painter.setFont(isMarked(day) ? bold : plain);
        painter.drawText(cell, Qt::AlignCenter, QString::number(day));
    }
}

void TMonthGrid::mousePressEvent(QMouseEvent* event)
{
    // Other buttons are left to QWidget and do not take focus.
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    // A click on the heading or an empty cell gives 0 and changes nothing.
    if (const int day = dayAt(event->position().toPoint()))
        setDay(day);
}

void TMonthGrid::keyPressEvent(QKeyEvent* event)
{
    // The arrows stay inside the shown month: the month and year are chosen elsewhere.
    int target = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        target = m_day - 1;
        break;
    case Qt::Key_Right:
        target = m_day + 1;
        break;
    case Qt::Key_Up:
        // Up and Down move by a whole week. A target outside the month still goes to setDay, and
        // setDate's check decides whether it is taken.
        target = m_day - kColumns;
        break;
    case Qt::Key_Down:
        target = m_day + kColumns;
        break;
    case Qt::Key_Home:
        target = 1;
        break;
    case Qt::Key_End:
        target = monthLength(m_year, m_month);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    setDay(target);
}

void TMonthGrid::focusInEvent(QFocusEvent* event)
{
    update(); // the chosen day shows a focus frame
    QWidget::focusInEvent(event);
}

void TMonthGrid::focusOutEvent(QFocusEvent* event)
{
    update();
    QWidget::focusOutEvent(event);
}
