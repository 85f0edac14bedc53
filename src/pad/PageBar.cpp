/*
 * Shows the day document's pending decisions in a bar at the foot of the notes and carries out the
 * user's answers. Each document signal runs refresh, which picks a mode from the document and
 * relabels and renames up to three buttons; place then sizes the bar and shrinks the memo above
 * it. The object name a button gets in refresh is what act dispatches on, so the two must agree. A
 * read-only view over the memo shows the other versions' text. An event filter on the editors
 * sends Ctrl+Z to the take-in and swallows Alt letters no command took.
 */
#include "pad/PageBar.h"

#include "daynotes/DayDocument.h"
#include "pad/PageLayout.h"
#include "platform/core/Errors.h"
#include "platform/gui/ErrorDisplay.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>

namespace {

// The bar's paper, shared by the bar and the other-text view, so both look the same under any
// desktop theme.
const QColor kBarColor(0xFF, 0xF4, 0xB8);

QPushButton* makeButton(QWidget* parent, const QFont& font)
{
    auto* button = new QPushButton(parent);
    // Clicked or reached by its Alt letter, never by Tab: the keys stay in the editor.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoDefault(false);
    button->setFont(font);
    return button;
}

} // namespace

PageBar::PageBar(QWidget* pad, daynotes::DayDocument* document, QList<QWidget*> editors, QRect memoArea)
    : QFrame(pad)
    , m_document(document)
    , m_memoArea(memoArea)
    , m_editors(std::move(editors))
{
    setObjectName(QStringLiteral("pageBar"));
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kBarColor);
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);
    // The hour fields' fixed page font rather than the pad's, so the bar's words keep their size
    // when the memo follows the pad font.
    const QFont font = pageFont(PageLayout::kHourFieldFont);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 2, 3, 2);
    layout->setSpacing(2);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("pageBarText"));
    m_text->setWordWrap(true);
    m_text->setFont(font);
    layout->addWidget(m_text);
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    // Three buttons, the most any mode uses (Others). Refresh hides the ones a mode leaves unused
    // and reuses them across modes.
    for (int i = 0; i < 3; ++i) {
        QPushButton* button = makeButton(this, font);
        // The lambda passes the button itself, so act reads whatever name refresh last gave it.
        connect(button, &QPushButton::clicked, this, [this, button] { act(button); });
        m_buttons.append(button);
        row->addWidget(button);
    }
    layout->addLayout(row);
    // Hidden until refresh finds something to ask. The constructor does not call refresh itself.
    hide();

    // A child of the pad, not of the bar, so it can lie over the memo's area while the bar stays
    // at the foot.
    m_view = new QPlainTextEdit(pad);
    m_view->setObjectName(QStringLiteral("otherVersionView"));
    m_view->setGeometry(memoArea);
    m_view->setReadOnly(true);
    m_view->setFocusPolicy(Qt::NoFocus);
    m_view->setFrameShape(QFrame::Box);
    m_view->setFont(font);
    // Starts from the bar's palette, then takes the bar colour as Base and black as Text, the
    // roles a text edit paints its page and letters with.
    m_view->setPalette(palette);
    QPalette viewPalette = m_view->palette();
    viewPalette.setColor(QPalette::Base, kBarColor);
    viewPalette.setColor(QPalette::Text, Qt::black); // the bar's paper, whatever the desktop's
    m_view->setPalette(viewPalette);
    m_view->hide();

    // Each editor's keys pass through eventFilter first, for the undo and Alt handling there.
    for (QWidget* editor : std::as_const(m_editors))
        editor->installEventFilter(this);
    // Listening to the question is what makes the document ask rather than keep the typing.
    connect(document, &daynotes::DayDocument::diskChangedWhileTyped, this, &PageBar::refresh);
    connect(document, &daynotes::DayDocument::stateChanged, this, &PageBar::refresh);
    connect(document, &daynotes::DayDocument::pageReplaced, this, &PageBar::refresh);
}

void PageBar::setLanguage(TLanguage language)
{
    m_language = language;
    refresh();
}

