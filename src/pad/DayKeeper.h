#pragma once

#include "daynotes/DayNoteFiles.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

class PadEditors;
class TCalendarPad;

// Keeps the pad's working copy and the day's files in step beyond the pad's own saves: it saves
// after a pause in typing and when the window loses activation, and follows the day's files
// when someone else changes them.
class DayKeeper : public QObject {
public:
    // Long enough not to save in the middle of a word, short enough to lose little.
    static constexpr int kPauseMs = 2000;
    // Writers outside often replace a file in several steps; look once they have settled.
    static constexpr int kSettleMs = 150;

    DayKeeper(TCalendarPad* pad, PadEditors* editors);

    // Saves what was typed since the last save. A failure is shown only once until a save
    // succeeds again; the next pause tries again. Returns whether the files now hold the page.
    bool saveEdits();
    // The pad's own save of the same edits failed and was reported: the pauses after it retry
    // without a box of their own, until a save succeeds.
    void failureReported() { m_failureShown = true; }

    // Compares the day's files with what was last loaded or saved: the page follows them when
    // nothing is typed, otherwise the user chooses which to keep.
    void followDisk();

    // While the user chooses between the typed page and the changed files, nothing is saved:
    // the question's box taking the focus must not decide for them.
    bool isAsking() const { return m_asking; }

    QTimer* pauseTimer() { return &m_pause; }

private:
    void watchDay();
    bool diskDiffers(daynotes::DayPage& disk) const;
    void resolveConflict(const daynotes::DayPage& disk);

    TCalendarPad* m_pad;
    PadEditors* m_editors;
    QTimer m_pause;
    QTimer m_settle;
    QFileSystemWatcher m_watch;
    bool m_failureShown = false;
    bool m_asking = false;
};
