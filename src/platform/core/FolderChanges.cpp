#include "platform/core/FolderChanges.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <unistd.h>

#ifdef __linux__
#include <sys/inotify.h>
#endif

namespace platform {

QStringList entryNames(const QString& folder, const std::function<bool(const QString&)>& keep)
{
    QStringList names;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (dir == nullptr)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        QString name = QFile::decodeName(entry->d_name);
        if (keep(name))
            names.append(std::move(name));
    }
    ::closedir(dir);
    return names;
}

FolderChanges::FolderChanges() = default;

FolderChanges::~FolderChanges()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void FolderChanges::stop()
{
#ifdef __linux__
    if (m_fd >= 0 && m_watch >= 0)
        ::inotify_rm_watch(m_fd, m_watch);
#endif
    m_watch = -1;
}

bool FolderChanges::follow(const QString& folder)
{
    stop();
#ifdef __linux__
    if (m_fd < 0)
        m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0)
        return false;
    // What is written inside a file does not change the folder's names: only arrivals and
    // departures are asked for.
    constexpr uint32_t kMask
        = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
    m_watch = ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), kMask);
    return m_watch >= 0;
#else
    Q_UNUSED(folder);
    return false;
#endif
}

FolderChanges::Batch FolderChanges::take()
{
    Batch batch;
    if (m_watch < 0) {
        batch.lost = true;
        return batch;
    }
#ifdef __linux__
    alignas(inotify_event) char buffer[16384];
    while (true) {
        const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
        if (length <= 0) {
            // EAGAIN: all collected. Anything else leaves the picture unknown.
            if (length < 0 && errno != EAGAIN && errno != EINTR)
                batch.lost = true;
            if (length < 0 && errno == EINTR)
                continue;
            break;
        }
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                batch.lost = true;
                continue;
            }
            if (event->wd != m_watch)
                continue; // a watch stopped earlier, still draining
            if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) {
                // Renamed, the folder's path no longer names what is followed; removed, it is
                // gone. Either way, the next look starts over from the path.
                batch.lost = true;
                continue;
            }
            if (event->len == 0)
                continue;
            const bool present = event->mask & (IN_CREATE | IN_MOVED_TO);
            batch.changes.append({QFile::decodeName(event->name), present});
        }
    }
    if (batch.lost)
        stop();
#endif
    return batch;
}

} // namespace platform
