#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// The calendar folder: one .ics file per item, as a CalDAV synchroniser keeps it ("vdir"), and
// beside the items the record of what the pad and the folder last agreed on.
namespace calendar {

struct VdirFile {
    QString fileName;
    QByteArray bytes;
};

// What a page slot (0 the notes, 1..17 an hour field) and the calendar last agreed on: the
// page's text then, and the text the calendar's items made for it then. Telling the two apart
// says which side changed since.
struct SlotKey {
    QDate page;
    int slot = 0;
    bool operator==(const SlotKey&) const = default;
    bool operator<(const SlotKey& other) const
    {
        return page != other.page ? page < other.page : slot < other.slot;
    }
};
struct Agreement {
    QString page;
    QString calendar;
    bool operator==(const Agreement&) const = default;
};
using SyncState = QMap<SlotKey, Agreement>;

// Items are read up to this size; a larger file is named in the log and left alone.
constexpr qint64 kItemMaxBytes = qint64(1) << 20;

class CalendarVdir {
public:
    explicit CalendarVdir(const QString& folder);

    const QString& folder() const { return m_folder; }

    // Every regular "*.ics" file that is not hidden, as the synchroniser lists them. A file that
    // cannot be read (a link, too large) is named in *problems and left out.
    QList<VdirFile> readAll(QStringList* problems) const;
    // Replaces fileName atomically when it does not already hold bytes: an unchanged item keeps
    // its time, so the synchroniser has nothing to upload. Returns whether it wrote. Throws
    // platform::Error.
    bool write(const QString& fileName, const QByteArray& bytes) const;
    // Deletes fileName; a file already gone is no failure. Throws platform::Error.
    void remove(const QString& fileName) const;

    // The agreement record ".tavel99-state" in the folder: a dot-file, which the synchroniser
    // neither lists nor uploads. Missing or damaged reads as empty: everything is then taken
    // from both sides again, keeping both where they differ.
    SyncState readState() const;
    void writeState(const SyncState& state) const;

private:
    QString m_folder;
};

QByteArray stateBytes(const SyncState& state);
// Empty for bytes that are not a record.
SyncState stateFromBytes(const QByteArray& bytes);

} // namespace calendar
