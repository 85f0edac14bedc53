#pragma once

#include "daynotes/DayNoteFiles.h"
#include "daynotes/FolderIndex.h"
#include "daynotes/SyncFiles.h"

#include <QDate>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace daynotes {

// Another version of one of the day's two files, kept beside it as a conflict copy by a
// synchroniser or by this program; its lines as loadDayPage would read them.
struct OtherVersion {
    ConflictCopy copy;
    QString path;
    DayFile which = DayFile::Notes;
    QStringList lines;
    // Not read whole (a zero byte, another encoding) or not at all (tooLarge): never taken in,
    // and removed only when the user discards it. lines holds what could be read.
    bool partial = false;
    bool tooLarge = false;
    bool operator==(const OtherVersion&) const = default;
};

// The line put between the notes and the notes taken in from another version.
inline const QString kTakenInSeparator = QString(24, u'-');

// page with the other versions taken in: their notes below a separator line each, from the
// first line where they part from the page's (a version whose new lines the page already ends
// with adds nothing), their hour entries field by field
// where they differ: an empty field takes the other's, two different texts are joined by " / ".
DayPage takeIn(const DayPage& page, const QList<OtherVersion>& others);

// When the typing pause ends. The document restarts it at every key and stops it at every save;
// the program's runs on the event loop's clock (EventLoopPause), a test's ends when told to.
class PauseTimer {
public:
    virtual ~PauseTimer() = default;
    virtual void start() = 0; // from the beginning, also when running
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    // Set by the document: what the end of the pause runs.
    std::function<void()> ended;
};

// A single-shot QTimer.
class EventLoopPause final : public PauseTimer {
public:
    explicit EventLoopPause(int intervalMs);
    void start() override { m_timer.start(); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }
    int interval() const { return m_timer.interval(); }

private:
    QTimer m_timer;
};

// One day as a document: where its two files are (folder, extension, date text), the stored
// copy (the page as last loaded or saved) and whether the working copy has changed since.
// The working copy lives in a view (the pad's editors), which fills itself from pageReplaced
// and reports typing; the document asks it for the page when it saves. It saves after a pause
// in typing and follows the day's files when someone else changes them. It shows nothing
// itself: failures and conflicts are signals for the window to show.
class DayDocument : public QObject {
    Q_OBJECT

public:
    // Long enough not to save in the middle of a word, short enough to lose little.
    static constexpr int kPauseMs = 2000;
    // Writers outside often replace a file in several steps; look once they have settled.
    static constexpr int kSettleMs = 150;
    // A day file that was there and is missing may be between a removal and a rename: it is
    // taken as gone only when it is still missing this much later.
    static constexpr int kMissingGraceMs = 1000;

    enum class Choice { KeepTyped, TakeFile };
    // What a change of the files under typing leads to while the page stays: a question
    // (diskChangedWhileTyped, answered by answer()), or both versions kept at once, the typed
    // one as the day and the files' one beside it. The owner that can ask chooses Ask.
    enum class ConflictPolicy { KeepBoth, Ask };

    explicit DayDocument(QObject* parent = nullptr);
    ~DayDocument() override;

    // When typing has paused: by default kPauseMs on the event loop's clock.
    void setPauseTimer(std::unique_ptr<PauseTimer> pause);

    // The day's address; setting it loads nothing. The date text (the pad's Date) is read
    // here, once: from then on the day is a date. A text that is no date leaves date() invalid,
    // and every load and save fails with its ConvertError.
    QString directory() const { return m_directory; }
    void setDirectory(const QString& directory) { m_directory = directory; }
    QString extension() const { return m_extension; }
    void setExtension(const QString& extension) { m_extension = extension; }
    QString dateText() const { return m_dateText; }
    QDate date() const { return m_date; }
    void setDate(const QString& dateText);

    ConflictPolicy conflictPolicy() const { return m_policy; }
    void setConflictPolicy(ConflictPolicy policy) { m_policy = policy; }

    // The view's side: the working copy as it would be saved (without one, the stored copy), and
    // whether something of its own is up that the pause's save must wait for.
    void setWorkingCopy(std::function<DayPage()> page) { m_workingCopy = std::move(page); }
    void setBusyCheck(std::function<bool()> busy) { m_busy = std::move(busy); }

    // What the day's files held at the last load or save.
    const DayPage& storedCopy() const { return m_stored; }
    // Typed since the last load or save.
    bool hasUnsavedEdits() const { return m_unsaved; }
    // The last load did not take the day whole (unreadable files, or text cut short by a zero
    // byte): the view shows it read-only, and saving writes nothing over what was not loaded.
    bool isReadOnly() const { return m_readOnly; }
    // A conflict waits for answer(); nothing is saved meanwhile.
    bool isAsking() const { return m_asking; }

    // Throws platform::Error. A failing load over unsaved typing keeps the typing; one over
    // saved text replaces the page with an empty read-only one.
    void load();
    // Writes the page now, as the memo shows it, and throws platform::Error when that fails (the
    // page then stays as it was). A file that already holds what would be written is not
    // rewritten.
    void save();
    // Refilling an unchanged view would only move the cursor the user just placed. A read-only
    // day is tried again quietly: its failure has been told.
    void reloadIfChanged();
    // Whether the files on disk still hold the stored copy; false when they cannot be read.
    bool diskHoldsStoredCopy() const;

