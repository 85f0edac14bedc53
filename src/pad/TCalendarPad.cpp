// The pad component, in this order:
//  - construction and properties
//  - the date-change protocol
//  - what the page shows: texts, pad words and the hour column, worked out outside the paint
//  - focus hooks and the day-note operations (the day's document does the work: DayDocument)
//  - paint: picture, date box, texts, footer, hour column, rules
//  - pointer: hot zones, tooltips, cursors, page turns, the go-to-date dialog
#include "pad/TCalendarPad.h"

#include "dates/DateArith.h"
#include "daynotes/DayDocument.h"
#include "pad/PadEditors.h"
#include "pad/PageBar.h"
#include "pad/PageLayout.h"
#include "perpcal/TPerpetualCalendarDlg.h"
#include "platform/core/Clock.h"
#include "platform/core/DateText.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/core/MinuteTick.h"
#include "platform/core/RegularFile.h"
#include "platform/gui/Cursors.h"
#include "platform/gui/ErrorDisplay.h"
#include "platform/gui/Sound.h"
#include "platform/gui/Windowing.h"

#include <QApplication>
#include <QDir>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QShortcut>
#include <QTimer>
#include <QToolTip>

#include <algorithm>

namespace {

int currentHour()
{
    return platform::currentTime().hour();
}

} // namespace

TCalendarPad::TCalendarPad(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    const QString workingDirectory = platform::workingDirectory();
    setFixedSize(PageLayout::kPadSize);
    setFont(pageFont(PageLayout::kPadFont));

    // On the clock's minutes, so a new hour is marked as it begins.
    m_minuteTick = new platform::MinuteTick(this);
    connect(m_minuteTick, &platform::MinuteTick::tick, this, &TCalendarPad::DrawHourColumn);

    m_document = new daynotes::DayDocument(this);
    // The bar below asks which text to keep.
    m_document->setConflictPolicy(daynotes::DayDocument::ConflictPolicy::Ask);
    m_document->setBusyCheck([] { return QApplication::activeModalWidget() != nullptr; });
    m_editors = std::make_unique<PadEditors>(this, m_document);
    QList<QWidget*> editors {m_editors->memo()};
    for (int i = 1; i <= daynotes::kHourCount; ++i)
        editors.append(m_editors->hourField(i));
    m_bar = new PageBar(this, m_document, editors, m_editors->memo()->geometry());
    m_bar->setHourLabel([this](int i) { return m_hourRows[static_cast<size_t>(i - 1)].label; });

    m_document->setDate(TodayText(TodayMode::DateText, laDefault)); // stored directly: OnChange is not called
    m_document->setDirectory(workingDirectory);
    m_soundFileName = workingDirectory + QStringLiteral("/paper.wav");
    m_document->setExtension(QStringLiteral("000"));
    refreshPage();
    refreshHourColumn();

    // The keys work wherever the focus is on the pad, editors included.
    for (const PadAction action :
        {PadAction::PriorDay, PadAction::NextDay, PadAction::GoToDate, PadAction::Today}) {
        auto* shortcut = new QShortcut(this);
        shortcut->setKeys(padKeys(action));
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, action] { act(action); });
    }

    m_focusConnection = connect(qApp, &QApplication::focusChanged, this,
        [this](QWidget* old, QWidget* now) { onFocusChanged(old, now); });
}

TCalendarPad::~TCalendarPad()
{
    // The editors are deleted after this destructor; their focus changes must not reach a
    // half-destroyed pad.
    disconnect(m_focusConnection);
}

QPlainTextEdit* TCalendarPad::notesMemo() const
{
    return m_editors->memo();
}

QLineEdit* TCalendarPad::hourField(int i) const
{
    return m_editors->hourField(i);
}

bool TCalendarPad::hasUnsavedEdits() const
{
    return m_document->hasUnsavedEdits();
}

