#pragma once

#include "daynotes/DayNoteFiles.h"

#include <QFont>
#include <QObject>
#include <QStringList>
#include <QTextOption>

#include <array>
#include <functional>

class QColor;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

// The pad's editors, the notes memo and the hour fields: the user's working copy of one day,
// kept in the day's two day-note files. The files are named by the pad's Directory,
// ExtensionFile and Date, passed in at every load and save.
class PadEditors : public QObject {
public:
    // Creates the editors on pad, in tab order: the memo, then hour fields 1 to kHourCount.
    explicit PadEditors(QWidget* pad);

    QPlainTextEdit* memo() const { return m_memo; }
    QLineEdit* hourField(int i) const { return m_hourFields.at(static_cast<size_t>(i - 1)); } // 1..kHourCount
    void setHourFieldColor(int i, const QColor& color);
    // The memo writes in the pad's font, a size in points taken at the pixel height it rounds to
    // at 96 pixels per inch, where the page was laid out (platform::atLayoutPixels). Its own font,
    // not an inherited one: a change of the pad's font that comes to the same lays nothing out.
    void followPadFont(const QFont& padFont);

    // Whether the editors hold text typed since the last load or save.
    bool hasUnsavedEdits() const { return m_unsavedEdits; }
    // Whether the last load failed over saved text: the editors are then empty and read-only,
    // and saving writes nothing, so another day's text never lands in that day's files.
    bool dayUnreadable() const { return m_dayUnreadable; }

    // Both read or write the two files whole and throw platform::Error. A failing save leaves
    // the editors as they were; so does a failing load over unsaved typing, while one over
    // saved text empties and locks them (dayUnreadable()).
    void load(const QString& directory, const QString& extension, const QString& date);
    void save(const QString& directory, const QString& extension, const QString& date);
    // Refilling unchanged editors would only move the cursor the user just clicked into place.
    // An unreadable day is tried again quietly: its failure has been told.
    void reloadIfChanged(const QString& directory, const QString& extension, const QString& date);

    // What the day's files held at the last load or save: a page on disk that differs from it
    // was written by someone else.
    const daynotes::DayPage& storedCopy() const { return m_stored; }
    // Replaces what the editors hold with a page read from disk.
    void take(const daynotes::DayPage& page) { fill(page); }

    // Called after each change the user makes, and after each load or save.
    void setTypingHook(std::function<void()> hook) { m_typed = std::move(hook); }
    void setStoredHook(std::function<void()> hook) { m_storedHook = std::move(hook); }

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
    void lockUnreadableDay();
    void limitMemoLength(int position, int added);
    void limitHourField(QLineEdit* field);
    void noteTyping();

    QPlainTextEdit* m_memo = nullptr;
    std::array<QLineEdit*, daynotes::kHourCount> m_hourFields {};
    bool m_unsavedEdits = false;
    bool m_dayUnreadable = false;
    daynotes::DayPage m_stored {{}, QStringList(daynotes::kHourCount)};
    std::function<void()> m_typed;
    std::function<void()> m_storedHook;
    bool m_filling = false; // the editors are being filled from the files, not typed into
};
