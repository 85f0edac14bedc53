// The pad component: construction and child editors, properties, the date-change protocol,
// the focus hooks and the day-note operations. Drawing and pointer: TCalendarPadView.cpp.
#include "pad/TCalendarPad.h"

#include "daynotes/DayNoteFiles.h"
#include "pad/PagePainter.h"
#include "platform/gui/ErrorDisplay.h"
#include "platform/gui/Fonts.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

namespace {

constexpr int kMinuteMs = 60000;
constexpr int kMemoMaxChars = 32000;
constexpr int kHourFieldMaxChars = 255;

void setTextColor(QWidget* editor, const QColor& color)
{
    QPalette palette = editor->palette();
    palette.setColor(QPalette::Text, color);
    editor->setPalette(palette);
}

QPlainTextEdit* makeMemo(QWidget* pad)
{
    auto* memo = new QPlainTextEdit(pad);
    memo->setObjectName(QStringLiteral("notesMemo"));
    memo->setGeometry(18, 85, 149, 160);
    memo->setFrameShape(QFrame::NoFrame);
    QPalette palette = memo->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    memo->setPalette(palette);
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setTabChangesFocus(true);
    return memo;
}

QLineEdit* makeHourField(QWidget* pad, int i)
{
    auto* field = new QLineEdit(pad);
    field->setObjectName(QStringLiteral("hourField%1").arg(i));
    field->setGeometry(246, 14 * i + 6, 115, 16);
    field->setFrame(false);
    field->setFont(
        platform::fontOf(kPageFamily, platform::pixelsForPoints(7))); // its own font, not the pad's
    setTextColor(field, Qt::black);
    field->setMaxLength(kHourFieldMaxChars);
    return field;
}

} // namespace

TCalendarPad::TCalendarPad(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    const QString workingDirectory = QDir::currentPath();
    resize(387, 278);
    setFont(platform::fontOf(kPageFamily, platform::pixelsForPoints(8)));

    m_minuteTimer = new QTimer(this);
    m_minuteTimer->setInterval(kMinuteMs);
    connect(m_minuteTimer, &QTimer::timeout, this, &TCalendarPad::DrawHourColumn);
    m_minuteTimer->start();

    m_background = QPixmap(QStringLiteral(":/art/CalendarPad_.png"));

    m_memo = makeMemo(this);
    connect(m_memo->document(), &QTextDocument::contentsChange, this,
        [this](int position, int, int added) { limitMemoLength(position, added); });
    connect(m_memo, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_filling)
            m_unsavedEdits = true;
    });
    QWidget* previous = m_memo;
    for (int i = 1; i <= daynotes::kHourCount; ++i) {
        QLineEdit* field = makeHourField(this, i);
        m_hourFields[static_cast<size_t>(i - 1)] = field;
        connect(field, &QLineEdit::textChanged, this, [this] {
            if (!m_filling)
                m_unsavedEdits = true;
        });
        setTabOrder(previous, field);
        previous = field;
    }

    m_date = TodayText(2, laDefault); // stored directly: OnChange is not called
    m_directory = workingDirectory;
    m_soundFileName = workingDirectory + QStringLiteral("/paper.wav");
    m_extensionFile = QStringLiteral("000");

    m_focusConnection = connect(qApp, &QApplication::focusChanged, this,
        [this](QWidget* old, QWidget* now) { onFocusChanged(old, now); });
}

TCalendarPad::~TCalendarPad()
{
    // The editors are deleted after this destructor; their focus changes must not reach a
    // half-destroyed pad.
    disconnect(m_focusConnection);
}

// -- properties ---------------------------------------------------------------------------

void TCalendarPad::repaintNow()
{
    if (isVisible())
        repaint();
}

void TCalendarPad::setBackground(const QPixmap& picture)
{
    m_background = picture;
    repaintNow();
}

void TCalendarPad::setYearColor(TColor c)
{
    m_yearColor = c;
    repaintNow();
}

void TCalendarPad::setMonthColor(TColor c)
{
    m_monthColor = c;
    repaintNow();
}

void TCalendarPad::setDateColor(TColor c)
{
    m_dateColor = c;
    repaintNow();
}

void TCalendarPad::setDayColor(TColor c)
{
    m_dayColor = c;
    repaintNow();
}

void TCalendarPad::setDateBackgroundColor(TColor c)
{
    m_dateBackgroundColor = c;
    repaintNow();
}

void TCalendarPad::setDayWeekColor(TColor c)
{
    m_dayWeekColor = c;
    repaintNow();
}

void TCalendarPad::setTimeColor(TColor c)
{
    m_timeColor = c;
    repaintNow();
}

void TCalendarPad::setTimeFieldColor(TColor c)
{
    // The fields recolour at once; the page itself is not redrawn.
    m_timeFieldColor = c;
    const QColor color = colorFromTColor(c);
    for (QLineEdit* field : m_hourFields)
        setTextColor(field, color);
}

