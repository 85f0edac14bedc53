#pragma once

#include "daynotes/DaySearch.h"
#include "finder/RichTextDelegate.h"

#include <QHash>
#include <QPointer>
#include <QThreadPool>
#include <QWidget>

#include <atomic>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class TCalendarPad;

// Find ("Rechercher"): the days of the pad's folder holding what is typed, nearest to the page's day
// first, updated at each keystroke by a search on a thread of its own that the next keystroke
// cancels. Enter or a double click turns the pad to the day (through the pad's own path: save
// first, OnChange may refuse); the window stays open for the next one. While it is shown, the
// go-to-date dialog frames the days it found.
class FindWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int kDateRole = Qt::UserRole;
    static constexpr int kRichTextRole = RichTextDelegate::kRichTextRole;

    explicit FindWindow(TCalendarPad* pad, QWidget* parent = nullptr);
    ~FindWindow() override;

    // Shows the window with the query selected, ready for typing.
    void showForTyping();
    // Turns the pad to the day of the current result (the first when none is current).
    void openCurrent();
    // The days found in a month (bit d for day d), for the dialog's grid.
    uint32_t matchMarks(int year, int month) const;

signals:
    // A search's results are on screen (tests wait for it).
    void resultsShown();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Title, hint and accessible names in the page's language.
    void showWords();
    void startSearch();
    void cancelSearch();
    void showResult(int generation, const daynotes::SearchResult& result);
    QString dayName(const QDate& date) const;
    QPair<QString, QString> describe(const daynotes::DayMatch& day) const; // plain text, HTML

    TCalendarPad* m_pad;
    QLineEdit* m_query;
    QListWidget* m_results;
    QLabel* m_status;
    QThreadPool m_pool;
    std::shared_ptr<std::atomic_bool> m_cancel;
    int m_generation = 0;
    QHash<int, uint32_t> m_marks; // year * 100 + month → days found
};
