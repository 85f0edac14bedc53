#include "pad/PadEditors.h"

#include "pad/PagePainter.h"
#include "platform/gui/Fonts.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace {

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

PadEditors::PadEditors(QWidget* pad)
{
    m_memo = makeMemo(pad);
    connect(m_memo->document(), &QTextDocument::contentsChange, this,
        [this](int position, int, int added) { limitMemoLength(position, added); });
    connect(m_memo, &QPlainTextEdit::textChanged, this, &PadEditors::noteTyping);
    QWidget* previous = m_memo;
    for (int i = 1; i <= daynotes::kHourCount; ++i) {
        QLineEdit* field = makeHourField(pad, i);
        m_hourFields[static_cast<size_t>(i - 1)] = field;
        connect(field, &QLineEdit::textChanged, this, &PadEditors::noteTyping);
        QWidget::setTabOrder(previous, field);
        previous = field;
    }
}

void PadEditors::setHourFieldColor(int i, const QColor& color)
{
    // Most fields keep their colour at a tick, and copying palettes is most of a tick's cost.
    QLineEdit* field = hourField(i);
    if (field->palette().color(QPalette::Text) != color)
        setTextColor(field, color);
}

void PadEditors::noteTyping()
{
    if (m_filling)
        return;
    m_unsavedEdits = true;
    if (m_typed)
        m_typed();
}

// -- the files ----------------------------------------------------------------------------

void PadEditors::load(const QString& directory, const QString& extension, const QString& date)
{
    fill(daynotes::loadDayPage(directory, extension, date));
}

void PadEditors::save(const QString& directory, const QString& extension, const QString& date)
{
    const daynotes::DayPage page {memoLines(), hourTexts()};
    daynotes::saveDayPage(directory, extension, date, page);
    m_stored = page;
    m_unsavedEdits = false;
    if (m_storedHook)
        m_storedHook();
}

void PadEditors::reloadIfChanged(const QString& directory, const QString& extension, const QString& date)
{
    const daynotes::DayPage page = daynotes::loadDayPage(directory, extension, date);
    if (page.notes == memoLines() && page.hours == hourTexts()) {
        m_stored = page;
        if (m_storedHook)
            m_storedHook();
        return;
    }
    fill(page);
}

void PadEditors::fill(const daynotes::DayPage& page)
{
    const QScopedValueRollback filling(m_filling, true);
    m_memo->setPlainText(page.notes.isEmpty() ? QString() : page.notes.join(u'\n') + u'\n');
    for (int i = 1; i <= daynotes::kHourCount; ++i)
        hourField(i)->setText(page.hours.value(i - 1));
    m_stored = page;
    m_unsavedEdits = false;
    if (m_storedHook)
        m_storedHook();
}

// -- the memo -----------------------------------------------------------------------------

void PadEditors::limitMemoLength(int position, int added)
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

QStringList PadEditors::memoLines() const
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

QStringList PadEditors::hourTexts() const
{
    QStringList texts;
    for (const QLineEdit* field : m_hourFields)
        texts.append(field->text());
    return texts;
}