void TCalendarPad::setCurrentTimeColor(TColor c)
{
    m_currentTimeColor = c;
    repaintNow();
}

void TCalendarPad::setLanguage(TLanguage language)
{
    m_language = language;
    repaintNow();
}

void TCalendarPad::setExtensionFile(const QString& extension)
{
    if (extension.size() <= 3)
        m_extensionFile = extension;
}

void TCalendarPad::setStartTime(int hour)
{
    if (hour >= 0 && hour <= 23)
        m_startTime = hour;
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
    if (OnChange) {
        bool allowChange = true;
        OnChange(this, newDate, allowChange);
        if (!allowChange)
            return;
    }
    // Not parsed here: a text that is no date fails where it is used.
    m_date = newDate;
    repaintNow();
    reloadAfterDateChange();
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

void TCalendarPad::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_reloadPending)
        return;
    m_reloadPending = false;
    platform::reportErrors([this] { LoadDay(); });
}

// -- focus --------------------------------------------------------------------------------

bool TCalendarPad::holds(const QWidget* widget) const
{
    return widget != nullptr && (widget == this || isAncestorOf(widget));
}

void TCalendarPad::onFocusChanged(QWidget* old, QWidget* now)
{
    // Only a move between controls counts; a window losing or regaining activation does not.
    if (old == nullptr || now == nullptr)
        return;
    const bool left = holds(old) && !holds(now);
    const bool entered = !holds(old) && holds(now);
    if (left) {
        platform::reportErrors([this] { SaveDay(); });
        return;
    }
    // Coming back must not throw away what was typed and could not be saved.
    if (entered && !m_unsavedEdits)
        platform::reportErrors([this] { reloadIfChangedOnDisk(); });
}

void TCalendarPad::reloadIfChangedOnDisk()
{
    // Refilling unchanged editors would only move the cursor the user just clicked into place.
    const daynotes::DayPage page = daynotes::loadDayPage(m_directory, m_extensionFile, m_date);
    if (page.notes == memoLines() && page.hours == hourTexts())
        return;
    fillEditors(page.notes, page.hours);
}

// -- editors ------------------------------------------------------------------------------

void TCalendarPad::limitMemoLength(int position, int added)
{
    if (m_filling || added <= 0)
        return;
    QTextDocument* document = m_memo->document();
    const int excess = document->characterCount() - 1 - kMemoMaxChars;
    if (excess <= 0)
        return;
    // Only typed text is refused; a longer stored text stays whole.
    const int cut = std::min(excess, added);
    QTextCursor cursor(document);
    cursor.setPosition(position + added - cut);
    cursor.setPosition(position + added, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

QStringList TCalendarPad::memoLines() const
{
    // The memo's visual lines, laid out exactly as its document layout does (at the editor's
    // width less the document margins), so every wrap point becomes a line break. Laying
    // out here also works while the memo has never been shown.
    const QTextDocument* document = m_memo->document();
    const qreal width = m_memo->viewport()->isVisible() ? m_memo->viewport()->width() : m_memo->width();
    const qreal lineWidth = std::max<qreal>(1, width - 2 * document->documentMargin());
    QTextOption option = document->defaultTextOption();
    option.setWrapMode(m_memo->wordWrapMode());

    QStringList lines;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        QTextLayout layout(text, document->defaultFont());
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(lineWidth);
            lines.append(text.mid(line.textStart(), line.textLength()));
        }
        layout.endLayout();
    }
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList TCalendarPad::hourTexts() const
{
    QStringList texts;
    for (const QLineEdit* field : m_hourFields)
        texts.append(field->text());
    return texts;
}

void TCalendarPad::fillEditors(const QStringList& notes, const QStringList& hours)
{
    const QScopedValueRollback filling(m_filling, true);
    m_memo->setPlainText(notes.isEmpty() ? QString() : notes.join(u'\n') + u'\n');
    for (int i = 0; i < daynotes::kHourCount; ++i)
        m_hourFields[static_cast<size_t>(i)]->setText(hours.value(i));
    m_unsavedEdits = false;
}

// -- day-note files -----------------------------------------------------------------------

void TCalendarPad::LoadDay()
{
    // Both files are read first: an unreadable one leaves the editors untouched.
    const daynotes::DayPage page = daynotes::loadDayPage(m_directory, m_extensionFile, m_date);
    fillEditors(page.notes, page.hours);
}

void TCalendarPad::SaveDay()
{
    daynotes::DayPage page;
    page.notes = memoLines();
    page.hours = hourTexts();
    daynotes::saveDayPage(m_directory, m_extensionFile, m_date, page);
    m_unsavedEdits = false;
}

void TCalendarPad::PurgeOldNotes()
{
    daynotes::PurgeOldNotes(m_directory, m_extensionFile, m_destroyDelay);
}
