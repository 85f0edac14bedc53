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
#include <optional>

namespace daynotes {

// Another version of one of the day's two files, kept beside it as a conflict copy by a
// synchroniser or by this program; its lines as loadDayPage would read them.
struct OtherVersion {
    ConflictCopy copy;
    QString path;
    DayFile which = DayFile::Notes;
    QStringList lines;
    bool operator==(const OtherVersion&) const = default;
};

// The line put between the notes and the notes taken in from another version.
inline const QString kTakenInSeparator = QString(24, u'-');

// page with the other versions taken in: their notes below a separator line each, from the
// first line where they part from the page's (a version whose new lines the page already ends
// with adds nothing), their hour entries field by field
// where they differ: an empty field takes the other's, two different texts are joined by " / ".
DayPage takeIn(const DayPage& page, const QList<OtherVersion>& others);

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

    explicit DayDocument(QObject* parent = nullptr);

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

    // The view's side: the working copy as it would be saved (without one, the stored copy),
    // whether the view is showing (a hidden one follows no file and loads when shown), and
    // whether something of its own is up that the pause's save must wait for.
    void setWorkingCopy(std::function<DayPage()> page) { m_workingCopy = std::move(page); }
    void setShownCheck(std::function<bool()> shown) { m_shown = std::move(shown); }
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

    // Both throw platform::Error. A failing load over unsaved typing keeps the typing; one over
    // saved text replaces the page with an empty read-only one. A failing save changes nothing.
    // save() never writes over files that no longer hold the stored copy: the page then takes
    // what they hold, and what was typed goes to a conflict copy beside the day (keepTypedAside).
    // A file that already holds what would be written is not rewritten.
    void load();
    void save();
    // Refilling an unchanged view would only move the cursor the user just placed. A read-only
    // day is tried again quietly: its failure has been told.
    void reloadIfChanged();
    // Whether the files on disk still hold the stored copy; false when they cannot be read.
    bool diskHoldsStoredCopy() const;

    // The view's report of a change the user made: the pause starts again.
    void noteTyping();
    // The pause's save: what was typed since the last save, unless the files changed meanwhile
    // (then diskChangedWhileTyped). A failure is told once by saveFailed until a save succeeds.
    // Returns whether the files now hold the page.
    bool saveEdits();
    // The caller's own save of the same edits failed and was told: the pauses retry quietly.
    void failureReported() { m_failureShown = true; }
    // Compares the day's files with the stored copy: the page follows them when nothing is
    // typed, otherwise diskChangedWhileTyped asks which to keep.
    void followDisk();
    // The answer to diskChangedWhileTyped, now or later. KeepTyped keeps the files' version
    // too, as a conflict copy beside the day; TakeFile shows what the files hold now.
    void answer(Choice choice);
    // The typed page, where it differs from the stored copy, goes to conflict copies beside
    // the day (ownConflictCopyName), so that nothing typed is lost when the program must end or
    // leave the day before the question is answered. Throws platform::Error.
    void keepTypedAside();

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

    QTimer* pauseTimer() { return &m_pause; }
    // The folder's names for look-ups without regard to letter case, shared with the purge.
    FolderIndex& folderIndex() { return m_index; }

signals:
    // The view fills itself with page (read-only when isReadOnly()).
    void pageReplaced(const daynotes::DayPage& page);
    void saveFailed(const QString& message);
    // The day's files changed while the view holds typing; answer() decides. Unanswered when
    // nobody listens: what is on screen stays.
    void diskChangedWhileTyped();
    // isAsking(), otherVersions() or canUndoTakeIn() changed.
    void stateChanged();

private:
    void fill(const DayPage& page, bool readOnly);
    void stored(const DayPage& page);
    void ask();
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
    std::function<DayPage()> m_workingCopy;
    std::function<bool()> m_shown;
    std::function<bool()> m_busy;
    QTimer m_pause;
    QTimer m_settle;
    QFileSystemWatcher m_watch;
    mutable FolderIndex m_index;
};

} // namespace daynotes
