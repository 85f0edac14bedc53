// The pad's page drawing, pointer zones and page turning.
//
//  - paint: picture, date box, texts, footer, hour column, rules
//  - minute tick: only the hour column's rectangle is repainted
//  - pointer: hot zones, tooltips, cursors, page turns, the go-to-date dialog
#include "pad/TCalendarPad.h"

#include "dates/DateArith.h"
#include "pad/PadZones.h"
#include "pad/PagePainter.h"
#include "perpcal/TPerpetualCalendarDlg.h"
#include "platform/core/Clock.h"
#include "platform/core/DateText.h"
#include "platform/core/Errors.h"
#include "platform/gui/Cursors.h"
#include "platform/gui/ErrorDisplay.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/Sound.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <memory>

namespace {

// Everything but the hour column lies left of the rings.
constexpr int kLeftPageEnd = 200;

QString currentHourText()
{
    return platform::formatTimeText(platform::currentTime()).left(2);
}

void setTextColor(QLineEdit* field, const QColor& color)
{
    QPalette palette = field->palette();
    if (palette.color(QPalette::Text) == color)
        return;
    palette.setColor(QPalette::Text, color);
    field->setPalette(palette);
}

} // namespace

// -- page texts ---------------------------------------------------------------------------

void TCalendarPad::UpdatePageTexts()
{
    WeekDayText = DayName(platform::dayOfWeek(platform::parseDateText(m_date)), m_language);
    DayText = DateField(m_date, 0);
    MonthText = MonthName(DateField(m_date, 1).toInt(), m_language);
    YearText = DateField(m_date, 2);
}

void TCalendarPad::BuildPadWords()
{
    Words = PadWordsFor(m_language);
}

// -- paint --------------------------------------------------------------------------------

void TCalendarPad::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    PagePainter page(painter);
    // The device's own ratio, or the scale of an image the pad is rendered into.
    page.drawPicture(
        pagePicture(std::max(painter.device()->devicePixelRatioF(), painter.deviceTransform().m11())));
    // A minute tick, or an hour field recoloured by it, repaints on the right page only: the
    // page texts are then neither recomputed nor drawn.
    const bool leftPage = event->region().intersects(QRect(0, 0, kLeftPageEnd, kPadHeight));
    if (leftPage)
        drawPage(page);
    drawHours(page);
    if (leftPage)
        page.drawRules();
}

QPixmap TCalendarPad::pagePicture(qreal devicePixelRatio)
{
    if (m_defaultPicture.isNull()) {
        m_defaultPicture = QPixmap(QStringLiteral(":/art/CalendarPad_.png"));
        m_sharpDefaultPicture = QPixmap(QStringLiteral(":/art/CalendarPad_@2x.png"));
        m_sharpDefaultPicture.setDevicePixelRatio(2.0);
    }
    const bool sharp = devicePixelRatio >= 1.5 && !m_sharpDefaultPicture.isNull();
    if (m_background.isNull())
        return sharp ? m_sharpDefaultPicture : m_defaultPicture;
    if (!sharp)
        return m_background;
    // The default picture, however it was set (constructor, stored form), has a sharper
    // twin; any other picture is drawn as it is.
    if (m_background.cacheKey() != m_checkedBackgroundKey) {
        m_checkedBackgroundKey = m_background.cacheKey();
        const auto format = QImage::Format_ARGB32;
        m_backgroundIsDefault = m_background.toImage().convertToFormat(format)
            == m_defaultPicture.toImage().convertToFormat(format);
    }
    return m_backgroundIsDefault ? m_sharpDefaultPicture : m_background;
}

void TCalendarPad::drawPage(PagePainter& page)
{
    BuildPadWords();
    QString footer;
    try {
        UpdatePageTexts();
        footer = Words.DayWord + u' ' + QString::number(DayOfYear(m_date)) + QStringLiteral(" - ")
            + Words.WeekWord + u' ' + QString::number(WeekNumber(m_date));
    } catch (const platform::Error& error) {
        reportBadDateOnce(error.message());
        return;
    }
    m_badDateShown.clear();

    const QColor boxColor = colorFromTColor(m_dateBackgroundColor);
    page.drawDateBox(boxColor);
    page.drawText({133, 20}, Anchor::Centre,
        platform::fontOf(kPageFamily, platform::pixelsForPoints(28), platform::FontWeight::Bold),
        colorFromTColor(m_dateColor), boxColor, DayText);
    page.drawText({133, 60}, Anchor::Centre, platform::fontOf(kPageFamily, platform::pixelsForPoints(8)),
        colorFromTColor(m_dayColor), boxColor, WeekDayText);
    page.drawText({60, 55}, Anchor::Centre,
        platform::fontOf(kPageFamily, platform::pixelsForPoints(11), platform::FontWeight::Bold),
        colorFromTColor(m_monthColor), Qt::white, MonthText);
    page.drawText({60, 20}, Anchor::Centre,
        platform::fontOf(kPageFamily, platform::pixelsForPoints(20), platform::FontWeight::Bold),
        colorFromTColor(m_yearColor), Qt::white, YearText);
    page.drawText({165, 250}, Anchor::Right, platform::fontOf(kPageFamily, platform::pixelsForPoints(8)),
        colorFromTColor(m_dayWeekColor), Qt::white, footer);
}