QString TCalendarPad::Date() const
{
    return m_document->dateText();
}

QString TCalendarPad::ExtensionFile() const
{
    return m_document->extension();
}

QString TCalendarPad::Directory() const
{
    return m_document->directory();
}

void TCalendarPad::setDirectory(const QString& directory)
{
    m_document->setDirectory(directory);
}

// -- properties ---------------------------------------------------------------------------

void TCalendarPad::repaintNow()
{
    if (isVisible())
        repaint();
}

void TCalendarPad::setBackground(const QPixmap& picture)
{
    m_picture.setBackground(picture);
    repaintNow();
}

void TCalendarPad::setPageColor(TColor& field, TColor c)
{
    field = c;
    repaintNow();
}

void TCalendarPad::setYearColor(TColor c)
{
    setPageColor(m_yearColor, c);
}

void TCalendarPad::setMonthColor(TColor c)
{
    setPageColor(m_monthColor, c);
}

void TCalendarPad::setDateColor(TColor c)
{
    setPageColor(m_dateColor, c);
}

void TCalendarPad::setDayColor(TColor c)
{
    setPageColor(m_dayColor, c);
}

void TCalendarPad::setDateBackgroundColor(TColor c)
{
    setPageColor(m_dateBackgroundColor, c);
}

void TCalendarPad::setDayWeekColor(TColor c)
{
    setPageColor(m_dayWeekColor, c);
}

void TCalendarPad::setTimeColor(TColor c)
{
    m_timeColor = c;
    refreshHourColumn();
    repaintNow();
}

void TCalendarPad::setTimeFieldColor(TColor c)
{
    // The fields recolour at once; the page itself is not redrawn.
    m_timeFieldColor = c;
    refreshHourColumn();
}

void TCalendarPad::setCurrentTimeColor(TColor c)
{
    m_currentTimeColor = c;
    refreshHourColumn();
    repaintNow();
}

void TCalendarPad::setLanguage(TLanguage language)
{
    m_language = language;
    refreshPage();
    refreshHourColumn();
    repaintNow();
}

void TCalendarPad::setExtensionFile(const QString& extension)
{
    if (extension.size() <= 3)
        m_document->setExtension(extension);
}

void TCalendarPad::setStartTime(int hour)
{
    if (hour >= 0 && hour <= 23)
        m_startTime = hour;
    refreshHourColumn();
    repaintNow();
}

void TCalendarPad::setDestroyDelay(int days)
{
    if (days >= 1 && days <= 365)
        m_destroyDelay = days;
    repaintNow();
}

void TCalendarPad::setShowHint(bool show)
{
    m_showHint = show;
}

// -- date-change protocol -----------------------------------------------------------------

void TCalendarPad::setDate(const QString& newDate)
{
    changeDate(newDate);
}

bool TCalendarPad::changeDate(const QString& newDate)
{
    if (OnChange) {
        bool allowChange = true;
        OnChange(this, newDate, allowChange);
        if (!allowChange)
            return false;
    }
    // Not parsed here: a text that is no date fails where it is used.
    m_document->setDate(newDate);
    refreshPage();
    repaintNow();
    reloadAfterDateChange();
    return true;
}

void TCalendarPad::reloadAfterDateChange()
{
    // A hidden pad has nothing on screen to refresh; it loads the day when it is shown.
    if (!isVisible()) {
        m_reloadPending = true;
        return;
    }
    m_reloadPending = false;
    LoadDay();
}

void TCalendarPad::setStoredDateAside()
{
    m_reloadPending = false;
    m_badDateShown = Date();
}

void TCalendarPad::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refreshHourColumn();
    if (!m_reloadPending)
        return;
    // From the event loop, as a first paint would: the window showing the pad sets its own date
    // when it is shown, after its children, and the date it replaces is never loaded.
    QTimer::singleShot(0, this, [this] {
        if (!m_reloadPending || !isVisible())
            return;
        m_reloadPending = false;
        platform::reportErrors([this] { LoadDay(); });
    });
}