PageBar::Mode PageBar::modeNow() const
{
    // The order settles overlaps: an open question outranks a take-in that can still be undone,
    // which outranks versions still to decide on.
    if (m_document->isAsking())
        return Mode::Question;
    if (m_document->canUndoTakeIn())
        return Mode::TakenIn;
    // Taken in and built on: the next save removes the copies.
    if (m_document->otherVersions().isEmpty() || m_document->isReadOnly() || m_document->hasTakenIn())
        return Mode::Hidden;
    return Mode::Others;
}

void PageBar::refresh()
{
    const Mode mode = modeNow();
    const OtherVersionWords words = OtherVersionWordsFor(m_language);
    QStringList texts; // the buttons', in order
    QStringList names;
    QString text;
    switch (mode) {
    case Mode::Hidden:
        break;
    case Mode::Question:
        text = WordFor(Word::ChangedOnDisk, m_language);
        texts = {WordFor(Word::KeepTyped, m_language), WordFor(Word::TakeFile, m_language)};
        names = {QStringLiteral("keepTyped"), QStringLiteral("takeFile")};
        break;
    case Mode::Others:
        text = words.Mark;
        texts = {words.View, words.TakeIn, words.Discard};
        names = {QStringLiteral("viewOther"), QStringLiteral("takeInOther"), QStringLiteral("discardOther")};
        break;
    case Mode::TakenIn:
        text = words.TakenIn;
        texts = {words.Undo};
        names = {QStringLiteral("undoTakeIn")};
        break;
    }
    // Only the version modes mark the memo. The question's text is not a mark, so markText stays
    // empty while the question is asked.
    const QString mark = mode == Mode::Others || mode == Mode::TakenIn ? text : QString();
    // Compared first, so the accessible description is set only when the mark really changes.
    if (mark != m_mark) {
        m_mark = mark;
        // Screen readers hear it with the memo, where the other text would go.
        if (!m_editors.isEmpty())
            m_editors.first()->setAccessibleDescription(mark);
    }
    // The view belongs to the Others mode; leaving that mode closes the view and unchecks its
    // button.
    if (mode != Mode::Others)
        showView(false);
    // place still runs while the bar is hidden, so the memo gets its full area back.
    if (mode == Mode::Hidden) {
        hide();
        place();
        return;
    }
    if (m_text->text() != text)
        m_text->setText(text);
    setAccessibleName(text);
    // Buttons are matched to texts and names by index, so the two lists must be the same length.
    // For example, TakenIn shows button 0 as undoTakeIn and hides buttons 1 and 2.
    for (int i = 0; i < m_buttons.size(); ++i) {
        QPushButton* button = m_buttons.at(i);
        const bool used = i < texts.size();
        button->setVisible(used);
        if (!used)
            continue;
        if (button->text() != texts.at(i))
            button->setText(texts.at(i));
        button->setObjectName(names.at(i));
        // Only the view button toggles. A button reused from it in another mode is unchecked so it
        // does not stay pressed.
        button->setCheckable(names.at(i) == u"viewOther");
        if (!button->isCheckable())
            button->setChecked(false);
    }
    // An open view is refilled so it shows the versions as they are now.
    if (m_view->isVisible())
        m_view->setPlainText(otherText());
    show();
    place();
    // Raised above the memo and the view, its siblings on the pad.
    raise();
}

void PageBar::place()
{
    // The bar sits at the foot of the notes, and the memo ends above it while it is shown, so
    // the line being typed scrolls into sight instead of going on under the bar.
    QRect notes = m_memoArea;
    // While the bar is hidden the memo keeps its whole area.
    if (isVisible()) {
        const QRect area = PageLayout::kBarArea;
        // The label wraps, so the height is taken for the bar area's width when the layout gives
        // one (above 0); otherwise the size hint's height is used.
        const int wanted
            = heightForWidth(area.width()) > 0 ? heightForWidth(area.width()) : sizeHint().height();
        // Capped at the area's height and bottom-aligned. A 40-pixel bar in kBarArea, whose bottom
        // row is 249, starts at row 210, and the notes then end at row 209 at most.
        const int height = std::min(wanted, area.height());
        setFixedSize(area.width(), height);
        move(area.left(), area.bottom() + 1 - height);
        notes.setBottom(std::min(notes.bottom(), y() - 1));
    }
    // The view always matches the notes' area, shown or not, so opening it later needs no placing.
    m_view->setGeometry(notes);
    // The memo is the first editor; if it is not a QPlainTextEdit, nothing is resized.
    auto* memo = m_editors.isEmpty() ? nullptr : qobject_cast<QPlainTextEdit*>(m_editors.first());
    if (memo && memo->geometry() != notes) {
        memo->setGeometry(notes);
        // After a resize the caret's line is scrolled back into sight.
        memo->ensureCursorVisible();
    }
}

