#pragma once

#include "dates/Language.h"

#include <QFrame>
#include <QList>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
namespace daynotes {
class DayDocument;
}

// A bar at the foot of the notes for what the day's document leaves to the user while they
// go on typing: which text to keep when the files changed under the typing (the typed one or the
// file's), and the other versions of the day a synchroniser kept beside it (look at them, take
// them in, undo that, or discard them). It never takes the focus: its buttons answer a click or
// Alt with their underlined letter, and Ctrl+Z in an editor undoes a take-in not yet built on.
class PageBar : public QFrame {
public:
    // editors: where Ctrl+Z undoes a take-in, the memo first; memoArea: the memo's place, where
    // the other text is shown.
    PageBar(QWidget* pad, daynotes::DayDocument* document, QList<QWidget*> editors, QRect memoArea);

    // The bar's words follow the page's language.
    void setLanguage(TLanguage language);
    // How an hour field is called on the page (1..17), for the view of the other text.
    void setHourLabel(std::function<QString(int)> label) { m_hourLabel = std::move(label); }
    // What the page says about other versions; empty when there are none to decide on.
    QString markText() const { return m_mark; }
    // Follows the document's state.
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Mode { Hidden, Question, Others, TakenIn };
    Mode modeNow() const;
    void place();
    void showView(bool shown);
    QString otherText() const;
    void act(QPushButton* button);

    daynotes::DayDocument* m_document;
    TLanguage m_language = laDefault;
    std::function<QString(int)> m_hourLabel;
    QString m_mark;
    QLabel* m_text = nullptr;
    QList<QPushButton*> m_buttons;
    QPlainTextEdit* m_view = nullptr; // the other text, over the memo
    QRect m_memoArea;
    QList<QWidget*> m_editors;
};
