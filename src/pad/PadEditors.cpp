#include "pad/PadEditors.h"

#include "pad/PageLayout.h"
#include "pad/PagePalette.h"
#include "platform/gui/Fonts.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolTip>

#include <algorithm>
#include <optional>

namespace {

constexpr int kMemoMaxChars = 32000;
constexpr int kHourFieldMaxChars = 255;
// Longer lines cannot have been typed.
constexpr qsizetype kLongLine = kMemoMaxChars;

const QString kMemoFullText = QStringLiteral("Le mémo est plein : 32 000 caractères au plus.");
const QString kUnreadableDayText
    = QStringLiteral("Les notes de ce jour n'ont pas pu être lues : rien n'y sera enregistré.");

void setTextColor(QWidget* editor, const QColor& color)
{
    keepPagePalette(editor, color);
}

QPlainTextEdit* makeMemo(QWidget* pad)
{
    auto* memo = new QPlainTextEdit(pad);
    memo->setObjectName(QStringLiteral("notesMemo"));
    memo->setGeometry(PageLayout::kMemo);
    memo->setFrameShape(QFrame::NoFrame);
    setTextColor(memo, Qt::black);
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
    field->setGeometry(PageLayout::hourField(i));
    field->setFrame(false);
    field->setFont(pageFont(PageLayout::kHourFieldFont)); // its own font, not the pad's
    setTextColor(field, Qt::black);
    field->setMaxLength(kHourFieldMaxChars);
    return field;
}

} // namespace

PadEditors::PadEditors(QWidget* pad, daynotes::DayDocument* document)
    : m_document(document)
{
    m_memo = makeMemo(pad);
    followPadFont(pad->font());
    connect(m_memo->document(), &QTextDocument::contentsChange, this,
        [this](int position, int, int added) { limitMemoLength(position, added); });
    connect(m_memo, &QPlainTextEdit::textChanged, this, &PadEditors::noteTyping);
    QWidget* previous = m_memo;
    for (int i = 1; i <= daynotes::kHourCount; ++i) {
        QLineEdit* field = makeHourField(pad, i);
        m_hourFields[static_cast<size_t>(i - 1)] = field;
        connect(field, &QLineEdit::textChanged, this, &PadEditors::noteTyping);
        connect(field, &QLineEdit::textEdited, this, [this, field] { limitHourField(field); });
        QWidget::setTabOrder(previous, field);
        previous = field;
    }
    connect(document, &daynotes::DayDocument::pageReplaced, this, &PadEditors::fill);
    document->setWorkingCopy([this] { return page(); });
}

void PadEditors::followPadFont(const QFont& padFont)
{
    const QFont font = platform::atLayoutPixels(padFont);
    // Set even when inherited as the same: only a font of its own stays when the pad's changes.
    if (!m_memo->testAttribute(Qt::WA_SetFont) || m_memo->font() != font)
        m_memo->setFont(font);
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
    if (!m_filling)
        m_document->noteTyping();
}

daynotes::DayPage PadEditors::page() const
{
    return {memoLines(), hourTexts()};
}

void PadEditors::fill(const daynotes::DayPage& page)
{
    const QScopedValueRollback filling(m_filling, true);
    // What did not come whole from the files is shown, never saved over them.
    const bool readOnly = m_document->isReadOnly();
    m_memo->setReadOnly(readOnly);
    m_memo->setPlaceholderText(readOnly ? kUnreadableDayText : QString());
    m_memo->setPlainText(page.notes.isEmpty() ? QString() : memoText(page.notes));
    for (int i = 1; i <= daynotes::kHourCount; ++i) {
        QLineEdit* field = hourField(i);
        const QString text = page.hours.value(i - 1);
        // A longer stored entry stays whole; the limit is for typing.
        field->setMaxLength(std::max(kHourFieldMaxChars, static_cast<int>(text.size())));
        field->setText(text);
        field->setReadOnly(readOnly);
    }
}

