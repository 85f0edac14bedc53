/*
 * Searches the pad's day files as the user types and lists the matching days, each with its first
 * matching line and the matched words marked. Each change of the query cancels the search under
 * way and starts a new one on a one-thread pool. The result comes back to the window's thread by a
 * queued call, and a generation number drops answers to older queries. While shown, the window
 * gives the pad a DaysWithMatches callback that reports which days of a month matched, and takes
 * it back when hidden or destroyed. Activating a row or pressing Return moves the pad to that day.
 */
#include "finder/FindWindow.h"

#include "dates/HourLabel.h"
#include "dates/Language.h"
#include "pad/TCalendarPad.h"
#include "platform/core/Clock.h"
#include "platform/core/DateText.h"
#include "platform/core/Errors.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace {

// Marks are taken in the order given, as (start, length). A mark that starts before the end of the
// last one drawn is skipped: "tea time" with (0,3) and (1,2) gives a bold underlined "tea", then "
// time". All text outside the tags is HTML-escaped.
QString withMarks(const QString& text, const QList<QPair<qsizetype, qsizetype>>& marks)
{
    QString html;
    qsizetype done = 0;
    for (const auto& [start, length] : marks) {
        if (start < done)
            continue; // overlapping words: the first mark shows
        html += text.mid(done, start - done).toHtmlEscaped();
        html += QStringLiteral("<b><u>") + text.mid(start, length).toHtmlEscaped()
            + QStringLiteral("</u></b>");
        done = start + length;
    }
    return html + text.mid(done).toHtmlEscaped();
}

} // namespace

FindWindow::FindWindow(TCalendarPad* pad, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_pad(pad)
    , m_query(new QLineEdit(this))
    , m_results(new QListWidget(this))
    , m_status(new QLabel(this))
{
    setObjectName(QStringLiteral("FindWindow"));
    m_query->setObjectName(QStringLiteral("query"));
    m_query->setClearButtonEnabled(true);
    m_results->setObjectName(QStringLiteral("results"));
    m_results->setItemDelegate(new RichTextDelegate(m_results));
    m_results->setUniformItemSizes(true);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setForegroundRole(QPalette::PlaceholderText);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_query);
    layout->addWidget(m_results);
    layout->addWidget(m_status);
    resize(420, 320);

    // One search at a time: a new one waits for the cancelled one to notice.
    m_pool.setMaxThreadCount(1);
    // Every keystroke starts a search, and startSearch itself cancels the one before.
    connect(m_query, &QLineEdit::textChanged, this, &FindWindow::startSearch);
    connect(m_query, &QLineEdit::returnPressed, this, &FindWindow::openCurrent);
    connect(m_results, &QListWidget::itemActivated, this, &FindWindow::openCurrent);
    // The filter lets the query line keep the focus while Up, Down and Escape act on the list and
    // the window.
    m_query->installEventFilter(this);
    showWords();
}

FindWindow::~FindWindow()
{
    cancelSearch();
    // The pool is waited for after cancelling, because a running task uses this window's pointer.
    // The pad's callback is cleared next, so it cannot reach a window that is gone.
    m_pool.waitForDone();
    if (m_pad)
        m_pad->DaysWithMatches = nullptr;
}

void FindWindow::showForTyping()
{
    show();
    raise();
    activateWindow();
    m_query->setFocus(Qt::ShortcutFocusReason);
    // Selecting the old query lets the first key typed replace it.
    m_query->selectAll();
}

void FindWindow::showWords()
{
    const TLanguage language = m_pad->Language();
    setWindowTitle(WordFor(Word::FindTitle, language));
    m_query->setPlaceholderText(WordFor(Word::FindPlaceholder, language));
    m_query->setAccessibleName(WordFor(Word::FindTitle, language));
    m_results->setAccessibleName(WordFor(Word::FoundDays, language));
}

void FindWindow::showEvent(QShowEvent* event)
{
    // The page may have changed its language since the last time.
    showWords();
    QWidget::showEvent(event);
    // The callback holds a QPointer, so once the window is gone it answers 0 and no day is marked.
    const QPointer<FindWindow> self(this);
    m_pad->DaysWithMatches
        = [self](int year, int month) { return self ? self->matchMarks(year, month) : 0u; };
}

void FindWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // While the window is hidden, its matches no longer mark days for the pad.
    m_pad->DaysWithMatches = nullptr;
}

