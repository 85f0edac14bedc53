#pragma once

#include "daynotes/DayDocument.h"

#include <QFont>
#include <QObject>
#include <QStringList>
#include <QTextOption>

#include <array>

class QColor;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

// The pad's editors, the notes memo and the hour fields: the view of the day's document and the
// working copy of its page. They fill themselves when the document replaces the page, report
// each change the user makes to it, and give it the page when it saves. The memo's wrapping lives
// here: where a line breaks depends on the memo's font and width.
class PadEditors : public QObject {
public:
    // Creates the editors on pad, in tab order: the memo, then hour fields 1 to kHourCount.
    PadEditors(QWidget* pad, daynotes::DayDocument* document);

    QPlainTextEdit* memo() const { return m_memo; }
    QLineEdit* hourField(int i) const { return m_hourFields.at(static_cast<size_t>(i - 1)); } // 1..kHourCount
    void setHourFieldColor(int i, const QColor& color);
    // The memo writes in the pad's font, a size in points taken at the pixel height it rounds to
    // at 96 pixels per inch, where the page was laid out (platform::atLayoutPixels). Its own font,
    // not an inherited one: a change of the pad's font that comes to the same lays nothing out.
    void followPadFont(const QFont& padFont);

    // The working copy as the files would hold it: one line per line the memo shows.
    daynotes::DayPage page() const;

private:
    struct Wrap {
        QFont font;
        QTextOption option;
        qreal lineWidth;
    };
    Wrap memoWrap() const;
    static QStringList wrapParagraph(const QString& text, const Wrap& wrap);
    QString memoText(const QStringList& notes) const;
    QStringList memoLines() const;
    QStringList hourTexts() const;
    void fill(const daynotes::DayPage& page);
    void limitMemoLength(int position, int added);
    void limitHourField(QLineEdit* field);
    void noteTyping();

    QPlainTextEdit* m_memo = nullptr;
    std::array<QLineEdit*, daynotes::kHourCount> m_hourFields {};
    daynotes::DayDocument* m_document;
    bool m_filling = false; // the editors are being filled from the files, not typed into
};