    // What happened, as the view and the window report it. Every one of them saves under one
    // rule: files that no longer hold the stored copy are never written over. With nothing typed
    // the page takes what they hold. With typing, a page that stays keeps it on screen and the
    // conflict policy decides (ask, or keep the files' version beside the day); a page that goes
    // takes the files' version and keeps the typing beside the day as a conflict copy
    // (ownConflictCopyName). Read-only days are never written.
    //
    // The view's report of a change the user made: the pause starts again.
    void noteTyping();
    // The pause ended, or the window lost activation: what was typed is saved. A failure is told
    // once by saveFailed until a save succeeds. Whether the files now hold the page.
    bool typingPaused();
    bool windowDeactivated() { return typingPaused(); }
    // The focus left the page's editors: saved as leavingPage saves, but the page stays, so a
    // change of the files under typing is a page-staying one (a question already asked waits).
    void focusLeft();
    // The page is left for another day, or the window closes: typing is saved; an untouched page
    // only makes the day's missing files (a first visit), and never rewrites a file another
    // program wrote. A failure with nothing typed loses nothing and is
    // only logged; with typing it is thrown (platform::Error), and the pauses stay quiet about it.
    void leavingPage();
    void closing() { leavingPage(); }
    // The program ends without asking anybody: on a termination signal, or when the display is
    // gone. Only typing is written; a failure goes to the log. Whether nothing typed is lost.
    bool signalReceived() { return endingAbruptly(QStringLiteral("Signal")); }
    bool displayGone() { return endingAbruptly(QStringLiteral("The display is gone")); }

    // Compares the day's files with the stored copy: the page follows them when nothing is
    // typed, otherwise the rule above applies to a page that stays.
    void followDisk();
    // The answer to diskChangedWhileTyped, now or later. KeepTyped keeps the files' version
    // too, as a conflict copy beside the day; TakeFile shows what the files hold now.
    void answer(Choice choice);

    // The hour entries of a day, as the day's reminders read them: what is typed on the page for
    // the day on it, otherwise what its files hold. Throws platform::Error.
    QStringList hourEntriesOf(const QDate& day) const;
    QStringList hourEntriesOf(const QString& dateText) const;

    // The other versions of the day (conflict copies) whose text differs from the stored copy.
    const QList<OtherVersion>& otherVersions() const { return m_others; }
    // Takes them into the page as one step (takeIn): undoTakeIn() restores the page until the
    // next save or key, and the save removes the copies taken in.
    void takeInOtherVersions();
    bool canUndoTakeIn() const { return m_beforeTakeIn.has_value(); }
    // Taken in and not saved yet: the next save removes the copies.
    bool hasTakenIn() const { return !m_takenIn.isEmpty(); }
    void undoTakeIn();
    // The user chose to drop the other versions: their copies are removed. Throws platform::Error.
    void discardOtherVersions();

    // Files written by this document's saves, for the tests and the figures.
    int fileWrites() const { return m_fileWrites; }

    // The folder's names for look-ups without regard to letter case, shared with the purge.
    FolderIndex& folderIndex() { return m_index; }

signals:
    // The view fills itself with page (read-only when isReadOnly()).
    void pageReplaced(const daynotes::DayPage& page);
    void saveFailed(const QString& message);
    // The page's typing reached the day's files.
    void saved();
    // The day's files changed while the view holds typing, under ConflictPolicy::Ask; answer()
    // decides.
    void diskChangedWhileTyped();
    // isAsking(), otherVersions() or canUndoTakeIn() changed.
    void stateChanged();

private:
    void fill(const DayPage& page, bool readOnly);
    void stored(const DayPage& page);
    enum class Stay { PageStays, PageGoes };
    // What becomes of existing files when nothing was typed: SaveDay writes the page as the
    // memo shows it; leaving a day only makes a first visit's missing files.
    enum class Untouched { Rewritten, LeftAlone };
    void settle(Stay stay, Untouched untouched);
    void leave(Stay stay);
    void resolveConflict(Stay stay, bool readable, const DayPage& disk, bool whole);
    bool endingAbruptly(const QString& occasion);
    void keepTypedAside();
    void writeTypedAside();
    void keepTypingWhileAsked();
    void removeTypedAside();
    void createMissingFiles();
    static void removeCopy(const QString& path);
    void watchDay();
    bool readDisk(DayPage& disk, bool& whole) const;
    bool diskDiffers(DayPage& disk, bool& readable, bool& whole) const;
    void takeDisk(bool readable, const DayPage& disk, bool whole);
    void write(const DayPage& page);
    void setDiskAside(bool readable, const DayPage& disk);
    void refreshOtherVersions();
    void setAsking(bool asking);
    std::array<bool, 2> presentFiles() const;
    DayPage workingCopy() const;

    // Throws the ConvertError of a date text that is no date.
    void checkDate() const;

    QString m_directory, m_extension, m_dateText;
    QDate m_date;
    DayPage m_stored {{}, QStringList(kHourCount)};
    decltype(m_date) m_storedFor; // the date the stored copy belongs to
    std::array<QString, 2> m_typedAside; // the copies of the typing while a question waits
    std::array<bool, 2> m_present {}; // which of the two files were there at the last load or save
    bool m_graceUsed = false;
    QList<OtherVersion> m_others;
    std::optional<DayPage> m_beforeTakeIn;
    bool m_unsavedBeforeTakeIn = false;
    QStringList m_takenIn; // conflict copies the next save makes redundant
    int m_fileWrites = 0;
    bool m_unsaved = false;
    bool m_readOnly = false;
    bool m_asking = false;
    bool m_failureShown = false;
    ConflictPolicy m_policy = ConflictPolicy::KeepBoth;
    std::function<DayPage()> m_workingCopy;
    std::function<bool()> m_busy;
    std::unique_ptr<PauseTimer> m_pause;
    QTimer m_settle;
    QFileSystemWatcher m_watch;
    mutable FolderIndex m_index;
};

} // namespace daynotes