// -- what the page shows ------------------------------------------------------------------

void TCalendarPad::UpdatePageTexts()
{
    // All worked out before any is stored: a Date that is no date leaves the old texts.
    PageTexts texts;
    texts.weekDay = DayName(platform::dayOfWeek(platform::parseDateText(Date())), m_language);
    texts.day = DateField(Date(), 0);
    texts.month = MonthName(DateField(Date(), 1).toInt(), m_language);
    texts.year = DateField(Date(), 2);
    texts.footer = m_words.DayWord + u' ' + QString::number(DayOfYear(Date())) + QStringLiteral(" - ")
        + m_words.WeekWord + u' ' + QString::number(WeekNumber(Date()));
    m_texts = texts;
}

void TCalendarPad::BuildPadWords()
{
    m_words = PadWordsFor(m_language);
}

void TCalendarPad::refreshPage()
{
    BuildPadWords();
    if (m_bar)
        m_bar->setLanguage(m_language);
    try {
        UpdatePageTexts();
        m_dateError.clear();
        m_badDateShown.clear();
    } catch (const platform::Error& error) {
        m_dateError = error.message();
        reportBadDate();
    }
    nameForReaders();
}

QString TCalendarPad::PageDateName() const
{
    if (!m_dateError.isEmpty())
        return {};
    return m_texts.weekDay + u' ' + QString::number(m_texts.day.toInt()) + u' ' + m_texts.month + u' '
        + m_texts.year + QStringLiteral(", ") + m_texts.footer;
}

void TCalendarPad::nameForReaders()
{
    const QString notes = ReaderWordsFor(m_language).Notes;
    if (notesMemo()->accessibleName() != notes)
        notesMemo()->setAccessibleName(notes);
    emit pageChanged();
}

void TCalendarPad::reportBadDate()
{
    // Shown from the event loop, once per text, and only if the text is still there: the caller
    // may be a stored form whose date the main window replaces before anything is shown.
    QTimer::singleShot(0, this, [this] {
        if (m_dateError.isEmpty() || m_badDateShown == Date())
            return;
        m_badDateShown = Date();
        // Loading the day's files fails for the same reason; the display tells it once.
        platform::showError(m_dateError);
    });
}

void TCalendarPad::refreshHourColumn()
{
    m_hourRows = hourRows(m_startTime, m_language, currentHour());
    const QString currentHourWords = ReaderWordsFor(m_language).CurrentHour;
    for (int i = 1; i <= daynotes::kHourCount; ++i) {
        const HourRow& row = m_hourRows[static_cast<size_t>(i - 1)];
        m_editors->setHourFieldColor(i, colorFromTColor(row.marked ? m_currentTimeColor : m_timeFieldColor));
        // Setting the same text again tells no screen reader anything.
        QLineEdit* field = hourField(i);
        if (field->accessibleName() != row.label)
            field->setAccessibleName(row.label);
        const QString note = m_slotNotes.value(i);
        QString description = row.marked ? currentHourWords : QString();
        if (!note.isEmpty())
            description = description.isEmpty() ? note : description + u' ' + note;
        if (field->accessibleDescription() != description)
            field->setAccessibleDescription(description);
        if (field->toolTip() != note)
            field->setToolTip(note);
    }
}

void TCalendarPad::setSlotNotes(const QStringList& notes)
{
    if (notes == m_slotNotes)
        return;
    m_slotNotes = notes;
    if (notesMemo()->toolTip() != m_slotNotes.value(0))
        notesMemo()->setToolTip(m_slotNotes.value(0));
    refreshHourColumn();
}

void TCalendarPad::DrawHourColumn()
{
    refreshHourColumn();
    // Drawn now, as the tick draws on the pad's surface: the labels' pixels and nothing else.
    if (isVisible())
        repaint(hourColumnRect());
}

