#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The names that came and went in one folder, from the system's own notices: what a listing
// would tell, without reading the folder again. Nothing runs in between: the notices wait in
// the system until take() collects them, so a look-up can start with an up-to-date picture.
namespace platform {

// The names in folder that keep takes, "." and ".." never; in the order the system gives them.
// Nothing but the names is read, which keeps a folder of 100,000 entries quick.
QStringList entryNames(const QString& folder, const std::function<bool(const QString&)>& keep);

class FolderChanges {
public:
    struct Change {
        QString name;
        bool present = false; // created or renamed in; false: removed or renamed away
    };
    struct Batch {
        QList<Change> changes; // in the order they happened
        // Some notices were lost (too many at once) or the folder itself went away or was
        // renamed: what it holds is unknown, and only a listing tells.
        bool lost = false;
    };

    FolderChanges();
    ~FolderChanges();
    FolderChanges(const FolderChanges&) = delete;
    FolderChanges& operator=(const FolderChanges&) = delete;

    // Follows folder from now on (and nothing else). False when the system cannot: no notices,
    // or too many followed folders already.
    bool follow(const QString& folder);
    bool isFollowing() const { return m_watch >= 0; }

    // What changed since follow() or the last take(); never blocks.
    Batch take();

private:
    void stop();

    int m_fd = -1;
    int m_watch = -1;
};

} // namespace platform