bool FindWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Up and Down walk the list while the typing goes on.
    if (watched == m_query && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Down || key == Qt::Key_Up) && m_results->count() > 0) {
            // The row is clamped, so Down on the last row or Up on the first stays put.
            const int row = std::clamp(
                m_results->currentRow() + (key == Qt::Key_Down ? 1 : -1), 0, m_results->count() - 1);
            m_results->setCurrentRow(row);
            return true;
        }
    }
    // Escape is caught at ShortcutOverride so the query line claims it before any shortcut does;
    // the window is hidden, not destroyed.
    if (watched == m_query && event->type() == QEvent::ShortcutOverride
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        hide();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void FindWindow::cancelSearch()
{
    // The flag is shared with the running task, which keeps its own reference. Dropping this one
    // means the next search gets a fresh flag.
    if (m_cancel)
        m_cancel->store(true);
    m_cancel.reset();
}

void FindWindow::startSearch()
{
    cancelSearch();
    // The number goes up before any early return, so even a cleared query outdates the answers
    // still on their way.
    const int generation = ++m_generation;
    const QString text = m_query->text();
    if (daynotes::searchWords(text).isEmpty()) {
        // A query without search words clears the list at once, and no task is started.
        showResult(generation, {});
        return;
    }
    // Nearest to the page's day; a page that shows no date counts from today.
    QDate reference = platform::today();
    try {
        reference = platform::parseDateText(m_pad->Date());
    } catch (const platform::Error&) {
    }
    const daynotes::DayFolder folder {m_pad->Directory(), m_pad->ExtensionFile(), m_pad->StartTime()};
    auto cancel = std::make_shared<std::atomic_bool>(false);
    m_cancel = cancel;
    // The window waits for this task before it goes, so the task may name it.
    m_pool.start([this, folder, text, reference, cancel, generation] {
        daynotes::SearchResult result = daynotes::searchDays(folder, text, reference, cancel.get());
        // A run that reports itself cancelled posts nothing.
        if (result.cancelled)
            return;
        // The call is queued so that showResult runs on the window's thread; the result is moved
        // into it.
        QMetaObject::invokeMethod(
            this, [this, generation, result = std::move(result)] { showResult(generation, result); },
            Qt::QueuedConnection);
    });
}

QString FindWindow::dayName(const QDate& date) const
{
    const TLanguage language = m_pad->Language();
    // Weekday, day number, month name and year in the pad's language, separated by spaces.
    return QStringLiteral("%1 %2 %3 %4")
        .arg(DayName(platform::dayOfWeek(date), language), QString::number(date.day()),
            MonthName(date.month(), language), QString::number(date.year()));
}

QPair<QString, QString> FindWindow::describe(const daynotes::DayMatch& day) const
{
    // The day, then its first matching line; the other lines are counted.
    QString plain = dayName(day.date);
    QString html = QStringLiteral("<b>%1</b>").arg(plain.toHtmlEscaped());
    if (day.hits.isEmpty())
        return {plain, html};
    const daynotes::SearchHit& hit = day.hits.constFirst();
    // The hour as the page's column labels its field.
    const QString hour = hit.field > 0
        ? HourLabel(m_pad->StartTime(), hit.field, m_pad->Language()) + QLatin1Char(' ')
        : QString();
    plain += QStringLiteral("  ") + hour + hit.text;
    html += QStringLiteral(" &nbsp;") + hour + withMarks(hit.text, hit.marks);
    // Example: three hits add " (+2)" after the first line.
    if (day.hits.size() > 1) {
        plain += QStringLiteral(" (+%1)").arg(day.hits.size() - 1);
        html += QStringLiteral(" <i>(+%1)</i>").arg(day.hits.size() - 1);
    }
    return {plain, html};
}

void FindWindow::showResult(int generation, const daynotes::SearchResult& result)
{
    // An answer to an older query arrives late: the newer one is on its way.
    if (generation != m_generation)
        return;
    m_results->clear();
    m_marks.clear();
    for (const daynotes::DayMatch& day : result.days) {
        auto* item = new QListWidgetItem(m_results);
        item->setData(kDateRole, day.date);
        const auto [plain, html] = describe(day);
        item->setText(plain);
        item->setData(kRichTextRole, html);
        // The key is year × 100 + month, so month 12 of year 2000 is 200012. Day d sets bit d, so
        // day 31 takes the top bit of the 32.
        m_marks[day.date.year() * 100 + day.date.month()] |= 1u << day.date.day();
    }
    if (m_results->count() > 0)
        m_results->setCurrentRow(0);
    const TLanguage language = m_pad->Language();
    QStringList status;
    // The day count shows only for a non-blank query, so a cleared field shows no "no day found".
    if (!m_query->text().trimmed().isEmpty()) {
        status << (result.days.isEmpty()
                ? WordFor(Word::NoDayFound, language)
                : CountFor(int(result.days.size()), Word::OneDayFound, Word::DaysFound, language));
    }
    if (result.folderUnreadable)
        status << WordFor(Word::FolderUnreadable, language);
    if (result.unreadable > 0)
        status << CountFor(result.unreadable, Word::OneFileSkipped, Word::FilesSkipped, language);
    m_status->setText(status.join(QStringLiteral(" · ")));
    emit resultsShown();
}

uint32_t FindWindow::matchMarks(int year, int month) const
{
    // A month with no matches gives 0.
    return m_marks.value(year * 100 + month);
}

void FindWindow::openCurrent()
{
    QListWidgetItem* item = m_results->currentItem();
    // With no current row, Return opens the first result.
    if (item == nullptr && m_results->count() > 0)
        item = m_results->item(0);
    if (item == nullptr)
        return;
    m_pad->goToDay(platform::formatDateText(item->data(kDateRole).toDate()));
}