QString PadEditors::memoText(const QStringList& notes) const
{
    // A line far longer than the memo is broken here where the memo would wrap it, as the next
    // save would anyway: the memo then lays out only the lines in view instead of the whole
    // paragraph at every change.
    QString text;
    std::optional<Wrap> wrap;
    for (const QString& line : notes) {
        if (line.size() <= kLongLine) {
            text += line;
            text += u'\n';
            continue;
        }
        if (!wrap)
            wrap = memoWrap();
        for (const QString& part : wrapParagraph(line, *wrap)) {
            text += part;
            text += u'\n';
        }
    }
    return text;
}

void PadEditors::limitHourField(QLineEdit* field)
{
    // A loaded entry longer than the limit may be shortened, never lengthened again.
    const int limit = std::max(kHourFieldMaxChars, static_cast<int>(field->text().size()));
    if (limit < field->maxLength())
        field->setMaxLength(limit);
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
    // Keys that do nothing would look like a hung window.
    QApplication::beep();
    const QRect caret = m_memo->cursorRect();
    QToolTip::showText(m_memo->viewport()->mapToGlobal(caret.bottomLeft()), kMemoFullText, m_memo);
}

PadEditors::Wrap PadEditors::memoWrap() const
{
    // As the memo's document layout wraps: at the editor's width less the document margins.
    // Measured here, it also works while the memo has never been shown.
    const QTextDocument* document = m_memo->document();
    const qreal width = m_memo->viewport()->isVisible() ? m_memo->viewport()->width() : m_memo->width();
    Wrap wrap {document->defaultFont(), document->defaultTextOption(),
        std::max<qreal>(1, width - 2 * document->documentMargin())};
    wrap.option.setWrapMode(m_memo->wordWrapMode());
    return wrap;
}

QStringList PadEditors::wrapParagraph(const QString& text, const Wrap& wrap)
{
    // Laid out a piece at a time: a long run without a break costs the text layout a scan to its
    // end for every line, which made one 1 MiB word take minutes. A line never depends on text
    // beyond the next, so every line of a piece but its last (which the piece's end may have cut
    // short) is the memo's own; the next piece starts where that last line did.
    constexpr qsizetype kPiece = 1024;
    QStringList lines;
    qsizetype start = 0;
    for (;;) {
        const bool lastPiece = text.size() - start <= kPiece;
        const QString piece = text.mid(start, lastPiece ? -1 : kPiece);
        QList<std::pair<int, int>> found;
        QTextLayout layout(piece, wrap.font);
        layout.setTextOption(wrap.option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(wrap.lineWidth);
            found.append({line.textStart(), line.textLength()});
        }
        layout.endLayout();
        const qsizetype keep = lastPiece || found.size() < 2 ? found.size() : found.size() - 1;
        for (qsizetype i = 0; i < keep; ++i)
            lines.append(piece.mid(found[i].first, found[i].second));
        if (lastPiece)
            return lines;
        start += keep == found.size() ? piece.size() : found.last().first;
    }
}

QStringList PadEditors::memoLines() const
{
    // The memo's visual lines, so every wrap point becomes a line break; so does a line break
    // within a paragraph (Shift+Return), which the files cannot hold inside a line.
    const Wrap wrap = memoWrap();
    const QFontMetricsF metrics(wrap.font);
    QStringList lines;
    for (QTextBlock block = m_memo->document()->begin(); block.isValid(); block = block.next()) {
        for (const QString& text : block.text().split(QChar::LineSeparator)) {
            // Most lines fit, and measuring one is cheaper than laying it out (tabs go to tab stops).
            if (text.size() < 512 && !text.contains(u'\t')
                && metrics.horizontalAdvance(text) < wrap.lineWidth - 1)
                lines.append(text);
            else
                lines.append(wrapParagraph(text, wrap));
        }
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