void PageBar::act(QPushButton* button)
{
    const QString name = button->objectName();
    // The document calls run through platform::reportErrors. A name not listed here does nothing.
    platform::reportErrors([&] {
        if (name == u"keepTyped")
            m_document->answer(daynotes::DayDocument::Choice::KeepTyped);
        else if (name == u"takeFile")
            m_document->answer(daynotes::DayDocument::Choice::TakeFile);
        else if (name == u"viewOther")
            showView(button->isChecked());
        else if (name == u"takeInOther")
            m_document->takeInOtherVersions();
        else if (name == u"discardOther")
            m_document->discardOtherVersions();
        else if (name == u"undoTakeIn")
            m_document->undoTakeIn();
    });
}

void PageBar::showView(bool shown)
{
    // The text is set before the view is shown, so the view never appears with stale text.
    if (shown)
        m_view->setPlainText(otherText());
    m_view->setVisible(shown);
    if (shown)
        m_view->raise();
    // Keeps the view button's checked state in step when refresh, not a click, opens or closes the
    // view.
    for (QPushButton* button : std::as_const(m_buttons)) {
        if (button->isCheckable() && button->isChecked() != shown)
            button->setChecked(shown);
    }
}

QString PageBar::otherText() const
{
    QStringList lines;
    for (const daynotes::OtherVersion& other : m_document->otherVersions()) {
        // Too large to read: the user still learns where it is.
        if (other.tooLarge) {
            // arg fills the message's lowest-numbered placeholder with the copy's file name.
            lines.append(OtherVersionWordsFor(m_language).TooLarge.arg(other.copy.fileName));
            continue;
        }
        // A notes copy is shown line for line as stored.
        if (other.which == daynotes::DayFile::Notes) {
            lines.append(other.lines);
            continue;
        }
        // An hours copy lists only filled hours, each after its label when one is set. For
        // example, the entry at index 2 is shown as label(3), a space and the entry. value()
        // returns an empty string past the end, so a short copy just stops early.
        for (int i = 1; i <= daynotes::kHourCount; ++i) {
            const QString entry = other.lines.value(i - 1);
            if (!entry.isEmpty())
                lines.append((m_hourLabel ? m_hourLabel(i) + QStringLiteral(" ") : QString()) + entry);
        }
    }
    // Copies follow one another with no separator line between them.
    return lines.join(u'\n');
}

bool PageBar::eventFilter(QObject* watched, QEvent* event)
{
    // The take-in is one step: Ctrl+Z undoes it whole, before the editor's own undo, which
    // never saw it.
    if ((event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)
        && m_document->canUndoTakeIn() && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Undo)) {
        // ShortcutOverride is accepted too, so no Undo shortcut elsewhere takes the key first. The
        // undo itself runs only on the KeyPress that follows, so it runs once.
        event->accept();
        if (event->type() == QEvent::KeyPress)
            m_document->undoTakeIn();
        return true;
    }
    // Alt and a letter is a command (the bar's answers, the menus'), never text: one that
    // reaches the editor found no taker, and Qt would type its letter into the user's notes.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Shift is left out of the test, so Alt+Shift+letter is swallowed too. Alt together with
        // Ctrl or Meta is let through, which keeps characters typed with such combinations.
        const Qt::KeyboardModifiers held
            = key->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier);
        if (held == Qt::AltModifier && !key->text().isEmpty() && key->text().at(0).isLetter()) {
            event->accept();
            return true;
        }
    }
    // Every other event goes on to the editor.
    return QFrame::eventFilter(watched, event);
}