void TCalendarPad::reportBadDateOnce(const QString& message)
{
    // Shown after the paint, and once per text: a modal box inside a paint would expose the
    // pad again and report the same failure for ever.
    if (m_badDateShown == m_date)
        return;
    m_badDateShown = m_date;
    QTimer::singleShot(0, this, [message] {
        // Loading the day's files fails for the same reason, and its box may be up already.
        const auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box != nullptr && box->text() == message)
            return;
        platform::showError(message);
    });
}

void TCalendarPad::drawHours(PagePainter& page)
{
    refreshHourMarks();
    HourRows rows;
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = {m_hourLabels[i], m_hourMarked[i]};
    page.drawHourColumn(rows, colorFromTColor(m_timeColor), colorFromTColor(m_currentTimeColor));
}

// -- hour column --------------------------------------------------------------------------

void TCalendarPad::refreshHourMarks()
{
    const HourRows rows = hourRows(m_startTime, m_language, currentHourText());
    for (size_t i = 0; i < rows.size(); ++i) {
        m_hourLabels[i] = rows[i].label;
        m_hourMarked[i] = rows[i].marked;
        setTextColor(
            m_hourFields[i], colorFromTColor(rows[i].marked ? m_currentTimeColor : m_timeFieldColor));
    }
}

void TCalendarPad::DrawHourColumn()
{
    refreshHourMarks();
    update(hourColumnRect());
}

// -- pointer ------------------------------------------------------------------------------

void TCalendarPad::SetPadHint(const QString& text)
{
    if (toolTip() != text)
        setToolTip(text);
}

void TCalendarPad::setCursorNumber(int number)
{
    if (number == m_cursorNumber)
        return;
    m_cursorNumber = number;
    setCursor(platform::cursorFor(number));
}

void TCalendarPad::trackPointer(QPoint position, QPoint globalPosition)
{
    InPriorCorner = InNextCorner = InDateZone = false;
    const QString oldHint = toolTip();
    switch (zoneAt(position)) {
    case PadZone::PriorCorner:
        SetPadHint(Words.PriorHint);
        setCursorNumber(platform::crLeftHand);
        InPriorCorner = true;
        break;
    case PadZone::NextCorner:
        SetPadHint(Words.NextHint);
        setCursorNumber(platform::crRightHand);
        InNextCorner = true;
        break;
    case PadZone::DateZone:
        SetPadHint(Words.GoHint);
        setCursorNumber(platform::crTopHand);
        InDateZone = true;
        break;
    case PadZone::None:
        SetPadHint(QString());
        setCursorNumber(platform::crDefault);
        break;
    }
    // A tooltip already showing follows the pointer into the next zone.
    if (toolTip() != oldHint && QToolTip::isVisible()) {
        if (toolTip().isEmpty() || !m_showHint)
            QToolTip::hideText();
        else
            QToolTip::showText(globalPosition, toolTip(), this);
    }
}

void TCalendarPad::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    const QPoint globalPosition = event->globalPosition().toPoint();
    platform::reportErrors([&] { trackPointer(position, globalPosition); });
    QWidget::mouseMoveEvent(event);
}

void TCalendarPad::mouseReleaseEvent(QMouseEvent* event)
{
    // The zone of the last move decides, wherever the press was.
    event->accept();
    platform::reportErrors([this] {
        if (InPriorCorner)
            turnPage(false);
        else if (InNextCorner)
            turnPage(true);
    });
}

void TCalendarPad::turnPage(bool forward)
{
    // A failing save ends the turn here: the page stays and no sound plays.
    SaveDay();
    const QString newDate = forward ? NextDate(m_date, 1) : PriorDate(m_date, 1);
    const QPointer<TCalendarPad> self(this);
    setDate(newDate);
    // The paper sound plays even when OnChange refused the new day.
    if (self && m_soundEffect)
        platform::playSound(m_soundFileName, platform::SoundAsync);
}

void TCalendarPad::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint globalPosition = event->globalPosition().toPoint();
    platform::reportErrors([&] {
        if (InDateZone)
            openDateDialog(globalPosition);
    });
}

void TCalendarPad::openDateDialog(QPoint globalPosition)
{
    SaveDay();
    const QPointer<TCalendarPad> self(this);
    auto dialog = std::make_unique<TPerpetualCalendarDlg>();
    dialog->Language = m_language;
    // At the pointer exactly, even when that puts part of it off the screen.
    dialog->move(globalPosition);
    dialog->DateText = m_date.left(10);
    dialog->exec();
    if (!self)
        return;
    // Cancel leaves DateText as it was, so the same day is set, and reloaded, again.
    const QString chosen = dialog->DateText;
    dialog.reset();
    setDate(chosen);
    LoadDay();
    m_memo->setFocus();
}

// -- events -------------------------------------------------------------------------------

bool TCalendarPad::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Polish:
        // The zones follow the pointer without a button held.
        setMouseTracking(true);
        break;
    case QEvent::Paint:
        // A pad resized from outside takes its own size again.
        if (size() != QSize(kPadWidth, kPadHeight))
            QMetaObject::invokeMethod(
                this, [this] { resize(kPadWidth, kPadHeight); }, Qt::QueuedConnection);
        break;
    case QEvent::ToolTip: {
        // Only the pad's own surface shows its hint: the editors have none of their own, and
        // their unhandled tooltip requests arrive here.
        const auto* help = static_cast<QHelpEvent*>(event);
        if (m_showHint && !toolTip().isEmpty() && childAt(help->pos()) == nullptr)
            QToolTip::showText(help->globalPos(), toolTip(), this);
        else
            QToolTip::hideText();
        return true;
    }
    default:
        break;
    }
    return QWidget::event(event);
}