// -- focus and day-note files -------------------------------------------------------------

bool TCalendarPad::holds(const QWidget* widget) const
{
    return widget != nullptr && (widget == this || isAncestorOf(widget));
}

void TCalendarPad::onFocusChanged(QWidget* old, QWidget* now)
{
    // Only a move between controls of the pad's own window counts. A window losing or regaining
    // activation does not, nor another window taking the focus: the error box of a failed save
    // takes it too, and must not bring a second save and a second box.
    if (old == nullptr || now == nullptr || old->window() != now->window())
        return;
    const bool left = holds(old) && !holds(now);
    const bool entered = !holds(old) && holds(now);
    if (left) {
        platform::reportErrors([this] { m_document->focusLeft(); });
        return;
    }
    // Coming back must not throw away what was typed and could not be saved.
    if (entered && !hasUnsavedEdits())
        platform::reportErrors([this] { m_document->reloadIfChanged(); });
}

void TCalendarPad::LoadDay()
{
    m_document->load();
}

void TCalendarPad::SaveDay()
{
    m_document->save();
}

void TCalendarPad::saveBeforeLeaving()
{
    m_document->leavingPage();
}

void TCalendarPad::PurgeOldNotes()
{
    daynotes::PurgeOldNotes(Directory(), ExtensionFile(), m_destroyDelay, &m_document->folderIndex());
}

// -- paint --------------------------------------------------------------------------------

void TCalendarPad::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    PagePainter page(painter);
    // The device's own ratio, or the scale of an image the pad is rendered into.
    page.drawPicture(
        m_picture.forRatio(std::max(painter.device()->devicePixelRatioF(), painter.deviceTransform().m11())));
    // A minute tick, or an hour field recoloured by it, repaints on the right page only.
    const bool leftPage
        = event->region().intersects(QRect(0, 0, PageLayout::kLeftPageEnd, PageLayout::kPadSize.height()));
    if (leftPage && m_dateError.isEmpty())
        drawDatePage(page);
    page.drawHourColumn(m_hourRows, colorFromTColor(m_timeColor), colorFromTColor(m_currentTimeColor));
    if (leftPage)
        page.drawRules();
}

void TCalendarPad::drawDatePage(PagePainter& page) const
{
    const QColor boxColor = colorFromTColor(m_dateBackgroundColor);
    page.drawDateBox(boxColor);
    page.drawText(PageLayout::kDayNumber, colorFromTColor(m_dateColor), boxColor, m_texts.day);
    page.drawText(PageLayout::kWeekDay, colorFromTColor(m_dayColor), boxColor, m_texts.weekDay);
    page.drawText(PageLayout::kMonth, colorFromTColor(m_monthColor), Qt::white, m_texts.month);
    page.drawText(PageLayout::kYear, colorFromTColor(m_yearColor), Qt::white, m_texts.year);
    page.drawText(PageLayout::kFooter, colorFromTColor(m_dayWeekColor), Qt::white, m_texts.footer);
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
    const QString oldHint = toolTip();
    m_pointerZone = zoneAt(position);
    switch (m_pointerZone) {
    case PadZone::PriorCorner:
        SetPadHint(m_words.PriorHint);
        setCursorNumber(platform::crLeftHand);
        break;
    case PadZone::NextCorner:
        SetPadHint(m_words.NextHint);
        setCursorNumber(platform::crRightHand);
        break;
    case PadZone::DateZone:
        SetPadHint(m_words.GoHint);
        setCursorNumber(platform::crTopHand);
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
    // The sound player is loaded on the way to the first page turn, not at start-up: once the
    // pointer is on a corner it has the time until the release to get ready.
    const bool onCorner = m_pointerZone == PadZone::PriorCorner || m_pointerZone == PadZone::NextCorner;
    if (onCorner && m_soundEffect && !m_soundPrepared) {
        m_soundPrepared = true;
        QTimer::singleShot(0, this, [] { platform::prepareSound(); });
    }
    QWidget::mouseMoveEvent(event);
}

void TCalendarPad::mouseReleaseEvent(QMouseEvent* event)
{
    // The zone of the last move decides, wherever the press was.
    event->accept();
    platform::reportErrors([this] {
        if (InPriorCorner())
            turnPage(PadAction::PriorDay);
        else if (InNextCorner())
            turnPage(PadAction::NextDay);
    });
}

void TCalendarPad::act(PadAction action)
{
    platform::reportErrors([&] {
        if (action == PadAction::GoToDate)
            openDateDialog(std::nullopt);
        else
            turnPage(action);
    });
}

bool TCalendarPad::goToDay(const QString& dateText)
{
    const QPointer<TCalendarPad> self(this);
    platform::reportErrors([&] {
        saveBeforeLeaving();
        setDate(dateText);
    });
    return self && Date() == dateText;
}

void TCalendarPad::turnPage(PadAction action)
{
    qCDebug(platform::lcTiming) << "page turn begins";
    // Typed text that cannot be saved ends the turn here: the page stays and no sound plays.
    saveBeforeLeaving();
    const QString newDate = action == PadAction::Today ? TodayText(TodayMode::DateText, laDefault)
        : action == PadAction::NextDay                 ? NextDate(Date(), 1)
                                                       : PriorDate(Date(), 1);
    const QPointer<TCalendarPad> self(this);
    setDate(newDate);
    // The paper sound plays even when OnChange refused the new day.
    if (self && m_soundEffect)
        platform::playSound(m_soundFileName);
}

void TCalendarPad::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint globalPosition = event->globalPosition().toPoint();
    platform::reportErrors([&] {
        if (InDateZone())
            openDateDialog(globalPosition);
    });
}

void TCalendarPad::openDateDialog(std::optional<QPoint> globalPosition)
{
    saveBeforeLeaving();
    const QPointer<TCalendarPad> self(this);
    // Where windows cannot place themselves, the compositor puts a child of the pad's window
    // over it.
    auto dialog
        = std::make_unique<TPerpetualCalendarDlg>(platform::windowsPlaceThemselves() ? nullptr : window());
    dialog->Language = m_language;
    // The document's index: the grid finds a day's files as the page does, in any letter case.
    dialog->DaysWithNotes
        = [directory = Directory(), extension = ExtensionFile(), index = &m_document->folderIndex()](int year,
              int month) { return daynotes::daysWithNotes(directory, extension, year, month, index); };
    dialog->DaysWithMatches = DaysWithMatches;
    // At the pointer exactly, even when that puts part of it off the screen; from a key, over
    // the middle of the pad.
    dialog->move(globalPosition.value_or(mapToGlobal(rect().center()) - dialog->rect().center()));
    dialog->DateText = Date().left(platform::kDateTextLength);
    dialog->exec();
    if (!self)
        return;
    // Cancel leaves DateText as it was, so the same day is set, and reloaded, again. The date
    // change loads the day; only a refused one leaves the reload to this.
    const QString chosen = dialog->DateText;
    dialog.reset();
    if (!changeDate(chosen) && self)
        LoadDay();
    notesMemo()->setFocus();
}

bool TCalendarPad::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Polish:
        // The zones follow the pointer without a button held.
        setMouseTracking(true);
        break;
    case QEvent::FontChange:
        if (m_editors) // the pad sets its font before it makes the editors
            m_editors->followPadFont(font());
        break;
    case QEvent::WindowDeactivate:
        // Leaving the program for another one, or minimizing it, saves what was typed; a box or
        // dialog of our own taking the activation does not (its opener saved or reported
        // already), nor a window being hidden (closing has its own save).
        if (QApplication::activeModalWidget() == nullptr && !window()->isHidden())
            m_document->windowDeactivated();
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
